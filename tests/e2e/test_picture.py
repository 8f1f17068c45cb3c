"""Picture windows on a true-colour display: captions, the clipboard copy, where and how the
pixels are painted, window geometry, magnification and the automatic resize."""
# depths: 24
# timeout: 400
import unittest

import pictures as pic
import picturetests
import tovixe2e as e2e

from resource_ids import CM_AUTORESIZE, CM_ZOOMBASE, CM_ZOOMIN, CM_ZOOMOUT

WM_SYSCOMMAND, SC_MINIMIZE, SC_RESTORE = 0x0112, 0xF020, 0xF120
WM_KEYDOWN, VK_END, VK_DOWN = 0x100, 0x23, 0x28
BLACK = (0, 0, 0)


def gradient(w, h):
    """Top-down rows of colours that are never black and tell every pixel from its neighbours
    (and from any pixel less than 223 places away)."""
    return [[(32 + x % 223, 32 + y % 223, 32 + (x // 223 * 37 + y // 223 * 59) % 223)
             for x in range(w)] for y in range(h)]


class PictureWindowOn24Bits(picturetests.PictureCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24
    metrics = None

    def setUp(self):
        super().setUp()
        if PictureWindowOn24Bits.metrics is None:
            rows = self.probe.lines("metrics")
            PictureWindowOn24Bits.metrics = {r[0]: tuple(int(v) for v in r[1:]) for r in rows}
        self.m = {k: v[0] for k, v in self.metrics.items()}
        self.work = self.metrics["workarea"]

    # -- helpers
    def size(self, hwnd, which="window"):
        l, t, r, b = self.probe.rect(hwnd)[which]
        return r - l, b - t

    # -- tests
    def test_caption_and_copy_hold_the_picture_as_loaded(self):
        pal16 = [(i * 16, 255 - i * 16, (i * 37) % 256) for i in range(16)]
        pal256 = [((i * 3) % 256, i, 255 - i) for i in range(256)]
        cases = [
            # name, width, height, bits, palette, biClrUsed in the file, biSizeImage in the file
            ("pal16.bmp", 7, 5, 8, pal16, 16, None),
            ("full8.bmp", 9, 3, 8, pal256, 0, None),
            ("four.bmp", 5, 3, 4, pal16, 0, None),
            ("mono.bmp", 11, 2, 1, [(10, 20, 30), (200, 210, 220)], 2, None),
            ("true.bmp", 5, 3, 24, None, 0, 0),
        ]
        rows = {}
        for name, w, h, bits, pal, used, size in cases:
            if bits == 24:
                px = gradient(w, h)
            else:
                px = [[(x * 3 + y * 5) % len(pal) for x in range(w)] for y in range(h)]
            rows[name] = pic.write_bmp(self.path(name), w, h, bits, px, pal, clr_used=used,
                                       size_image=size)
        prog, wins = self.open(*[c[0] for c in cases])
        for name, w, h, bits, pal, used, size in cases:
            with self.subTest(name):
                self.assertEqual(self.probe.caption(wins[name]), "%s (%dx%dx%d)" % (name, w, h, bits))
                dib = self.copy(wins[name])
                header = 40 + (4 << bits if bits <= 8 else 0)
                self.assertEqual(dib.header_bytes, header)
                self.assertEqual(len(dib.block), header + len(rows[name]))
                self.assertEqual((dib.size, dib.width, dib.height, dib.planes, dib.bits,
                                  dib.compression, dib.size_image, dib.clr_used),
                                 (40, w, h, 1, bits, 0, len(rows[name]), 0))
                if pal:
                    self.assertEqual(dib.table(len(pal)), pal)
                self.assertEqual(dib.rows(), rows[name])
        self.exit(prog)

    def test_small_picture_is_centred_on_black_in_every_redraw_mode(self):
        # 200 x 300 at 600 bytes a row: the banded mode sends it in several bands.
        px = gradient(200, 300)
        pic.write_bmp(self.path("small.bmp"), 200, 300, 24, px)
        for redraw in (0, 1, 2):
            with self.subTest(redraw=redraw):
                self.session.end_programs()  # what a failed mode left behind
                self.ini.write({"Display": {"Redraw": redraw}})
                prog, wins = self.open("small.bmp")
                h = wins["small.bmp"]
                self.assertEqual(self.size(h, "client"), (200, 300))
                self.probe.lines("move", hex(h), 150, 40, 400, 500)
                self.until("window resized", lambda: self.size(h) == (400, 500))
                cw, ch = self.size(h, "client")
                self.assert_screen(h, self.centred(px, cw, ch), "centred-redraw%d" % redraw)
                self.exit(prog)

    def test_one_pixel_picture_gets_the_minimum_window(self):
        pic.write_bmp(self.path("dot.bmp"), 1, 1, 24, [[(250, 120, 10)]])
        prog, wins = self.open("dot.bmp")
        h = wins["dot.bmp"]
        m = self.m
        self.assertEqual(self.size(h), (max(1 + 2 * m["cxframe"], m["cxmin"]),
                                        max(1 + m["cycaption"] + 2 * m["cyframe"], m["cymin"])))
        cw, ch = self.size(h, "client")
        self.assert_screen(h, self.centred([[(250, 120, 10)]], cw, ch), "one-pixel")
        self.exit(prog)

    def test_a_menu_bar_that_wraps_in_a_narrow_window_makes_it_taller(self):
        # On every window the menu bar wraps onto several lines above a 32 x 32 picture; the
        # window grows by them, at x1.0 and after a zoom step, and shows every pixel.
        self.ini.write({"Display": {"MenuBar": 2}})
        px = gradient(32, 32)
        pic.write_bmp(self.path("narrow.bmp"), 32, 32, 24, px)
        prog, wins = self.open("narrow.bmp")
        h = wins["narrow.bmp"]
        for step, side in ((None, 32), (CM_ZOOMIN, 48)):
            with self.subTest(side=side):
                if step:
                    self.probe.command(h, step)
                    self.until("zoomed", lambda: self.probe.caption(h).endswith("x1.5"))
                self.until("the client as high as the picture",
                           lambda: self.size(h, "client")[1] == side, timeout=20)
                menu_and_caption = self.probe.rect(h)["client"][1] - self.probe.rect(h)["window"][1]
                self.assertGreater(menu_and_caption, self.m["cycaption"] + 2 * self.m["cymenu"])
                cw, ch = self.size(h, "client")
                if side == 32:
                    self.assert_screen(h, self.centred(px, cw, ch), "narrow-menu")
        self.exit(prog)

    def test_minimised_pictures_show_their_thumbnail_and_whole_caption_buttons(self):
        # A picture with scroll bars (scrolled to its end) and a small one minimised one after
        # the other: each title bar has a whole close button, as the program's own minimised
        # window has, and its icon shows the picture. The bars of the first were drawn over its
        # title bar (a white box where the close button is, bits of arrows at the left).
        colours = {"big.bmp": (200, 100, 0), "small.bmp": (0, 90, 220)}
        pic.write_bmp(self.path("big.bmp"), 1200, 900, 24, [[colours["big.bmp"]] * 1200] * 900)
        pic.write_bmp(self.path("small.bmp"), 90, 60, 24, [[colours["small.bmp"]] * 90] * 60)
        pic.write_bmp(self.path("open.bmp"), 40, 40, 24, [[(90, 90, 90)] * 40] * 40)
        prog, wins = self.open("big.bmp", "small.bmp", "open.bmp")
        main = self.wait_window("TOXMAINWIN")
        shown = wins.pop("open.bmp")
        big = wins["big.bmp"]
        self.probe.post(big, WM_KEYDOWN, VK_END)
        self.until("scrolled to the end", lambda: self.probe.scroll(big)["vert"]["pos"] > 0)
        scrolled = {k: v["pos"] for k, v in self.probe.scroll(big).items()}
        for name in ("big.bmp", "small.bmp"):
            self.probe.post(wins[name], WM_SYSCOMMAND, SC_MINIMIZE)
            self.until(name + " minimised", lambda: self.probe.info(wins[name])["iconic"] == "1")
        # A picture that is not minimised active: every minimised title bar inactive.
        self.probe.foreground(shown)
        self.until("the open picture active", lambda: self.probe.gui(shown)["active"] == shown)
        screen = pic.Screen(self.screenshot("minimised-pictures"), self.session.tmp)

        def close_box(h):
            l, t, r, b = self.probe.rect(h)["window"]
            return screen.area(r - 22, t, r, b)
        # Alike, and a button with its cross (black) on its face (not white).
        self.assertEqual(close_box(wins["big.bmp"]), close_box(wins["small.bmp"]))
        for name, h in list(wins.items()) + [("main", main)]:
            with self.subTest(name=name):
                colours_there = {p for row in close_box(h) for p in row}
                self.assertIn(BLACK, colours_there)
                self.assertGreater(len(colours_there - {(255, 255, 255), BLACK}), 1)
                if name == "main":
                    continue
                l, t, r, b = self.probe.rect(h)["window"]
                icon = {p for row in screen.area(l + 3, t + 3, l + 22, b - 3) for p in row}
                self.assertIn(colours[name], icon)
        # Restored, the picture has its bars again, where they were.
        self.probe.post(big, WM_SYSCOMMAND, SC_RESTORE)
        self.until("restored", lambda: self.probe.info(big)["iconic"] == "0")
        self.until("the bars back at their places",
                   lambda: {k: v["pos"] for k, v in self.probe.scroll(big).items()} == scrolled)
        style = int(self.probe.info(big)["style"], 16)
        self.assertEqual(style & 0x00300000, 0x00300000)
        self.exit(prog)

    def test_picture_larger_than_the_work_area_fills_it_with_both_scroll_bars(self):
        l, t, r, b = self.work
        w, hgt = r - l + 100, b - t + 60
        px = gradient(w, hgt)
        pic.write_bmp(self.path("big.bmp"), w, hgt, 24, px)
        m = self.m
        fx, fy = m["cxframe"], m["cyframe"]
        for redraw in (0, 1, 2):
            with self.subTest(redraw=redraw):
                self.session.end_programs()
                self.ini.write({"Display": {"Redraw": redraw}})
                prog, wins = self.open("big.bmp")
                h = wins["big.bmp"]
                rect = self.probe.rect(h)
                self.assertEqual(rect["window"], (l - fx, t - fy, r + fx, b + fy))
                # The client ends a scroll bar short of the frame on the right and at the bottom.
                self.assertEqual(rect["client"],
                                 (l, t + m["cycaption"], r - m["cxvscroll"], b - m["cyhscroll"]))
                cl, ct, cr, cb = rect["client"]
                cw, ch = cr - cl, cb - ct
                shot = "larger-redraw%d" % redraw
                self.assert_screen(h, [row[:cw] for row in px[:ch]], shot)
                # Down scrolls 8 rows, which repaints only the strip that came into view.
                self.probe.post(h, WM_KEYDOWN, VK_DOWN)
                self.assert_screen(h, [row[:cw] for row in px[8:8 + ch]], shot + "-down")
                # End scrolls to both ranges: the last column and row at the client's edges.
                self.probe.post(h, WM_KEYDOWN, VK_END)
                self.assert_screen(h, [row[w - cw:] for row in px[hgt - ch:]], shot + "-end")
                self.exit(prog)

    def test_zoomed_picture_repeats_every_pixel(self):
        px = gradient(60, 40)
        pic.write_bmp(self.path("zoom.bmp"), 60, 40, 24, px)
        prog, wins = self.open("zoom.bmp")
        h = wins["zoom.bmp"]
        self.probe.command(h, CM_ZOOMBASE + 4, send=True)
        self.until("window at x2.0", lambda: self.size(h, "client") == (120, 80))
        self.assert_screen(h, [[px[y // 2][x // 2] for x in range(120)] for y in range(80)],
                           "zoom-x2")
        self.exit(prog)

    def test_aspect_pair_widens_a_true_colour_picture(self):
        px = gradient(60, 20)
        pic.write_bmp(self.path("tall.bmp"), 60, 20, 24, px, ppm=(1000, 2000))
        prog, wins = self.open("tall.bmp")
        h = wins["tall.bmp"]
        self.assertEqual(self.probe.caption(h), "tall.bmp (60x20x24)")
        self.assertEqual(self.size(h, "client"), (120, 20))
        wide = [[p for p in row for _ in (0, 1)] for row in px]
        dib = self.copy(h)
        self.assertEqual((dib.header_bytes, dib.width, dib.height, dib.bits, dib.size_image),
                         (40, 120, 20, 24, 360 * 20))
        self.assertEqual(dib.rows(), b"".join(bytes(c for r, g, b in row for c in (b, g, r))
                                              for row in reversed(wide)))
        self.assert_screen(h, self.centred(wide, 120, 20), "aspect-widened")
        self.exit(prog)

    def test_zoom_steps_limits_and_captions(self):
        pic.write_bmp(self.path("photo.bmp"), 640, 480, 24, gradient(640, 480))
        pic.write_bmp(self.path("wide.bmp"), 5000, 4, 24, gradient(5000, 4))
        # Wider than 16383 pixels: x1.0 would not fit the display size, so it opens at x0.5.
        pic.write_bmp(self.path("huge.bmp"), 20000, 2, 24, gradient(20000, 2))
        prog, wins = self.open("photo.bmp", "wide.bmp", "huge.bmp")
        photo, wide, huge = wins["photo.bmp"], wins["wide.bmp"], wins["huge.bmp"]
        self.assertEqual(self.probe.caption(huge), "huge.bmp (20000x2x24)x0.5")
        steps = [
            (huge, CM_ZOOMIN, "huge.bmp (20000x2x24)x0.5"),
            # window, command, caption afterwards
            (photo, CM_ZOOMBASE + 3, "photo.bmp (640x480x24)x1.5"),
            (wide, CM_ZOOMBASE + 7, "wide.bmp (5000x4x24)x3"),  # x3.5 would pass 32767 pixels
            (wide, CM_ZOOMIN, "wide.bmp (5000x4x24)x3"),
            (wide, CM_ZOOMBASE + 1, "wide.bmp (5000x4x24)x0.5"),
            (wide, CM_ZOOMOUT, "wide.bmp (5000x4x24)x0.25"),
            (wide, CM_ZOOMOUT, "wide.bmp (5000x4x24)x0.25"),  # x0.125 would leave none of its 4 rows
            (wide, CM_ZOOMIN, "wide.bmp (5000x4x24)x0.5"),
            (wide, CM_ZOOMIN, "wide.bmp (5000x4x24)"),
        ]
        for hwnd, cmd, caption in steps:
            self.probe.command(hwnd, cmd, send=True)
            self.assertEqual(self.probe.caption(hwnd), caption, "after command %d" % cmd)
        # Automatic resizing fitted the x1.5 window to the enlarged picture.
        self.until("photo window at x1.5", lambda: self.size(photo, "client") == (960, 720))
        self.exit(prog)

    def test_resizing_by_hand_ends_auto_resize_until_it_is_switched_on(self):
        pic.write_bmp(self.path("photo.bmp"), 640, 480, 24, gradient(640, 480))
        prog, wins = self.open("photo.bmp")
        h = wins["photo.bmp"]
        self.assertEqual(self.size(h, "client"), (640, 480))
        self.probe.lines("move", hex(h), 100, 100, 500, 400)
        self.until("window resized", lambda: self.size(h) == (500, 400))
        self.probe.command(h, CM_ZOOMIN, send=True)
        self.assertEqual(self.probe.caption(h), "photo.bmp (640x480x24)x1.5")
        # A refit would be posted to the window's queue: a command posted behind it, seen done,
        # shows that the queue is past it.
        self.probe.command(h, CM_ZOOMIN)
        self.until("the posted zoom done", lambda: self.probe.caption(h) == "photo.bmp (640x480x24)x2")
        self.assertEqual(self.size(h), (500, 400))
        self.probe.command(h, CM_ZOOMOUT, send=True)
        self.probe.command(h, CM_ZOOMOUT)
        self.until("the posted zoom done", lambda: self.probe.caption(h) == "photo.bmp (640x480x24)")
        self.assertEqual(self.size(h), (500, 400))
        self.probe.command(h, CM_ZOOMIN, send=True)
        self.assertEqual(self.probe.caption(h), "photo.bmp (640x480x24)x1.5")
        self.probe.command(h, CM_AUTORESIZE, send=True)
        self.until("refitted to x1.5", lambda: self.size(h, "client") == (960, 720))
        self.exit(prog)

    def test_windows_opened_inside_earlier_ones_show_their_pictures_on_the_screen(self):
        # Each later window lies wholly inside the earlier ones (the cascade moves a few
        # pixels, the pictures shrink by more), in every menu mode.
        colours = {"big.bmp": (250, 20, 20), "mid.bmp": (20, 250, 20), "small.bmp": (20, 20, 250),
                   "tiny.bmp": (250, 250, 20)}
        sizes = {"big.bmp": (700, 500), "mid.bmp": (400, 300), "small.bmp": (200, 150),
                 "tiny.bmp": (100, 60)}
        names = list(sizes)
        for n in names:
            w, h = sizes[n]
            pic.write_bmp(self.path(n), w, h, 24, [[colours[n]] * w] * h)
        for mode in (0, 1, 2, 3):
            with self.subTest(menu_mode=mode):
                self.session.end_programs()
                self.ini.write({"Display": {"MenuBar": mode}})
                prog, wins = self.open(*names)
                rects = [self.probe.rect(wins[n]) for n in names]
                for i, (outer, inner) in enumerate(zip(rects, rects[1:])):
                    ol, ot, orr, ob = outer["window"]
                    il, it, ir, ib = inner["window"]
                    self.assertTrue(ol <= il and ot <= it and ir <= orr and ib <= ob,
                                    "%s lies inside %s" % (names[i + 1], names[i]))

                bad = []

                def right():
                    """Every 7th pixel of each window's client area outside the later windows
                    shows its picture (centred where the window is wider than the picture)."""
                    screen = pic.Screen(self.screenshot("nested-mode%d" % mode), self.session.tmp)
                    bad[:] = []
                    for i, n in enumerate(names):
                        l, t, r, b = rects[i]["client"]
                        pw, ph = sizes[n]
                        l += max(r - l - pw + 1, 0) >> 1
                        t += max(b - t - ph + 1, 0) >> 1
                        later = [rc["window"] for rc in rects[i + 1:]]
                        for y in range(t, min(b, t + ph), 7):
                            for x in range(l, min(r, l + pw), 7):
                                if any(a <= x < c and u <= y < d for a, u, c, d in later):
                                    continue
                                if screen.pixel(x, y) != colours[n]:
                                    bad.append((n, x, y, screen.pixel(x, y)))
                    return not bad

                self.until("every window shows its picture", right, timeout=30, interval=1)
                self.assertEqual(bad, [])
                self.exit(prog)

    def test_the_33rd_window_is_placed_where_the_first_was(self):
        names = ["p%02d.bmp" % i for i in range(33)]
        for n in names:
            pic.write_bmp(self.path(n), 8, 8, 24, gradient(8, 8))
        prog, wins = self.open(*names)
        places = [self.probe.rect(wins[n])["window"][:2] for n in names]
        self.assertEqual(places[32], places[0])
        # The cascade: index n at ((n & 7) * s / 2 + ((n >> 3) + 1) * s, (n & 7) * s / 2 + 2 * s)
        # from the work area's corner; the main window took index 0.
        l, t = self.work[:2]

        def place(n, s):
            return ((n & 7) * s // 2 + ((n >> 3) + 1) * s + l, (n & 7) * s // 2 + 2 * s + t)

        steps = [s for s in range(1, 200) if place(1, s) == places[0]]
        self.assertEqual(len(steps), 1, places[0])
        self.assertEqual(places, [place((i + 1) % 32, steps[0]) for i in range(33)])
        self.exit(prog)


if __name__ == "__main__":
    unittest.main()

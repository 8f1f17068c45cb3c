"""The floating toolbar: its buttons drawn at their places, the main window's and a picture's
toolbar, hiding behind each screen edge with a 2-pixel strip and popping out, the close menu that
a held Close button drops, dragging it by the grip to another corner, and its placement kept in
the settings file; judged on the screen."""
# depths: 24
# timeout: 600
import importlib.util
import os
import time

import pictures as pic
import picturetests
import tovixe2e as e2e
from resource_ids import CM_AUTORESIZE, CM_EXIT

WM_SYSCOMMAND = 0x112
SC_MINIMIZE = 0xF020
SCREEN_W, SCREEN_H = 1024, 768
RED, GREEN = (200, 30, 30), (30, 200, 30)


def button_bitmaps():
    """The seven buttons' bitmaps as rows of (r, g, b), from the drawings the resources are made of."""
    found = importlib.util.spec_from_file_location("draw", os.path.join(e2e.ROOT, "src", "resources", "draw.py"))
    draw = importlib.util.module_from_spec(found)
    found.loader.exec_module(draw)
    cw = draw.art(draw.CW)
    arts = [draw.art(draw.OPEN), draw.art(draw.CLOSE), cw, [list(reversed(r)) for r in cw],
            draw.art(draw.ZOOM_UP), draw.art(draw.ZOOM_DOWN), draw.art(draw.MENU)]
    return [[[draw.VGA[i] for i in row] for row in a] for a in arts]


# Button cells in client coordinates, (left, top, width, height): horizontal and vertical.
CELLS = {True: [(16 + 32 * i, 0, 32, 24) for i in range(6)] + [(208, 0, 16, 24)],
         False: [(0, 12 + 24 * i, 32, 24) for i in range(6)] + [(0, 156, 32, 16)]}


class ToolbarCase(picturetests.PictureCase):
    DEPTH = 24
    PREFIX = "tb"

    def toolbar(self, owner=None):
        """The toolbar window (of OWNER when given), or None."""
        for h in self.probe.find("OXToolbar"):
            try:
                info = self.probe.info(h)
            except e2e.HarnessError:
                continue
            if info.get("visible") == "1" and (owner is None or int(info["owner"], 16) == owner):
                return h
        return None

    def wait_toolbar(self, owner):
        return self.until("the toolbar of 0x%x" % owner, lambda: self.toolbar(owner))

    def at(self, bar):
        return self.probe.rect(bar)["window"][:2]

    def check_buttons(self, bar, shot, horizontal=True):
        """Every button shows its bitmap, raised, in its cell: the screen judged pixel by pixel."""
        screen = pic.Screen(self.screenshot(shot), self.session.tmp)
        left, top = self.probe.rect(bar)["client"][:2]
        for i, (bitmap, (x, y, w, h)) in enumerate(zip(button_bitmaps(), CELLS[horizontal])):
            with self.subTest(button=i):
                bw, bh = len(bitmap[0]), len(bitmap)
                bx, by = left + x + (w - bw) // 2, top + y + (h - bh) // 2
                self.assertEqual(screen.area(bx, by, bx + bw, by + bh), bitmap, "bitmap of button %d" % i)
                mid = top + y + h // 2
                self.assertEqual(screen.pixel(left + x, mid), (0, 0, 0), "black frame")
                self.assertEqual(screen.pixel(left + x + 1, mid), (255, 255, 255), "highlight")
                self.assertEqual(screen.pixel(left + x + w - 2, mid), (128, 128, 128), "shadow")
        return screen

    def start_alone(self, **toolbar):
        """The program started without a file on the settings given for [ToolBar]; its main
        window and toolbar."""
        if toolbar:
            self.ini.write({"ToolBar": toolbar})
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        return prog, main, self.wait_toolbar(main)


class Toolbar(ToolbarCase):
    def test_the_main_windows_toolbar_then_a_pictures_drawn_and_following_it(self):
        prog, main, bar = self.start_alone()
        self.addCleanup(self.exit, prog)
        r = self.probe.rect(bar)
        client = r["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (224, 24))
        self.assertEqual(r["window"][:2], (24, 0), "the work area's corner plus 24, 0")
        screen = self.check_buttons(bar, "toolbar-main")
        # The grip shows the caption colour: not the desktop behind it.
        self.assertNotEqual(screen.pixel(client[0] + 8, client[1] + 12), screen.pixel(client[0] + 8, 200))

        pic.write_bmp(self.path("a.bmp"), 200, 150, 24, [[RED] * 200] * 150)
        self.assertEqual(self.start_tovix(e2e.winpath(self.path("a.bmp"))).wait(60), 0)
        win = self.windows(["a.bmp"])["a.bmp"][0]
        bar = self.wait_toolbar(win)
        self.until("one toolbar", lambda: len([h for h in self.probe.find("OXToolbar")]) == 1)
        w = self.probe.rect(win)["window"]
        self.until("24 pixels right of the picture's corner", lambda: self.at(bar) == (w[0] + 24, w[1]))
        self.check_buttons(bar, "toolbar-picture")
        # Homing: a move of the picture takes the toolbar along.
        self.probe.move(win, 300, 250, w[2] - w[0], w[3] - w[1])
        self.until("the toolbar followed", lambda: self.at(bar) == (324, 250))

    def test_the_vertical_toolbar_stands_its_buttons_below_the_grip(self):
        prog, main, bar = self.start_alone(Type="0")
        self.addCleanup(self.exit, prog)
        client = self.probe.rect(bar)["client"]
        self.assertEqual((client[2] - client[0], client[3] - client[1]), (32, 172))
        self.check_buttons(bar, "toolbar-vertical", horizontal=False)

    def test_pushed_past_each_edge_it_leaves_a_strip_and_pops_out_at_the_mouse(self):
        # [ToolBar] values; the corner it hides at; the mouse on the strip; where it pops out to.
        edges = [
            ("left", {"apos": "-1000,300"}, lambda w, h: (2 - w, 300), (0, 310), lambda w, h: (0, 300)),
            ("right", {"apos": "1000,300", "aorigin": "1"}, lambda w, h: (SCREEN_W - 2, 300), (SCREEN_W - 1, 310),
             lambda w, h: (SCREEN_W - w, 300)),
            ("top", {"apos": "300,-1000"}, lambda w, h: (300, 2 - h), (310, 0), lambda w, h: (300, 0)),
            ("bottom", {"apos": "300,1000", "aorigin": "2"}, lambda w, h: (300, SCREEN_H - 2), (310, SCREEN_H - 1),
             lambda w, h: (300, SCREEN_H - h)),
        ]
        for name, values, hidden, mouse, popped in edges:
            with self.subTest(edge=name):
                self.session.end_programs()  # what a failed step left
                self.session.xdotool("mousemove", 512, 400)
                prog, main, bar = self.start_alone(Mode="1", **values)
                l, t, r, b = self.probe.rect(bar)["window"]
                w, h = r - l, b - t
                self.until("hidden at the %s edge" % name, lambda: self.at(bar) == hidden(w, h))
                # Two pixels of it stay on the screen, the desktop right beside them.
                screen = pic.Screen(self.screenshot("toolbar-hidden-" + name), self.session.tmp)
                desktop = screen.pixel(512, 400)
                x, y = mouse
                inward = {"left": (1, 0), "right": (-1, 0), "top": (0, 1), "bottom": (0, -1)}[name]
                strip = [screen.pixel(x + k * inward[0], y + k * inward[1]) for k in range(3)]
                self.assertNotEqual(strip[0], desktop)
                self.assertNotEqual(strip[1], desktop)
                self.assertEqual(strip[2], desktop)

                self.session.xdotool("mousemove", x + inward[0], y + inward[1], "mousemove", x, y)
                self.until("popped out", lambda: self.at(bar) == popped(w, h))
                self.check_buttons(bar, "toolbar-popped-" + name)
                # Kept out while the mouse is on it; hidden again once it has gone.
                self.session.xdotool("mousemove", popped(w, h)[0] + 20, popped(w, h)[1] + 12)
                time.sleep(1.5)
                self.assertEqual(self.at(bar), popped(w, h))
                self.session.xdotool("mousemove", 512, 400)
                self.until("hidden again", lambda: self.at(bar) == hidden(w, h), timeout=10)
                self.exit(prog)

    def open_two(self):
        pic.write_bmp(self.path("a.bmp"), 200, 150, 24, [[RED] * 200] * 150)
        pic.write_bmp(self.path("b.bmp"), 200, 150, 24, [[GREEN] * 200] * 150)
        prog, wins = self.open("a.bmp", "b.bmp")
        self.addCleanup(self.exit, prog)
        self.until("b.bmp active", lambda: self.probe.gui(wins["b.bmp"])["active"] == wins["b.bmp"])
        return wins, self.wait_toolbar(wins["b.bmp"])

    def visible_popups(self):
        return [h for h in self.probe.find("#32768") if self.probe.info(h).get("visible") == "1"]

    def test_holding_close_drops_the_close_menu_and_the_release_closes_the_chosen_picture(self):
        wins, bar = self.open_two()
        left, top = self.probe.rect(bar)["client"][:2]
        close = (left + 48 + 16, top + 12)
        self.session.xdotool("mousemove", *close, "mousedown", "1")
        popup = self.until("the close menu", lambda: self.visible_popups())[0]
        items = [(m.kind, m.id, m.text) for m in self.probe.menu(popup)]
        a, b = (e2e.winpath(self.path(n)) for n in ("a.bmp", "b.bmp"))
        self.assertEqual(items, [("item", 109, "Close all\tAlt+Q"), ("item", CM_EXIT, "E&xit\tAlt+X"),
                                 ("sep", 0, ""), ("item", 1281, b), ("item", 1280, a)])
        self.check_popup_below(popup, bar, 1)
        # Released on the last entry: a.bmp closes, b.bmp stays.
        l, t, r, bottom = self.probe.rect(popup)["window"]
        self.session.xdotool("mousemove", l + 30, bottom - 10, "mouseup", "1")
        self.wait_gone(wins["a.bmp"])
        self.assertEqual(self.probe.info(wins["b.bmp"])["visible"], "1")

    def check_popup_below(self, popup, bar, row):
        l, t = self.probe.rect(popup)["window"][:2]
        bl, bt, br, bb = self.probe.rect(bar)["window"]
        self.assertEqual((l, t), (bl + row * 32 + 16, bb), "the menu opens below its button")

    def test_without_pulldown_delay_holding_a_button_is_a_plain_click(self):
        self.ini.write({"ToolBar": {"PulldownDelay": "0"}})
        wins, bar = self.open_two()
        left, top = self.probe.rect(bar)["client"][:2]
        self.session.xdotool("mousemove", left + 64, top + 12, "mousedown", "1")
        time.sleep(2)
        self.assertEqual(self.visible_popups(), [])
        self.session.xdotool("mouseup", "1")
        self.wait_gone(wins["b.bmp"])  # the click closed the picture in front
        self.assertEqual(self.probe.info(wins["a.bmp"])["visible"], "1")

    def test_a_zoom_button_drops_the_magnifications_and_the_menu_button_the_whole_menu(self):
        wins, bar = self.open_two()
        left, top = self.probe.rect(bar)["client"][:2]
        for row, x, expect in ((4, 16 + 4 * 32 + 16, "zoom"), (6, 216, "menu")):
            with self.subTest(button=row):
                self.session.xdotool("mousemove", left + x, top + 12, "mousedown", "1")
                popup = self.until("a pull-down", lambda: self.visible_popups())[0]
                items = self.probe.menu(popup)
                if expect == "zoom":
                    self.assertEqual([m.id for m in items], [513, 514, 515, 516, 518, 520, 522, 524, 528])
                else:
                    self.assertEqual([m.text for m in items],
                                     ["&File", "&Edit", "&View", "&Image", "&Document", "&Window", "&Help"])
                self.check_popup_below(popup, bar, row)
                self.session.xdotool("mouseup", "1", "key", "Escape", "key", "Escape")
                self.until("closed", lambda: not self.visible_popups())

    def test_holding_open_drops_the_documents_and_the_recent_files(self):
        pic.write_bmp(self.path("x.bmp"), 20, 20, 24, [[RED] * 20] * 20)
        x = e2e.winpath(self.path("x.bmp"))
        self.ini.write({"History": {"00": x}})
        wins, bar = self.open_two()
        left, top = self.probe.rect(bar)["client"][:2]
        self.session.xdotool("mousemove", left + 32, top + 12, "mousedown", "1")
        popup = self.until("the pull-down", lambda: self.visible_popups())[0]
        items = [(m.kind, m.id, m.text) for m in self.probe.menu(popup)]
        self.assertEqual(items[:2], [("item", 256, "Included Doc."), ("sep", 0, "")])
        self.assertEqual(items[2], ("item", 768, x))
        self.check_popup_below(popup, bar, 0)
        # Released on the recent file: it opens.
        l, t, r, bottom = self.probe.rect(popup)["window"]
        self.session.xdotool("mousemove", l + 30, bottom - 10, "mouseup", "1")
        self.windows(["x.bmp"])

    def test_no_zoom_menu_on_the_main_windows_toolbar(self):
        prog, main, bar = self.start_alone()
        self.addCleanup(self.exit, prog)
        left, top = self.probe.rect(bar)["client"][:2]
        self.session.xdotool("mousemove", left + 16 + 4 * 32 + 16, top + 12, "mousedown", "1")
        time.sleep(2)
        self.assertEqual(self.visible_popups(), [])
        self.session.xdotool("mouseup", "1")

    def test_files_dropped_on_the_toolbar_open_in_the_main_window(self):
        prog, main, bar = self.start_alone()
        self.addCleanup(self.exit, prog)
        pic.write_bmp(self.path("d.bmp"), 60, 40, 24, [[GREEN] * 60] * 40)
        l, t, r, b = self.probe.rect(bar)["client"]
        done = self.drag_done(self.drag([e2e.winpath(self.path("d.bmp"))], [(l + 100, 400), (l + 100, t + 12)]))
        self.assertEqual(done["effect"], 1, "the drop was not taken")
        self.windows(["d.bmp"])

    def test_dragged_to_the_bottom_right_corner_it_keeps_to_that_corner_and_the_place_is_kept(self):
        pic.write_bmp(self.path("a.bmp"), 300, 200, 24, [[RED] * 300] * 200)
        prog, wins = self.open("a.bmp")
        win = wins["a.bmp"]
        bar = self.wait_toolbar(win)
        w = self.probe.rect(win)["window"]
        self.until("in place", lambda: self.at(bar) == (w[0] + 24, w[1]))
        bl, bt = self.at(bar)
        gx, gy = self.probe.rect(bar)["client"][0] + 8, self.probe.rect(bar)["client"][1] + 12
        target = (w[2] - 30, w[3] - 10)  # near the picture's bottom right corner
        dx, dy = target[0] - bl, target[1] - bt
        self.session.xdotool("mousemove", gx, gy, "mousedown", "1", "mousemove", gx + dx // 2, gy + dy // 2,
                             "mousemove", gx + dx, gy + dy)
        time.sleep(0.5)
        self.session.xdotool("mouseup", "1")
        self.until("dropped there", lambda: self.at(bar) == target)
        offset = (target[0] - w[2], target[1] - w[3])
        # The picture moves: the toolbar keeps its offset from the bottom right corner.
        self.probe.move(win, 100, 80, w[2] - w[0] + 50, w[3] - w[1] + 40)
        nw = self.probe.rect(win)["window"]
        self.until("following the corner", lambda: self.at(bar) == (nw[2] + offset[0], nw[3] + offset[1]))
        self.exit(prog)
        kept = self.ini.read()["ToolBar"]
        self.assertEqual((kept["rpos"], kept["rorigin"]), ("%d,%d" % offset, "3"))
        self.assertEqual((kept["apos"], kept["aorigin"]), ("24,0", "0"))
        # Read back at the next start.
        prog, wins = self.open("a.bmp")
        self.addCleanup(self.exit, prog)
        win = wins["a.bmp"]
        bar = self.wait_toolbar(win)
        w = self.probe.rect(win)["window"]
        self.until("at the kept place", lambda: self.at(bar) == (w[2] + offset[0], w[3] + offset[1]))


class MenuBar(ToolbarCase):
    PREFIX = "mb"

    def menu_ids(self, hwnd):
        return {m.id for m in e2e.flatten(self.probe.menu(hwnd) or []) if m.kind == "item"}

    def test_the_common_menu_bar_serves_the_pictures_and_closing_it_ends_the_program(self):
        self.ini.write({"MenuBar": {"Mode": "1"}})
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        bar = self.wait_window("TOXMENUWIN")
        l, t, r, b = self.probe.rect(bar)["window"]
        self.assertEqual((l, t, r), (0, 0, SCREEN_W), "over the top of the work area")
        self.assertEqual(self.probe.caption(bar), self.probe.caption(main))
        # No picture: the short menu, and the toolbar is the menu bar's, against the work area.
        self.until("the short menu", lambda: 513 not in self.menu_ids(bar) and 101 in self.menu_ids(bar))
        tb = self.wait_toolbar(bar)
        self.assertEqual(self.at(tb), (24, 0))
        screen = pic.Screen(self.screenshot("menubar-alone"), self.session.tmp)
        c = self.probe.rect(bar)["client"]
        desktop = screen.pixel(512, 400)
        self.assertNotEqual(screen.pixel(900, c[1] - 5), desktop, "the menu bar row is drawn across")

        pic.write_bmp(self.path("a.bmp"), 200, 150, 24, [[RED] * 200] * 150)
        self.assertEqual(self.start_tovix(e2e.winpath(self.path("a.bmp"))).wait(60), 0)
        win = self.windows(["a.bmp"])["a.bmp"][0]
        self.until("the picture menu", lambda: 513 in self.menu_ids(bar))
        self.screenshot("menubar-picture")
        # Its commands reach the picture.
        self.probe.command(bar, 516)  # x2.0
        self.until("zoomed through the menu bar", lambda: self.probe.caption(win).endswith("x2"))
        # The window lists name it.
        window_popup = next(m.items for m in self.probe.menu(main, updated=True)
                            if m.kind == "popup" and m.items and m.items[0].id == CM_AUTORESIZE)
        self.assertIn("=MENU=", [m.text for m in window_popup])

        # The last picture gone: the short menu again, and the toolbar back on the menu bar.
        self.probe.close(win)
        self.wait_gone(win)
        self.until("the short menu again", lambda: 513 not in self.menu_ids(bar))
        self.wait_toolbar(bar)

        # A move of less than 32 pixels snaps back; a longer one stays.
        self.probe.move(bar, 20, 25, r - l, b - t)
        self.until("snapped back", lambda: self.probe.rect(bar)["window"][:2] == (0, 0))
        self.probe.move(bar, 40, 100, r - l, b - t)
        time.sleep(1)
        self.assertEqual(self.probe.rect(bar)["window"][:2], (40, 100))

        self.probe.close(bar)
        self.assertEqual(prog.wait(60), 0, "closing the menu bar ends the program")

    def test_minimised_with_the_main_icon_on_the_screen_it_goes_and_comes_again_next_time(self):
        self.ini.write({"MenuBar": {"Mode": "1"}})
        prog = self.start_tovix()
        bar = self.wait_window("TOXMENUWIN")
        self.probe.post(bar, WM_SYSCOMMAND, SC_MINIMIZE)
        self.wait_gone(bar)
        self.assertTrue(prog.running())
        self.assertEqual(self.ini.get("MenuBar", "Mode"), "1")
        self.exit(prog)
        prog = self.start_tovix()
        self.addCleanup(self.exit, prog)
        self.wait_window("TOXMENUWIN")


if __name__ == "__main__":
    import unittest
    unittest.main()

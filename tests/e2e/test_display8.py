"""True-colour pictures on a 256-colour display: the displayed copy for each display mode, read
back through the clipboard copy and compared with the reductions worked out here. On an 8-bit
X screen Wine does not keep the system colours (the desktop and the captions come out black)
and what it reads back from the screen is not the picture, so these tests check colours through
the clipboard and take no screenshot."""
# depths: 8
# timeout: 300
import os
import tempfile
import time
import unittest

import pictures as pic
import tovixe2e as e2e

from resource_ids import CM_COPY, CM_EXIT, CM_MODESTANDARD as CM_STANDARD
CORNERS_AND_GREY = [(255 * (k & 1), 255 * (k >> 1 & 1), 255 * (k >> 2 & 1)) for k in range(8)] + \
    [(127, 127, 127)]


def colours(w, h):
    """Top-down rows: colour ramps with black, white and greys among them."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            if x == 0:
                row.append((0, 0, 0))
            elif x == w - 1:
                row.append((255, 255, 255))
            elif y == 0:
                row.append((128, 128, 128))
            else:
                row.append(((x * 29 + y * 3) % 256, (y * 41 + x) % 256, (x * y * 7) % 256))
        rows.append(row)
    return rows


def bottom_up(rows):
    return list(reversed(rows))


class DisplayOn8Bits(e2e.TovixTestCase):
    DEPTH = 8
    W, H = 23, 9

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="t", dir=self.session.tmp)
        self.px = colours(self.W, self.H)
        pic.write_bmp(self.path("ramp.bmp"), self.W, self.H, 24, self.px)

    def path(self, name):
        return os.path.join(self.dir, name)

    def shown(self, mode, *names):
        """Starts the program with Display/Mode MODE on NAMES; the copy of each window."""
        self.ini.write({"Display": {"Mode": mode}})
        prog = self.start_tovix(*[e2e.winpath(self.path(n)) for n in names])
        copies = {}
        deadline = time.monotonic() + 60
        while len(copies) < len(names) and time.monotonic() < deadline:
            for h in self.probe.find("TovixSMWPic"):
                cap = self.probe.caption(h)
                for n in names:
                    if n not in copies and cap.startswith(n + " ("):
                        self.probe.command(h, CM_COPY, send=True)
                        block = self.probe.clip_dib()
                        self.assertIsNotNone(block, "no CF_DIB for %s" % n)
                        copies[n] = (cap, pic.Dib(block))
            time.sleep(0.3)
        self.assertEqual(sorted(copies), sorted(names), "picture windows that opened")
        self.probe.command(self.probe.find("TOXMAINWIN")[0], CM_EXIT)
        self.assertEqual(prog.wait(60), 0)
        return copies

    def assert_8bit(self, dib, width, height):
        self.assertEqual((dib.size, dib.width, dib.height, dib.bits, dib.compression,
                          dib.header_bytes, dib.clr_used),
                         (40, width, height, 8, 0, 1064, 0))
        self.assertEqual(len(dib.block), 1064 + ((width + 3) & ~3) * height)

    def assert_indices(self, dib, expected):
        for y, row in enumerate(expected):
            self.assertEqual(list(dib.row(y)), list(row), "memory row %d" % y)

    def test_standard_mode_dithers_to_the_fixed_palette(self):
        # The second picture has pixels twice as high as wide: its copy is twice as wide.
        pic.write_bmp(self.path("tall.bmp"), self.W, self.H, 24, self.px, ppm=(1000, 2000))
        # A picture of 256 colours is shown from its own bits and table.
        pal = [(i, 255 - i, (i * 5) % 256) for i in range(256)]
        own = pic.write_bmp(self.path("own.bmp"), 6, 4, 8, [[(x * 40 + y) % 256 for x in range(6)]
                                                            for y in range(4)], pal)
        copies = self.shown(0, "ramp.bmp", "tall.bmp", "own.bmp")
        dib = copies["own.bmp"][1]
        self.assert_8bit(dib, 6, 4)
        self.assertEqual((dib.table(), dib.rows()), (pal, own))
        for name, width in (("ramp.bmp", self.W), ("tall.bmp", 2 * self.W)):
            with self.subTest(name):
                caption, dib = copies[name]
                self.assertEqual(caption, "%s (%dx%dx24)" % (name, self.W, self.H))
                self.assert_8bit(dib, width, self.H)
                self.assertEqual(dib.table(), pic.FIXED_PALETTE)
                rows = [[p for p in row for _ in range(width // self.W)]
                        for row in bottom_up(self.px)]
                self.assert_indices(dib, pic.ordered_dither(rows, width))
                # Black and white come through the dither unchanged.
                self.assertEqual({dib.row(y)[0] for y in range(self.H)}, {0})
                self.assertEqual({dib.row(y)[width - 1] for y in range(self.H)}, {255})

    def test_error_dispersion_mode_diffuses_to_the_fixed_palette(self):
        caption, dib = self.shown(1, "ramp.bmp")["ramp.bmp"]
        self.assert_8bit(dib, self.W, self.H)
        self.assertEqual(dib.table(), pic.FIXED_PALETTE)
        self.assert_indices(dib, pic.error_diffusion(bottom_up(self.px), pic.FIXED_PALETTE))

    def test_mode_commands_rule_later_conversions_only(self):
        pic.write_bmp(self.path("later.bmp"), self.W, self.H, 24, self.px)
        self.ini.write({"Display": {"Mode": 1}})
        prog = self.start_tovix(e2e.winpath(self.path("ramp.bmp")))
        first = self.wait_window("TovixSMWPic", "ramp.bmp (")
        self.probe.command(first, CM_COPY, send=True)
        diffused = self.probe.clip_dib()
        self.probe.command(first, CM_STANDARD, send=True)
        self.probe.command(first, CM_COPY, send=True)
        self.assertEqual(self.probe.clip_dib(), diffused, "the shown copy was converted again")
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              e2e.winpath(self.path("later.bmp")))
        self.assertEqual((connected, acks), (True, [True]))
        later = self.wait_window("TovixSMWPic", "later.bmp (")
        self.probe.command(later, CM_COPY, send=True)
        self.assert_indices(pic.Dib(self.probe.clip_dib()),
                            pic.ordered_dither(bottom_up(self.px), self.W))
        self.probe.command(self.probe.find("TOXMAINWIN")[0], CM_EXIT)
        self.assertEqual(prog.wait(60), 0)
        self.assertEqual(self.ini.get("Display", "Mode"), "0")

    def test_optimize_mode_diffuses_to_a_palette_made_for_the_picture(self):
        caption, dib = self.shown(2, "ramp.bmp")["ramp.bmp"]
        self.assertEqual(caption, "ramp.bmp (%dx%dx24)" % (self.W, self.H))
        self.assert_8bit(dib, self.W, self.H)
        table = dib.table()
        self.assertNotEqual(table, pic.FIXED_PALETTE)
        self.assertEqual(table[:9], CORNERS_AND_GREY)
        # Eight corners, grey and at least the 64 boxes of the grid; never more than 255.
        used = max(i for i, c in enumerate(table) if c != (0, 0, 0)) + 1
        self.assertGreaterEqual(used, 73)
        self.assertLessEqual(used, 255)
        expected = pic.error_diffusion(bottom_up(self.px), table[:used])
        self.assert_indices(dib, expected)


if __name__ == "__main__":
    unittest.main()

"""The mouse wheel over a picture, a text and a catalog: it scrolls by the system's lines a
notch (Shift: sideways), and Control with it zooms a picture in its half steps, down to x0.25
and x0.125, where a large photograph is seen whole."""
# depths: 24
# timeout: 300
import os
import struct
import tempfile

import bmpfixture
import pictures
import tovixe2e as e2e
from resource_ids import CM_DOCFIRST, CM_EXIT

PAGE_W = 301
# Distinct colours of the blocks of the block picture, by column and row.
BLOCKS = [[((37 * c + 91 * r) % 200 + 40, (71 * c + 23 * r) % 200 + 40, (13 * c + 57 * r) % 200 + 40)
           for c in range(8)] for r in range(6)]


def write_blocks(path, width, height):
    """A 24-bit BMP of 8 x 6 blocks of the colours BLOCKS (top-down), written fast row by row."""
    stride = (width * 3 + 3) & ~3
    bw, bh = width // 8, height // 6
    rows = []
    for r in range(6):
        line = b"".join(bytes((b, g, rr)) * bw for rr, g, b in BLOCKS[r])
        line += b"\0" * (stride - len(line))
        rows.append(line * bh)
    data = b"".join(reversed(rows))
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0))
        f.write(data)
    return path


class Wheel(e2e.TovixTestCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="w", dir=self.session.tmp)

    def open(self, path):
        prog = self.start_tovix(e2e.winpath(path))
        main = self.wait_window("TOXMAINWIN")
        pic = self.wait_window("TovixSMWPic", timeout=60)
        self.addCleanup(self.end, prog, main)
        return main, pic

    def end(self, prog, main):
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def position(self, hwnd):
        s = self.probe.scroll(hwnd)
        return s["horz"]["pos"], s["vert"]["pos"]

    def over(self, hwnd):
        left, top, right, bottom = self.probe.rect(hwnd)["client"]
        self.session.xdotool("mousemove", (left + right) // 2, (top + bottom) // 2)
        self.probe.foreground(hwnd)
        self.until("window active", lambda: self.probe.info(hwnd)["foreground"] == "1")

    def client_pixels(self, hwnd, name):
        left, top, right, bottom = self.probe.rect(hwnd)["client"]
        screen = pictures.Screen(self.screenshot(name), self.session.tmp)
        return screen.area(left, top, right, bottom)

    def test_wheel_scrolls_a_picture_by_three_lines_a_notch(self):
        main, pic = self.open(bmpfixture.write_bmp24(os.path.join(self.dir, "big.bmp"), 1500, 1200))
        win, cl = self.probe.rect(pic)["window"], self.probe.rect(pic)["client"]
        frame_w = (win[2] - win[0]) - (cl[2] - cl[0])
        self.assertTrue(self.probe.move(pic, 100, 50, PAGE_W + frame_w, 400))
        self.until("narrow window", lambda: self.probe.scroll(pic)["horz"]["page"] == PAGE_W)
        self.over(pic)
        before = self.client_pixels(pic, "wheel-before")
        xdo = self.session.xdotool
        # Towards the user: down 3 lines of 8 pixels (the system's 3 lines a notch).
        xdo("click", "5")
        self.until("scrolled down", lambda: self.position(pic) == (0, 24))
        xdo("click", "--repeat", "2", "5")
        self.until("two notches more", lambda: self.position(pic) == (0, 72))
        xdo("click", "4")
        self.until("back up a notch", lambda: self.position(pic) == (0, 48))
        # The screen shows the picture moved up by those 48 rows.
        after = self.client_pixels(pic, "wheel-after")
        self.assertEqual(after[0][:200], before[48][:200])
        self.assertEqual(after[100][:200], before[148][:200])
        # Shift: sideways, away from the user to the left.
        xdo("keydown", "shift", "click", "5", "keyup", "shift")
        self.until("scrolled right", lambda: self.position(pic) == (24, 48))
        xdo("keydown", "shift", "click", "4", "click", "4", "keyup", "shift")
        self.until("scrolled back left to the edge", lambda: self.position(pic) == (0, 48))

    def test_control_wheel_zooms_down_to_an_eighth(self):
        main, pic = self.open(write_blocks(os.path.join(self.dir, "photo.bmp"), 3200, 2400))
        self.assertEqual(self.probe.caption(pic), "photo.bmp (3200x2400x24)")
        self.over(pic)
        xdo = self.session.xdotool
        xdo("keydown", "ctrl", "click", "5", "keyup", "ctrl")
        self.until("x0.5", lambda: self.probe.caption(pic) == "photo.bmp (3200x2400x24)x0.5")
        self.over(pic)
        xdo("keydown", "ctrl", "click", "5", "keyup", "ctrl")
        self.until("x0.25", lambda: self.probe.caption(pic) == "photo.bmp (3200x2400x24)x0.25")
        # Seen whole: a window of 800 x 600 without scroll bars on the 1024 x 768 screen.
        def whole(w, h):
            l, t, r, b = self.probe.rect(pic)["client"]
            bars = self.probe.scroll(pic)
            return (r - l, b - t) == (w, h) and bars["horz"]["range"] == 0 and bars["vert"]["range"] == 0
        self.until("the picture whole at x0.25", lambda: whole(800, 600))
        self.check_blocks(pic, 100, "zoom-x025")
        self.over(pic)
        xdo("keydown", "ctrl", "click", "5", "keyup", "ctrl")
        self.until("x0.125", lambda: self.probe.caption(pic) == "photo.bmp (3200x2400x24)x0.125")
        self.until("the picture whole at x0.125", lambda: whole(400, 300))
        self.check_blocks(pic, 50, "zoom-x0125")
        # There is no smaller step; Control and the wheel away from the user zoom back in.
        self.over(pic)
        xdo("keydown", "ctrl", "click", "5", "keyup", "ctrl")
        xdo("keydown", "ctrl", "click", "4", "click", "4", "keyup", "ctrl")
        self.until("back to x0.5", lambda: self.probe.caption(pic) == "photo.bmp (3200x2400x24)x0.5")

    def test_wheel_scrolls_a_text_by_lines_and_a_catalog(self):
        path = bmpfixture.write_bmp24(os.path.join(self.dir, "pic.bmp"), 64, 48)
        with open(os.path.join(self.dir, "pic.txt"), "wb") as f:
            f.write(b"".join(b"line %d\r\n" % n for n in range(300)))
        for n in range(60):
            bmpfixture.write_bmp24(os.path.join(self.dir, "c%02d.bmp" % n), 40, 30)
        main, pic = self.open(path)
        self.probe.command(pic, CM_DOCFIRST)
        browser = self.wait_window("TovixSMWDoc", "pic.TXT")
        self.until("lines to scroll", lambda: self.probe.scroll(browser)["vert"]["range"] > 20)
        self.over(browser)
        top = self.client_pixels(browser, "wheel-text-before")
        self.session.xdotool("click", "5")
        self.until("three lines down", lambda: self.position(browser)[1] == 3)
        # The screen shows the fourth line at the top now, where the first one was.
        self.until("text redrawn", lambda: self.client_pixels(browser, "wheel-text-after")[:16] != top[:16])
        self.session.xdotool("click", "4", "click", "4")
        self.until("back at the top", lambda: self.position(browser)[1] == 0)

        # The catalog of the folder: its cells scroll by the catalog's line, 8 pixels.
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName", e2e.winpath(self.dir) + "\\")
        self.assertTrue(connected)
        caption = e2e.winpath(self.dir) + "\\*.*"
        catalog = self.until("the catalog", lambda: [h for h in self.probe.find("TovixFile", caption)
                                                     if self.probe.info(h)["visible"] == "1"])[0]
        self.until("cells to scroll", lambda: self.probe.scroll(catalog)["vert"]["range"] > 48)
        self.over(catalog)
        self.session.xdotool("click", "5", "click", "5")
        self.until("catalog scrolled", lambda: self.position(catalog)[1] == 48)

    def check_blocks(self, pic, block, name):
        """The client area shows the 8 x 6 blocks, BLOCK pixels a side, in their colours."""
        area = self.client_pixels(pic, name)
        for r in range(6):
            for c in range(8):
                y, x = r * block + block // 2, c * block + block // 2
                self.assertEqual(area[y][x], BLOCKS[r][c], (r, c))


if __name__ == "__main__":
    import unittest
    unittest.main()

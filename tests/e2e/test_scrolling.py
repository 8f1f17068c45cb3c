"""Scrolling a picture larger than its window with the keys and by dragging it with the hand;
a picture that fits is never dragged."""
# depths: 24
# timeout: 240
import os
import signal
import time

import bmpfixture
import tovixe2e as e2e

WM_KEYDOWN = 0x100
VK_RIGHT, VK_DOWN = 0x27, 0x28
from resource_ids import CM_EXIT
PAGE_W = 301  # client width the window is sized to: half a page is 150


class Scrolling(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "s%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)


    def open(self, w, h):
        path = bmpfixture.write_bmp24(os.path.join(self.dir, "p%dx%d.bmp" % (w, h)), w, h)
        prog = self.start_tovix(e2e.winpath(path))
        self.prog_pid = prog.pid
        main = self.wait_window("TOXMAINWIN")
        pic = self.wait_window("TovixSMWPic", timeout=30)
        self.addCleanup(self.end, prog, main)
        return main, pic

    def end(self, prog, main):
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def position(self, pic):
        s = self.probe.scroll(pic)
        return s["horz"]["pos"], s["vert"]["pos"]

    def scrollable(self):
        """A 1500 x 1200 picture in a window PAGE_W wide, active: main, pic, scroll bars."""
        main, pic = self.open(1500, 1200)
        win, cl = self.probe.rect(pic)["window"], self.probe.rect(pic)["client"]
        frame_w = (win[2] - win[0]) - (cl[2] - cl[0])
        self.assertTrue(self.probe.move(pic, 100, 50, PAGE_W + frame_w, 400))
        self.until("client width %d" % PAGE_W,
                   lambda: self.probe.scroll(pic)["horz"]["page"] == PAGE_W)
        bars = self.probe.scroll(pic)
        self.assertEqual(bars["horz"]["range"], 1500 - PAGE_W)
        self.assertEqual(bars["vert"]["range"], 1200 - bars["vert"]["page"])
        self.probe.foreground(pic)
        self.until("picture active", lambda: self.probe.info(pic)["foreground"] == "1")
        return main, pic, bars

    def test_keys_scroll_by_their_amounts(self):
        main, pic, bars = self.scrollable()
        xr, yr = bars["horz"]["range"], bars["vert"]["range"]
        ypage = bars["vert"]["page"]

        # key, expected position afterwards (the table runs in order from (0, 0)).
        cases = [
            ("shift+Right", (150, 0)),
            ("Right", (158, 0)),
            ("shift+Left", (8, 0)),
            ("Left", (0, 0)),
            ("Left", (0, 0)),              # clamped at 0
            ("ctrl+Right", (xr, 0)),
            ("Right", (xr, 0)),            # clamped at the range
            ("shift+ctrl+Left", (0, 0)),   # Ctrl wins over Shift
            ("Next", (0, ypage)),
            ("shift+Down", (0, ypage + ypage // 2)),
            ("Up", (0, ypage + ypage // 2 - 8)),
            ("Prior", (0, ypage // 2 - 8)),
            ("ctrl+Down", (0, yr)),
            ("End", (xr, yr)),
            ("ctrl+Up", (xr, 0)),
            ("Home", (0, 0)),
        ]
        for key, want in cases:
            # The same key twice in a row would not show a late first one: read back each time.
            self.session.xdotool("key", key)
            self.until("%s gives %r (now %r)" % (key, want, self.position(pic)),
                       lambda: self.position(pic) == want)

        # Keys reaching the main icon scroll the topmost picture window.
        self.probe.post(main, WM_KEYDOWN, VK_RIGHT)
        self.probe.post(main, WM_KEYDOWN, VK_DOWN)
        self.until("main window's keys", lambda: self.position(pic) == (8, 8))

    def test_keys_typed_ahead_keep_their_modifiers(self):
        # The program is stopped while the keys are typed, so Shift and Ctrl are up again
        # before it handles the first of them.
        main, pic, bars = self.scrollable()
        os.kill(self.prog_pid, signal.SIGSTOP)
        try:
            self.session.xdotool("key", "shift+Right", "Right", "ctrl+Down")
        finally:
            os.kill(self.prog_pid, signal.SIGCONT)
        want = (158, bars["vert"]["range"])
        self.until("typed-ahead keys give %r (now %r)" % (want, self.position(pic)),
                   lambda: self.position(pic) == want)

    def test_drag_scrolls_only_a_picture_with_scroll_bars(self):
        main, pic = self.open(1500, 1200)
        left, top, right, bottom = self.probe.rect(pic)["client"]
        x, y = left + 300, top + 300
        xdo = self.session.xdotool
        xdo("mousemove", x, y)
        hand = self.until("hand cursor", lambda: self.probe.gui(pic)["cursor"])
        xdo("mousedown", "1")
        gui = self.until("mouse captured", lambda: (lambda g: g if g["capture"] else None)(self.probe.gui(pic)))
        self.assertEqual(gui["capture"], pic)
        self.assertNotEqual(gui["cursor"], hand)  # the grip
        # The drag loop takes only mouse messages, so the position is read after the release:
        # the picture moves with the hand and stops at its left edge (x would be -20).
        xdo("mousemove", x - 50, y - 30)
        xdo("mousemove", x + 20, y - 40)
        xdo("mouseup", "1")
        self.until("capture released", lambda: self.probe.gui(pic)["capture"] == 0)
        self.assertEqual(self.position(pic), (0, 40))
        self.assertEqual(self.probe.gui(pic)["cursor"], hand)

    def test_small_picture_is_not_dragged(self):
        main, pic = self.open(120, 90)
        bars = self.probe.scroll(pic)
        self.assertEqual((bars["horz"]["range"], bars["vert"]["range"]), (0, 0))
        left, top, right, bottom = self.probe.rect(pic)["client"]
        x, y = (left + right) // 2, (top + bottom) // 2
        xdo = self.session.xdotool
        xdo("mousemove", x, y)
        hand = self.until("hand cursor", lambda: self.probe.gui(pic)["cursor"])
        xdo("mousedown", "1")
        # The click activates the window and brings it to the top; nothing else happens.
        self.until("picture active", lambda: self.probe.info(pic)["foreground"] == "1")
        self.probe.scroll(pic)  # the button press has been handled
        gui = self.probe.gui(pic)
        self.assertEqual(gui["capture"], 0)
        self.assertEqual(gui["cursor"], hand)
        xdo("mousemove", x - 20, y - 20)
        xdo("mouseup", "1")
        self.assertEqual(self.position(pic), (0, 0))
        self.assertEqual(self.probe.gui(pic)["cursor"], hand)


if __name__ == "__main__":
    import unittest
    unittest.main()

"""Helpers of the tests that open pictures and read them back: a folder of the test's own for
its files, the picture windows found by their captions, the clipboard copy of a picture and the
program's end."""

import os
import tempfile
import time

import pictures as pic
import tovixe2e as e2e
from resource_ids import CM_COPY, CM_EXIT

BLACK = (0, 0, 0)


class PictureCase(e2e.TovixTestCase):
    """A test with a folder of its own (self.dir) for the pictures it opens."""

    PREFIX = "t"

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix=self.PREFIX, dir=self.session.tmp)

    def path(self, name):
        return os.path.join(self.dir, name)

    def captions(self, names):
        """{name: (picture window, caption)} of the NAMES whose window (caption "name (...")
        is there now."""
        wins = {}
        for h in self.probe.find("TovixSMWPic"):
            try:
                cap = self.probe.caption(h)
            except e2e.HarnessError:
                continue  # a window of the previous test's program, going away
            for n in names:
                if cap.startswith(n + " ("):
                    wins[n] = (h, cap)
        return wins

    def picture_windows(self, names):
        """{name: picture window} of the NAMES whose window is there now."""
        return {n: h for n, (h, _) in self.captions(names).items()}

    def windows(self, names, timeout=60):
        """{name: (picture window, caption)} once a window is there for every name."""
        deadline = time.monotonic() + timeout
        wins = self.captions(names)
        while len(wins) < len(names) and time.monotonic() < deadline:
            time.sleep(0.3)
            wins = self.captions(names)
        self.assertEqual(sorted(wins), sorted(names), "picture windows that opened")
        return wins

    def check_ctrl_tab_alternates(self, start, other):
        """Brings START forward, then Ctrl+Tab three times: OTHER, START and OTHER are active in
        turn (the active window read through START)."""
        self.probe.foreground(start)
        self.until("the first window active", lambda: self.probe.gui(start)["active"] == start)
        for n, front in enumerate((other, start, other)):
            with self.subTest(step=n):
                self.session.xdotool("key", "ctrl+Tab")
                self.until("the other window active",
                           lambda: self.probe.gui(start)["active"] == front)

    def open(self, *names):
        """Starts the program on the files NAMES of self.dir; the program and {name: picture
        window} once every window is there."""
        prog = self.start_tovix(*[e2e.winpath(self.path(n)) for n in names])
        return prog, {n: h for n, (h, _) in self.windows(names).items()}

    def copy(self, hwnd):
        """The picture of HWND as its Copy command puts it on the clipboard."""
        self.probe.command(hwnd, CM_COPY, send=True)
        block = self.probe.clip_dib()
        self.assertIsNotNone(block, "no CF_DIB on the clipboard")
        return pic.Dib(block)

    def client_pixels(self, hwnd, name):
        """The screen inside the client area, top-down rows."""
        client = self.probe.rect(hwnd)["client"]
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        return screen.area(*client)

    def centred(self, picture, cw, ch):
        """The client area expected for PICTURE (top-down rows) centred on black."""
        pw, ph = len(picture[0]), len(picture)
        ox = (cw - pw + 1) >> 1 if pw < cw else 0
        oy = (ch - ph + 1) >> 1 if ph < ch else 0
        return [[picture[y - oy][x - ox] if 0 <= x - ox < pw and 0 <= y - oy < ph else BLACK
                 for x in range(cw)] for y in range(ch)]

    def assert_screen(self, hwnd, expected, name, timeout=40):
        """Waits until the client area shows EXPECTED; on failure names the first wrong pixel."""
        deadline = time.monotonic() + timeout
        while True:
            got = self.client_pixels(hwnd, name)
            if got == expected:
                return
            if time.monotonic() > deadline:
                break
            time.sleep(0.5)
        self.assertEqual((len(got[0]) if got else 0, len(got)), (len(expected[0]), len(expected)),
                         "client size")
        for y, (g, e) in enumerate(zip(got, expected)):
            for x, (gp, ep) in enumerate(zip(g, e)):
                self.assertEqual(gp, ep, "%s: pixel (%d, %d) of the client area" % (name, x, y))

    def exit(self, prog):
        """Ends the program through the main window's Exit; it must end cleanly."""
        self.probe.command(self.probe.find("TOXMAINWIN")[0], CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

"""The harness and the probe, tested against the fixture program under Wine."""
# depths: 24 8
# timeout: 900
import os
import signal
import struct
import subprocess
import sys
import time
import unittest

import tovixe2e as e2e
from tovixe2e import FIXTURE_EXE

WM_USER = 0x400


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    assert head[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    return struct.unpack(">II", head[16:24])


class FixtureOn24Bits(e2e.TovixTestCase):
    DEPTH = 24

    def start_fixture(self, *args):
        prog = self.start(FIXTURE_EXE, *args)
        return prog, self.wait_window("TovixFixture")

    def fixture_listbox(self, hwnd):
        boxes = [c for c in self.probe.children(hwnd) if c[2].lower() == "listbox"]
        self.assertEqual(len(boxes), 1, boxes)
        self.assertEqual(boxes[0][1], 300)
        return boxes[0][0]

    def test_screen_is_true_colour(self):
        scr = self.probe.screen()
        self.assertEqual((scr["width"], scr["height"]), (1024, 768))
        self.assertGreaterEqual(scr["bits"] * scr["planes"], 24)
        self.assertEqual(scr["palette"], 0)

    def test_find_by_class_and_title(self):
        _, h = self.start_fixture()
        self.assertEqual(self.probe.find("TovixFixture"), [h])
        self.assertEqual(self.probe.find("tovixfixture", "Fixture W"), [h])
        self.assertEqual(self.probe.find("TovixFixture", "Other"), [])
        self.assertEqual(self.probe.find("NoSuchClass"), [])
        self.assertIsNone(self.probe.wait("NoSuchClass", timeout=1))

    def test_caption_rect_and_state(self):
        _, h = self.start_fixture()
        self.assertEqual(self.probe.caption(h), "Fixture Window")
        r = self.probe.rect(h)
        self.assertEqual(r["window"], (100, 50, 500, 350))
        wl, wt, wr, wb = r["window"]
        cl, ct, cr, cb = r["client"]
        # the client area lies inside the frame, below caption and menu bar
        self.assertTrue(wl < cl < cr < wr and wt < ct < cb <= wb, r)
        info = self.probe.info(h)
        self.assertEqual(info["class"], "TovixFixture")
        self.assertEqual((info["visible"], info["iconic"], info["enabled"]), ("1", "0", "1"))
        self.assertEqual(self.probe.find("TovixFixture", pid=int(info["pid"])), [h])

    def test_messages_commands_and_exit_codes(self):
        prog, h = self.start_fixture()
        self.assertEqual(self.probe.send(h, WM_USER + 1, 30, 12), 42)
        self.probe.command(h, 103)
        deadline = time.monotonic() + 60
        while self.probe.caption(h) != "Renamed" and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertEqual(self.probe.caption(h), "Renamed")
        self.assertEqual(self.probe.command(h, 102), "1")
        self.assertEqual(prog.wait(60), 7)
        self.wait_gone(h)
        prog, h = self.start_fixture()
        self.assertTrue(self.probe.close(h))
        self.assertEqual(prog.wait(60), 0)

    def test_listbox_lines_and_selection(self):
        _, h = self.start_fixture("with space", "two")
        lb = self.fixture_listbox(h)
        box = self.probe.listbox(lb)
        self.assertEqual(box["items"], ["caf\u00e9 \u65e5\u672c", "with space", "two"])
        self.assertEqual((box["count"], box["sel"], box["selected"]), (3, 1, [1]))

    def test_menu_bar_read_inside_the_program(self):
        _, h = self.start_fixture()
        menu = self.probe.menu(h)
        self.assertEqual([(m.kind, m.text) for m in menu], [("popup", "&File"), ("popup", "&Edit")])
        file_items = [(m.kind, m.id, m.text, m.checked, m.grayed) for m in menu[0].items]
        self.assertEqual(file_items, [
            ("item", 101, "&Open\tCtrl+O", True, False),
            ("sep", 0, "", False, True),
            ("item", 103, "&Rename", False, False),
            ("item", 102, "E&xit", False, False),
        ])
        self.assertEqual([(m.id, m.grayed) for m in menu[1].items], [(201, True)])
        sysmenu = self.probe.menu(h, system=True)
        extra = [m for m in e2e.flatten(sysmenu) if m.text == "Fixture Extra"]
        self.assertEqual([m.id for m in extra], [0x1230])
        self.assertIn(0xF060, [m.id for m in sysmenu])  # SC_CLOSE

    def test_dde_pokes_and_acks(self):
        _, h = self.start_fixture()
        long_name = "n" * 100
        connected, acks = self.probe.dde_poke("FixtureSvc", "Poke", "Item", "first name",
                                              "refuse this", long_name, b"\x93\xfa\x96\x7b.bmp")
        self.assertTrue(connected)
        self.assertEqual(acks, [True, False, True, True])
        items = self.probe.listbox(self.fixture_listbox(h))["items"]
        # what arrived is exactly what was poked, byte for byte; the refused poke did not
        self.assertEqual(items[1:3], ["first name", long_name])
        self.assertEqual(items[3].encode("cp1252"), b"\x93\xfa\x96\x7b.bmp")
        self.assertEqual(len(items), 4)
        self.assertEqual(self.probe.dde_poke("FixtureSvc", "Other", "Item", "x"), (False, []))
        self.assertEqual(self.probe.dde_poke("NoSuchService", "Poke", "Item", "x"), (False, []))

    def test_clipboard(self):
        self.start_fixture()
        formats = self.probe.clip_formats()
        self.assertIn(8, formats)  # CF_DIB
        self.assertEqual(self.probe.clip_text(), b"fixture text")
        dib = self.probe.clip_dib()
        size, w, h, planes, bits = struct.unpack("<IiiHH", dib[:16])
        self.assertEqual((size, w, h, planes, bits), (40, 2, 2, 1, 24))
        self.assertEqual(dib[40:56], bytes([0, 0, 255, 0, 255, 0, 0, 0,
                                            255, 0, 0, 255, 255, 255, 0, 0]))

    def test_screenshot_shows_the_window(self):
        self.start_fixture()

        def pixels():
            path = self.screenshot("harness-24")
            self.assertEqual(png_size(path), (1024, 768))
            out = subprocess.run(["/usr/bin/convert", path, "-format",
                                  "%[pixel:p{300,200}] %[pixel:p{800,600}]", "info:"],
                                 capture_output=True, text=True, timeout=60, check=True).stdout
            return out.split()

        # The window appears before it is painted: wait for its white client area, which must
        # differ from the desktop background.
        white = ("white", "srgb(255,255,255)", "gray(255)")
        self.until("the fixture's client area painted white",
                   lambda: pixels()[0].lower() in white, interval=0.5)
        inside, outside = pixels()
        self.assertIn(inside.lower(), white)
        self.assertNotEqual(inside, outside)

    def test_settings_file(self):
        self.assertFalse(self.ini.exists())
        self.ini.write({"Display": {"Mode": "1"}, "History": {"00": "Z:\\a b.bmp"}})
        self.assertTrue(self.ini.path.endswith(os.path.join("drive_c", "windows", "Tovix.ini")))
        self.assertEqual(self.ini.raw(), b"[Display]\r\nMode=1\r\n\r\n[History]\r\n00=Z:\\a b.bmp\r\n\r\n")
        self.assertEqual(self.ini.get("History", "00"), "Z:\\a b.bmp")
        self.ini.remove()
        self.assertEqual(self.ini.read(), {})


class FixtureOn8Bits(e2e.TovixTestCase):
    DEPTH = 8

    def test_screen_is_palette_based(self):
        scr = self.probe.screen()
        self.assertEqual((scr["bits"], scr["palette"]), (8, 1))

    def test_fixture_runs_and_screenshot(self):
        # At this depth Wine does not keep the system colours (the desktop and the caption come
        # out black), so colours are checked through the clipboard; the screenshot, read from
        # the X server's screen memory, still shows the window's white client area, which must
        # appear: a black screen does not pass.
        prog = self.start(FIXTURE_EXE)
        h = self.wait_window("TovixFixture")
        self.assertEqual(self.probe.caption(h), "Fixture Window")

        def pixels():
            path = self.screenshot("harness-8")
            self.assertEqual(png_size(path), (1024, 768))
            out = subprocess.run(["/usr/bin/convert", path, "-format",
                                  "%[pixel:p{300,200}] %[pixel:p{800,600}] %k", "info:"],
                                 capture_output=True, text=True, timeout=60, check=True).stdout
            return out.split()

        white = ("white", "srgb(255,255,255)", "gray(255)")
        self.until("the fixture's client area painted white",
                   lambda: pixels()[0].lower() in white, interval=0.5)
        inside, outside, colours = pixels()
        self.assertIn(inside.lower(), white)
        self.assertNotEqual(inside, outside)
        self.assertGreater(int(colours), 1)
        dib = self.probe.clip_dib()
        self.assertEqual(struct.unpack("<IiiHH", dib[:16]), (40, 2, 2, 1, 24))
        self.assertEqual(dib[40:56], bytes([0, 0, 255, 0, 255, 0, 0, 0,
                                            255, 0, 0, 255, 255, 255, 0, 0]))
        self.probe.close(h)
        self.assertEqual(prog.wait(60), 0)


CHILD = r"""
import sys, time
sys.path.insert(0, %r)
import tovixe2e as e2e
s = e2e.Session(24).start()
p = s.start(e2e.FIXTURE_EXE)
s.probe.wait("TovixFixture")
print(s.xvfb.pid, p.pid, s.prefix, flush=True)
time.sleep(600)
"""


class NothingLeftRunning(unittest.TestCase):
    def test_killed_test_process_leaves_nothing(self):
        prefix = None
        child = subprocess.Popen([sys.executable, "-c", CHILD % os.path.dirname(e2e.__file__)],
                                 stdout=subprocess.PIPE, stdin=subprocess.DEVNULL)
        try:
            line = child.stdout.readline().decode().split()
            self.assertEqual(len(line), 3, "the child session did not come up")
            pids, prefix = [int(p) for p in line[:2]], line[2]
            self.assertTrue(all(e2e._alive(p) for p in pids))
            child.send_signal(signal.SIGKILL)
            child.wait(30)
            deadline = time.monotonic() + 30
            while any(e2e._alive(p) for p in pids) and time.monotonic() < deadline:
                time.sleep(0.2)
            self.assertEqual([p for p in pids if e2e._alive(p)], [])
        finally:
            if child.poll() is None:
                child.kill()
                child.wait(30)
            child.stdout.close()
            # what the watchdog did not end, end here
            if prefix:
                e2e._run([e2e.WINESERVER, "-k"], e2e.base_env(prefix), 30)


if __name__ == "__main__":
    unittest.main()

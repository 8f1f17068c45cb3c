"""Menu modes of picture windows: always, only maximised, the smart menu at the top edge, Alt
in mode None, and the whole menu as one popup on the right button."""
# depths: 24
# timeout: 300
import os
import time

import bmpfixture
import tovixe2e as e2e

WM_SYSCOMMAND = 0x112
SC_MAXIMIZE, SC_RESTORE = 0xF030, 0xF120
from resource_ids import CM_EXIT, CM_UNDO, CM_ZOOM_X025, CM_ZOOM_X0125
GUI_INMENUMODE = 0x4
POPUPS = ["&File", "&Edit", "&View", "&Image", "&Document", "&Window", "&Help"]


class MenuModes(e2e.TovixTestCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "k%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)


    def start_with_mode(self, mode, *names, ended=None):
        """The picture windows of a program started in menu mode MODE; it is ended after the
        test, or by ENDED.append(end), which the caller calls."""
        self.ini.write({"Display": {"MenuBar": str(mode)}})
        files = [bmpfixture.write_bmp24(os.path.join(self.dir, n), 200, 150) for n in names or ["p.bmp"]]
        prog = self.start_tovix(*[e2e.winpath(f) for f in files])
        main = self.wait_window("TOXMAINWIN")
        self.until("%d picture windows" % len(files),
                   lambda: len(self.probe.find("TovixSMWPic")) == len(files))
        pics = self.probe.find("TovixSMWPic")
        if ended is None:
            self.addCleanup(self.end, prog, main)
        else:
            ended.append(lambda: self.end(prog, main))
        return pics

    def end(self, prog, main):
        # Every mode ends cleanly; a crash in a menu path shows here.
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def has_menu(self, hwnd):
        return self.probe.menu(hwnd) is not None

    def menu_texts(self, hwnd):
        return [m.text for m in self.probe.menu(hwnd) or []]

    def client(self, hwnd):
        return self.probe.rect(hwnd)["client"]

    def test_mode_2_every_window_has_the_menu_bar(self):
        pics = self.start_with_mode(2, "a.bmp", "b.bmp")
        for pic in pics:
            self.assertEqual(self.menu_texts(pic), POPUPS)
            # The window fits the picture and its menu bar exactly.
            left, top, right, bottom = self.client(pic)
            self.assertEqual((right - left, bottom - top), (200, 150))

    def test_mode_1_menu_bar_only_while_maximised(self):
        pic, = self.start_with_mode(1)
        self.assertFalse(self.has_menu(pic))
        self.probe.post(pic, WM_SYSCOMMAND, SC_MAXIMIZE)
        self.until("menu on maximise", lambda: self.has_menu(pic))
        self.assertEqual(self.probe.info(pic)["zoomed"], "1")
        self.assertEqual(self.menu_texts(pic), POPUPS)
        self.probe.post(pic, WM_SYSCOMMAND, SC_RESTORE)
        self.until("no menu after restore", lambda: not self.has_menu(pic))
        self.assertEqual(self.probe.info(pic)["zoomed"], "0")

    def test_mode_3_smart_menu_follows_the_mouse(self):
        pic, = self.start_with_mode(3)
        left, top, right, bottom = self.client(pic)
        xdo = self.session.xdotool
        xdo("mousemove", left + 60, top + 80)
        self.probe.menu(pic)  # handled after the mouse move
        self.assertFalse(self.has_menu(pic))
        # Into the top strip: the menu drops in and the client area shrinks from the top.
        xdo("mousemove", left + 60, top + 4)
        self.until("menu dropped in", lambda: self.has_menu(pic))
        self.assertEqual(self.menu_texts(pic), POPUPS)
        self.assertGreater(self.client(pic)[1], top)
        # Leaving the window sideways: the timer takes it away again.
        xdo("mousemove", right + 200, top + 4)
        self.until("menu gone after leaving", lambda: not self.has_menu(pic))
        self.assertEqual(self.client(pic)[1], top)
        # Back in, then down into the picture.
        xdo("mousemove", left + 60, top + 4)
        self.until("menu dropped in again", lambda: self.has_menu(pic))
        xdo("mousemove", left + 60, bottom - 10)
        self.until("menu gone in the client area", lambda: not self.has_menu(pic))
        # Onto the caption.
        xdo("mousemove", left + 60, top + 4)
        self.until("menu dropped in a third time", lambda: self.has_menu(pic))
        wleft, wtop = self.probe.rect(pic)["window"][:2]
        xdo("mousemove", left + 60, wtop + 8)
        self.until("menu gone on the caption", lambda: not self.has_menu(pic))

    def test_mode_0_alt_drops_the_menu_in_for_the_keyboard(self):
        pic, = self.start_with_mode(0)
        self.assertFalse(self.has_menu(pic))
        self.session.xdotool("mousemove", 1000, 740)  # away from the window
        self.probe.foreground(pic)
        self.until("picture active", lambda: self.probe.info(pic)["foreground"] == "1")
        self.session.xdotool("key", "alt")
        self.until("menu dropped in", lambda: self.has_menu(pic))
        gui = self.until("menu bar tracked", lambda: (lambda g: g if g["flags"] & GUI_INMENUMODE
                                                     else None)(self.probe.gui(pic)))
        self.assertEqual(gui["menuowner"], pic)
        self.assertEqual(self.menu_texts(pic), POPUPS)
        self.session.xdotool("key", "Escape", "Escape")
        # The mouse is outside: the smart-menu timer takes the menu away.
        self.until("menu gone", lambda: not self.has_menu(pic))
        self.assertEqual(self.probe.gui(pic)["flags"] & GUI_INMENUMODE, 0)

    def test_alt_used_by_an_accelerator_is_not_a_menu_key(self):
        # Zoom is Alt + keypad plus; on the release of Alt the menu must stay out of the way:
        # the next key reaches the picture window (Ctrl+Insert copies) in every menu mode.
        for mode in (0, 2, 3):
            with self.subTest(menu_mode=mode):
                end = []
                pic, = self.start_with_mode(mode, ended=end)
                self.addCleanup(end[0])
                # The pointer rests on the picture, below the smart menu's strip.
                left, top, right, bottom = self.client(pic)
                self.session.xdotool("mousemove", (left + right) // 2, bottom - 20)
                self.probe.foreground(pic)
                self.until("picture active", lambda: self.probe.info(pic)["foreground"] == "1")
                self.assertTrue(self.probe.clip_empty())
                self.session.xdotool("key", "alt+KP_Add")
                self.until("zoomed", lambda: self.probe.caption(pic).endswith("x1.5"))
                self.session.xdotool("key", "ctrl+Insert")
                self.until("the copy after the zoom", lambda: 8 in self.probe.clip_formats())
                self.assertEqual(self.probe.gui(pic)["flags"] & GUI_INMENUMODE, 0)
                self.assertEqual(self.has_menu(pic), mode == 2)
                if mode == 2:
                    # Alt alone still opens the menu bar.
                    self.session.xdotool("key", "alt")
                    self.until("menu bar tracked after a lone Alt",
                               lambda: self.probe.gui(pic)["flags"] & GUI_INMENUMODE)
                    self.session.xdotool("key", "Escape", "Escape")
                end[0]()
                self.wait_gone(pic)

    def test_right_button_shows_the_whole_menu_as_one_popup(self):
        pic, = self.start_with_mode(1)
        left, top, right, bottom = self.client(pic)
        self.session.xdotool("mousemove", left + 80, top + 70, "click", "3")
        popup = self.wait_window("#32768", timeout=10)
        self.assertEqual(self.probe.info(popup)["visible"], "1")
        gui = self.probe.gui(pic)
        self.assertTrue(gui["flags"] & GUI_INMENUMODE)
        items = self.probe.menu(popup)
        self.assertEqual([(m.kind, m.text) for m in items], [("popup", t) for t in POPUPS])
        # Nested popups and states are copied too.
        view = {m.text: m for m in items[2].items}
        self.assertEqual([m.id for m in view["Magnific"].items],
                         [513, 514, 515, 516, 518, 520, 522, 524, 528, 0, CM_ZOOM_X025, CM_ZOOM_X0125])
        self.assertEqual([m.text for m in view["Magnific"].items][-2:], ["x0.25", "x0.125"])
        self.assertTrue(any(m.id == CM_UNDO and m.grayed for m in items[1].items))
        self.session.xdotool("key", "Escape", "Escape")
        self.until("popup closed", lambda: not [h for h in self.probe.find("#32768")
                                                if self.probe.info(h).get("visible") == "1"])
        self.assertFalse(self.has_menu(pic))


if __name__ == "__main__":
    import unittest
    unittest.main()

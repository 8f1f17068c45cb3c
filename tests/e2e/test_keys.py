"""The documented keys pressed as a user presses them (real key events on the X display, through
Wine's keyboard): closing, opening, saving through the Save as dialog to disk, closing all,
ending, zooming out and undoing; Tab, Return and Escape in a dialog; and the English menu bar's
glyphs, drawn as the system draws the same texts in another program's menu bar."""
# depths: 24
# timeout: 400
import os
import time

import pictures as pic
import picturetests
import tovixe2e as e2e
from tovixe2e import FIXTURE_EXE

from resource_ids import CM_ASPECT, CM_FLIP, IDC_ASPECT_X, IDC_ASPECT_Y


def gradient(w, h):
    return [[(40 + x * 3 % 200, 40 + y * 5 % 200, 200 - (x + y) % 150) for x in range(w)]
            for y in range(h)]


class Keys(picturetests.PictureCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24
    PREFIX = "k"

    def front(self, hwnd):
        """Makes HWND the foreground window, where the X keyboard's keys go."""
        self.probe.foreground(hwnd)
        self.until("0x%x in front" % hwnd, lambda: self.probe.info(hwnd)["foreground"] == "1")

    def key(self, *keys):
        self.session.xdotool("key", "--delay", "60", *keys)

    def test_the_documented_keys_act_on_the_picture_in_front(self):
        w, h = 60, 40
        px = gradient(w, h)
        for n in ("a.bmp", "b.bmp", "c.bmp"):
            pic.write_bmp(self.path(n), w, h, 24, px)
        prog, wins = self.open("a.bmp", "b.bmp", "c.bmp")
        a, b = wins["a.bmp"], wins["b.bmp"]
        original = self.copy(a).rows()

        # Alt + keypad minus: zoom out one half step.
        self.front(a)
        self.key("alt+KP_Subtract")
        self.until("a at x0.5", lambda: self.probe.caption(a) == "a.bmp (60x40x24)x0.5")

        # Alt+Backspace undoes the flip.
        self.probe.command(a, CM_FLIP, send=True)
        self.assertNotEqual(self.copy(a).rows(), original)
        self.front(a)
        self.key("alt+BackSpace")
        self.until("the flip undone", lambda: self.copy(a).rows() == original)

        # Ctrl+O brings the open dialog; Escape closes it.
        self.front(a)
        self.key("ctrl+o")
        dlg = self.wait_window("#32770", "File open", timeout=30)
        self.front(dlg)
        self.key("Escape")
        self.wait_gone(dlg, timeout=30)

        # Ctrl+S brings Save as; a name typed into it and Return write the picture to disk.
        self.front(b)
        self.key("ctrl+s")
        save = self.wait_window("#32770", "Save", timeout=30)
        edits = [c[0] for c in self.probe.children(save) if c[2].lower() == "edit"]
        self.assertTrue(edits, "the Save as dialog has a name field")
        self.assertTrue(self.probe.settext(edits[0], e2e.winpath(self.path("saved.bmp"))))
        self.front(save)
        self.key("Return")
        self.wait_gone(save, timeout=30)
        saved = self.path("saved.bmp")
        self.until("saved.bmp written", lambda: os.path.exists(saved) and os.path.getsize(saved) > 54)
        with open(saved, "rb") as f:
            data = f.read()
        self.assertEqual(data[:2], b"BM")
        dib = pic.Dib(data[14:])
        self.assertEqual((dib.width, dib.height, dib.bits), (w, h, 24))
        self.assertEqual(dib.rows(), original, "the saved file holds the picture")

        # Ctrl+C closes the picture in front (not a copy).
        self.front(a)
        self.key("ctrl+c")
        self.wait_gone(a, timeout=30)
        self.assertEqual(len(self.probe.find("TovixSMWPic")), 2)

        # Alt+Q closes every picture; Alt+X ends the program.
        self.front(b)
        self.key("alt+q")
        self.until("no pictures left", lambda: self.probe.find("TovixSMWPic") == [])
        main = self.probe.find("TOXMAINWIN")[0]
        self.front(main)
        self.key("alt+x")
        self.assertEqual(prog.wait(60), 0)

    def test_tab_return_and_escape_in_a_dialog(self):
        w, h = 150, 30
        pic.write_bmp(self.path("p.bmp"), w, h, 24, gradient(w, h))
        prog, wins = self.open("p.bmp")
        p = wins["p.bmp"]
        self.assertEqual(self.probe.rect(p)["client"][2] - self.probe.rect(p)["client"][0], w)

        def dialog():
            self.probe.command(p, CM_ASPECT)  # posted: the dialog is modal
            dlg = self.wait_window("#32770", "Aspect", timeout=30)
            kids = {cid: hh for hh, cid, cls, _ in self.probe.children(dlg)}
            self.front(dlg)
            return dlg, kids

        # The first field has the focus; Tab moves it to the second; the text typed goes where
        # the focus is; Return is the default button.
        dlg, kids = dialog()
        self.until("focus in the first field", lambda: self.probe.gui(dlg)["focus"] == kids[IDC_ASPECT_Y])
        self.key("ctrl+a", "BackSpace", "2")
        self.until("2 in the first field", lambda: self.probe.caption(kids[IDC_ASPECT_Y]) == "2")
        self.key("Tab")
        self.until("focus in the second field", lambda: self.probe.gui(dlg)["focus"] == kids[IDC_ASPECT_X])
        self.key("shift+Tab")
        self.until("focus back in the first field", lambda: self.probe.gui(dlg)["focus"] == kids[IDC_ASPECT_Y])
        self.key("Tab", "ctrl+a", "BackSpace", "1")
        self.until("1 in the second field", lambda: self.probe.caption(kids[IDC_ASPECT_X]) == "1")
        self.assertEqual(self.probe.caption(kids[IDC_ASPECT_Y]), "2")
        self.key("Return")
        self.wait_gone(dlg, timeout=30)
        self.until("shown twice as wide", lambda: self.client_width(p) == 2 * w)

        # Escape leaves the dialog and changes nothing, whatever was typed.
        dlg, kids = dialog()
        self.key("ctrl+a", "BackSpace", "9")
        self.until("9 typed", lambda: self.probe.caption(kids[IDC_ASPECT_Y]) == "9")
        self.key("Escape")
        self.wait_gone(dlg, timeout=30)
        # The picture's own command behind the dialog shows that the window has handled
        # whatever the dialog left: a new dialog shows the old pair.
        dlg, kids = dialog()
        self.assertEqual((self.probe.caption(kids[IDC_ASPECT_Y]).strip(),
                          self.probe.caption(kids[IDC_ASPECT_X]).strip()), ("2", "1"))
        self.key("Escape")
        self.wait_gone(dlg, timeout=30)
        self.assertEqual(self.client_width(p), 2 * w)
        self.exit(prog)

    def client_width(self, hwnd):
        l, _, r, _ = self.probe.rect(hwnd)["client"]
        return r - l

    def test_the_english_menu_bar_draws_the_texts_as_the_system_does(self):
        # Menu bar on every window. The fixture program's menu bar has the same first two
        # popups, "&File" and "&Edit", drawn by the system: the pixels of both bars must agree
        # (same font, same glyphs, same underline of the mnemonic).
        self.ini.write({"Display": {"MenuBar": "2"}})
        pic.write_bmp(self.path("m.bmp"), 300, 60, 24, gradient(300, 60))
        prog, wins = self.open("m.bmp")
        mine = wins["m.bmp"]
        self.start(FIXTURE_EXE)
        fixture = self.wait_window("TovixFixture")
        # Side by side, neither over the other.
        self.probe.move(mine, 520, 100, 420, 200)
        self.until("the picture window moved", lambda: self.probe.rect(mine)["window"][:2] == (520, 100))
        bar = int(dict((f[0], f[1]) for f in self.probe.lines("metrics"))["cymenu"])

        def glyphs(screen, hwnd):
            """The black text of the bar's first popups, as rows of 0/1 from its top left ink."""
            wl = self.probe.rect(hwnd)["window"][0]
            top = self.probe.rect(hwnd)["client"][1]
            rows = [[int(screen.pixel(x, y) == (0, 0, 0)) for x in range(wl, wl + 100)]
                    for y in range(top - bar - 2, top - 2)]
            inked = [y for y, r in enumerate(rows) if any(r)]
            cols = [x for x in range(100) if any(r[x] for r in rows)]
            if not inked:
                return []
            return [r[cols[0]:cols[0] + 60] for r in rows[inked[0]:inked[-1] + 1]]

        def same():
            screen = pic.Screen(self.screenshot("menu-glyphs"), self.session.tmp)
            ours, system = glyphs(screen, mine), glyphs(screen, fixture)
            return len(ours) > 5 and ours == system

        self.until("the menu bar's File and Edit as the system draws them", same, timeout=30)
        self.exit(prog)


if __name__ == "__main__":
    import unittest
    unittest.main()

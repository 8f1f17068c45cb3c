"""File names as Windows has them: long paths with spaces through the hand-off of a second
start, the recent-file list and the open dialog; names the ANSI code page cannot hold (on the
command line, dropped); long Japanese names in the recent-file list; a first instance that
hangs; the picture a hand-off opens in front; a clipboard another program holds; an editor that
hands over to another process at once, and one that shows no window."""
# depths: 24
# timeout: 900
import os
import re
import signal
import time
import unittest

import bmpfixture
import pictures as pic
import picturetests
import test_opendialog as od
import tovixe2e as e2e

from resource_ids import CM_COPY, CM_DOCFIRST, CM_EXIT, CM_LAUNCHEDITOR, CM_RECENTFIRST, IDC_NOTICE_LIST

RED, BLUE, GREEN = (200, 40, 40), (40, 40, 200), (40, 180, 40)
LONG_FOLDER = os.path.join("OneDrive - Company", "Pictures", "2026", "Summer holiday at the lake")
LONG_LEAF = "IMG 20260714 the whole family on the jetty.bmp"
TEXT = b"Handed to the editor\r\nsecond line\r\n"


def near(p, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, colour))


class NamesCase(picturetests.PictureCase):
    DEPTH = 24
    PREFIX = "n"

    def bmp(self, relative, colour, w=48, h=32):
        """A one-colour picture at RELATIVE in the test's folder; its Windows name."""
        path = self.path(relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        pic.write_bmp(path, w, h, 24, [[colour] * w for _ in range(h)])
        return e2e.winpath(path)

    def shows(self, hwnd, colour, name):
        """The middle of HWND's client area on the screen is COLOUR: the window is in front."""
        l, t, r, b = self.probe.rect(hwnd)["client"]
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        return near(screen.pixel((l + r) // 2, (t + b) // 2), colour)

    def notice_lines(self, n, timeout=60):
        """The notice window's lines once there are at least N."""
        notice = self.wait_window("OXNoticeDlg", timeout=timeout)
        box = [c[0] for c in self.probe.children(notice) if c[1] == IDC_NOTICE_LIST][0]
        return self.until("%d notice lines" % n, lambda: (lambda items: items if len(items) >= n else None)(
            self.probe.listbox(box)["items"]), timeout=timeout)

    def pid(self, hwnd):
        return int(self.probe.info(hwnd)["pid"])

    def exit_all(self, *progs):
        for main in self.probe.find("TOXMAINWIN"):
            self.probe.command(main, CM_EXIT)
        for p in progs:
            self.assertEqual(p.wait(60), 0)


class LongNames(NamesCase):

    def test_a_long_name_with_spaces_comes_whole_through_the_hand_off_and_the_recent_files(self):
        name = self.bmp(os.path.join(LONG_FOLDER, LONG_LEAF), BLUE)
        self.bmp(os.path.join(LONG_FOLDER, "IMG.bmp"), RED)
        self.assertGreater(len(name), 120)
        caption = LONG_LEAF + " (48x32x24)"
        first = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        second = self.start_tovix(name)
        self.assertEqual(second.wait(60), 0)
        w = self.wait_window("TovixSMWPic", caption)
        self.assertEqual(self.pid(w), self.pid(main))
        self.until("the picture drawn", lambda: self.shows(w, BLUE, "names-long-handoff"))
        self.assertEqual([self.probe.caption(h) for h in self.probe.find("TovixFile")], [name])
        self.exit_all(first)
        self.assertEqual(self.ini.get("History", "00"), name)
        # The next run reads it back whole and opens it from the recent-file list.
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_RECENTFIRST)
        w = self.wait_window("TovixSMWPic", caption)
        self.until("the recent file drawn", lambda: self.shows(w, BLUE, "names-long-recent"))
        self.exit_all(prog)
        self.assertEqual(self.ini.get("History", "00"), name)


class NamesOutsideTheCodePage(NamesCase):
    """The English system's code page (1252) holds neither 写真 nor Ł and ź (ó it holds)."""

    def alias_windows(self):
        """Picture windows captioned with a short alias (Wine makes them like "__D_~NII.BMP")."""
        return [h for h in self.probe.find("TovixSMWPic")
                if re.match(r"^[A-Z0-9_]{1,8}~[A-Z0-9]*\.BMP \(48x32x24\)$", self.probe.caption(h))]

    def test_such_a_name_opens_by_its_short_alias_or_is_not_found_never_a_look_alike_or_a_catalog(self):
        self.bmp("Lodz.bmp", RED)  # what a best-fit conversion of Łódź.bmp names
        self.bmp("ab.bmp", GREEN)  # a file "??.bmp" read as a wildcard would list
        lodz = self.bmp("\u0141\u00f3d\u017a.bmp", BLUE)
        missing = e2e.winpath(self.path("\u5199\u771f.bmp"))  # no file: no short alias either
        folder = e2e.winpath(self.dir) + "\\"
        not_found = "ReadError   :??.bmp (%s)" % folder
        # The command line of a first start.
        prog = self.start_tovix(lodz, missing)
        self.assertEqual(self.notice_lines(1), [not_found])
        (w,) = self.until("the picture under its alias", self.alias_windows)
        self.until("the right picture drawn", lambda: self.shows(w, BLUE, "names-alias"))
        # A second start hands over what it can and says itself what it cannot open.
        second = self.start_tovix(missing)
        box = self.wait_window("#32770", "CAUTION!")
        self.assertIn("Can't open '%s??.bmp'." % folder, [c[3] for c in self.probe.children(box)])
        self.probe.close(box)
        self.assertEqual(second.wait(60), 0)
        # Dropped, as a file manager gives names (UTF-16), on the picture's middle.
        l, t, r, b = self.probe.rect(w)["client"]
        drag = self.drag([lodz, missing], [((l + r) // 2, (t + b) // 2)] * 2, wide=True)
        self.assertEqual(self.drag_done(drag)["effect"], 1)
        self.assertEqual(self.notice_lines(2), [not_found, not_found])
        self.until("the dropped picture under its alias", lambda: len(self.alias_windows()) == 2)
        self.assertEqual(len(self.probe.find("TovixSMWPic")), 2)  # never Lodz.bmp or ab.bmp
        # Never a catalog (its file window is captioned with the folder's "*.*").
        files = [self.probe.caption(h) for h in self.probe.find("TovixFile")]
        self.assertEqual(len(files), 2)
        self.assertFalse([f for f in files if "*" in f or "?" in f], files)
        self.exit_all(prog)


class HandOffAndForeground(NamesCase):

    def test_a_hung_first_instance_does_not_hold_a_second_start(self):
        name = self.bmp("late.bmp", BLUE)
        first = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        # Up and answering (its start-up lock given back), then it hangs.
        self.probe.send(main, 0, 0, 0)
        os.kill(first.pid, signal.SIGSTOP)
        try:
            second = self.start_tovix(name)
            # The second start gives up on the hung instance and opens the picture itself.
            w = self.wait_window("TovixSMWPic", "late.bmp (48x32x24)", timeout=90)
            self.assertNotEqual(self.pid(w), self.pid(main))
            self.until("the picture drawn", lambda: self.shows(w, BLUE, "names-hung-first"))
            # A later start is not held either: it hands over to one of the two or opens itself.
            third = self.start_tovix(self.bmp("third.bmp", GREEN))
            self.wait_window("TovixSMWPic", "third.bmp (48x32x24)", timeout=90)
        finally:
            os.kill(first.pid, signal.SIGCONT)
        self.assertTrue(first.running())
        # The first instance, answering again, opens nothing twice.
        self.probe.send(main, 0, 0, 0)  # WM_NULL: it has caught up with its messages
        self.assertEqual(len(self.probe.find("TovixSMWPic", "late.bmp")), 1)
        self.exit_all(first, second)
        if third.running():
            self.assertEqual(third.wait(60), 0)

    def test_the_picture_a_second_start_hands_over_comes_in_front_of_another_program(self):
        name = self.bmp("front.bmp", BLUE, 200, 150)
        first = self.start_tovix()
        self.wait_window("TOXMAINWIN")
        self.start("notepad.exe")
        pad = self.wait_window("Notepad")
        screen = self.probe.screen()
        self.probe.move(pad, 0, 0, int(screen["width"]), int(screen["height"]))
        self.probe.foreground(pad)
        self.until("notepad in front", lambda: self.probe.info(pad)["foreground"] == "1")
        second = self.start_tovix(name)
        self.assertEqual(second.wait(60), 0)
        w = self.wait_window("TovixSMWPic", "front.bmp (200x150x24)")
        self.until("the picture in front", lambda: self.probe.info(w)["foreground"] == "1")
        self.until("the picture drawn over notepad", lambda: self.shows(w, BLUE, "names-front"))
        self.exit_all(first)


class Clipboard(NamesCase):

    def hold_clipboard(self, ms):
        holder = self.start(e2e.PROBE_EXE, "clip", "hold", str(ms))
        self.until("the clipboard held", lambda: b"held" in holder.output())
        return holder

    def test_a_copy_waits_for_a_clipboard_held_briefly_and_says_when_it_stays_held(self):
        self.bmp("copy.bmp", BLUE)
        prog, wins = self.open("copy.bmp")
        w = wins["copy.bmp"]
        self.assertTrue(self.probe.clip_empty())
        # Held for a moment (as clipboard history does): the copy waits and then takes it.
        holder = self.hold_clipboard(400)
        self.probe.command(w, CM_COPY)
        self.assertEqual(holder.wait(30), 0)
        block = self.until("the copy on the clipboard", lambda: self.probe.clip_dib())
        self.assertEqual(pic.Dib(block).row(10)[30:33], bytes(reversed(BLUE)))
        # Held for long: the user is told, nothing is copied.
        self.assertTrue(self.probe.clip_empty())
        holder = self.hold_clipboard(6000)
        self.probe.command(w, CM_COPY)
        box = self.wait_window("#32770", "CAUTION!", timeout=30)
        self.assertIn("The clipboard is in use by another program. Try again in a moment.",
                      [c[3] for c in self.probe.children(box)])
        self.probe.close(box)
        self.assertEqual(holder.wait(30), 0)
        self.assertIsNone(self.probe.clip_dib())
        self.exit_all(prog)


class LaunchEditor(NamesCase):

    def browser(self, editor):
        self.ini.write({"Document": {"Editor": editor}})
        pic.write_bmp(self.path("pic.bmp"), 64, 48, 24, [[RED] * 64] * 48)
        with open(self.path("pic.txt"), "wb") as f:
            f.write(TEXT)
        prog = self.start_tovix(e2e.winpath(self.path("pic.bmp")))
        picture = self.wait_window("TovixSMWPic", "pic.bmp (")
        self.probe.command(picture, CM_DOCFIRST)
        return prog, self.wait_window("TovixSMWDoc", "pic.TXT")

    def test_an_editor_that_hands_over_to_another_process_gets_the_text(self):
        # rundll32 starts notepad through the shell and ends at once, as notepad.exe does when it
        # hands over to the new Notepad on newer systems.
        prog, browser = self.browser("rundll32.exe shell32.dll,ShellExec_RunDLL notepad.exe")
        self.probe.command(browser, CM_LAUNCHEDITOR)
        pad = self.wait_window("Notepad")
        edit = self.until("notepad's edit", lambda: [c[0] for c in self.probe.children(pad, "Edit")])[0]
        # The probe shows line breaks as blanks.
        pasted = TEXT.decode("ascii").replace("\r", " ").replace("\n", " ")
        self.until("the text pasted", lambda: self.probe.caption(edit) == pasted)
        self.wait_gone(browser)
        self.probe.close(pad)
        self.exit_all(prog)

    def test_an_editor_that_shows_no_window_leaves_the_text_and_says_so(self):
        prog, browser = self.browser("rundll32.exe")
        self.probe.command(browser, CM_LAUNCHEDITOR)
        box = self.wait_window("#32770", "CAUTION!", timeout=60)
        self.assertIn("No editor window appeared. The text was not handed to the editor; the browser stays open.",
                      [c[3] for c in self.probe.children(box)])
        self.probe.close(box)
        self.assertEqual(self.probe.info(browser)["visible"], "1")
        self.exit_all(prog)


class LongNameFromTheOpenDialog(od.OpenDialogCase):
    DEPTH = 24

    def test_a_long_name_with_spaces_comes_back_whole(self):
        leaf = "Summer holiday 2026 - the whole family on the jetty at dusk.bmp"
        od.solid(self.path(leaf), 40, 30, BLUE)
        self.open_dialog(preview=False)
        self.preview(leaf)
        self.probe.post(self.kids[od.IDOK], od.BM_CLICK)
        self.wait_gone(self.dlg)
        self.wait_window("TovixSMWPic", leaf + " (40x30x24)")
        self.probe.command(self.main, CM_EXIT)
        self.assertEqual(self.prog.wait(60), 0)
        self.assertEqual(self.ini.get("History", "00"), self.windir + "\\" + leaf)


class JapaneseNames(NamesCase):
    LANG = "ja_JP.UTF-8"

    def test_a_long_japanese_recent_file_opens_and_is_written_back_whole(self):
        # 写真 repeated: a name of more than 97 bytes in code page 932, every character two bytes,
        # so that any cut at an odd place splits one.
        leaf = "\u5199\u771f" * 20 + ".bmp"
        name = self.bmp(leaf, BLUE)
        self.assertGreater(len(name.encode("cp932")), 97)
        self.ini.write({"History": {"00": name}})
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_RECENTFIRST)
        w = self.wait_window("TovixSMWPic", leaf + " (48x32x24)")
        self.until("the recent file drawn", lambda: self.shows(w, BLUE, "names-japanese-recent"))
        self.exit_all(prog)
        self.assertIn(("00=" + name + "\r\n").encode("cp932"), self.ini.raw())


if __name__ == "__main__":
    unittest.main()

"""Archives as folders through the test archive extractor (tests/e2e/arcplugin): the archive
dialog with its members and buttons, members opened as text, a close asked for while members
open, the open-all mark, and pictures reached through paths that run through archives, also
nested ones."""
# depths: 24
# timeout: 500

import os
import struct

import browsertests as bt
import pictures as pic
import plugintests as pt
import tovixe2e as e2e
from resource_ids import (IDC_ARC_CLOSE as CLOSE, IDC_ARC_LIST as LIST,
                          IDC_ARC_OPEN as OPEN, IDC_ARC_OPENASTEXT as OPENASTEXT, CM_COPY, CM_ICONICALL,
                          CM_RESTOREALL)

WM_COMMAND = 0x0111
WM_CLOSE = 0x0010
LB_SETSEL = 0x0185
LB_GETITEMHEIGHT = 0x01A1
LBN_SELCHANGE = 1


def archive(members):
    """The test extractor's format: (name, bytes) pairs stored plainly."""
    out = b"TVXARC1\n"
    for name, data in members:
        n = name.encode("cp1252")
        out += struct.pack("<H", len(n)) + n + struct.pack("<I", len(data)) + data
    return out


class Archives(bt.BrowserChecks, pt.PluginCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here

    def bmp(self, w, h, colour):
        """A 24-bit bitmap's bytes and its bottom-up rows."""
        path = os.path.join(self.root, "tmp.bmp")
        rows = pic.write_bmp(path, w, h, 24, [[colour] * w] * h)
        with open(path, "rb") as f:
            return f.read(), rows

    def archive_window(self, path):
        """The archive's hidden window (its title is the archive's path), or None."""
        for h in self.probe.find("TovixFile", path):
            try:
                if self.probe.caption(h) == path:
                    return h
            except e2e.HarnessError:
                pass  # gone since it was found: what a test waiting for its end looks for
        return None

    def kids(self, dlg):
        return {c[1]: c[0] for c in self.probe.children(dlg)}

    def buttons(self, dlg):
        k = self.kids(dlg)
        return {i: (self.probe.caption(k[i]), self.probe.info(k[i])["enabled"]) for i in (OPEN, OPENASTEXT, CLOSE)}

    def pictures(self, n):
        """Captions of the picture windows once N are open, with their windows' left edges."""
        self.until("%d picture windows" % n, lambda: len(self.probe.find("TovixSMWPic")) >= n)
        return [(self.probe.caption(h), self.probe.rect(h)["window"][0]) for h in self.probe.find("TovixSMWPic")]

    def test_a_plain_archive_shows_its_members_and_opens_the_selected_ones(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        members = [("two.bmp", self.bmp(2, 3, (9, 9, 9))[0]), ("one.bmp", self.bmp(5, 4, (1, 2, 3))[0]),
                   ("sub\\three.bmp", self.bmp(7, 2, (200, 0, 0))[0])]
        path = self.write("a.tva", archive(members))
        prog = self.start(exe, path)
        dlg = self.wait_window("OXArcDlg")
        self.assertEqual(self.probe.caption(dlg), "a.tva")
        box = self.kids(dlg)[LIST]
        lines = self.probe.listbox(box)["items"]
        # Sorted, each: path and name, the size, the method (the probe shows the tabs as spaces).
        sizes = {n: str(len(d)) for n, d in members}
        self.assertEqual([ln.split() for ln in lines],
                         [[n, sizes[n], "-st0-"] for n in sorted(sizes)])
        # The first member is selected when the dialog opens; with none, "OPEN ALL".
        self.assertEqual(self.probe.listbox(box)["selected"], [0])
        self.assertEqual(self.buttons(dlg), {OPEN: ("OPEN", "1"), OPENASTEXT: ("OPENasTEXT", "1"),
                                             CLOSE: ("CLOSE", "1")})
        self.select(dlg, box, None)
        self.assertEqual(self.buttons(dlg), {OPEN: ("OPEN ALL", "1"), OPENASTEXT: ("OPENasTEXT", "0"),
                                             CLOSE: ("CLOSE", "1")})

        # On the screen: a line of text in each item's band, none below the last.
        item = self.probe.send(box, LB_GETITEMHEIGHT, 0, 0)
        l, t, r, b = self.probe.rect(box)["client"]
        screen = pic.Screen(self.screenshot("archive-dialog"), self.session.tmp)
        bg = screen.pixel(r - 2, b - 2)

        def inked(top):
            return any(p != bg for row in screen.area(l, top, min(r, l + 120), top + item) for p in row)
        self.assertEqual([inked(t + i * item) for i in range(len(lines) + 1)], [True] * len(lines) + [False])

        # The buttons sit in a row under the list, in fifteenths of the width, also after a resize.
        for size in (None, (60, 80, 420, 260)):
            if size:
                self.probe.move(dlg, *size)
            cl, ct, cr, cb = self.probe.rect(dlg)["client"]
            u = (cr - cl) // 15
            k = self.kids(dlg)
            got = {i: self.probe.rect(k[i])["window"] for i in (OPEN, OPENASTEXT, CLOSE)}
            want_x = {OPEN: u, OPENASTEXT: 5 * u, CLOSE: cr - cl - 5 * u}
            for i, (x0, y0, x1, y1) in got.items():
                self.assertEqual((x0 - cl, x1 - x0, y1), (want_x[i], 4 * u, cb), size)
            self.assertEqual(self.probe.rect(box)["window"][3], got[OPEN][1])

        # One selected: "OPEN" and Open as Text enabled; Open opens it and clears the selection.
        self.select(dlg, box, 1)
        self.assertEqual(self.buttons(dlg)[OPEN], ("OPEN", "1"))
        self.assertEqual(self.buttons(dlg)[OPENASTEXT][1], "1")
        self.probe.command(dlg, OPEN)
        self.assertEqual([c for c, _ in self.pictures(1)], ["three.bmp (7x2x24)"])
        self.assertEqual(self.probe.listbox(box)["selected"], [])
        self.assertEqual(self.buttons(dlg)[OPEN], ("OPEN ALL", "1"))
        # None selected: Open opens every member in list order.
        self.probe.command(dlg, OPEN)
        self.assertEqual(sorted(c for c, _ in self.pictures(4)),
                         ["one.bmp (5x4x24)", "three.bmp (7x2x24)", "three.bmp (7x2x24)", "two.bmp (2x3x24)"])
        self.assertEqual(self.probe.listbox(box)["selected"], [])

        # Closing the dialog closes the archive.
        self.probe.post(dlg, WM_CLOSE)
        self.wait_gone(dlg)
        self.until("the archive's window gone", lambda: not self.archive_window(path))
        self.exit(prog)

    def select(self, dlg, box, index):
        """Selects the member INDEX alone (-1: all of them, None: none)."""
        self.probe.send(box, LB_SETSEL, 0, -1)
        if index is not None:
            self.probe.send(box, LB_SETSEL, 1, index)
        self.probe.send(dlg, WM_COMMAND, (LBN_SELCHANGE << 16) | LIST, box)

    def test_the_dialog_works_from_the_keyboard(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        members = [("a.bmp", self.bmp(3, 2, (9, 9, 9))[0]), ("b.bmp", self.bmp(4, 2, (9, 9, 9))[0]),
                   ("c.bmp", self.bmp(5, 2, (9, 9, 9))[0])]
        path = self.write("k.tva", archive(members))
        prog = self.start(exe, path)
        dlg = self.wait_window("OXArcDlg")
        box = self.kids(dlg)[LIST]
        self.until("the dialog active with the list focused",
                   lambda: self.probe.gui(dlg)["active"] == dlg and self.probe.gui(dlg)["focus"] == box)
        # On the screen the first member's band is the selection's colour, the others not.
        item = self.probe.send(box, LB_GETITEMHEIGHT, 0, 0)
        l, t, r, _ = self.probe.rect(box)["client"]
        screen = pic.Screen(self.screenshot("archive-keys"), self.session.tmp)
        lit = [screen.pixel(r - 4, t + i * item + item // 2) for i in range(3)]
        self.assertNotEqual(lit[0], lit[1])
        self.assertEqual(lit[1], lit[2])
        # Down, then Return (OPEN is the default button): the second member opens.
        self.session.xdotool("key", "Down")
        self.until("the second member selected", lambda: self.probe.listbox(box)["selected"] == [1])
        self.session.xdotool("key", "Return")
        self.assertEqual([c for c, _ in self.pictures(1)], ["b.bmp (4x2x24)"])
        # Tab goes to OPEN, past OPENasTEXT (disabled without a selection) to CLOSE; Space presses it.
        self.probe.foreground(dlg)
        self.until("the dialog active again", lambda: self.probe.gui(dlg)["focus"] == box)
        self.assertEqual(self.buttons(dlg)[OPENASTEXT][1], "0")
        self.session.xdotool("key", "Tab")
        self.until("OPEN focused", lambda: self.probe.gui(dlg)["focus"] == self.kids(dlg)[OPEN])
        self.session.xdotool("key", "Tab")
        self.until("CLOSE focused", lambda: self.probe.gui(dlg)["focus"] == self.kids(dlg)[CLOSE])
        self.session.xdotool("key", "space")
        self.wait_gone(dlg)
        self.until("the archive's window gone", lambda: not self.archive_window(path))
        self.exit(prog)

    def test_open_as_text_shows_the_member_in_a_browser_of_the_archive(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        text = b"Notes of the pictures\r\nsecond line\tafter a tab\r\nthe last line\r\n"
        path = self.write("t.tva", archive([("pic.bmp", self.bmp(4, 4, (5, 5, 5))[0]),
                                            ("docs\\notes.txt", text)]))
        prog = self.start(exe, path)
        dlg = self.wait_window("OXArcDlg")
        box = self.kids(dlg)[LIST]
        lines = self.probe.listbox(box)["items"]
        self.select(dlg, box, next(i for i, ln in enumerate(lines) if ln.startswith("docs\\notes.txt")))
        self.probe.command(dlg, OPENASTEXT)
        browser = self.wait_window("TovixSMWDoc", path + "\\docs\\notes.txt")
        self.assertEqual(self.probe.caption(browser), path + "\\docs\\notes.txt")
        # Its three lines on the screen, and the member's bytes behind them.
        self.assertEqual(bt.ink_bands(self.text_is_drawn(browser, "archive-text", 10)), 3)
        self.probe.command(browser, CM_COPY)
        self.until("the member's text on the clipboard", lambda: bt.same_text(self.probe.clip_text(), text))
        self.assertEqual(self.probe.listbox(box)["selected"], [])
        self.assertEqual(self.buttons(dlg)[OPENASTEXT][1], "0")
        # The browser belongs to the archive: it goes when the archive is closed.
        arc = self.archive_window(path)
        self.assertEqual(int(self.probe.info(browser)["owner"], 16), arc)
        # Owned and able to be minimised, the dialog and the browser each have a taskbar button.
        for w in (dlg, browser):
            self.assertTrue(int(self.probe.info(w)["exstyle"], 16) & 0x40000, "WS_EX_APPWINDOW")
        self.probe.command(dlg, CLOSE)
        self.wait_gone(browser)
        self.until("the archive's window gone", lambda: not self.archive_window(path))
        self.exit(prog)

    def test_members_with_spaces_in_their_names_open_under_their_whole_names(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        text = b"spaced notes\r\n"
        path = self.write("s.tva", archive([("my picture.bmp", self.bmp(3, 2, (0, 90, 0))[0]),
                                            ("sub dir\\read me.txt", text)]))
        prog = self.start(exe, path)
        dlg = self.wait_window("OXArcDlg")
        box = self.kids(dlg)[LIST]
        lines = self.probe.listbox(box)["items"]
        self.assertEqual([ln.rsplit(" ", 2)[0] for ln in lines],
                         ["my picture.bmp", "sub dir\\read me.txt"])
        self.select(dlg, box, 0)
        self.probe.command(dlg, OPEN)
        self.assertEqual([c for c, _ in self.pictures(1)], ["my picture.bmp (3x2x24)"])
        self.select(dlg, box, 1)
        self.probe.command(dlg, OPENASTEXT)
        browser = self.wait_window("TovixSMWDoc", path + "\\sub dir")
        self.assertEqual(self.probe.caption(browser), path + "\\sub dir\\read me.txt")
        self.probe.command(browser, CM_COPY)
        self.until("the member's text on the clipboard", lambda: bt.same_text(self.probe.clip_text(), text))
        self.exit(prog)

    def test_a_close_asked_for_while_members_open_as_text_waits_until_they_are_done(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        # The first member is read through the extractor, which lets waiting messages through;
        # the paths of the two after it are too long to open and leave a line each in the notice
        # window, which stays when the archive has gone.
        folder = "d" * 150
        long_names = ["%s\\%s%d.txt" % (folder, "n" * 100, i) for i in (1, 2)]
        path = self.write("t.tva", archive([("a.txt", b"first\r\n")] + [(n, b"x") for n in long_names]))
        prog = self.start(exe, path)
        dlg = self.wait_window("OXArcDlg")
        box = self.kids(dlg)[LIST]
        self.select(dlg, box, -1)
        self.assertTrue(self.probe.post_all((dlg, WM_COMMAND, OPENASTEXT, 0), (dlg, WM_CLOSE, 0, 0)))
        self.until("the archive closed", lambda: not self.archive_window(path))
        self.assertEqual(self.probe.find("OXArcDlg"), [])
        self.assertEqual([ln.split(" (")[0] for ln in self.notice_lines(2)],
                         ["ReadError   :%s%d.txt" % ("n" * 100, i) for i in (1, 2)])
        self.exit(prog)

    def test_with_the_open_all_mark_the_members_open_last_first_without_a_dialog(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        names = ["b.bmp", "c.bmp", "sub\\a.bmp"]
        members = [(n, self.bmp(3 + i, 2, (i, i, i))[0]) for i, n in enumerate(names)]
        path = self.write("all.tva", archive(members))
        prog = self.start(exe, "-a", path)
        wins = self.pictures(3)
        # The cascade moves right with every window: the leftmost opened first.
        order = [c for c, _ in sorted(wins, key=lambda w: w[1])]
        self.assertEqual(order, ["a.bmp (5x2x24)", "c.bmp (4x2x24)", "b.bmp (3x2x24)"])
        self.assertEqual(self.probe.find("OXArcDlg"), [])
        self.until("the archive closed itself", lambda: not self.archive_window(path))
        self.exit(prog)

    def test_ctrl_tab_goes_from_the_archive_dialog_to_the_picture_and_back(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        path = self.write("a.tva", archive([("one.bmp", self.bmp(5, 4, (1, 2, 3))[0])]))
        picture = self.write("p.bmp", self.bmp(40, 30, (200, 0, 0))[0])
        prog = self.start(exe, picture, path)
        pic_win = self.wait_window("TovixSMWPic", "p.bmp (")
        dlg = self.wait_window("OXArcDlg")
        self.check_ctrl_tab_alternates(dlg, pic_win)
        self.exit(prog)

    def test_the_dialog_and_a_members_browser_take_the_program_wide_commands(self):
        # Iconic all and Restore all act on the picture whichever of the archive's windows they
        # are given in, as in every other window of the program.
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        path = self.write("a.tva", archive([("notes.txt", b"notes\r\n")]))
        picture = self.write("p.bmp", self.bmp(40, 30, (200, 0, 0))[0])
        prog = self.start(exe, picture, path)
        pic_win = self.wait_window("TovixSMWPic", "p.bmp (")
        dlg = self.wait_window("OXArcDlg")
        self.select(dlg, self.kids(dlg)[LIST], 0)
        self.probe.command(dlg, OPENASTEXT)
        browser = self.wait_window("TovixSMWDoc", path + "\\notes.txt")
        for window, command, iconic in ((dlg, CM_ICONICALL, "1"), (browser, CM_RESTOREALL, "0"),
                                        (browser, CM_ICONICALL, "1"), (dlg, CM_RESTOREALL, "0")):
            self.probe.command(window, command)
            self.until("picture iconic %s after %d" % (iconic, command),
                       lambda: self.probe.info(pic_win)["iconic"] == iconic)
        self.exit(prog)

    def test_a_fault_in_the_extractor_costs_only_that_archive_or_member(self):
        # The extractor writes through a null pointer while it lists an archive, while it looks
        # a member up by its path, and while it takes a member out from the dialog's Open.
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        good, rows = self.bmp(4, 3, (40, 160, 90))
        listing = self.write("list.tva", archive([("a.bmp", good), ("fault.list", b"x")]))
        getting = self.write("get.tva", archive([("a.bmp", good), ("fault.get", good)]))
        whole = self.write("whole.tva", archive([("keep.bmp", good)]))
        prog = self.start(exe, whole + "\\keep.bmp")
        keep = self.windows(["keep.bmp"])["keep.bmp"][0]
        self.assertEqual(self.start(exe, listing).wait(60), 0)
        self.assertEqual(self.start(exe, getting + "\\fault.get").wait(60), 0)
        # The listing's fault refuses the archive; a member that cannot be looked up is not read.
        got = "ReadError   :fault.get (%sget.tva\\)" % self.windir
        self.assertEqual(self.notice_lines(2), ["InternalErr :list.tva (%s)" % self.windir, got])
        self.assertEqual(self.probe.find("OXArcDlg"), [])
        self.assertEqual(self.start(exe, getting).wait(60), 0)
        dlg = self.wait_window("OXArcDlg")
        box = self.kids(dlg)[LIST]
        self.assertEqual([ln.split()[0] for ln in self.probe.listbox(box)["items"]], ["a.bmp", "fault.get"])
        self.select(dlg, box, 1)
        self.probe.command(dlg, OPEN)
        self.assertEqual(self.notice_lines(3)[-1], got)
        # Then the other member of that archive opens from the same dialog.
        self.select(dlg, box, 0)
        self.probe.command(dlg, OPEN)
        self.windows(["keep.bmp", "a.bmp"])
        dib = self.copy(keep)
        self.assertEqual(dib.rows()[:len(rows)], rows)
        self.probe.post(dlg, WM_CLOSE)
        self.wait_gone(dlg)
        self.exit(prog)

    def test_paths_through_two_archives_and_long_member_names_open_the_picture(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        inner_bmp, inner_rows = self.bmp(6, 5, (10, 120, 250))
        long_bmp, long_rows = self.bmp(3, 3, (250, 250, 0))
        long_name = "folder\\" + "n" * 70 + ".bmp"
        inner = archive([("x.txt", b"x"), ("pic.bmp", inner_bmp)])
        path = self.write("outer.tva", archive([("inner.tva", inner), (long_name, long_bmp)]))
        prog = self.start(exe, path + "\\inner.tva\\pic.bmp", path + "\\" + long_name)
        wins = self.windows(["pic.bmp", "n" * 70 + ".bmp"])
        for name, rows in (("pic.bmp", inner_rows), ("n" * 70 + ".bmp", long_rows)):
            dib = self.copy(wins[name][0])
            self.assertEqual(dib.rows()[:len(rows)], rows, name)
        self.exit(prog)

"""The catalog window of a directory: its grid on the screen, sizing, the catalog file, sorting
by date, the arrow keys, Stop, rescans that keep thumbnails, opening by double click and a
catalog that cannot be written."""
# depths: 24
# timeout: 600

import os
import struct
import time

import pictures as pic
import plugintests as pt
from test_archives import archive
from resource_ids import (CM_CTLGPICTURES, CM_CTLGSORTDATE, CM_CTLGSORTEXT, CM_CTLGUPDATE, CM_FILECLOSE, CM_FILESAVEAS,
                          IDC_CTLG_STOP)

WM_KEYDOWN = 0x0100
WM_SYSCOMMAND, SC_MINIMIZE = 0x0112, 0xF020
WM_LBUTTONDOWN = 0x0201
VK_RETURN, VK_UP, VK_RIGHT = 0x0D, 0x26, 0x27
WHITE, BLACK = (255, 255, 255), (0, 0, 0)
COLOURS = [(200, 0, 0), (0, 160, 0), (0, 0, 220), (240, 200, 0), (0, 200, 200), (160, 0, 160),
           (90, 60, 30), (250, 128, 64), (64, 128, 250), (128, 250, 64), (20, 20, 120), (120, 20, 20)]


def catalog_records(path):
    """{name: record bytes} of a catalog file."""
    with open(path, "rb") as f:
        data = f.read()
    assert data[:7] == b"TVXCAT\x1a", data[:8]
    at = 16 if data[7] & 1 else 8
    out = {}
    while True:
        length, = struct.unpack_from("<I", data, at)
        if length < 5:
            return out
        kind = data[at + 4]
        rec = data[at:at + length]
        name_at = 10 if kind in (2, 3) else 15
        out[rec[name_at:name_at + rec[name_at - 1]].decode("cp1252")] = rec
        at += length


def listing(names):
    """NAMES in the order in which the system lists a directory: Wine, like NTFS, lists names
    sorted without regard to case."""
    return sorted(names, key=str.upper)


class Catalog(pt.PluginCase):

    def solid(self, name, colour, w=40, h=30, folder=None):
        pic.write_bmp(os.path.join(folder or self.pics, name), w, h, 24, [[colour] * w] * h)

    def folder(self, name):
        path = os.path.join(self.root, name)
        os.makedirs(path)
        return path

    def open_catalog(self, folder, exe=None, *more):
        """Starts the program on FOLDER; its catalog window once it is there."""
        self.prog = self.start(exe or pt.e2e.TOVIX_EXE, pt.e2e.winpath(folder) + "\\", *more)
        return self.catalog_window(folder)

    def catalog_window(self, folder, timeout=60):
        caption = pt.e2e.winpath(folder) + "\\*.*"
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            for h in self.probe.find("TovixFile"):
                try:
                    if self.probe.caption(h) == caption and self.probe.info(h)["visible"] == "1":
                        return h
                except pt.e2e.HarnessError:
                    pass
            time.sleep(0.25)
        self.fail("no catalog window %s" % caption)

    def grid(self, h, columns, rows):
        """The cell size, from a window that shows columns x rows cells exactly."""
        l, t, r, b = self.probe.rect(h)["client"]
        self.assertEqual(((r - l - 8) % columns, (b - t - 8) % rows), (0, 0), (r - l, b - t))
        return (r - l - 8) // columns, (b - t - 8) // rows

    def cells(self, h, cell, n, name):
        """The colour at the centre of the thumbnail area of each of the first N cells, and
        whether each has the selection's frame, on the screen."""
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        l, t, r, b = self.probe.rect(h)["client"]
        cw, ch = cell
        columns = (r - l - 8) // cw
        out = []
        for i in range(n):
            x, y = l + 4 + (i % columns) * cw, t + 4 + (i // columns) * ch
            out.append((screen.pixel(x + cw // 2, y + 4 + 32), screen.pixel(x, y + ch // 2) == BLACK))
        return out

    def colours(self, h, cell, n, name):
        return [c for c, _ in self.cells(h, cell, n, name)]

    def test_an_empty_directory_and_ten_pictures_as_four_by_three(self):
        empty = self.folder("empty")
        w = self.open_catalog(empty)
        ew, eh = self.grid(w, 1, 1)  # one cell, one row
        self.assertEqual(self.cells(w, (ew, eh), 1, "catalog-empty")[0][0], WHITE)
        # No file, no scan window: it stores its place only when it was shown.
        self.assertIsNone(self.ini.get("Catalog", "PreviewX"))
        self.session.end_programs()

        for i in range(10):
            self.solid("p%02d.bmp" % i, COLOURS[i], 30 + 3 * i, 20 + 2 * i)
        # The catalog file is no cell, whatever it holds (here a picture, in any letter case).
        self.solid("_THUMBNL.TVX", COLOURS[11])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 4, 3)
        self.assertEqual(cell, (ew, eh))
        self.assertGreaterEqual(cell[0], 72)
        shown = self.colours(w, cell, 12, "catalog-ten")
        self.assertEqual(shown, COLOURS[:10] + [WHITE, WHITE])
        self.assertIsNotNone(self.ini.get("Catalog", "PreviewX"))
        self.assertTrue(int(self.probe.info(w)["exstyle"], 16) & 0x40000, "a taskbar button (WS_EX_APPWINDOW)")

    def test_sort_by_date_newest_first_ties_in_directory_order(self):
        now = int(time.time()) // 2 * 2
        times = {"a.bmp": now - 400, "b.bmp": now - 100, "c.bmp": now - 200, "d.bmp": now - 100,
                 "e.bmp": now - 300, "f.bmp": now - 100}
        for i, (name, t) in enumerate(sorted(times.items())):
            self.solid(name, COLOURS[i])
            os.utime(os.path.join(self.pics, name), (t, t))
        colour = {n: COLOURS[i] for i, n in enumerate(sorted(times))}
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 3, 2)
        self.assertEqual(self.colours(w, cell, 6, "catalog-by-name"), [colour[n] for n in sorted(times)])
        want = sorted(listing(times), key=lambda n: -times[n])  # stable: ties keep the listing's order
        self.probe.command(w, CM_CTLGSORTDATE)
        self.until("sorted by date", lambda: self.colours(w, cell, 6, "catalog-by-date") == [colour[n] for n in want])

    def test_up_from_the_first_row_and_selection_on_screen(self):
        for i in range(10):
            self.solid("k%02d.bmp" % i, COLOURS[i])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 4, 3)
        l, t, _, _ = self.probe.rect(w)["client"]
        for start, after in ((1, 9), (2, 6)):
            with self.subTest(start=start):
                x, y = 4 + start * cell[0] + cell[0] // 2, 4 + cell[1] // 2
                self.probe.send(w, WM_LBUTTONDOWN, 1, (y << 16) | x)
                framed = [f for _, f in self.cells(w, cell, 10, "catalog-selected")]
                self.assertEqual([i for i, f in enumerate(framed) if f], [start])
                self.probe.send(w, WM_KEYDOWN, VK_UP, 0)
                framed = [f for _, f in self.cells(w, cell, 10, "catalog-up")]
                self.assertEqual([i for i, f in enumerate(framed) if f], [after])
        self.probe.send(w, WM_KEYDOWN, VK_RIGHT, 0)
        framed = [f for _, f in self.cells(w, cell, 10, "catalog-right")]
        self.assertEqual([i for i, f in enumerate(framed) if f], [7])

    def test_the_catalog_stays_active_after_update_and_a_sort_change(self):
        for i in range(3):
            self.solid("u%d.bmp" % i, COLOURS[i])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 2)
        self.until("the catalog active", lambda: self.probe.gui(w)["active"] == w)
        for step, command in enumerate((CM_CTLGUPDATE, CM_CTLGSORTEXT, CM_CTLGUPDATE)):
            with self.subTest(command=command):
                self.probe.command(w, command)
                # A rescan leaves no selection: the first Right key of the user's selects the
                # first cell, in the window the key reaches.
                self.until("the rescan over", lambda: self.probe.find("OXCtlgProgWin") == []
                           and self.probe.gui(w)["active"] == w, timeout=30)
                self.session.xdotool("key", "Right")
                self.until("the key selects the first cell",
                           lambda: [f for _, f in self.cells(w, cell, 3, "catalog-rescan-key")] == [True, False, False],
                           timeout=15)

    def test_a_frame_moved_on_leaves_no_corner_of_itself(self):
        for i in range(3):
            self.solid("f%d.bmp" % i, COLOURS[i])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 2)
        l, t, _, _ = self.probe.rect(w)["client"]
        cw, ch = cell

        def corners(index):
            x, y = l + 4 + index % 2 * cw, t + 4 + index // 2 * ch
            return [screen.pixel(px, py) for px in (x, x + cw - 1) for py in (y, y + ch - 1)]
        # Selected, then opened (the wide frame while it opens), then the selection moved on.
        self.probe.send(w, WM_KEYDOWN, VK_RIGHT, 0)
        self.probe.send(w, WM_KEYDOWN, VK_RETURN, 0)
        picture = self.windows(["f0.bmp"])["f0.bmp"][0]
        self.probe.move(picture, 600, 500, 120, 80)
        self.probe.send(w, WM_KEYDOWN, VK_RIGHT, 0)
        screen = pic.Screen(self.screenshot("catalog-frame-moved"), self.session.tmp)
        self.assertEqual(corners(0), [WHITE] * 4)
        self.assertEqual(corners(1), [BLACK] * 4)

    def test_a_double_click_opens_the_picture(self):
        for i in range(3):
            self.solid("d%d.bmp" % i, COLOURS[i], 20 + i, 10)
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 2)
        l, t, _, _ = self.probe.rect(w)["client"]
        self.session.xdotool("mousemove", l + 4 + cell[0] + cell[0] // 2, t + 4 + cell[1] // 2)
        self.session.xdotool("click", "--repeat", "2", "--delay", "80", "1")
        self.windows(["d1.bmp"])
        self.assertEqual(self.probe.find("TovixSMWPic", "d0.bmp"), [])

    def test_ctrl_tab_goes_from_the_catalog_to_the_picture_and_back(self):
        self.solid("p.bmp", COLOURS[0])
        w = self.open_catalog(self.pics, None, pt.e2e.winpath(os.path.join(self.pics, "p.bmp")))
        picture = self.windows(["p.bmp"])["p.bmp"][0]
        self.check_ctrl_tab_alternates(w, picture)
        self.exit(self.prog)

    def test_a_rescan_keeps_unchanged_thumbnails_and_remakes_changed_ones(self):
        red, green, blue, yellow = COLOURS[:4]
        for name, colour in (("x.ccc", red), ("y.aaa", green), ("z.bbb", blue)):
            self.solid(name, colour)
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 2)
        self.assertEqual(self.colours(w, cell, 3, "catalog-by-name"), [red, green, blue])
        # New pixels under the old time: the sort change scans again and makes no thumbnail
        # (a new one would show yellow).
        path = os.path.join(self.pics, "y.aaa")
        st = os.stat(path)
        self.solid("y.aaa", yellow)
        os.utime(path, ns=(st.st_atime_ns, st.st_mtime_ns))
        self.probe.command(w, CM_CTLGSORTEXT)
        self.until("sorted by extension with the old thumbnail",
                   lambda: self.colours(w, cell, 3, "catalog-by-ext") == [green, blue, red], timeout=30)
        # A new time makes its thumbnail again.
        os.utime(path, (st.st_mtime + 10, st.st_mtime + 10))
        self.probe.command(w, CM_CTLGUPDATE, send=True)
        self.assertEqual(self.colours(w, cell, 3, "catalog-remade"), [yellow, blue, red])

    def test_stop_keeps_the_old_thumbnails_of_the_files_not_reached(self):
        exe = pt.program_folder(self.root, "prog", ["tpfull"])
        names = ["s%d.tpa" % i for i in range(5)]
        for n in names:
            self.write(n, pt.tp_file(w=8, h=8, bits=24))
        w = self.open_catalog(self.pics, exe)
        cell = self.grid(w, 3, 2)
        self.probe.command(w, CM_FILESAVEAS, send=True)
        catalog = os.path.join(self.pics, "_thumbnl.tvx")
        before = catalog_records(catalog)
        self.assertEqual(sorted(before), names)
        self.probe.command(w, CM_FILECLOSE)
        self.wait_gone(w)
        self.session.end_programs()

        # Every file changed and slow to read now: Stop ends the scan in the first one.
        later = time.time() + 60
        for n in names:
            self.write(n, pt.tp_file(w=12, h=40, bits=24, slow=250))
            os.utime(os.path.join(self.pics, n), (later, later))
        self.prog = self.start(exe, pt.e2e.winpath(self.pics) + "\\")
        self.assertIsNotNone(self.probe.press("OXCtlgProgWin", IDC_CTLG_STOP, timeout=60))
        w = self.catalog_window(self.pics, timeout=30)
        self.probe.command(w, CM_FILESAVEAS, send=True)
        after = catalog_records(catalog)
        first = listing(names)[0]
        self.assertEqual(sorted(after), sorted(set(names) - {first}))
        for n in after:
            self.assertEqual(after[n], before[n], n)
        self.assertEqual(self.grid(w, 2, 2), cell)
        self.assertNotIn(WHITE, self.colours(w, cell, 4, "catalog-stopped"))

    def test_a_catalog_that_cannot_be_written_says_so_once_and_the_window_goes_on(self):
        for i in range(2):
            self.solid("w%d.bmp" % i, COLOURS[i])
        # The catalog file's name taken by a folder: the finished file cannot replace it.
        os.makedirs(os.path.join(self.pics, "_thumbnl.tvx"))
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 1)
        self.probe.command(w, CM_FILESAVEAS)
        box = self.wait_window("#32770", timeout=30)
        texts = [c[3] for c in self.probe.children(box)]
        self.assertIn("Can't open '%s\\_thumbnl.tvx'." % pt.e2e.winpath(self.pics), texts)
        self.probe.close(box)
        self.wait_gone(box)
        self.assertEqual([f for f in os.listdir(self.pics) if f.startswith("~")], [])
        self.assertEqual(self.colours(w, cell, 2, "catalog-unwritable"), COLOURS[:2])
        self.probe.send(w, WM_KEYDOWN, VK_RIGHT, 0)
        self.assertEqual([f for _, f in self.cells(w, cell, 2, "catalog-unwritable-key")], [True, False])
        self.probe.command(w, CM_FILECLOSE)
        self.wait_gone(w)
        self.assertEqual(self.probe.find("#32770"), [])

    def test_a_save_that_runs_out_of_room_says_so_and_keeps_the_old_file(self):
        for i in range(2):
            self.solid("r%d.bmp" % i, COLOURS[i], 64, 64)
        catalog = os.path.join(self.pics, "_thumbnl.tvx")
        with open(catalog, "wb") as f:
            f.write(b"old")
        # No file of the program's grows past 8 KiB: the thumbnails need more.
        self.prog = self.start(pt.e2e.TOVIX_EXE, pt.e2e.winpath(self.pics) + "\\", file_size_limit=8192)
        w = self.catalog_window(self.pics)
        self.probe.command(w, CM_FILESAVEAS)
        box = self.wait_window("#32770", timeout=30)
        texts = [c[3] for c in self.probe.children(box)]
        self.assertIn("Cannot write '%s\\_thumbnl.tvx'." % pt.e2e.winpath(self.pics), texts)
        self.probe.close(box)
        self.wait_gone(box)
        with open(catalog, "rb") as f:
            self.assertEqual(f.read(), b"old")
        self.assertEqual([f for f in os.listdir(self.pics) if f.startswith("~")], [])
        # Closing saves again, silently: no message box stays behind.
        self.probe.command(w, CM_FILECLOSE)
        self.wait_gone(w)
        self.assertEqual(self.probe.find("#32770"), [])

    def test_a_wildcard_name_and_the_catalog_files_name_open_the_catalog(self):
        self.solid("one.bmp", COLOURS[0])
        other = self.folder("other")
        self.solid("two.bmp", COLOURS[1], folder=other)
        folders = [pt.e2e.winpath(f) for f in (self.pics, other)]
        self.prog = self.start_tovix(folders[0] + "\\*.bmp", folders[1] + "\\_Thumbnl.TVX")
        captions = [f + "\\*.*" for f in folders]
        self.until("a catalog window of each folder",
                   lambda: sorted(self.probe.caption(h) for h in self.probe.find("TovixFile")) == sorted(captions))
        self.assertEqual(self.probe.find("OXNoticeDlg"), [])

    def test_a_folder_whose_catalog_is_open_brings_that_window_forward(self):
        self.solid("one.bmp", COLOURS[0])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 1, 1)
        folder = pt.e2e.winpath(self.pics)
        for name in (folder + "\\", folder + "\\*.bmp"):
            with self.subTest(name=name):
                self.probe.post(w, WM_SYSCOMMAND, SC_MINIMIZE)
                self.until("the catalog minimised", lambda: self.probe.info(w)["iconic"] == "1")
                # A second start hands the name to the running program and ends.
                self.assertEqual(self.start_tovix(name).wait(60), 0)
                self.until("the catalog restored and active",
                           lambda: self.probe.info(w)["iconic"] == "0" and self.probe.gui(w)["active"] == w)
                self.assertEqual(self.probe.find("TovixFile", folder), [w])
                self.assertEqual(self.colours(w, cell, 1, "catalog-forward"), [COLOURS[0]])

    def label_ink(self, screen, w, cell, index):
        """The dark pixels under the thumbnail area of cell INDEX, as (x, y) in the cell."""
        l, t, r, _ = self.probe.rect(w)["client"]
        columns = (r - l - 8) // cell[0]
        x0, y0 = l + 4 + index % columns * cell[0], t + 4 + index // columns * cell[1]
        return {(x, y) for x in range(2, cell[0] - 2) for y in range(4 + 64, cell[1] - 2)
                if sum(screen.pixel(x0 + x, y0 + y)) < 3 * 110}

    def test_a_name_with_letters_above_0x7f_is_labelled_in_the_systems_character_set(self):
        # An accented letter is its plain letter with the accent on top: the label of the
        # accented name holds the plain one's ink and more above it. Read in another character
        # set, the bytes are other characters altogether.
        self.solid("eeee.bmp", COLOURS[0])
        self.solid("\u00e9\u00e9\u00e9\u00e9.bmp", COLOURS[1])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 1)
        screen = pic.Screen(self.screenshot("catalog-accents"), self.session.tmp)
        plain, accented = self.label_ink(screen, w, cell, 0), self.label_ink(screen, w, cell, 1)
        self.assertTrue(plain)
        self.assertLessEqual(plain, accented)
        accents = accented - plain
        self.assertTrue(accents)
        self.assertLess(max(y for _, y in accents), sorted(y for _, y in plain)[len(plain) // 2])

    def test_a_long_name_ends_with_an_ellipsis_inside_its_cell(self):
        self.solid("averyveryverylongnameforonecell.bmp", COLOURS[0])
        self.solid("b.bmp", COLOURS[1])
        w = self.open_catalog(self.pics)
        cell = self.grid(w, 2, 1)
        screen = pic.Screen(self.screenshot("catalog-long-name"), self.session.tmp)
        long, short = self.label_ink(screen, w, cell, 0), self.label_ink(screen, w, cell, 1)
        # Each label stays inside its own cell, four pixels off its edges; the short one in the
        # middle of its cell, where nothing of the long one reaches.
        self.assertTrue(long and short)
        self.assertGreaterEqual(min(x for x, _ in long), 4)
        self.assertLess(max(x for x, _ in long), cell[0] - 4)
        self.assertGreater(min(x for x, _ in short), cell[0] // 4)
        self.assertLess(max(x for x, _ in short), cell[0] * 3 // 4)
        # The long one ends with three dots: three marks of at most 2 x 2 pixels on its baseline.
        columns = sorted({x for x, _ in long})
        marks, run = [], [columns[0]]
        for x in columns[1:]:
            if x != run[-1] + 1:
                marks.append(run)
                run = []
            run.append(x)
        marks.append(run)
        shapes = [sorted({y for x, y in long if x in m}) for m in marks[-4:]]
        self.assertGreater(len(shapes[0]), 2, "a letter before the dots")
        for m, rows in zip(marks[-3:], shapes[1:]):
            self.assertLessEqual(len(m), 2)
            self.assertLessEqual(len(rows), 2)
        self.assertEqual(len({tuple(r) for r in shapes[1:]}), 1, "the dots on one line")

    def thumbnail_area(self, w, cell, index, name):
        """The set of colours in the thumbnail area of cell INDEX on the screen."""
        screen = pic.Screen(self.screenshot(name), self.session.tmp)
        l, t, r, _ = self.probe.rect(w)["client"]
        columns = (r - l - 8) // cell[0]
        x0, y0 = l + 4 + index % columns * cell[0], t + 4 + index // columns * cell[1] + 4
        return {screen.pixel(x, y) for x in range(x0 + 4, x0 + cell[0] - 4) for y in range(y0, y0 + 64)}

    def test_archives_show_the_archive_bitmap_and_the_view_filters(self):
        exe = pt.program_folder(self.root, "prog", ["tparc"])
        self.solid("a.bmp", COLOURS[0])
        self.write("b.tva", archive([("in.bmp", b"BM")]))
        self.solid("c.bmp", COLOURS[1])
        w = self.open_catalog(self.pics, exe)
        cell = self.grid(w, 2, 2)
        self.assertEqual([self.thumbnail_area(w, cell, i, "catalog-archive") for i in range(3)],
                         [{WHITE, COLOURS[0]}, {WHITE, BLACK}, {WHITE, COLOURS[1]}])
        # Pictures off: the archive alone, in a window that fits one cell now.
        self.probe.command(w, CM_CTLGPICTURES)

        def one_cell():
            l, t, r, b = self.probe.rect(w)["client"]
            return (r - l - 8, b - t - 8) == cell
        self.until("the archive alone in a window of one cell",
                   lambda: one_cell() and self.thumbnail_area(w, cell, 0, "catalog-archives-only") == {WHITE, BLACK})

    def test_closing_saves_a_changed_catalog_with_the_size_the_user_gave_it(self):
        for i in range(2):
            self.solid("c%d.bmp" % i, COLOURS[i])
        catalog = os.path.join(self.pics, "_thumbnl.tvx")
        w = self.open_catalog(self.pics)
        self.probe.command(w, CM_FILECLOSE)
        self.wait_gone(w)
        self.assertFalse(os.path.exists(catalog))  # no catalog file yet: nothing is written
        self.session.end_programs()
        w = self.open_catalog(self.pics)
        self.probe.command(w, CM_FILESAVEAS, send=True)
        self.assertEqual(sorted(catalog_records(catalog)), ["c0.bmp", "c1.bmp"])
        self.session.end_programs()

        # A new picture and a size of the user's: closing writes both.
        self.solid("c2.bmp", COLOURS[2])
        w = self.open_catalog(self.pics)
        self.probe.move(w, 150, 120, 420, 300)
        self.probe.command(w, CM_FILECLOSE)
        self.wait_gone(w)
        self.assertEqual(sorted(catalog_records(catalog)), ["c0.bmp", "c1.bmp", "c2.bmp"])
        with open(catalog, "rb") as f:
            head = f.read(16)
        self.assertEqual((head[7], struct.unpack("<4h", head[8:16])), (1, (150, 120, 420, 300)))
        self.session.end_programs()
        w = self.open_catalog(self.pics)
        self.assertEqual(self.probe.rect(w)["window"], (150, 120, 570, 420))
        # Saved while minimised, it keeps the place it has when restored, not the icon's.
        self.probe.post(w, 0x0112, 0xF020)  # WM_SYSCOMMAND, SC_MINIMIZE
        self.until("the catalog minimised", lambda: self.probe.info(w)["iconic"] == "1")
        self.probe.command(w, CM_FILESAVEAS, send=True)
        with open(catalog, "rb") as f:
            head = f.read(16)
        self.assertEqual(struct.unpack("<4h", head[8:16]), (150, 120, 420, 300))

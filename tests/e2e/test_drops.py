"""Files dragged onto the program's windows with the platform's own drag and drop (a drag source
calling DoDragDrop, as a file manager does): the outline of the zone a drop would hit, joining a
picture dropped on an edge, opening everything else, the Ctrl key and the DragAndDrop settings,
a drop while a file loads, and opening the file another window's title names."""
# depths: 24
# timeout: 1200
import os
import tempfile

import pictures as pic
import picturetests
import plugintests as pt
import tovixe2e as e2e
from test_archives import archive

from resource_ids import CM_UNDO, IDC_QUE_LIST

RED, BLUE, GREEN = (200, 40, 40), (40, 40, 200), (40, 180, 40)
UM_OPENBYTITLE = 0x500
WM_SYSCOMMAND, SC_MINIMIZE = 0x0112, 0xF020


def solid(w, h, colour):
    return [[colour] * w for _ in range(h)]


def bgr(colour):
    return bytes((colour[2], colour[1], colour[0]))


def near(p, colour, tolerance=24):
    return all(abs(a - b) <= tolerance for a, b in zip(p, colour))


class DropCase(picturetests.PictureCase):
    DEPTH = 24
    PREFIX = "d"

    def win(self, name):
        return e2e.winpath(self.path(name))

    def bmp(self, name, w, h, colour, bits=24):
        """A one-colour picture; 8 bits: a two-entry table, every pixel entry 1."""
        if bits == 24:
            return pic.write_bmp(self.path(name), w, h, 24, solid(w, h, colour))
        return pic.write_bmp(self.path(name), w, h, 8, solid(w, h, 1), [(0, 0, 0), colour])

    def start_on(self, *names, exe=None, settings=None):
        if settings:
            self.ini.write(settings)
        prog = self.start(exe or e2e.TOVIX_EXE, *[self.win(n) for n in names])
        self.main = self.wait_window("TOXMAINWIN")
        return prog

    def pictures(self):
        """{caption: handle} of the picture windows."""
        out = {}
        for h in self.probe.find("TovixSMWPic"):
            try:
                out[self.probe.caption(h)] = h
            except e2e.HarnessError:
                pass
        return out

    def wait_captions(self, *captions):
        self.until("windows %r (have %r)" % (captions, list(self.pictures())),
                   lambda: set(captions) <= set(self.pictures()))
        wins = self.pictures()
        return [wins[c] for c in captions]

    def at(self, hwnd, x, y):
        """The screen point of client point (x, y); fractions of the client size when floats."""
        l, t, r, b = self.probe.rect(hwnd)["client"]
        if isinstance(x, float):
            x = int((r - l) * x)
        if isinstance(y, float):
            y = int((b - t) * y)
        return l + x, t + y

    def drop(self, hwnd, files, x, y, ctrl=False, wide=False):
        """Drags FILES from the middle of HWND's client area to (x, y) and drops them there."""
        done = self.drag_done(self.drag([self.win(f) for f in files], [self.at(hwnd, 0.5, 0.5), self.at(hwnd, x, y)],
                                        ctrl=ctrl, wide=wide))
        self.assertEqual(done["effect"], 1, "the drop was not taken")

    def aside(self, *captions):
        """Moves the windows of CAPTIONS to the lower right, off the windows dropped on."""
        wins = self.pictures()
        for i, c in enumerate(captions):
            l, t, r, b = self.probe.rect(wins[c])["window"]
            self.probe.move(wins[c], 560 + 40 * i, 400 + 40 * i, r - l, b - t)


class DropZones(DropCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here

    def test_outline_follows_the_zone_and_leaves_the_picture_as_it_was(self):
        self.bmp("g.bmp", 256, 256, GREEN)
        prog = self.start_on("g.bmp")
        (g,) = self.wait_captions("g.bmp (256x256x24)")
        l, t, r, b = self.probe.rect(g)["client"]
        self.assertEqual((r - l, b - t), (256, 256))
        # The inner rectangle runs from (32, 32) to (224, 224); the outline's lines are sampled
        # half-way along: the rectangle's own right and bottom lines lie one pixel inside.
        samples = {"left": (32, 128), "top": (128, 32), "rect right": (223, 128), "rect bottom": (128, 223),
                   "right": (224, 128), "bottom": (128, 224)}
        outlines = {"centre": {"left", "top", "rect right", "rect bottom"}, "left": {"left"}, "right": {"right"},
                    "top": {"top"}, "bottom": {"bottom"}, "none": set()}
        inverted = tuple(255 - c for c in GREEN)
        path = [("centre", (128, 128)), ("left", (32, 128)), ("centre", (33, 128)), ("right", (224, 128)),
                ("left", (0, 0)), ("top", (255, 0)), ("bottom", (255, 255)), ("left", (0, 255)),
                ("top", (128, -8)),  # over the caption
                ("none", (r - l + 200, 128))]  # off the window
        hold = tempfile.mkdtemp(prefix="hold", dir=self.session.tmp)
        drag = self.drag([self.win("g.bmp")], [(l + x, t + y) for _, (x, y) in path], cancel=True, hold=hold)
        for n, (zone, point) in enumerate(path):
            self.hold_reached(hold, n)
            screen = pic.Screen(self.screenshot("drop-zone-%d" % n), self.session.tmp)
            lines = {name for name, (x, y) in samples.items() if near(screen.pixel(l + x, t + y), inverted)}
            self.assertEqual(lines, outlines[zone], "outline at %r" % (point,))
            if zone == "none":
                area = screen.area(l, t, r, b)
                self.assertTrue(all(near(p, GREEN) for row in area for p in row), "pixels left inverted")
            self.hold_done(hold, n)
        self.assertEqual(self.drag_done(drag)["effect"], 0)
        self.assertEqual(list(self.pictures()), ["g.bmp (256x256x24)"])
        self.exit(prog)


class JoinByDrop(DropCase):

    def test_right_edge_joins_and_undo_gives_the_dropped_picture_back(self):
        rows_a = self.bmp("a.bmp", 256, 128, RED)
        rows_b = self.bmp("b.bmp", 64, 128, BLUE)
        prog = self.start_on("a.bmp")
        (a,) = self.wait_captions("a.bmp (256x128x24)")
        self.drop(a, ["b.bmp"], 0.97, 0.5)
        self.wait_captions("a.bmp (320x128x24)")
        joined = self.copy(a)
        self.assertEqual((joined.row(64)[:3], joined.row(64)[256 * 3:256 * 3 + 3]), (bgr(RED), bgr(BLUE)))
        self.assertNotIn("b.bmp (64x128x24)", self.pictures())
        l, t, _, _ = self.probe.rect(a)["client"]
        screen = pic.Screen(self.screenshot("drop-joined-right"), self.session.tmp)
        self.assertTrue(near(screen.pixel(l + 100, t + 64), RED) and near(screen.pixel(l + 300, t + 64), BLUE))
        undo = [i.text.split("\t")[0] for i in e2e.flatten(self.probe.menu(self.main, updated=True)) if i.id == CM_UNDO]
        self.assertEqual(undo, ["Undo Concate"])
        self.probe.command(a, CM_UNDO, send=True)
        (b,) = self.wait_captions("b.bmp (64x128x24)")
        self.assertEqual((self.copy_rows(b), self.copy_rows(a)), (rows_b, rows_a))
        self.exit(prog)

    def test_left_and_bottom_edges_close_the_window_and_open_the_joined_picture(self):
        rows_a = self.bmp("a.bmp", 100, 60, RED)
        rows_b = self.bmp("b.bmp", 40, 60, BLUE)
        prog = self.start_on("a.bmp")
        (a,) = self.wait_captions("a.bmp (100x60x24)")
        self.drop(a, ["b.bmp"], 0.02, 0.5, wide=True)  # names in UTF-16, as the system's file manager gives them
        self.wait_gone(a)
        (joined,) = self.wait_captions("b.bmp (140x60x24)")
        row = self.copy(joined).row(30)
        self.assertEqual((row[:3], row[40 * 3:40 * 3 + 3]), (bgr(BLUE), bgr(RED)))
        self.assertEqual(list(self.pictures()), ["b.bmp (140x60x24)"])
        # Its history holds the one join: undo gives both pictures back.
        self.probe.command(joined, CM_UNDO, send=True)
        (a,) = self.wait_captions("a.bmp (100x60x24)")
        self.assertEqual((self.copy_rows(a), self.copy_rows(joined)), (rows_a, rows_b))
        # The bottom edge: the same, the dropped picture below.
        self.probe.close(joined)
        self.wait_gone(joined)
        self.drop(a, ["b.bmp"], 0.5, 0.98)
        self.wait_gone(a)
        (below,) = self.wait_captions("b.bmp (100x120x24)")
        dib = self.copy(below)
        self.assertEqual((dib.row(0)[:3], dib.row(0)[40 * 3:40 * 3 + 3], dib.row(119)[:3]), (bgr(BLUE), b"\0\0\0", bgr(RED)))
        self.exit(prog)

    def copy_rows(self, hwnd):
        return self.copy(hwnd).rows()


class DropsThatOpen(DropCase):

    def test_what_opens_instead_of_joining(self):
        self.bmp("a.bmp", 120, 80, RED, bits=8)
        self.bmp("true.bmp", 30, 80, BLUE)
        self.bmp("b.bmp", 30, 80, GREEN, bits=8)
        self.bmp("c.bmp", 20, 80, BLUE, bits=8)
        prog = self.start_on("a.bmp", "missing.bmp")
        (a,) = self.wait_captions("a.bmp (120x80x8)")
        notice = self.wait_window("OXNoticeDlg")
        self.probe.move(notice, 40, 450, 300, 150)
        # A true-colour picture on an edge of an 8-bit one opens in a window of its own.
        self.drop(a, ["true.bmp"], 0.98, 0.5)
        self.wait_captions("true.bmp (30x80x24)")
        self.aside("true.bmp (30x80x24)")
        # Two files on an edge: both open, nothing is joined.
        self.drop(a, ["b.bmp", "c.bmp"], 0.5, 0.02)
        self.wait_captions("b.bmp (30x80x8)", "c.bmp (20x80x8)")
        self.aside("b.bmp (30x80x8)", "c.bmp (20x80x8)")
        # In the centre: opened again, not joined.
        self.drop(a, ["c.bmp"], 0.5, 0.5)
        self.until("c.bmp twice", lambda: len([h for h in self.probe.find("TovixSMWPic")
                                                if self.probe.caption(h) == "c.bmp (20x80x8)"]) == 2)
        # On a minimised picture window, on the main icon and on another window of the program
        # (the notice window hands its drops to the main window): opened.
        self.probe.post(a, WM_SYSCOMMAND, SC_MINIMIZE)
        self.until("a minimised", lambda: self.probe.info(a)["iconic"] == "1")
        for target in (a, self.main, notice):
            before = len(self.probe.find("TovixSMWPic"))
            l, t, r, b = self.probe.rect(target)["window"]
            self.assertEqual(self.drag_done(self.drag([self.win("b.bmp")], [((l + r) // 2, (t + b) // 2)]))["effect"], 1)
            self.until("b.bmp opened once more", lambda: len(self.probe.find("TovixSMWPic")) == before + 1)
        self.assertIn("a.bmp (120x80x8)", self.pictures())
        self.exit(prog)

    def test_a_drop_on_a_catalog_window_opens_the_file(self):
        folder = self.path("cat")
        os.makedirs(folder)
        pic.write_bmp(os.path.join(folder, "in.bmp"), 8, 8, 24, solid(8, 8, RED))
        self.bmp("b.bmp", 30, 20, BLUE)
        prog = self.start(e2e.TOVIX_EXE, e2e.winpath(folder) + "\\")
        self.main = self.wait_window("TOXMAINWIN")
        caption = e2e.winpath(folder) + "\\*.*"
        catalog = self.until("the catalog window", lambda: next(
            (h for h in self.probe.find("TovixFile", caption) if self.probe.info(h)["visible"] == "1"), None))
        self.probe.move(catalog, 300, 200, 300, 250)
        self.drop(catalog, ["b.bmp"], 0.9, 0.5)
        self.wait_captions("b.bmp (30x20x24)")
        self.exit(prog)

    def test_concate_setting_joins_only_with_ctrl(self):
        self.bmp("a.bmp", 50, 40, RED)
        self.bmp("b.bmp", 50, 10, BLUE)
        prog = self.start_on("a.bmp", settings={"DragAndDrop": {"Concate": "1"}})
        (a,) = self.wait_captions("a.bmp (50x40x24)")
        self.drop(a, ["b.bmp"], 0.5, 0.03)
        self.wait_captions("b.bmp (50x10x24)")
        self.aside("b.bmp (50x10x24)")
        self.assertIn("a.bmp (50x40x24)", self.pictures())
        self.drop(a, ["b.bmp"], 0.5, 0.03, ctrl=True)
        # On the top edge: the dropped picture above this one.
        self.wait_captions("a.bmp (50x50x24)")
        self.exit(prog)

    def test_a_drop_during_a_load_waits_in_the_queue(self):
        exe = pt.program_folder(self.dir, "prog", ["tpfull"])
        with open(self.path("slow.tpa"), "wb") as f:
            f.write(pt.tp_file(w=30, h=60, bits=24, slow=200))  # 12 s under its progress window
        self.bmp("a.bmp", 80, 60, RED)
        self.bmp("b.bmp", 20, 60, BLUE)
        prog = self.start_on("a.bmp", "slow.tpa", exe=exe)
        (a,) = self.wait_captions("a.bmp (80x60x24)")
        self.until("the slow file loading", lambda: self.probe.find("TovixFile", self.win("slow.tpa")))
        self.drop(a, ["b.bmp"], 0.98, 0.5)
        queue = self.probe.find("TovixQueue")[0]
        box = [c[0] for c in self.probe.children(queue) if c[1] == IDC_QUE_LIST][0]
        self.until("b waits in the queue", lambda: self.probe.listbox(box)["items"] == [self.win("b.bmp")])
        self.assertEqual(self.probe.info(queue)["visible"], "1")
        # Once the load is done the dropped file opens on its own.
        self.wait_captions("slow.tpa (30x60x24)", "b.bmp (20x60x24)", "a.bmp (80x60x24)")
        self.exit(prog)


class ArchiveDrops(DropCase):

    def test_archive_setting_decides_which_drop_opens_all_members(self):
        exe = pt.program_folder(self.dir, "prog", ["tparc"])
        members = []
        for i, name in enumerate(("m1.bmp", "m2.bmp")):
            pic.write_bmp(self.path("tmp.bmp"), 3 + i, 2, 24, solid(3 + i, 2, RED))
            with open(self.path("tmp.bmp"), "rb") as f:
                members.append((name, f.read()))
        with open(self.path("a.tva"), "wb") as f:
            f.write(archive(members))
        self.bmp("p.bmp", 60, 40, GREEN)
        for setting, ctrl, opens_all in ((None, True, True), (None, False, False), ("0", False, True), ("0", True, False)):
            with self.subTest(archive=setting, ctrl=ctrl):
                self.ini.remove()
                prog = self.start_on("p.bmp", exe=exe, settings={"DragAndDrop": {"Archive": setting}} if setting else None)
                (p,) = self.wait_captions("p.bmp (60x40x24)")
                self.drop(p, ["a.tva"], 0.98, 0.5, ctrl=ctrl)
                if opens_all:
                    self.wait_captions("m1.bmp (3x2x24)", "m2.bmp (4x2x24)")
                    self.assertEqual(self.probe.find("OXArcDlg"), [])
                else:
                    self.wait_window("OXArcDlg")
                    self.assertEqual(sorted(self.pictures()), ["p.bmp (60x40x24)"])
                self.session.end_programs()


class OpenByTitle(DropCase):

    def test_the_title_of_another_window_names_the_file(self):
        self.bmp("a.bmp", 30, 20, RED)
        prog = self.start_on("a.bmp")
        (a,) = self.wait_captions("a.bmp (30x20x24)")
        # The picture's hidden file window has the picture's path as its title.
        (titled,) = [h for h in self.probe.find("TovixFile") if self.probe.caption(h) == self.win("a.bmp")]
        fixture = self.start(e2e.FIXTURE_EXE)
        untitled = self.wait_window("TovixFixture")
        self.assertTrue(self.probe.settext(untitled, ""))
        for wparam in (0, untitled):
            self.probe.send(a, UM_OPENBYTITLE, wparam, 0)
        self.probe.send(a, UM_OPENBYTITLE, titled, 0)
        self.until("opened again", lambda: len([h for h in self.probe.find("TovixSMWPic")
                                                if self.probe.caption(h) == "a.bmp (30x20x24)"]) == 2)
        self.assertEqual(len(self.probe.find("TovixSMWPic")), 2)
        self.probe.close(untitled)
        fixture.wait(30)
        self.exit(prog)

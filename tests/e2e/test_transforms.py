"""Flip, mirror and the quarter turns of pictures of every depth, undone and redone: the copy on
the clipboard holds exactly the pixels the operation stands for, the window shows them, and the
Edit popup names the step that would be undone or redone."""
# depths: 24
# timeout: 500

import pictures as pic
import picturetests
import tovixe2e as e2e

from resource_ids import (CM_ASPECT, CM_FLIP, CM_MIRROR, CM_REDO, CM_ROTATECCW, CM_ROTATECW,
                          CM_UNDO, IDC_ASPECT_OK, IDC_ASPECT_X, IDC_ASPECT_Y)

PAL16 = [(i * 16, 255 - i * 16, (i * 37) % 256) for i in range(16)]
PAL256 = [((i * 3) % 256, i, 255 - i) for i in range(256)]
PAL2 = [(10, 20, 30), (200, 210, 220)]


def pattern(w, h, bits):
    """Top-down rows in which neighbouring pixels differ (indices, or colours for 24 bits)."""
    if bits == 24:
        return [[(40 + (x * 7) % 200, 40 + (y * 11) % 200, 40 + ((x + y) * 5) % 200) for x in range(w)]
                for y in range(h)]
    return [[(x * 3 + y * 5 + x * y) % (1 << bits) for x in range(w)] for y in range(h)]


def flip(px):
    return px[::-1]


def mirror(px):
    return [row[::-1] for row in px]


def cw(px):
    h = len(px)
    return [[px[h - 1 - x][y] for x in range(h)] for y in range(len(px[0]))]


def ccw(px):
    w = len(px[0])
    return [[px[x][w - 1 - y] for x in range(len(px))] for y in range(w)]


OPS = [("flip", CM_FLIP, flip), ("mirror", CM_MIRROR, mirror), ("ccw", CM_ROTATECCW, ccw),
       ("cw", CM_ROTATECW, cw)]


class Transforms(picturetests.PictureCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24
    PREFIX = "x"

    def rows(self, px, bits, pal):
        """The bottom-up padded rows a DIB of PX holds."""
        return pic.write_bmp(self.path("scratch.bmp"), len(px[0]), len(px), bits, px, pal)

    def edit_items(self):
        """Text and state of Undo and Redo as the program sets them when the Edit popup opens."""
        main = self.probe.find("TOXMAINWIN")[0]
        items = {m.id: m for m in e2e.flatten(self.probe.menu(main, updated=True))}
        return ((items[CM_UNDO].text, not items[CM_UNDO].grayed), (items[CM_REDO].text, not items[CM_REDO].grayed))

    def test_every_operation_on_every_depth_through_undo_and_redo(self):
        cases = [("mono.bmp", 13, 5, 1, PAL2), ("four.bmp", 5, 3, 4, PAL16), ("four7.bmp", 7, 4, 4, PAL16),
                 ("eight.bmp", 7, 5, 8, PAL256), ("true.bmp", 5, 3, 24, None)]
        start = {}
        for name, w, h, bits, pal in cases:
            start[name] = pattern(w, h, bits)
            pic.write_bmp(self.path(name), w, h, bits, start[name], pal)
        prog, wins = self.open(*[c[0] for c in cases])
        for name, w, h, bits, pal in cases:
            hwnd = wins[name]
            original = self.rows(start[name], bits, pal)
            for op, cmd, fn in OPS:
                with self.subTest(name=name, op=op):
                    # A 1-bit picture flips, but neither turns nor mirrors.
                    changes = bits != 1 or op == "flip"
                    want = fn(start[name]) if changes else start[name]
                    self.probe.command(hwnd, cmd, send=True)
                    dib = self.copy(hwnd)
                    self.assertEqual((dib.width, dib.height, dib.bits), (len(want[0]), len(want), bits))
                    self.assertEqual(dib.size_image, len(self.rows(want, bits, pal)))
                    self.assertEqual(dib.rows(), self.rows(want, bits, pal))
                    if pal:
                        self.assertEqual(dib.table(len(pal)), pal)
                    self.assertEqual(self.probe.caption(hwnd), "%s (%dx%dx%d)" % (name, len(want[0]), len(want), bits))
                    self.probe.command(hwnd, CM_UNDO, send=True)
                    self.assertEqual(self.copy(hwnd).rows(), original, "undo gives the exact bytes back")
                    self.probe.command(hwnd, CM_REDO, send=True)
                    self.assertEqual(self.copy(hwnd).rows(), self.rows(want, bits, pal), "redo")
                    self.probe.command(hwnd, CM_UNDO, send=True)
                    self.assertEqual(self.copy(hwnd).rows(), original)
        self.exit(prog)

    def test_ten_turns_undo_to_the_loaded_picture_and_the_window_shows_them(self):
        w, h = 160, 120
        px = pattern(w, h, 24)
        pic.write_bmp(self.path("turn.bmp"), w, h, 24, px)
        prog, wins = self.open("turn.bmp")
        hwnd = wins["turn.bmp"]
        original = self.rows(px, 24, None)
        want = px
        for i in range(10):
            cmd, fn = (CM_ROTATECW, cw) if i % 3 else (CM_ROTATECCW, ccw)
            self.probe.command(hwnd, cmd, send=True)
            want = fn(want)
        self.assertEqual(self.copy(hwnd).rows(), self.rows(want, 24, None))
        # The window refits to the turned picture and shows it.
        self.until("client refitted", lambda: self.client_size(hwnd) == (len(want[0]), len(want)))
        self.until("turned picture on the screen", lambda: self.client_pixels(hwnd, "turned") == want)
        for _ in range(10):
            self.probe.command(hwnd, CM_UNDO, send=True)
        self.assertEqual(self.copy(hwnd).rows(), original)
        self.until("client back to the loaded size", lambda: self.client_size(hwnd) == (w, h))
        self.until("loaded picture on the screen", lambda: self.client_pixels(hwnd, "unturned") == px)
        self.exit(prog)

    def client_size(self, hwnd):
        l, t, r, b = self.probe.rect(hwnd)["client"]
        return r - l, b - t


class EditItems(Transforms):
    """The Edit popup's Undo and Redo items, set by the program as the popup opens."""
    TEXTS = {"undo": "Undo \tAlt+BS", "redo": "Redo\tAlt+Shift+BS", "undo_flip": "Undo Flip\tAlt+BS",
             "redo_flip": "Redo Flip\tAlt+Shift+BS", "undo_cw": "Undo ClockWise\tAlt+BS"}

    # The operation tests run once, in the class above.
    test_every_operation_on_every_depth_through_undo_and_redo = None
    test_ten_turns_undo_to_the_loaded_picture_and_the_window_shows_them = None

    def settings(self):
        pass

    def test_edit_items_name_the_steps(self):
        self.settings()
        pic.write_bmp(self.path("e.bmp"), 30, 20, 24, pattern(30, 20, 24))
        prog, wins = self.open("e.bmp")
        hwnd = wins["e.bmp"]
        main = self.probe.find("TOXMAINWIN")[0]
        self.until("menu mirrored", lambda: CM_UNDO in {m.id for m in e2e.flatten(self.probe.menu(main, system=True))})
        t = self.TEXTS
        steps = [(None, ((t["undo"], False), (t["redo"], False))),
                 (CM_FLIP, ((t["undo_flip"], True), (t["redo"], False))),
                 (CM_UNDO, ((t["undo"], False), (t["redo_flip"], True))),
                 # Flip, Mirror, Undo, Rotate CW: the Mirror step is gone and cannot be redone.
                 (CM_FLIP, ((t["undo_flip"], True), (t["redo"], False))),
                 (CM_MIRROR, None),
                 (CM_UNDO, None),
                 (CM_ROTATECW, ((t["undo_cw"], True), (t["redo"], False)))]
        for cmd, want in steps:
            if cmd:
                self.probe.command(hwnd, cmd, send=True)
            if want:
                self.assertEqual(self.edit_items(), want, "after command %s" % cmd)
        self.exit(prog)


class JapaneseEditItems(EditItems):
    LANG = "ja_JP.UTF-8"
    TEXTS = {"undo": "取り消し\tAlt+BS", "redo": "やり直し\tAlt+Shift+BS",
             "undo_flip": "上下反転の取り消し\tAlt+BS", "redo_flip": "上下反転のやり直し\tAlt+Shift+BS",
             "undo_cw": "時計回り回転の取り消し\tAlt+BS"}

    def settings(self):
        self.ini.write({"Resource": {"Japanese": "1"}})


class AspectDialog(Transforms):
    """The aspect dialog sets a true-colour picture's pair: the copy is shown widened, and the step
    undoes; a pair that does not change records nothing."""
    test_every_operation_on_every_depth_through_undo_and_redo = None
    test_ten_turns_undo_to_the_loaded_picture_and_the_window_shows_them = None

    def set_aspect(self, hwnd, first, second, shown=None):
        """Types the pair into the dialog and presses Ok; SHOWN: the texts the dialog must show first."""
        self.probe.command(hwnd, CM_ASPECT)  # posted: the dialog is modal
        dlg = self.wait_window("#32770", "Aspect", timeout=30)
        edits = {cid: h for h, cid, cls, _ in self.probe.children(dlg)}
        if shown:
            self.assertEqual((self.probe.caption(edits[IDC_ASPECT_Y]), self.probe.caption(edits[IDC_ASPECT_X])), shown)
        self.assertTrue(self.probe.settext(edits[IDC_ASPECT_Y], first))
        self.assertTrue(self.probe.settext(edits[IDC_ASPECT_X], second))
        self.assertIsNotNone(self.probe.press("#32770", IDC_ASPECT_OK))
        self.until("dialog closed", lambda: dlg not in self.probe.find("#32770"))

    def test_aspect_pair_widens_the_shown_copy_and_undoes(self):
        w, h = 160, 120
        px = pattern(w, h, 24)
        pic.write_bmp(self.path("a.bmp"), w, h, 24, px)
        prog, wins = self.open("a.bmp")
        hwnd = wins["a.bmp"]
        original = self.rows(px, 24, None)
        # The file's 2835 pixels a metre both ways: the pair 177:177 (halved until it fits a byte),
        # shown as "%3d". Typing it again changes nothing and records no step.
        self.set_aspect(hwnd, "177", "177", shown=("177", "177"))
        self.assertEqual(self.copy(hwnd).rows(), original)
        self.assertFalse(self.edit_items()[0][1], "no step for an unchanged pair")
        # Twice as high as wide: shown twice as wide.
        self.set_aspect(hwnd, "2", "1")
        dib = self.copy(hwnd)
        self.assertEqual((dib.width, dib.height), (2 * w, h))
        self.assertEqual(self.edit_items()[0], ("Undo Aspect\tAlt+BS", True))
        self.until("client widened", lambda: self.client_size(hwnd) == (2 * w, h))
        self.probe.command(hwnd, CM_UNDO, send=True)
        self.assertEqual(self.copy(hwnd).rows(), original)
        self.until("client back", lambda: self.client_size(hwnd) == (w, h))
        self.probe.command(hwnd, CM_REDO, send=True)
        self.assertEqual(self.copy(hwnd).rows(), dib.rows())
        self.exit(prog)

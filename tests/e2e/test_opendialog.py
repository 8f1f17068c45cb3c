"""The open dialog (command 101): its filter list, the preview in its box (read from the screen),
previews cancelled by typing and by OK, the Catalog button and History/LastDir."""
# depths: 24 8
import os
import signal
import struct
import subprocess
import time
import unittest

import pictures as pic
import plugintests as pt
import tovixe2e as e2e

from resource_ids import CM_FILEOPEN, IDC_OPEN_OK as IDOK, IDC_OPEN_NAME as EDIT
from resource_ids import IDC_OPEN_TYPES as TYPES, IDC_OPEN_PREVIEW as PREVIEW, IDC_OPEN_BOX as BOX
from resource_ids import IDC_OPEN_CATALOG as CATALOG, IDC_OPEN_DIRTEXT as DIRTEXT
from resource_ids import IDC_PROGRESS_CANCEL as PROGRESS_CANCEL
WM_CHAR, WM_COMMAND, EM_SETSEL, BM_CLICK, CB_SETCURSEL = 0x102, 0x111, 0xB1, 0xF5, 0x14E
CBN_SELCHANGE = 1
WINDOW_COLOUR = (255, 255, 255)  # the system window colour of a fresh prefix


def solid(path, width, height, rgb, ppm=(2835, 2835)):
    pic.write_bmp(path, width, height, 24, [[rgb] * width for _ in range(height)], ppm=ppm)
    return path


def as_png(bmp):
    """The picture of BMP as a PNG beside it (through ImageMagick), read by the shipped
    image plug-in."""
    png = bmp[:-4] + ".png"
    subprocess.run(["/usr/bin/convert", bmp, "PNG24:" + png], check=True, timeout=60,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return png


def huge(path, rgb):
    """A picture whose preview takes many progress steps (a 36 MB file read 32 KB at a time)."""
    w, h = 4000, 3000
    row = bytes((rgb[2], rgb[1], rgb[0])) * w
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 54 + len(row) * h, 0, 0, 54))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(row) * h, 2835, 2835, 0, 0))
        for _ in range(h):
            f.write(row)
    return path


class OpenDialogCase(e2e.TovixTestCase):
    def setUp(self):
        super().setUp()
        self.dir = os.path.join(self.session.tmp, "d%d" % int(time.monotonic() * 1000))
        os.makedirs(self.dir)
        self.windir = e2e.winpath(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def open_dialog(self, preview=True, exe=None):
        """Starts the program (EXE, or the built one) in the test's folder (History/LastDir)
        and shows the dialog."""
        self.ini.write({"History": {"LastDir": self.windir + "\\"}})
        self.prog = self.start(exe) if exe else self.start_tovix()
        self.main = main = self.wait_window("TOXMAINWIN")
        self.probe.command(main, CM_FILEOPEN)
        self.dlg = self.wait_window("#32770", "File open")
        self.kids = {c[1]: c[0] for c in self.probe.children(self.dlg)}
        self.assertEqual(self.probe.caption(self.kids[DIRTEXT]).lower(), self.windir.lower())
        if preview:
            self.probe.post(self.kids[PREVIEW], BM_CLICK)
        return self.dlg

    def check_folder_text(self, depth, name):
        """Goes DEPTH folders down from the test's folder by typing the path and Enter: the
        folder text is that folder, shown on one line with dots in its middle."""
        deep = os.path.join(self.dir, *["folder%d" % i for i in range(depth)])
        os.makedirs(deep)
        self.open_dialog(preview=False)
        text = self.kids[DIRTEXT]
        self.probe.lines("settext", hex(self.kids[EDIT]), e2e.winpath(deep))
        self.probe.post(self.dlg, WM_COMMAND, IDOK, 0)
        self.until("the folder text is the folder typed",
                   lambda: self.probe.caption(text).lower() == e2e.winpath(deep).lower())
        l, t, r, b = self.probe.rect(text)["client"]
        rows = pic.Screen(self.screenshot(name), self.session.tmp).area(l, t, r, b)
        ink = {(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if sum(p) < 450}
        inked_rows = sorted({y for _, y in ink})
        self.assertEqual(inked_rows, list(range(inked_rows[0], inked_rows[-1] + 1)), "one line")
        columns = sorted({x for x, _ in ink})
        marks, run = [], [columns[0]]
        for x in columns[1:]:
            if x != run[-1] + 1:
                marks.append(run)
                run = []
            run.append(x)
        marks.append(run)
        # The baseline is where most marks end; a dot is at most 2 x 2 pixels on it (a colon's
        # upper dot is above it).
        rows_of = [sorted({y for x, y in ink if x in m}) for m in marks]
        bottoms = [r[-1] for r in rows_of]
        baseline = max(set(bottoms), key=bottoms.count)
        small = [i for i, (m, r) in enumerate(zip(marks, rows_of)) if len(m) <= 2 and r[0] >= baseline - 1
                 and r[-1] == baseline]
        self.assertEqual(len(small), 3, "three dots: %r" % [(m[0], r) for m, r in zip(marks, rows_of)])
        self.assertEqual(small, list(range(small[0], small[0] + 3)), "side by side")
        # Between the drive and the last folder.
        self.assertTrue(3 <= small[0] and small[-1] <= len(marks) - 4, (small, len(marks)))

    def box_pixels(self, name):
        """Top-down rows of the preview box's client area on the screen."""
        l, t, r, b = self.probe.rect(self.kids[BOX])["client"]
        return pic.Screen(self.screenshot(name), self.session.tmp).area(l, t, r, b)

    def box_size(self):
        l, t, r, b = self.probe.rect(self.kids[BOX])["client"]
        return r - l, b - t

    def preview(self, name):
        """Types NAME into the edit as one text; returns when the preview has been made."""
        self.assertTrue(self.probe.settext(self.kids[EDIT], name, 60000))

    def frozen(self, *messages):
        """Posts MESSAGES while the program is stopped, so that all of them wait in its queue
        before the first is handled."""
        os.kill(self.prog.pid, signal.SIGSTOP)
        try:
            self.assertTrue(self.probe.post_all(*messages))
        finally:
            os.kill(self.prog.pid, signal.SIGCONT)

    def typed(self, text, then=()):
        msgs = [(self.kids[EDIT], EM_SETSEL, 0, -1)]
        msgs += [(self.kids[EDIT], WM_CHAR, ord(c), 1) for c in text]
        self.frozen(*(msgs + list(then)))

    def picture_rect(self, width, height, ppm=(2835, 2835)):
        bw, bh = self.box_size()
        ow, oh = pic.adjust_preview(width, height, ppm[0], ppm[1], bw, bh)
        x, y = (bw - ow) // 2, (bh - oh) // 2
        return x, y, ow, oh

    def wait_box(self, name, check):
        """Screens of the box until CHECK(rows) holds (the dialog paints in its own time)."""
        rows = []
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            rows = self.box_pixels(name)
            if check(rows):
                return rows
            time.sleep(0.3)
        return rows


class OpenDialog(OpenDialogCase):
    DEPTH = 24

    def test_filter_list_all_files_all_graphic_then_each_loader(self):
        self.open_dialog(preview=False)
        # While it is up, the command only raises it.
        self.assertNotEqual(self.probe.command(self.main, CM_FILEOPEN, send=True), "timeout")
        self.assertEqual(self.probe.find("#32770"), [self.dlg])
        types = self.kids[TYPES]
        combo = self.probe.combo(types)
        self.assertEqual(combo["sel"], 1, "All graphic data is chosen at first")
        patterns = []
        for i in range(combo["count"]):
            self.probe.send(types, CB_SETCURSEL, i, 0)
            # The dialog puts the chosen filter's pattern into the edit.
            self.probe.send(self.dlg, WM_COMMAND, (CBN_SELCHANGE << 16) | TYPES, types)
            patterns.append(self.probe.caption(self.kids[EDIT]))
        entries = list(zip(combo["items"], patterns))
        self.assertEqual(entries[0], ("All files (*.*)", "*.*"))
        # The built-in readers come last, in the loader list's order (plug-ins come before).
        self.assertEqual(entries[-3:], [("Bitmap(1-24bit)", "*.bmp;*.rle"),
                                        ("True-color raw data", "*.q0;*.rgb"),
                                        ("PBMPLUS(PPM)", "*.ppm")])
        self.assertEqual(entries[1], ("All graphic data", ";".join(p for _, p in entries[2:])))

    def test_the_dialog_opens_centred_at_the_pointer_inside_the_screen(self):
        for px, py in ((500, 400), (1010, 760), (5, 5)):
            with self.subTest((px, py)):
                self.session.xdotool("mousemove", px, py)
                self.open_dialog(preview=False)
                l, t, r, b = self.probe.rect(self.dlg)["window"]
                w, h = r - l, b - t
                want_x = min(max(px - w // 2, 0), 1024 - w)
                want_y = min(max(py - h // 2, 0), 768 - h)
                self.assertEqual((l, t), (want_x, want_y))
                self.session.end_programs()

    def test_preview_of_a_bmp_is_drawn_centred_in_the_box(self):
        # Top half red, bottom half blue; the picture's pixels are twice as high as wide.
        w, h, ppm = 100, 40, (2000, 1000)
        rows = [[(230, 20, 10) if y < h // 2 else (10, 20, 230)] * w for y in range(h)]
        pic.write_bmp(self.path("two.bmp"), w, h, 24, rows, ppm=ppm)
        self.open_dialog()
        self.preview("two.bmp")
        x, y, ow, oh = self.picture_rect(w, h, ppm)
        self.assertLess(ow, 2 * oh, "the aspect makes the preview taller than the file")
        box = self.wait_box("preview-bmp", lambda r: r[y + 2][x + ow // 2] == (230, 20, 10))
        bw, bh = self.box_size()
        # The preview is clipped to the inside of the box's frame.
        left, top, right, bottom = max(x, 1), max(y, 1), min(x + ow, bw - 1), min(y + oh, bh - 1)
        self.assertEqual(box[top][left], (230, 20, 10), "top left of the preview")
        self.assertEqual(box[bottom - 1][right - 1], (10, 20, 230), "bottom right of the preview")
        self.assertEqual(box[y + oh // 4][x + ow // 2], (230, 20, 10))
        self.assertEqual(box[y + 3 * oh // 4][x + ow // 2], (10, 20, 230))
        # Nothing of the picture beyond its rectangle.
        beyond = [(x - 1, y + oh // 4), (x + ow, y + oh // 4), (x + ow // 2, y - 1), (x + ow // 2, y + oh)]
        for bx, by in beyond:
            if 1 <= bx < bw - 1 and 1 <= by < bh - 1:
                self.assertNotIn(box[by][bx], [(230, 20, 10), (10, 20, 230)], (bx, by))
        self.assertTrue(any(1 <= bx < bw - 1 and 1 <= by < bh - 1 for bx, by in beyond),
                        "the preview leaves room in the box on some side")

    def test_preview_of_a_png_comes_through_the_image_plugin(self):
        w, h = 90, 60
        rows = [[(230, 20, 10) if y < h // 2 else (10, 20, 230)] * w for y in range(h)]
        pic.write_bmp(self.path("two.bmp"), w, h, 24, rows)
        os.rename(as_png(self.path("two.bmp")), self.path("photo.png"))
        self.open_dialog()
        self.preview("photo.png")
        x, y, ow, oh = self.picture_rect(w, h)
        box = self.wait_box("preview-png", lambda r: r[y + oh // 4][x + ow // 2] == (230, 20, 10))
        self.assertEqual(box[y + oh // 4][x + ow // 2], (230, 20, 10))
        self.assertEqual(box[y + 3 * oh // 4][x + ow // 2], (10, 20, 230))

    def test_a_file_no_loader_takes_shows_no_preview_and_no_message(self):
        with open(self.path("junk.dat"), "wb") as f:
            f.write(b"no picture here " * 300)
        solid(self.path("first.bmp"), 30, 30, (0, 200, 0))
        self.open_dialog()
        self.preview("first.bmp")
        # A preview that must appear first, so that the blank box below is one that was cleared.
        first = self.wait_box("preview-first", lambda r: (0, 200, 0) in {p for row in r for p in row})
        self.assertIn((0, 200, 0), {p for row in first for p in row}, "the preview of first.bmp")
        self.preview("junk.dat")
        box = self.wait_box("preview-none", lambda r: (0, 200, 0) not in {p for row in r for p in row})
        inside = {p for row in box[1:-1] for p in row[1:-1]}
        self.assertEqual(inside, {WINDOW_COLOUR}, "the box is blank")
        self.assertEqual(self.probe.find("#32770"), [self.dlg], "no message box")
        self.assertEqual([h for h in self.probe.find("OXNoticeDlg")
                          if self.probe.info(h)["visible"] == "1"], [], "no notice")

    def test_typing_cancels_unfinished_previews(self):
        huge(self.path("p"), (0, 255, 0))
        huge(self.path("pp"), (0, 0, 255))
        solid(self.path("ppp"), 60, 60, (250, 0, 0))
        blank = lambda inside: inside == {WINDOW_COLOUR}
        self.open_dialog()
        # The last text only: its preview is shown.
        self.preview("")
        self.typed("ppp")
        self.until("edit shows ppp", lambda: self.probe.caption(self.kids[EDIT]) == "ppp")
        box = self.wait_box("typing-ppp", lambda r: (250, 0, 0) in {p for row in r[1:-1] for p in row[1:-1]})
        inside = {p for row in box[1:-1] for p in row[1:-1]}
        self.assertIn((250, 0, 0), inside, "the preview of ppp appeared")
        self.assertNotIn((0, 255, 0), inside)
        self.assertNotIn((0, 0, 255), inside)
        # "p" was stopped at once and "px" has no preview: the red preview of "ppp" goes (the
        # box is blank because it was cleared, not because nothing was drawn yet), and no
        # progress bar of "p" grows on any of the next screens.
        self.typed("px")
        self.until("edit shows px", lambda: self.probe.caption(self.kids[EDIT]) == "px")
        self.wait_box("typing-px-cleared", lambda r: blank({p for row in r[1:-1] for p in row[1:-1]}))
        for n in range(4):
            box = self.box_pixels("typing-px-%d" % n)
            inside = {p for row in box[1:-1] for p in row[1:-1]}
            self.assertTrue(blank(inside), "box colours on screen %d after typing px: %s" % (n, sorted(inside)[:6]))
            time.sleep(0.3)

    def test_ok_during_a_slow_preview_acts_after_the_preview_stopped(self):
        huge(self.path("p"), (0, 255, 0))
        solid(self.path("px"), 20, 10, (250, 0, 0))
        self.open_dialog()
        # OK arrives while "p" is previewed; the x typed after it is in the edit when the
        # dialog finally takes the OK.
        self.typed("p", then=[(self.dlg, WM_COMMAND, IDOK, 0), (self.kids[EDIT], WM_CHAR, ord("x"), 1)])
        self.wait_gone(self.dlg)
        self.wait_window("TovixSMWPic", "px (20x10x24)")
        self.assertEqual([h for h in self.probe.find("TovixSMWPic")
                          if self.probe.caption(h).startswith("p (")], [])
        self.assertEqual(self.ini.get("History", "LastDir"), self.windir + "\\")

    def test_the_folder_text_is_the_folder_typed_with_dots_in_its_middle(self):
        self.check_folder_text(3, "open-folder-text")

    def test_catalog_stores_the_directory_and_a_file_its_folder(self):
        solid(self.path("a.bmp"), 8, 8, (1, 2, 3))
        for button, last_dir in ((CATALOG, self.windir), (IDOK, self.windir + "\\")):
            with self.subTest(button):
                self.open_dialog(preview=False)
                if button == IDOK:
                    self.preview("a.bmp")
                self.probe.post(self.kids[button], BM_CLICK)
                self.wait_gone(self.dlg)
                self.until("LastDir written",
                           lambda: self.ini.get("History", "LastDir") == last_dir)
                if button == IDOK:
                    self.wait_window("TovixSMWPic", "a.bmp (8x8x24)")
                else:
                    self.wait_window("TovixFile", self.windir + "\\*.*")
                self.session.end_programs()


class OpenDialogWithPlugin(OpenDialogCase):
    DEPTH = 24

    def test_ok_during_a_slow_plugin_preview_closes_once_it_is_cancelled(self):
        # Left to run, the plug-in's preview would take 3000 rows x 200 ms: the dialog can only
        # close within the wait because OK stopped it.
        exe = pt.program_folder(self.dir, "prog", ["tpfull"])
        with open(self.path("slow.tpa"), "wb") as f:
            f.write(pt.tp_file(w=40, h=3000, bits=24, slow=200))
        self.open_dialog(exe=exe)
        self.typed("slow.tpa", then=[(self.dlg, WM_COMMAND, IDOK, 0)])
        self.wait_gone(self.dlg, timeout=60)
        # The file itself opens next, through the plug-in under a progress window: stopped.
        self.assertIsNotNone(self.probe.press("#32770", PROGRESS_CANCEL, timeout=30))
        self.assertEqual(self.ini.get("History", "LastDir"), self.windir + "\\")


class OpenDialogInJapanese(OpenDialogCase):
    DEPTH = 24
    LANG = "ja_JP.UTF-8"

    def test_the_japanese_template_and_filter_texts(self):
        self.open_dialog(preview=False)
        texts = {c[1]: c[3] for c in self.probe.children(self.dlg)}
        self.assertEqual((texts[PREVIEW], texts[CATALOG]), ("プレビュー", "ｶﾀﾛｸﾞ(&A)"))
        self.assertEqual(self.probe.combo(self.kids[TYPES])["items"][:2],
                         ["すべてのFile (*.*)", "すべての画像File"])

    def test_the_folder_text_one_folder_down(self):
        self.check_folder_text(1, "open-folder-text-ja")


    def test_a_japanese_name_typed_into_the_edit_opens_that_picture(self):
        # Typed as a user types it (lead and trail byte of each character) and set as one text.
        for how, name in (("type", "写真.bmp"), ("settext", "日本の絵.bmp")):
            with self.subTest(how):
                self.session.end_programs()
                solid(self.path(name), 20, 10, (0, 0, 250))
                self.open_dialog(preview=False)
                self.assertTrue(getattr(self.probe, how)(self.kids[EDIT], name))
                self.until("the edit shows %s" % name, lambda: self.probe.caption(self.kids[EDIT]) == name)
                self.probe.post(self.kids[IDOK], BM_CLICK)
                self.wait_gone(self.dlg)
                self.until("a window of %s" % name, lambda: [
                    h for h in self.probe.find("TovixSMWPic") if self.probe.caption(h).startswith(name + " (")])


class OpenDialogOn8Bits(OpenDialogCase):
    DEPTH = 8

    def test_preview_is_reduced_to_the_fixed_palette(self):
        # (255, 0, 128) dithers between the fixed palette's blues 96 and 176; this display shows
        # those as red and magenta, while the unreduced colour would show as one colour.
        # The same for a PNG, which the image plug-in reads.
        w, h = 100, 50
        bmp = solid(self.path("pink.bmp"), w, h, (255, 0, 128))
        for name in ("pink.bmp", os.path.basename(as_png(bmp))):
            with self.subTest(name=name):
                self.session.end_programs()
                self.open_dialog()
                self.preview(name)
                x, y, ow, oh = self.picture_rect(w, h)
                indices = pic.ordered_dither([[(255, 0, 128)] * ow for _ in range(oh)], ow)
                shown = {96: (255, 0, 0), 176: (255, 0, 255)}
                box = self.wait_box("preview-8bit",
                                    lambda r: r[y + oh // 2][x + ow // 2] in shown.values())
                bw, bh = self.box_size()
                left, right = max(x, 1), min(x + ow, bw - 1)
                for row in range(max(y, 1), min(y + oh, bh - 1)):
                    memory_row = indices[oh - 1 - (row - y)]
                    want = [shown[pic.FIXED_PALETTE[i][2]] for i in memory_row[left - x:right - x]]
                    self.assertEqual(box[row][left:right], want, "screen row %d of the preview" % row)

if __name__ == "__main__":
    unittest.main()

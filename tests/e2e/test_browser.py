"""The text browser: a document beside a picture opened from the picture's Document popup, drawn
on the screen, copied to the clipboard, handed to an editor that does not exist, and a
Shift-JIS document in the Japanese interface."""
# depths: 24
# timeout: 400
import os
import unittest

import browsertests as bt
import pictures as pic
import picturetests
import tovixe2e as e2e

from resource_ids import CM_COPY, CM_DOCFIRST, CM_INCLUDEDDOC, CM_LAUNCHEDITOR

TEXT = (b"Tovix text browser\r\n"
        b"Second line\twith a tab, then a long one:\r\n"
        + b"0123456789" * 10 + b"\r\nlast line\r\n")


class BrowserCase(bt.BrowserChecks, picturetests.PictureCase):
    TOOLBAR = False  # the toolbar would lie over the part of the window judged here
    DEPTH = 24
    PREFIX = "b"

    def picture_with(self, doc_name, doc_bytes):
        """pic.bmp with a document beside it; the program started on the picture."""
        path = os.path.join(self.dir, "pic.bmp")
        pic.write_bmp(path, 64, 48, 24, [[(200, 60, 40)] * 64] * 48)
        with open(os.path.join(self.dir, doc_name), "wb") as f:
            f.write(doc_bytes)
        self.start_tovix(e2e.winpath(path))
        return self.wait_window("TovixSMWPic", "pic.bmp (")

    def open_document(self, picture, name):
        """The first document of the picture (listed with the extension as the setting spells
        it; the file system matches the file's own case) in its browser."""
        self.probe.command(picture, CM_DOCFIRST)
        return self.wait_window("TovixSMWDoc", name)


class TextBrowser(BrowserCase):
    def test_document_popup_opens_the_document_and_its_lines_are_drawn(self):
        self.ini.write({"Display": {"MenuBar": 2}})
        picture = self.picture_with("pic.txt", TEXT)
        self.assertEqual(self.document_popup(picture),
                         [(CM_INCLUDEDDOC, "Included Doc.", True), (CM_DOCFIRST, "pic.TXT", False)])
        browser = self.open_document(picture, "pic.TXT")
        info = self.probe.info(browser)
        self.assertEqual(info["visible"], "1")
        # 100 digits at 80 columns make two display lines: five lines in all, the window as
        # high as them, so no vertical scrolling.
        area = self.text_is_drawn(browser, "browser-text", 10)
        self.assertEqual(bt.ink_bands(area), 5)
        # The same document chosen again brings the open browser forward instead of a second one.
        # Posted commands are handled in order: once the browser's copy has run, so has the choice.
        self.probe.command(picture, CM_DOCFIRST)
        self.probe.command(browser, CM_COPY)
        self.until("the copy after the choice ran", lambda: bt.same_text(self.probe.clip_text(), TEXT))
        self.assertEqual(self.probe.find("TovixSMWDoc", "pic.TXT"), [browser])

    def test_on_a_display_of_another_resolution_text_grows_and_pictures_keep_their_pixels(self):
        # What the system sends when a window is moved to a display of 144 dots per inch: the
        # browser takes the suggested rectangle and draws its lines half as high again; the
        # picture goes to the suggested place with its client still one pixel per pixel. The
        # face is a scalable one: the default, the raster FixedSys, has one size only.
        self.ini.write({"Browser": {"FontName": "DejaVu Sans Mono"}})
        picture = self.picture_with("pic.txt", TEXT)
        browser = self.open_document(picture, "pic.TXT")

        def pitch(area):
            inked = [any(sum(p) < 3 * 110 for p in row) for row in area]
            starts = [i for i, ink in enumerate(inked) if ink and (i == 0 or not inked[i - 1])]
            return starts[1] - starts[0]

        before = pitch(self.text_is_drawn(browser, "dpi-before", 10))
        left, top, right, bottom = self.probe.rect(browser)["window"]
        want = (40, 30, 40 + (right - left) * 3 // 2, 30 + (bottom - top) * 3 // 2)
        self.assertTrue(self.probe.dpi_changed(browser, 144, *want))
        self.assertEqual(self.probe.rect(browser)["window"], want)
        self.until("the lines drawn higher",
                   lambda: pitch(self.text_is_drawn(browser, "dpi-after", 10)) >= before * 13 // 10)

        pl, pt_, pr, pb = self.probe.rect(picture)["client"]
        wl, wt, wr, wb = self.probe.rect(picture)["window"]
        self.assertTrue(self.probe.dpi_changed(picture, 144, 300, 200, 300 + (wr - wl) * 3 // 2,
                                               200 + (wb - wt) * 3 // 2))
        after = self.probe.rect(picture)
        self.assertEqual(after["window"][:2], (300, 200))
        cl, ct, cr, cb = after["client"]
        self.assertEqual((cr - cl, cb - ct), (pr - pl, pb - pt_))

    def test_copy_takes_the_text_after_a_128_byte_header(self):
        picture = self.picture_with("pic.doc", b"\0" * 128 + b"Shown from byte 128\r\nand on\r\n")
        browser = self.open_document(picture, "pic.DOC")
        self.probe.command(browser, CM_COPY)
        self.until("the text is on the clipboard",
                   lambda: bt.same_text(self.probe.clip_text(), b"Shown from byte 128\r\nand on\r\n"))

    def test_launch_editor_with_a_missing_editor_leaves_the_browser_open(self):
        self.ini.write({"Document": {"Editor": "C:\\no\\such\\editor.exe"}})
        picture = self.picture_with("pic.txt", TEXT)
        browser = self.open_document(picture, "pic.TXT")
        self.probe.command(browser, CM_LAUNCHEDITOR)
        # Commands are handled in order: once the copy after it has run, the launch is over.
        self.probe.command(browser, CM_COPY)
        self.until("the copy after the launch ran", lambda: bt.same_text(self.probe.clip_text(), TEXT))
        self.assertEqual(self.probe.find("TovixSMWDoc", "pic.TXT"), [browser])
        self.assertEqual(self.probe.info(browser)["visible"], "1")


    def line_ends(self, browser, shot):
        """The rightmost column with ink of each line of text in the browser, from the client
        area's left edge (bands of ink under four rows, the dots over an i, are no lines)."""
        area = self.text_is_drawn(browser, shot, 2)
        ends, band = [], []
        for row in area + [[]]:
            inked = [x for x, p in enumerate(row) if sum(p) < 3 * 110]
            if inked:
                band.append(max(inked))
            elif band:
                if len(band) >= 4:
                    ends.append(max(band))
                band = []
        return ends

    def test_the_font_is_the_face_set_in_the_system_character_set_and_fixed_pitch(self):
        # Narrow and wide letters up to a bar: in a font of fixed pitch both bars stand in one
        # column. A face of the wrong character set falls back to a proportional one.
        doc = b"iiiiiiiiii|\r\nWWWWWWWWWW|\r\n"
        widths = {}
        for face in ("FixedSys", "DejaVu Sans Mono"):
            with self.subTest(face=face):
                self.session.end_programs()
                self.ini.write({"Browser": {"FontName": face}})
                picture = self.picture_with("pic.txt", doc)
                browser = self.open_document(picture, "pic.TXT")
                ends = self.line_ends(browser, "browser-font-" + face.replace(" ", ""))
                self.assertEqual(len(ends), 2, ends)
                # One pixel apart at most, for the grey edges of smoothed glyphs.
                self.assertLessEqual(abs(ends[0] - ends[1]), 1, "the bars of both lines in one column")
                widths[face] = ends[0]
        # The face chosen is the face drawn: the two differ in width.
        self.assertNotEqual(widths["FixedSys"], widths["DejaVu Sans Mono"])


class JapaneseTextBrowser(BrowserCase):
    LANG = "ja_JP.UTF-8"

    def test_shift_jis_document_is_drawn_with_glyphs(self):
        self.ini.write({"Display": {"MenuBar": 2}})
        text = "日本語の文書を表示します。\r\n漢字と仮名、そして英字 ABC\r\n".encode("cp932")
        picture = self.picture_with("pic.txt", text)
        browser = self.open_document(picture, "pic.TXT")
        self.assertEqual([m.text for m in self.probe.menu(browser)],
                         ["ﾌｧｲﾙ(&F)", "編集(&E)", "ﾄﾞｷｭﾒﾝﾄ(&D)", "ｳｨﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"])
        # About twenty different characters: a font without them draws one box again and again.
        self.text_is_drawn(browser, "browser-ja", 15)


if __name__ == "__main__":
    unittest.main()

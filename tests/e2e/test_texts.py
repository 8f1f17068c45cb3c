"""Texts as the program loads them, in the English and the Japanese interface."""
# depths: 24
# timeout: 300
import os
import tempfile
import time
import unittest

import pictures as pic
import tovixe2e as e2e

PROBE = os.path.join(e2e.BUILD_DIR, "tests", "texts_probe.exe")


def load(session, *args):
    prog = session.start(PROBE, *[str(a) for a in args])
    assert prog.wait(60) == 0, prog.errors()
    out = {}
    for line in prog.output().decode().split("\n"):
        if not line:
            continue
        ident, _, data = line.partition("\t")
        out[int(ident)] = bytes.fromhex(data)
    return out


class JapaneseInterface(e2e.TovixTestCase):
    DEPTH = 24
    LANG = "ja_JP.UTF-8"

    def test_odd_ids_first_in_code_page_932(self):
        texts = load(self.session, "-j", 1030, 1048, 1741, 1168)
        self.assertEqual(texts[1030], b"Can't open '%s'.")  # no Japanese partner: English
        self.assertEqual(texts[1048], "Tovixは256色以上表示できる環境を必要とします。".encode("cp932"))
        self.assertEqual(texts[1741], "接続の方向".encode("cp932"))
        self.assertEqual(texts[1168], b"10")

    def test_menu_bar_and_popup_are_drawn_with_glyphs(self):
        d = tempfile.mkdtemp(dir=self.session.tmp)
        path = os.path.join(d, "wide.bmp")
        pic.write_bmp(path, 640, 80, 24, [[(40, 90, 160)] * 640] * 80)
        self.ini.write({"Display": {"MenuBar": 2}})
        self.start_tovix(e2e.winpath(path))
        h = self.wait_window("TovixSMWPic", "wide.bmp (")
        r = self.probe.rect(h)
        cl, ct, cr, cb = r["client"]
        metrics = {row[0]: int(row[1]) for row in self.probe.lines("metrics")}
        bar_top = ct - metrics["cymenu"]
        # ファイル 編集 表示 画像 ドキュメント ウィンドウ ヘルプ and their ASCII access keys
        # have more than 20 different shapes; a row of boxes has the ASCII ones and one box.
        bar = []

        def bar_has_glyphs():
            screen = pic.Screen(self.screenshot("ja-menubar"), self.session.tmp)
            bar[:] = screen.area(cl, bar_top, cr, ct)
            return len(pic.glyph_shapes(bar)) > 20

        self.until("the Japanese menu bar is drawn with glyphs", bar_has_glyphs)
        self.assertGreater(pic.light_share(bar), 0.6)
        # The File popup, opened by a click on its title.
        self.session.xdotool("mousemove", cl + 12, (bar_top + ct) // 2, "click", "1")
        popups = self.until("the File popup opens", lambda: self.probe.find("#32768"))
        pl, pt, pr, pb = self.probe.rect(popups[0])["window"]
        area = []

        def popup_has_glyphs():
            screen = pic.Screen(self.screenshot("ja-popup"), self.session.tmp)
            area[:] = screen.area(pl + 3, pt + 3, pr - 3, pb - 3)
            return pic.light_share(area) > 0.6 and len(pic.glyph_shapes(area)) > 20

        self.until("the popup is drawn with glyphs on a light ground", popup_has_glyphs)
        self.session.xdotool("key", "Escape", "Escape")

    def test_english_interface_never_shows_japanese_only_texts(self):
        texts = load(self.session, 1741, 1048, 1049, 2048)
        self.assertEqual(texts[1741], b"")
        self.assertEqual(texts[1048], b"Tovix requires 256 colors or more")
        self.assertEqual(texts[1049], b"Tovix requires 256 colors or more")
        self.assertEqual(texts[2048], b"            :")


if __name__ == "__main__":
    unittest.main()

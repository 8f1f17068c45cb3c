"""Texts as the program loads them, in the English and the Japanese interface."""
# depths: 24
# timeout: 300
import os
import unittest

import tovixe2e as e2e

PROBE = os.path.join(e2e.BUILD_DIR, "tests", "texts_probe.exe")


def load(session, *args):
    prog = session.start(PROBE, *[str(a) for a in args])
    assert prog.wait(60) == 0, prog.errors()
    out = {}
    for line in prog.output().decode().splitlines():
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

    def test_english_interface_never_shows_japanese_only_texts(self):
        texts = load(self.session, 1741, 1048, 1049, 2048)
        self.assertEqual(texts[1741], b"")
        self.assertEqual(texts[1048], b"Tovix requires 256 colors or more")
        self.assertEqual(texts[1049], b"Tovix requires 256 colors or more")
        self.assertEqual(texts[2048], b"            :")


if __name__ == "__main__":
    unittest.main()

"""Save as through its dialog with the keys a user presses: the suggested name is the picture's
own file, replacing it is asked first (No keeps the file, Yes replaces it), and the save takes
away the temporary files an earlier, killed save left in that folder; a save that runs out of
room says so and keeps the old file."""
# depths: 24
# timeout: 240
import os
import tempfile

import bmpfixture
import pictures
import tovixe2e as e2e
from resource_ids import CM_EXIT

IDC_NAME = 1148  # the file name box of the system's save dialog


class SaveAs(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.dir = tempfile.mkdtemp(prefix="v", dir=self.session.tmp)

    def dialogs(self):
        return [h for h in self.probe.find("#32770") if self.probe.info(h).get("visible") == "1"]

    def caution_saying(self, text):
        """The visible message box that shows text; under load a box may be up a moment before
        its texts are."""
        for h in self.dialogs():
            if text in [c[3] for c in self.probe.children(h)]:
                return h
        return None

    def open_dialog(self, pic):
        self.probe.foreground(pic)
        self.until("picture active", lambda: self.probe.info(pic)["foreground"] == "1")
        self.session.xdotool("key", "ctrl+s")
        dialog = self.until("the save dialog", lambda: (lambda d: d[0] if len(d) == 1 else None)(self.dialogs()))
        self.assertEqual(self.probe.caption(dialog), "Save as..")
        return dialog

    def prompt(self, dialog):
        """Return in the dialog: the box that asks, and a screenshot's pixels of it."""
        self.session.xdotool("key", "Return")
        box = self.until("the question", lambda: [h for h in self.dialogs() if h != dialog])[0]
        texts = [c[3] for c in self.probe.children(box)]
        self.assertTrue({"&Yes", "&No"} <= set(texts), texts)
        l, t, r, b = self.probe.rect(box)["window"]
        screen = pictures.Screen(self.screenshot("save-as-replace"), self.session.tmp)
        rows = screen.area(l, t, r, b)
        # Drawn on the screen: a light box with dark text in it.
        self.assertGreater(pictures.light_share(rows), 0.5)
        self.assertTrue(any(sum(p) < 150 for row in rows for p in row))
        return box

    def test_replacing_asks_and_no_keeps_the_file(self):
        path = bmpfixture.write_bmp24(os.path.join(self.dir, "a.bmp"), 90, 60)
        # A temporary of a save that was killed, and a file that only looks like one.
        leftover = os.path.join(self.dir, "~tvx0000.tmp")
        with open(leftover, "wb") as f:
            f.write(b"\0" * 4096)
        other = os.path.join(self.dir, "~tvx0000.bak")
        with open(other, "wb") as f:
            f.write(b"mine")
        before = os.stat(path)
        prog = self.start_tovix(e2e.winpath(path))
        main = self.wait_window("TOXMAINWIN")
        pic = self.wait_window("TovixSMWPic", timeout=30)

        dialog = self.open_dialog(pic)
        name = [c[3] for c in self.probe.children(dialog) if c[1] == IDC_NAME and c[2] == "Edit"]
        self.assertEqual(name, ["a.bmp"])  # the picture's own name is suggested
        box = self.prompt(dialog)
        self.session.xdotool("key", "n")
        self.wait_gone(box)
        # No: the dialog stays for another name, nothing was written.
        self.assertEqual(self.dialogs(), [dialog])
        self.assertEqual(os.stat(path).st_ino, before.st_ino)
        self.assertTrue(os.path.exists(leftover))
        self.session.xdotool("key", "Escape")
        self.wait_gone(dialog)
        self.assertEqual(os.stat(path).st_ino, before.st_ino)

        # Yes: the file is replaced by the picture, and the leftover is gone with the save.
        dialog = self.open_dialog(pic)
        box = self.prompt(dialog)
        self.session.xdotool("key", "y")
        self.wait_gone(box)
        self.wait_gone(dialog)
        self.until("file replaced", lambda: os.stat(path).st_ino != before.st_ino)
        with open(path, "rb") as f:
            saved = f.read()
        self.assertEqual(len(saved), before.st_size)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.bmp", "~tvx0000.bak"])
        self.assertEqual(open(other, "rb").read(), b"mine")
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

    def test_a_full_disk_keeps_the_old_file_and_says_so(self):
        # The picture needs 16 KiB; no file of the program grows past 8 KiB, as on a full disk.
        path = bmpfixture.write_bmp24(os.path.join(self.dir, "a.bmp"), 90, 60)
        old = os.path.join(self.dir, "old.bmp")
        mine = bytes(range(256)) * 20
        with open(old, "wb") as f:
            f.write(mine)
        prog = self.start(e2e.TOVIX_EXE, e2e.winpath(path), file_size_limit=8192)
        main = self.wait_window("TOXMAINWIN")
        pic = self.wait_window("TovixSMWPic", timeout=30)
        dialog = self.open_dialog(pic)
        name = [c[0] for c in self.probe.children(dialog) if c[1] == IDC_NAME and c[2] == "Edit"][0]
        self.probe.settext(name, "old.bmp")
        self.prompt(dialog)
        self.session.xdotool("key", "y")
        self.wait_gone(dialog)
        caution = self.until("the message", lambda: self.caution_saying("Cannot write '%s'." % e2e.winpath(old)))
        l, t, r, b = self.probe.rect(caution)["window"]
        rows = pictures.Screen(self.screenshot("save-as-full-disk"), self.session.tmp).area(l, t, r, b)
        self.assertGreater(pictures.light_share(rows), 0.5)
        self.assertTrue(any(sum(p) < 150 for row in rows for p in row))
        # The old file byte for byte, no temporary left, and the picture still there.
        with open(old, "rb") as f:
            self.assertEqual(f.read(), mine)
        self.assertEqual(sorted(os.listdir(self.dir)), ["a.bmp", "old.bmp"])
        self.probe.close(caution)
        self.wait_gone(caution)
        self.assertEqual(self.probe.find("TovixSMWPic"), [pic])
        self.assertEqual(self.probe.info(pic)["visible"], "1")
        # The program goes on: a second try says the same and still keeps the file.
        dialog = self.open_dialog(pic)
        self.probe.settext([c[0] for c in self.probe.children(dialog) if c[1] == IDC_NAME and c[2] == "Edit"][0],
                           "old.bmp")
        self.prompt(dialog)
        self.session.xdotool("key", "y")
        self.wait_gone(dialog)
        caution = self.until("the message again",
                             lambda: self.caution_saying("Cannot write '%s'." % e2e.winpath(old)))
        self.probe.close(caution)
        self.wait_gone(caution)
        with open(old, "rb") as f:
            self.assertEqual(f.read(), mine)
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()

"""Names inside an archive are never patterns: a member whose name holds '*' or '?' opens as
the picture it is, not as a catalog of the folder the archive lies in."""
# depths: 24
# timeout: 240
import os
import tempfile
import zipfile

import bmpfixture
import tovixe2e as e2e
from resource_ids import CM_EXIT


class ArchiveNames(e2e.TovixTestCase):
    DEPTH = 24

    def test_member_names_with_wildcard_characters_open_as_pictures(self):
        folder = tempfile.mkdtemp(prefix="z", dir=self.session.tmp)
        sample = bmpfixture.write_bmp24(os.path.join(folder, "sample.bmp"), 40, 30)
        with open(sample, "rb") as f:
            data = f.read()
        os.remove(sample)
        names = ["x*y.bmp", "sub/what?.bmp"]
        with zipfile.ZipFile(os.path.join(folder, "odd.zip"), "w") as z:
            for n in names:
                z.writestr(n, data)
        prog = self.start_tovix()
        main = self.wait_window("TOXMAINWIN")
        base = e2e.winpath(os.path.join(folder, "odd.zip"))
        connected, acks = self.probe.dde_poke("Tovix", "OpenFile", "FileName",
                                              *[base + "\\" + n.replace("/", "\\") for n in names])
        self.assertTrue(connected)
        self.assertEqual(acks, [True, True])
        want = sorted(["x*y.bmp (40x30x24)", "what?.bmp (40x30x24)"])
        self.until("both pictures open", lambda: sorted(
            self.probe.caption(h) for h in self.probe.find("TovixSMWPic")) == want)
        # No catalog came up, and nothing failed.
        visible = [h for h in self.probe.find("TovixFile") if self.probe.info(h).get("visible") == "1"]
        self.assertEqual(visible, [])
        self.assertEqual(self.probe.find("OXNoticeDlg"), [])
        self.probe.command(main, CM_EXIT)
        self.assertEqual(prog.wait(60), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()

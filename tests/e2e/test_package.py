"""The installer built by scripts/package: a silent install with the file associations, the
installed program opening a picture through them, the Start-menu entry, and the uninstaller
leaving only the settings file."""
# depths: 24
# timeout: 600
import glob
import os
import shutil
import subprocess
import unittest

import pictures as pic
import tovixe2e as e2e

CLASSES = r"HKLM\Software\Classes"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovix"
COLOUR = (40, 160, 220)


class PackageOn24Bits(e2e.TovixTestCase):
    DEPTH = 24

    def setUp(self):
        super().setUp()
        drive_c = os.path.join(self.session.prefix, "drive_c")
        self.install_dir = os.path.join(drive_c, "Program Files", "Tovix")
        self.drive_c = drive_c
        # What an interrupted earlier run left in this shared prefix.
        shutil.rmtree(self.install_dir, ignore_errors=True)
        out = os.path.join(self.session.tmp, "package")
        made = subprocess.run([os.path.join(e2e.ROOT, "scripts", "package"), out],
                              capture_output=True, text=True, timeout=300,
                              env=dict(os.environ, TOVIX_BUILD_DIR=e2e.BUILD_DIR))
        self.assertEqual(made.returncode, 0, made.stderr)
        self.setup_exe, zip_path = made.stdout.split()
        self.assertTrue(os.path.getsize(zip_path) > 0)
        # A prefix is shared with later tests: never leave the program installed in it.
        self.addCleanup(self.uninstall_if_left)

    def uninstall_if_left(self):
        self.session.end_programs()
        uninstaller = os.path.join(self.install_dir, "uninstall.exe")
        if os.path.exists(uninstaller):
            self.session.start(uninstaller, "/S").wait(60)
            self.until("the uninstaller ends", lambda: not os.path.exists(self.install_dir), 60)
        shutil.rmtree(self.install_dir, ignore_errors=True)

    def reg(self, key, value=None):
        """The data of VALUE (None: the default value) of KEY, or None when it is not there."""
        args = ["reg", "query", key] + (["/v", value] if value else ["/ve"])
        p = self.session.start("reg", *args[1:])
        if p.wait(60) != 0:
            return None
        for line in p.output().decode("utf-8", "replace").splitlines():
            parts = line.split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                return parts[2].strip()
            if len(parts) == 2 and parts[1].startswith("REG_"):
                return ""
        return None

    def start_menu_entries(self):
        return glob.glob(os.path.join(self.drive_c, "**", "Start Menu", "**", "Tovix.lnk"),
                         recursive=True)

    def test_install_open_through_association_and_uninstall(self):
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertEqual(self.session.start(self.setup_exe, "/S", "/ASSOC").wait(120), 0)
        for name in ("tovix.exe", "tovixutl.dll", "Tovix.chm", "uninstall.exe"):
            self.assertTrue(os.path.isfile(os.path.join(self.install_dir, name)), name)
        shipped = sorted(os.path.basename(p) for p in glob.glob(os.path.join(e2e.BUILD_DIR, "bin", "*.plg")))
        self.assertTrue(shipped)
        self.assertEqual(sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.install_dir, "*.plg"))),
                         shipped)
        self.assertEqual(len(self.start_menu_entries()), 1, self.start_menu_entries())
        for ext in ("bmp", "rle", "ppm", "q0", "rgb", "png", "jpg", "gif", "webp", "zip"):
            self.assertEqual(self.reg(CLASSES + "\\." + ext), "Tovix.Picture", ext)
        command = self.reg(CLASSES + r"\Tovix.Picture\shell\open\command")
        self.assertEqual(command, '"C:\\Program Files\\Tovix\\tovix.exe" "%1"')
        self.assertEqual(self.reg(UNINSTALL, "DisplayName"), "Tovix")

        # A picture opened the way a file manager opens it: through its association.
        w, h = 64, 48
        path = os.path.join(self.session.tmp, "solid.bmp")
        pic.write_bmp(path, w, h, 24, [[COLOUR] * w for _ in range(h)])
        opener = self.session.start("start", "/unix", path)
        self.assertEqual(opener.wait(60), 0)
        win = self.wait_window("TovixSMWPic", "solid.bmp (64x48x24)")
        mains = self.probe.find("TOXMAINWIN")
        self.assertEqual(len(mains), 1)
        l, t, r, b = self.probe.rect(win)["client"]
        # The picture's last row, below any toolbar that covers the top of the client area.
        self.until("the picture is painted",
                   lambda: pic.Screen(self.screenshot("package-open"), self.session.tmp)
                   .area(l, b - 1, r, b)[0].count(COLOUR) == w, 40)
        self.probe.close(mains[0])
        self.wait_gone(mains[0])
        self.session.end_programs()

        # The uninstaller removes what was installed and leaves the user's settings.
        self.assertTrue(self.ini.exists())
        self.assertEqual(self.session.start(os.path.join(self.install_dir, "uninstall.exe"), "/S").wait(60), 0)
        self.until("the program folder is removed", lambda: not os.path.exists(self.install_dir), 60)
        self.assertEqual(self.start_menu_entries(), [])
        for ext in ("bmp", "rle", "q0", "zip"):
            self.assertNotEqual(self.reg(CLASSES + "\\." + ext), "Tovix.Picture", ext)
        self.assertIsNone(self.reg(CLASSES + r"\Tovix.Picture"))
        self.assertIsNone(self.reg(UNINSTALL, "DisplayName"))
        self.assertTrue(self.ini.exists())

    def test_associations_are_off_unless_asked_for(self):
        self.assertEqual(self.session.start(self.setup_exe, "/S").wait(120), 0)
        self.assertTrue(os.path.isfile(os.path.join(self.install_dir, "tovix.exe")))
        self.assertEqual(len(self.start_menu_entries()), 1)
        for ext in ("bmp", "ppm", "png"):
            self.assertNotEqual(self.reg(CLASSES + "\\." + ext), "Tovix.Picture", ext)
        self.assertIsNone(self.reg(CLASSES + r"\Tovix.Picture"))


if __name__ == "__main__":
    unittest.main()

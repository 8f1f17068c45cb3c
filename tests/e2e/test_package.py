"""The installer built by scripts/package: a silent install with the file associations, the
installed program opening a picture through them, the Start-menu entry, the licences beside the
program, the program's icon on the installer, the uninstaller and the shortcut, and the
uninstaller leaving only the settings file unless asked to remove it (its /REMOVESETTINGS switch,
or the box on its page, ticked with the keyboard)."""
# depths: 24
# timeout: 600
import glob
import os
import shutil
import struct
import subprocess
import unittest
import zipfile

import pictures as pic
import tovixe2e as e2e

CLASSES = r"HKLM\Software\Classes"
UNINSTALL = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Tovix"
COLOUR = (40, 160, 220)
TVM_GETITEMHEIGHT = 0x111C
ICON = os.path.join(e2e.ROOT, "src", "resources", "gfx", "tovix.ico")


def icon_images(path):
    """The image blocks of an .ico file, as they are stored in a program's icon resources."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack_from("<H", data, 4)[0]
    images = []
    for i in range(count):
        size, offset = struct.unpack_from("<II", data, 6 + 16 * i + 8)
        images.append(data[offset:offset + size])
    return images


def shell_link(path):
    """(target, icon file, icon index) of a Windows shortcut (.lnk): the target from its link
    information block, the icon from its string data."""
    with open(path, "rb") as f:
        data = f.read()
    flags, = struct.unpack_from("<I", data, 0x14)
    icon_index, = struct.unpack_from("<i", data, 0x38)
    pos = 0x4C
    if flags & 0x1:  # an item id list
        pos += 2 + struct.unpack_from("<H", data, pos)[0]
    target = None
    if flags & 0x2:  # link information: the local path
        size, header, info_flags, _, base = struct.unpack_from("<IIIII", data, pos)
        if info_flags & 1:
            if header >= 0x24:
                start = pos + struct.unpack_from("<I", data, pos + 0x1C)[0]
                end = start
                while data[end:end + 2] != b"\0\0":
                    end += 2
                target = data[start:end].decode("utf-16-le")
            else:
                target = data[pos + base:data.index(b"\0", pos + base)].decode("cp1252")
        pos += size
    unicode = flags & 0x80
    strings = []
    for bit in (0x4, 0x8, 0x10, 0x20, 0x40):  # name, relative path, working folder, arguments, icon
        if flags & bit:
            n, = struct.unpack_from("<H", data, pos)
            width = 2 if unicode else 1
            text = data[pos + 2:pos + 2 + n * width]
            # Wine counts the closing nul in; the format does not.
            strings.append(text.decode("utf-16-le" if unicode else "cp1252").rstrip("\0"))
            pos += 2 + n * width
        else:
            strings.append(None)
    return target, strings[4], icon_index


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
        self.setup_exe, self.zip_path = made.stdout.split()
        # A prefix is shared with later tests: never leave the program installed in it.
        self.addCleanup(self.uninstall_if_left)

    def start_setup(self, exe, *args):
        """Starts an installer or uninstaller with Wine's menu builder off: it would copy the
        Start-menu entry into this machine's own desktop menus, where no uninstall removes it."""
        overrides = self.session.env["WINEDLLOVERRIDES"] + ";winemenubuilder.exe=d"
        return self.session.start(exe, *args, env={"WINEDLLOVERRIDES": overrides})

    def uninstall_if_left(self):
        self.session.end_programs()
        uninstaller = os.path.join(self.install_dir, "uninstall.exe")
        if os.path.exists(uninstaller):
            self.start_setup(uninstaller, "/S").wait(60)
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

    def settings_files(self):
        """Where the program may keep its settings: the Windows folder, else the user's
        application data (both are written here, so that the uninstaller must find both)."""
        roaming = [p for p in glob.glob(os.path.join(self.drive_c, "users", "*", "AppData", "Roaming"))
                   if os.sep + "Public" + os.sep not in p]
        self.assertEqual(len(roaming), 1, roaming)
        return [self.ini.path, os.path.join(roaming[0], "Tovix.ini")]

    def write_settings(self):
        for path in self.settings_files():
            with open(path, "wb") as f:
                f.write(b"[Display]\r\nMode=1\r\n")
            self.addCleanup(lambda p=path: os.path.exists(p) and os.unlink(p))

    def assertCarriesIcon(self, exe):
        with open(exe, "rb") as f:
            data = f.read()
        for image in icon_images(ICON):
            self.assertTrue(image in data, "%s does not carry the program's icon" % exe)

    def uninstall(self, *switches):
        uninstaller = os.path.join(self.install_dir, "uninstall.exe")
        self.assertEqual(self.start_setup(uninstaller, "/S", *switches).wait(60), 0)
        self.until("the program folder is removed", lambda: not os.path.exists(self.install_dir), 60)

    def test_install_open_through_association_and_uninstall(self):
        self.assertFalse(os.path.exists(self.install_dir))
        self.assertCarriesIcon(self.setup_exe)
        self.assertEqual(self.start_setup(self.setup_exe, "/S", "/ASSOC").wait(120), 0)
        for name in ("tovix.exe", "tovixutl.dll", "Tovix.chm", "uninstall.exe"):
            self.assertTrue(os.path.isfile(os.path.join(self.install_dir, name)), name)
        shipped = sorted(os.path.basename(p) for p in glob.glob(os.path.join(e2e.BUILD_DIR, "bin", "*.plg")))
        self.assertTrue(shipped)
        self.assertEqual(sorted(os.path.basename(p) for p in glob.glob(os.path.join(self.install_dir, "*.plg"))),
                         shipped)
        licences = sorted(os.listdir(os.path.join(e2e.BUILD_DIR, "bin", "licenses")))
        self.assertIn("zlib.copyright.txt", licences)
        self.assertEqual(sorted(os.listdir(os.path.join(self.install_dir, "licenses"))), licences)
        self.assertCarriesIcon(os.path.join(self.install_dir, "uninstall.exe"))
        entries = self.start_menu_entries()
        self.assertEqual(len(entries), 1, entries)
        target, icon, index = shell_link(entries[0])
        self.assertEqual(target, r"C:\Program Files\Tovix\tovix.exe")
        self.assertEqual((icon, index), (r"C:\Program Files\Tovix\tovix.exe", 0))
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
        self.uninstall()
        self.assertEqual(self.start_menu_entries(), [])
        for ext in ("bmp", "rle", "q0", "zip"):
            self.assertNotEqual(self.reg(CLASSES + "\\." + ext), "Tovix.Picture", ext)
        self.assertIsNone(self.reg(CLASSES + r"\Tovix.Picture"))
        self.assertIsNone(self.reg(UNINSTALL, "DisplayName"))
        self.assertTrue(self.ini.exists())

    def test_portable_zip_holds_the_program_folder(self):
        bin_dir = os.path.join(e2e.BUILD_DIR, "bin")
        shipped = sorted(os.path.relpath(os.path.join(d, f), bin_dir).replace(os.sep, "/")
                         for d, _, files in os.walk(bin_dir) for f in files)
        self.assertIn("licenses/zlib.copyright.txt", shipped)
        with zipfile.ZipFile(self.zip_path) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(sorted(n for n in z.namelist() if not n.endswith("/")), shipped)

    def test_associations_are_off_unless_asked_for(self):
        self.assertEqual(self.start_setup(self.setup_exe, "/S").wait(120), 0)
        self.assertTrue(os.path.isfile(os.path.join(self.install_dir, "tovix.exe")))
        self.assertEqual(len(self.start_menu_entries()), 1)
        for ext in ("bmp", "ppm", "png"):
            self.assertNotEqual(self.reg(CLASSES + "\\." + ext), "Tovix.Picture", ext)
        self.assertIsNone(self.reg(CLASSES + r"\Tovix.Picture"))

    def test_silent_uninstall_removes_the_settings_only_when_asked(self):
        for switches, kept in (((), True), (("/REMOVESETTINGS",), False)):
            with self.subTest(switches=switches):
                self.assertEqual(self.start_setup(self.setup_exe, "/S").wait(120), 0)
                self.write_settings()
                self.uninstall(*switches)
                for path in self.settings_files():
                    self.assertEqual(os.path.exists(path), kept, path)


    def button(self, dialog, caption):
        """The button with CAPTION on DIALOG (an installer's window), once the page shows it
        and it can be pressed."""
        def find():
            return [c[0] for c in self.probe.children(dialog, "Button")
                    if c[3] == caption and self.probe.info(c[0]).get("enabled") == "1"
                    and self.probe.info(c[0]).get("visible") == "1"]
        return self.until("the button %r" % caption, find, 60)[0]

    def box_ink(self, shot, tree, row):
        """Dark pixels in the check box of the tree's ROW (from 0) in the screenshot SHOT."""
        l, t, r, b = self.probe.rect(tree)["client"]
        height = int(self.probe.lines("send", hex(tree), TVM_GETITEMHEIGHT, 0, 0)[0][0])
        area = pic.Screen(shot, self.session.tmp).area(l, t + row * height, l + height, t + (row + 1) * height)
        return sum(1 for line in area for p in line if sum(p) < 200)

    def test_pages_of_the_installer_and_the_uninstaller(self):
        # Installed with the keyboard, as offered: the program alone.
        self.start_setup(self.setup_exe)
        setup = self.wait_window("#32770", "Tovix Setup")
        self.button(setup, "&Next >")
        self.screenshot("package-setup-components")
        self.session.xdotool("key", "Return")
        self.button(setup, "&Install")
        self.screenshot("package-setup-folder")
        self.session.xdotool("key", "Return")
        self.button(setup, "&Close")
        self.session.xdotool("key", "Return")
        self.wait_gone(setup)
        self.assertTrue(os.path.isfile(os.path.join(self.install_dir, "tovix.exe")))
        self.write_settings()

        # The uninstaller asks, on its second page, whether the settings go too; its box starts
        # empty and a click ticks it.
        self.start_setup(os.path.join(self.install_dir, "uninstall.exe"))
        dialog = self.wait_window("#32770", "Tovix Uninstall")
        self.button(dialog, "&Next >")
        self.screenshot("package-uninstall-confirm")
        self.session.xdotool("key", "Return")
        self.button(dialog, "&Uninstall")
        tree = self.until("the list of what to remove",
                          lambda: [c[0] for c in self.probe.children(dialog, "SysTreeView32")], 30)[0]
        before = self.screenshot("package-uninstall-options")
        empty = self.box_ink(before, tree, 1)
        l, t, r, b = self.probe.rect(tree)["client"]
        height = int(self.probe.lines("send", hex(tree), TVM_GETITEMHEIGHT, 0, 0)[0][0])
        self.session.xdotool("mousemove", l + height // 2, t + height + height // 2, "click", "1")
        self.until("the box is ticked",
                   lambda: self.box_ink(self.screenshot("package-uninstall-ticked"), tree, 1) > empty + 4, 20)
        self.session.xdotool("key", "Return")
        self.button(dialog, "&Close")
        self.session.xdotool("key", "Return")
        self.wait_gone(dialog)
        self.until("the program folder is removed", lambda: not os.path.exists(self.install_dir), 60)
        for path in self.settings_files():
            self.assertFalse(os.path.exists(path), path)

if __name__ == "__main__":
    unittest.main()

"""Helpers of the plug-in tests: a program folder of its own with chosen plug-ins beside the
program, and what the test plug-in (tests/e2e/testplugin) makes of its files."""

import os
import shutil
import time

import pictures as pic
import tovixe2e as e2e

PLUGIN_DIR = os.path.join(os.path.dirname(e2e.PROBE_EXE), "plugins")
BIN_DIR = os.path.dirname(e2e.TOVIX_EXE)
CM_COPY, CM_EXIT = 113, 24310
NOTICE_LIST = 385


def program_folder(root, name, plugins=(), shipped=(), extra=None):
    """Makes ROOT/NAME with tovix.exe, tovixutl.dll, the test plug-ins PLUGINS (names without
    .plg), the shipped plug-ins SHIPPED (file names in bin/) and the files of EXTRA
    ({name: bytes}); returns the path of its tovix.exe."""
    folder = os.path.join(root, name)
    os.makedirs(folder)
    for f in ("tovix.exe", "tovixutl.dll") + tuple(shipped):
        shutil.copy(os.path.join(BIN_DIR, f), folder)
    for p in plugins:
        shutil.copy(os.path.join(PLUGIN_DIR, p + ".plg"), folder)
    for n, data in (extra or {}).items():
        with open(os.path.join(folder, n), "wb") as f:
            f.write(data)
    return os.path.join(folder, "tovix.exe")


def tp_file(**keys):
    """A file of the test plug-in's format."""
    return ("TPLG\n" + "".join("%s %s\n" % kv for kv in keys.items())).encode()


def tp_rows(w, h, bits):
    """The bottom-up padded rows the test plug-in makes for a W x H x BITS picture."""
    out = []
    for y in reversed(range(h)):
        if bits == 24:
            raw = b"".join(bytes(((x * 13 + y * 29 + 50) & 255, (x * 5 + y * 71) & 255,
                                  (x * 37 + y * 11) & 255)) for x in range(w))
        else:
            raw = bytearray((w * bits + 7) // 8)
            for x in range(w):
                v = (x + 2 * y) % (1 << bits)
                bit = x * bits
                raw[bit // 8] |= v << (8 - bits - bit % 8)
            raw = bytes(raw)
        out.append(raw + b"\0" * (pic.stride(w, bits) - len(raw)))
    return b"".join(out)


def tp_table(bits):
    return [((i * 7) & 255, (255 - i) & 255, (i * 3) & 255) for i in range(1 << bits)]


class PluginCase(e2e.TovixTestCase):
    """Starts copies of the program in folders of their own."""

    DEPTH = 24

    def setUp(self):
        super().setUp()
        self.root = os.path.join(self.session.tmp, "p%d" % int(time.monotonic() * 1000))
        os.makedirs(self.root)
        self.pics = os.path.join(self.root, "pics")
        os.makedirs(self.pics)
        self.windir = e2e.winpath(self.pics) + "\\"

    def write(self, name, data):
        with open(os.path.join(self.pics, name), "wb") as f:
            f.write(data)
        return self.windir + name

    def notice_lines(self, n, timeout=60):
        notice = self.wait_window("OXNoticeDlg", timeout=timeout)
        box = [c for c in self.probe.children(notice) if c[1] == NOTICE_LIST][0][0]
        deadline = time.monotonic() + timeout
        while True:
            lb = self.probe.listbox(box)
            if lb["count"] >= n or time.monotonic() > deadline:
                return lb["items"]
            time.sleep(0.3)

    def windows(self, names, timeout=60):
        """{name: picture window} once a window with a caption starting "name (" is there for
        every name."""
        wins = {}
        deadline = time.monotonic() + timeout
        while len(wins) < len(names) and time.monotonic() < deadline:
            for h in self.probe.find("TovixSMWPic"):
                try:
                    cap = self.probe.caption(h)
                except e2e.HarnessError:
                    continue
                for n in names:
                    if cap.startswith(n + " ("):
                        wins[n] = (h, cap)
            if len(wins) < len(names):
                time.sleep(0.3)
        self.assertEqual(sorted(wins), sorted(names), "picture windows that opened")
        return wins

    def copy(self, hwnd):
        self.probe.command(hwnd, CM_COPY, send=True)
        block = self.probe.clip_dib()
        self.assertIsNotNone(block, "no CF_DIB on the clipboard")
        return pic.Dib(block)

    def exit(self, prog):
        self.probe.command(self.probe.find("TOXMAINWIN")[0], CM_EXIT)
        self.assertEqual(prog.wait(60), 0)

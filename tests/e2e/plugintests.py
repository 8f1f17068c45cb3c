"""Helpers of the plug-in tests: a program folder of its own with chosen plug-ins beside the
program, and what the test plug-in (tests/e2e/testplugin) makes of its files."""

import os
import shutil
import struct
import subprocess
import time

import pictures as pic
import picturetests
import tovixe2e as e2e
from resource_ids import IDC_NOTICE_LIST as NOTICE_LIST

CONVERT = "/usr/bin/convert"
# An alpha channel running from opaque at the top to clear at the bottom.
ALPHA = ["(", "-size", "41x23", "gradient:white-black", ")", "-alpha", "off",
         "-compose", "CopyOpacity", "-composite"]


def reference(path, options=()):
    """ImageMagick's first picture in PATH over white: (width, height, top-down rows of
    (r, g, b)). A PSD file holds its composite first, a GIF file its first frame."""
    path += "[0]"
    size = subprocess.run([CONVERT, path] + list(options) + ["-format", "%w %h", "info:"],
                          capture_output=True, check=True).stdout.split()
    w, h = int(size[0]), int(size[1])
    raw = subprocess.run([CONVERT, path] + list(options) + ["-depth", "16", "-endian", "MSB", "rgba:-"],
                         capture_output=True, check=True).stdout
    px = [(v + 128) // 257 for v in struct.unpack(">%dH" % (len(raw) // 2), raw)]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b, a = px[4 * (y * w + x):4 * (y * w + x) + 4]
            row.append(tuple((c * a + 255 * (255 - a) + 127) // 255 for c in (r, g, b)))
        rows.append(row)
    return w, h, rows


def dib_pixels(dib):
    """Top-down rows of (r, g, b) of a copied DIB of 1, 4, 8 or 24 bits."""
    table = dib.table() if dib.bits <= 8 else None
    out = []
    for y in reversed(range(dib.height)):
        row = dib.row(y)
        if table:
            b = dib.bits
            out.append([table[row[x * b // 8] >> (8 - b - x * b % 8) & ((1 << b) - 1)]
                        for x in range(dib.width)])
        else:
            out.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(dib.width)])
    return out


def sources(folder):
    """Writes the pictures the filter tests convert: a 41 x 23 true-colour one and the same in
    12 colours, as PPM files in FOLDER; returns their paths."""
    src = os.path.join(folder, "src.ppm")
    with open(src, "wb") as f:
        f.write(b"P6\n41 23\n255\n")
        f.write(bytes(((x * 7 + y * 13) * k) & 255 for y in range(23) for x in range(41)
                      for k in (1, 3, 5)))
    few = os.path.join(folder, "few.ppm")
    subprocess.run([CONVERT, src, "-colors", "12", few], check=True)
    return src, few


PLUGIN_DIR = os.path.join(os.path.dirname(e2e.PROBE_EXE), "plugins")
BIN_DIR = os.path.dirname(e2e.TOVIX_EXE)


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


class PluginCase(picturetests.PictureCase):
    """Starts copies of the program in folders of their own."""

    DEPTH = 24
    PREFIX = "p"

    def setUp(self):
        super().setUp()
        self.root = self.dir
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

"""The ZIP extractor under Wine, through its entry points (tests/e2e/testplugin/arcprobe.c): what
it lists, the members it hands over from a file and from memory with progress, the archives it
knows, and the members and archives it refuses; and in the viewer: pictures of ZIP files made by
Python's zipfile, one in a plug-in format, and the document beside a picture in the archive."""
# depths: 24
# timeout: 400
import io
import os
import struct
import subprocess
import zipfile

import browsertests as bt
import pictures as pic
import plugintests as pt
import tovixe2e as e2e
from resource_ids import CM_COPY, CM_DOCFIRST, CM_INCLUDEDDOC

TESTS = os.path.dirname(e2e.PROBE_EXE)
ARCPROBE = os.path.join(TESTS, "arcprobe.exe")
PLGPROBE = os.path.join(TESTS, "plgprobe.exe")
PLUGIN = e2e.winpath(os.path.join(pt.BIN_DIR, "zip.plg"))

TEXT = b"".join(b"line %d of a text that deflates well\r\n" % i for i in range(20000))
BINARY = bytes((i * 7919 >> 3) & 255 for i in range(70000))
STUB = b"MZ" + bytes(range(256)) * 20


class Unseekable(io.RawIOBase):
    """A stream zipfile cannot go back in, so that it writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)


def archive(members, seekable=True, front=b""):
    """A ZIP file of MEMBERS [(name, data, method)] after FRONT; a name ending in "/" is a
    directory."""
    buf = io.BytesIO()
    buf.write(front)
    with zipfile.ZipFile(buf if seekable else Unseekable(buf), "a" if front else "w") as z:
        for name, data, method in members:
            z.writestr(zipfile.ZipInfo(name, (2024, 5, 6, 7, 8, 10)) if name.endswith("/") else name,
                       data, compress_type=method)
    return buf.getvalue()


def central_record(data, name):
    """Where NAME's record of the central directory starts in DATA."""
    raw = name.encode("utf-8")
    at = data.index(b"PK\x01\x02")
    while data[at + 46:at + 46 + len(raw)] != raw:
        at = data.index(b"PK\x01\x02", at + 4)
    return at


def patch_central(data, name, offset, fmt, value):
    """DATA with a field of NAME's central record (OFFSET into the record) set to VALUE."""
    out = bytearray(data)
    struct.pack_into(fmt, out, central_record(data, name) + offset, value)
    return bytes(out)


def set_flag(data, name, bit):
    """DATA with general-purpose flag BIT set in NAME's local and central headers."""
    out = bytearray(data)
    local = zipfile.ZipFile(io.BytesIO(data)).getinfo(name).header_offset
    for at in (local + 6, central_record(data, name) + 8):
        struct.pack_into("<H", out, at, struct.unpack_from("<H", out, at)[0] | bit)
    return bytes(out)


def arg(name):
    """The command-line text that reaches a Windows program as the ANSI bytes of NAME (a str of
    byte values)."""
    return name.encode("latin-1").decode("cp1252")


class ZipPlugin(pt.PluginCase):

    def run_probe(self, exe, *args):
        prog = self.start(exe, *args)
        self.assertEqual(prog.wait(120), 0, prog.errors())
        return [l.split(b"\t") for l in prog.output().split(b"\n") if l]

    def listing(self, path):
        lines = self.run_probe(ARCPROBE, PLUGIN, "list", path)
        entries = [(l[1].decode(), int(l[3]), l[4].decode("latin-1"), l[5].decode("latin-1"))
                   for l in lines if l[0] == b"entry"]
        return int(lines[-1][1]), entries

    def get(self, path, member, *options):
        out = os.path.join(self.pics, "out.bin")
        if os.path.exists(out):
            os.remove(out)
        lines = self.run_probe(ARCPROBE, PLUGIN, "get", path, member, e2e.winpath(out), *options)
        info = lines[0]
        result = [int(v) for v in lines[1][1:]] if len(lines) > 1 else None
        data = None
        if result and result[0] == 0:
            with open(out, "rb") as f:
                data = f.read()
        return int(info[1]), info[2].decode(), result, data

    def test_names_and_signatures(self):
        lines = self.run_probe(PLGPROBE, PLUGIN, *[self.write(n, d) for n, d in (
            ("a.zip", archive([("a.txt", b"a", zipfile.ZIP_DEFLATED)])),
            ("empty.zip", archive([])),
            ("sfx.exe", archive([("a.txt", TEXT, zipfile.ZIP_DEFLATED)], front=STUB)),
            ("program.exe", STUB + bytes(5000)),
            ("a.txt", TEXT[:3000]),
        )])
        info = [l[2].decode() for l in lines if l[0] == b"info"]
        self.assertEqual(info[0], "00AM")
        self.assertTrue(info[1].startswith("ZIP archive extractor"), info[1])
        self.assertEqual(info[2:], ["*.zip", "ZIP archives"])
        supported = {l[1].decode().rsplit("\\", 1)[1]: l[2] for l in lines if l[0] == b"supported"}
        self.assertEqual(supported, {"a.zip": b"1", "empty.zip": b"1", "sfx.exe": b"1",
                                     "program.exe": b"0", "a.txt": b"0"})

    def test_members_are_listed_and_handed_over_from_files_and_memory(self):
        D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
        members = [("top.txt", TEXT, D), ("sub/", b"", S), ("sub/deep/bin.dat", BINARY, S),
                   ("sub/empty.txt", b"", D), ("caf\u00e9.txt", b"latin", S), ("\u65e5.txt", b"nihon", D),
                   ("long/" + "n" * 120 + ".txt", b"long", D)]
        archives = {"plain.zip": archive(members), "descriptors.zip": archive(members, seekable=False),
                    "sfx.exe": archive(members, front=STUB)}
        # (name listed: path, file name; the name GetFileInfo is given; method; data)
        want = [("", "top.txt", "top.txt", "defl", TEXT),
                ("sub\\deep\\", "bin.dat", "sub\\deep\\bin.dat", "store", BINARY),
                ("sub\\", "empty.txt", "SUB\\Empty.TXT", "defl", b""),
                ("", "caf\xe9.txt", "caf\xe9.txt", "store", b"latin"),        # in the ANSI code page
                ("", "\xe6\x97\xa5.txt", "\xe6\x97\xa5.txt", "defl", b"nihon"),  # as stored: no ANSI form
                ("long\\", "n" * 120 + ".txt", "long\\" + "n" * 120 + ".txt", "defl", b"long")]
        for name, data in archives.items():
            path = self.write(name, data)
            with self.subTest(name):
                rc, entries = self.listing(path)
                self.assertEqual(rc, 0)
                self.assertEqual(entries, [(m, len(d), p, f) for p, f, _, m, d in want])
            for _, _, member, method, data in want:
                for form in ((), ("memory",)):
                    with self.subTest(name, member=member, form=form):
                        rc, got_method, result, got = self.get(path, arg(member), *form)
                        self.assertEqual((rc, got_method), (0, method))
                        self.assertEqual(result[0], 0)
                        self.assertEqual(got, data)
                        self.assertGreaterEqual(result[2], 1)  # progress calls
                        self.assertEqual(result[3:], [len(data), len(data)])

    def test_what_cannot_be_handed_over_right_is_refused(self):
        D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
        good = archive([("a.txt", TEXT, D), ("b.bin", BINARY, S)])
        bad_crc = patch_central(good, "a.txt", 16, "<I", 12345)
        encrypted = set_flag(good, "b.bin", 1)
        smaller = patch_central(good, "a.txt", 24, "<I", len(TEXT) - 1)
        names = {n: self.write(n, d) for n, d in (("good.zip", good), ("crc.zip", bad_crc),
                                                   ("enc.zip", encrypted), ("smaller.zip", smaller),
                                                   ("cut.zip", good[:len(good) // 2]))}
        # (archive, member, options, GetFileInfo's method, GetFile's code)
        cases = [("crc.zip", "a.txt", (), "defl", 3),
                 ("crc.zip", "a.txt", ("memory",), "defl", 3),
                 ("enc.zip", "b.bin", (), "store", -1),
                 ("enc.zip", "a.txt", (), "defl", 0),
                 ("smaller.zip", "a.txt", (), "defl", 3),
                 ("good.zip", "a.txt", ("cancel",), "defl", 1),
                 ("good.zip", "b.bin", ("memory", "cancel"), "store", 1)]
        for name, member, options, method, code in cases:
            with self.subTest(name, member=member, options=options):
                rc, got_method, result, _ = self.get(names[name], member, *options)
                self.assertEqual((rc, got_method), (0, method))
                self.assertEqual(result[:2], [code, len(TEXT) if code == 0 else -1])
        # A member that is not there: found nothing, no error.
        self.assertEqual(self.get(names["good.zip"], "c.txt")[:3], (0, "", None))
        self.assertEqual(self.listing(names["cut.zip"]), (3, []))
        self.assertEqual(self.listing(self.windir + "missing.zip"), (6, []))


class ZipInTheViewer(bt.BrowserChecks, pt.PluginCase):

    def test_members_open_as_pictures_and_the_document_beside_one_as_text(self):
        exe = pt.program_folder(self.root, "prog", shipped=["zip.plg", "stbimage.plg"])
        bmp = os.path.join(self.pics, "img1.bmp")
        rows = pic.write_bmp(bmp, 9, 7, 24, [[(x * 25, y * 30, 200) for x in range(9)] for y in range(7)])
        src, _ = pt.sources(self.pics)
        png = os.path.join(self.pics, "true.png")
        subprocess.run([pt.CONVERT, src, "PNG24:" + png], check=True)
        text = b"About IMG1\r\nshot in the morning\r\n"
        D, S = zipfile.ZIP_DEFLATED, zipfile.ZIP_STORED
        with open(bmp, "rb") as f, open(png, "rb") as g:
            members = [("IMG1.BMP", f.read(), D), ("IMG1.TXT", text, D), ("sub/IMG1.DOC", b"not beside", D),
                       ("png/true.png", g.read(), S)]
        path = self.write("set.zip", archive(members))
        self.ini.write({"Display": {"MenuBar": 2}})
        prog = self.start(exe, path + "\\IMG1.BMP", path + "\\png\\true.png")
        wins = self.windows(["IMG1.BMP", "true.png"])
        self.assertEqual(self.copy(wins["IMG1.BMP"][0]).rows()[:len(rows)], rows)
        w, h, want = pt.reference(png)
        dib = self.copy(wins["true.png"][0])
        self.assertEqual((dib.width, dib.height, dib.bits), (w, h, 24))
        self.assertEqual(pt.dib_pixels(dib), want)

        # The text beside the picture in the archive is its document; the one in a folder is not,
        # and the picture in the folder has none (only the text ImageMagick wrote into the PNG).
        picture = wins["IMG1.BMP"][0]
        self.assertEqual(self.document_popup(picture),
                         [(CM_INCLUDEDDOC, "Included Doc.", True), (CM_DOCFIRST, "IMG1.TXT", False)])
        self.assertEqual([i[0] for i in self.document_popup(wins["true.png"][0])], [CM_INCLUDEDDOC])
        self.probe.command(picture, CM_DOCFIRST)
        browser = self.wait_window("TovixSMWDoc", "IMG1.TXT")
        self.assertEqual(bt.ink_bands(self.text_is_drawn(browser, "zip-document", 10)), 2)
        self.probe.command(browser, CM_COPY)
        self.until("the document's text on the clipboard", lambda: bt.same_text(self.probe.clip_text(), text))
        self.exit(prog)


"""The libarchive extractor under Wine, through its entry points (tests/e2e/testplugin/arcprobe.c),
on archives Debian's tools write (tests/unit/plugins/make_archives.sh): what each format lists,
the members it hands over from a file and from memory, the names in the ANSI code page of an
English and a Japanese system, and what it refuses; and in the viewer: pictures inside LZH, 7z
and TAR files by their paths, also through a ZIP inside a 7z and a 7z inside a ZIP, and every
member of a solid 7z opened at once."""
# depths: 24
# timeout: 600
import io
import os
import subprocess
import tarfile
import zipfile

import pictures as pic
import plugintests as pt
import tovixe2e as e2e

HERE = os.path.dirname(os.path.abspath(__file__))
MAKE = os.path.join(HERE, "..", "unit", "plugins", "make_archives.sh")
TESTS = os.path.dirname(e2e.PROBE_EXE)
ARCPROBE = os.path.join(TESTS, "arcprobe.exe")
PLGPROBE = os.path.join(TESTS, "plgprobe.exe")
PLUGIN = e2e.winpath(os.path.join(pt.BIN_DIR, "libarchive.plg"))

KANJI_UTF8 = "\xe6\x97\xa5\xe6\x9c\xac.txt"  # byte values, as the probe prints them
KANJI_SJIS = "\x93\xfa\x96\x7b.txt"
COMMON = [("", "top.bmp"), ("sub\\", "pic.bmp"), ("sub\\deep\\", "note.txt"), ("sub\\", "noise.bin")]
# file: (method of every member, [(path, name)] in the archive's order)
FORMATS = {
    "a.lzh": (None, COMMON + [("", KANJI_SJIS)]),
    "a.7z": ("7z", [("", "caf\xe9.txt"), ("sub\\deep\\", "note.txt"), ("sub\\", "noise.bin"), ("sub\\", "pic.bmp"),
                    ("", "top.bmp"), ("", KANJI_UTF8)]),
    "a.tar": ("tar", COMMON),
    "pax.tar": ("tar", COMMON + [("", KANJI_UTF8), ("", "caf\xe9.txt")]),
    "a.tar.gz": ("tgz", COMMON),
    "a.tar.bz2": ("tbz", COMMON),
    "a.tar.xz": ("txz", COMMON),
    "a.cab": ("cab", COMMON),
    "a.iso": ("iso", [("sub\\deep\\", "note.txt"), ("sub\\", "noise.bin"), ("sub\\", "pic.bmp"), ("", "top.bmp"),
                      ("", KANJI_UTF8)]),
}


def arg(name):
    """The command-line text that reaches a Windows program as the ANSI bytes of NAME."""
    return name.encode("latin-1").decode("cp1252")


def source_name(path, name):
    """The file of the source folder a listed member came from."""
    full = (path + name).replace("\\", "/")
    return {KANJI_SJIS: KANJI_UTF8, "caf\xe9.txt": "caf\xc3\xa9.txt"}.get(full, full).encode("latin-1")


class ProbeCase(pt.PluginCase):
    """The archives made afresh for each test, and the plug-in's answers through arcprobe."""

    def setUp(self):
        super().setUp()
        self.arc = os.path.join(self.pics, "arc")
        subprocess.run([MAKE, self.arc], check=True)

    def path(self, name):
        return e2e.winpath(os.path.join(self.arc, name))

    def source(self, path, name):
        with open(os.path.join(self.arc.encode(), b"src", source_name(path, name)), "rb") as f:
            return f.read()

    def run_probe(self, exe, *args):
        prog = self.start(exe, *args)
        self.assertEqual(prog.wait(180), 0, prog.errors())
        return [l.split(b"\t") for l in prog.output().split(b"\n") if l]

    def listing(self, path):
        lines = self.run_probe(ARCPROBE, PLUGIN, "list", path)
        entries = [(l[1].decode(), int(l[2]), int(l[3]), l[4].decode("latin-1"), l[5].decode("latin-1"))
                   for l in lines if l[0] == b"entry"]
        return int(lines[-1][1]), entries

    def get(self, path, member, *options):
        out = os.path.join(self.pics, "out.bin")
        if os.path.exists(out):
            os.remove(out)
        lines = self.run_probe(ARCPROBE, PLUGIN, "get", path, member, e2e.winpath(out), *options)
        result = [int(v) for v in lines[1][1:]] if len(lines) > 1 else None
        data = None
        if result and result[0] == 0:
            with open(out, "rb") as f:
                data = f.read()
        return int(lines[0][1]), lines[0][2].decode(), result, data



class LibArchivePlugin(ProbeCase):

    def test_names_and_signatures(self):
        with open(os.path.join(self.arc, "src", "top.bmp"), "rb") as f:
            bmp = f.read()
        zipped = io.BytesIO()
        with zipfile.ZipFile(zipped, "w") as z:
            z.writestr("top.bmp", bmp)
        others = {"top.bmp": bmp, "a.zip": zipped.getvalue(), "note.txt": b"About the pictures\r\n" * 200}
        files = list(FORMATS) + ["rar.rar", "rar5_stored.rar"]
        lines = self.run_probe(PLGPROBE, PLUGIN, *([self.path(f) for f in files] + [self.write(n, d) for n, d in others.items()]))
        info = [l[2].decode() for l in lines if l[0] == b"info"]
        self.assertEqual(info[0], "00AM")
        self.assertTrue(info[1].startswith("LZH, 7z, RAR, TAR, CAB and ISO extractor (libarchive 3.6.2"), info[1])
        self.assertEqual(info[2:4], ["*.lzh;*.lha", "LZH archives"])
        self.assertEqual(len(info), 2 + 2 * 6)
        supported = {l[1].decode().rsplit("\\", 1)[1]: l[2] for l in lines if l[0] == b"supported"}
        self.assertEqual(supported, dict([(f, b"1") for f in files] + [(n, b"0") for n in others]))

    def test_every_format_lists_its_members_and_hands_them_over_from_files_and_memory(self):
        for file, (method, names) in FORMATS.items():
            path = self.path(file)
            with self.subTest(file):
                rc, entries = self.listing(path)
                self.assertEqual(rc, 0)
                self.assertEqual([(p, n) for _, _, _, p, n in entries], names)
                for m, _, size, p, n in entries:
                    self.assertEqual(size, len(self.source(p, n)), n)
                    if method:
                        self.assertEqual(m, method)
                    else:
                        self.assertIn(m, ("-lh5-", "-lh0-"))
            # The member in a sub-folder by its path, the one at the top by a name in other case.
            for member, (p, n) in (("sub\\pic.bmp", ("sub\\", "pic.bmp")), ("TOP.BMP", ("", "top.bmp"))):
                for form in ((), ("memory",)):
                    with self.subTest(file, member=member, form=form):
                        rc, _, result, got = self.get(path, member, *form)
                        self.assertEqual(rc, 0)
                        self.assertEqual(result[0], 0)
                        data = self.source(p, n)
                        self.assertEqual(got, data)
                        self.assertGreaterEqual(result[2], 1)  # progress calls
                        self.assertEqual(result[3:], [len(data), len(data)])
        for file, names in (("rar.rar", [("", "test.txt", 20), ("testdir\\", "test.txt", 20)]),
                            ("rar5_multiple_files_solid.rar", [("", "test%d.bin" % i, 4096) for i in range(1, 5)])):
            with self.subTest(file):
                rc, entries = self.listing(self.path(file))
                self.assertEqual((rc, [(p, n, s) for _, _, s, p, n in entries]), (0, names))
        self.assertEqual(self.get(self.path("rar.rar"), "testdir\\test.txt")[3], b"test text document\r\n")

    def test_what_cannot_be_handed_over_right_is_refused_and_nothing_is_written(self):
        # Encrypted members: listed, not unpacked.
        rc, entries = self.listing(self.path("rar_encryption_data.rar"))
        self.assertEqual((rc, [n for *_, n in entries]), (0, ["foo.txt", "bar.txt"]))
        self.assertEqual(self.get(self.path("rar_encryption_data.rar"), "foo.txt")[2][:2], [-1, -1])
        # A member that declares 4 GB and one that declares more than is there: the archive does
        # not list; 10 000 members list, and the last one unpacks.
        self.assertEqual(self.listing(self.path("huge.tar")), (3, []))
        self.assertEqual(self.listing(self.path("liar.tar")), (3, []))
        rc, entries = self.listing(self.path("many.tar"))
        self.assertEqual((rc, len(entries), entries[-1][3:]), (0, 10000, ("m\\", "09999.txt")))
        self.assertEqual(self.get(self.path("many.tar"), "m\\09999.txt")[3], b"9999")
        # Names that reach outside the archive are listed inside it and unpack into memory only.
        rc, entries = self.listing(self.path("names.tar"))
        self.assertEqual([p + n for *_, p, n in entries], ["up.txt", "abs\\root.txt", "drive.txt", "a\\b\\twice.txt",
                                                          "plain.txt"])
        for member in ("up.txt", "abs\\root.txt", "drive.txt"):
            self.assertEqual(self.get(self.path("names.tar"), member)[2][0], 0)
        # Every archive cut short: a listing or an error, never a crash or a hang.
        for file in list(FORMATS) + ["rar.rar", "rar5_multiple_files_solid.rar"]:
            with open(os.path.join(self.arc, file), "rb") as f:
                whole = f.read()
            for k in range(1, 6):
                cut = self.write("cut-" + file, whole[:len(whole) * k // 6])
                with self.subTest(file, cut=k):
                    rc, entries = self.listing(cut)
                    self.assertIn(rc, (0, 2, 3))
                    if entries:
                        self.assertIn(self.get(cut, arg(entries[-1][3] + entries[-1][4]))[2][0], (0, 3))
        # Nothing was written anywhere: not beside the archives, not in the Windows drive.
        written = [os.path.join(d, f) for top in (self.root, os.path.join(self.session.prefix, "drive_c"))
                   for d, _, fs in os.walk(top) for f in fs
                   if f in ("up.txt", "root.txt", "drive.txt", "twice.txt", "plain.txt")]
        self.assertEqual(written, [])


class LibArchiveOnAJapaneseSystem(ProbeCase):
    LANG = "ja_JP.UTF-8"

    def test_names_pass_in_the_code_page_of_a_japanese_system(self):
        # The Shift-JIS name of the LZH file as it is stored; the UTF-8 names of 7z and PAX in
        # the ANSI code page, which is Shift-JIS here.
        for file in ("a.lzh", "a.7z", "pax.tar"):
            with self.subTest(file):
                rc, entries = self.listing(self.path(file))
                self.assertEqual(rc, 0)
                self.assertIn(("", KANJI_SJIS), [(p, n) for _, _, _, p, n in entries])


class LibArchiveInTheViewer(pt.PluginCase):

    def bmp(self, name, w, h, colour):
        path = os.path.join(self.pics, name)
        rows = pic.write_bmp(path, w, h, 24, [[((x * 40 + colour[0]) & 255, (y * 30 + colour[1]) & 255, colour[2])
                                               for x in range(w)] for y in range(h)])
        with open(path, "rb") as f:
            return f.read(), rows

    def seven(self, name, files, *options):
        """A 7z archive of FILES ({name: bytes}) made by p7zip in the pictures folder."""
        folder = os.path.join(self.pics, name + ".d")
        for n, data in files.items():
            os.makedirs(os.path.dirname(os.path.join(folder, n)), exist_ok=True)
            with open(os.path.join(folder, n), "wb") as f:
                f.write(data)
        subprocess.run(["7z", "a", "-t7z", "-ms=on"] + list(options) + [os.path.join(self.pics, name)] + sorted(files),
                       cwd=folder, check=True, stdout=subprocess.DEVNULL)
        return self.windir + name

    def test_pictures_open_by_their_paths_through_archives_also_nested_ones(self):
        exe = pt.program_folder(self.root, "prog", shipped=["libarchive.plg", "zip.plg"])
        one, one_rows = self.bmp("one.bmp", 9, 7, (0, 0, 200))
        two, two_rows = self.bmp("two.bmp", 5, 4, (100, 50, 0))
        zipped = io.BytesIO()
        with zipfile.ZipFile(zipped, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("deep/two.bmp", two)
        outer = self.seven("outer.7z", {"sub/one.bmp": one, "in.zip": zipped.getvalue()})
        with open(os.path.join(self.pics, "outer.7z"), "rb") as f:
            seven = f.read()
        around = io.BytesIO()
        with zipfile.ZipFile(around, "w", zipfile.ZIP_STORED) as z:
            z.writestr("inner.7z", seven)
        path = self.write("around.zip", around.getvalue())
        with tarfile.open(os.path.join(self.pics, "t.tar.xz"), "w:xz") as t:
            t.add(os.path.join(self.pics, "one.bmp"), "one.bmp")
        prog = self.start(exe, outer + "\\sub\\one.bmp", outer + "\\in.zip\\deep\\two.bmp",
                          path + "\\inner.7z\\sub\\one.bmp", self.windir + "t.tar.xz\\one.bmp")
        wins = self.windows(["one.bmp", "two.bmp"])
        self.assertEqual(self.copy(wins["two.bmp"][0]).rows()[:len(two_rows)], two_rows)
        ones = lambda: [h for h in self.probe.find("TovixSMWPic", "one.bmp (")]
        self.until("three pictures of one.bmp", lambda: len(ones()) == 3)
        for hwnd in ones():
            self.assertEqual(self.copy(hwnd).rows()[:len(one_rows)], one_rows)
        self.exit(prog)

    def test_every_member_of_a_solid_archive_opens_at_once(self):
        exe = pt.program_folder(self.root, "prog", shipped=["libarchive.plg"])
        files = {}
        rows = {}
        for i in range(6):
            data, r = self.bmp("p%d.bmp" % i, 6 + i, 5, (i * 40, 0, 100))
            files["set/p%d.bmp" % i] = data
            rows["p%d.bmp" % i] = r
        path = self.seven("set.7z", files)
        prog = self.start(exe, "-a", path)
        wins = self.windows(list(rows))
        for name, r in rows.items():
            self.assertEqual(self.copy(wins[name][0]).rows()[:len(r)], r, name)
        self.assertEqual(self.probe.find("OXArcDlg"), [])
        self.exit(prog)

"""The example import filter for plug-in authors (plugins/example, Sun raster) beside the
program under Wine: files ImageMagick and netpbm write open with their caption, the clipboard
copy holds the writer's own reading of them and the window shows it; a cut file and headers
that lie get the program's error lines and no window; the open dialog lists the format and
previews a file through it."""
# depths: 24
# timeout: 400
import os
import struct
import subprocess

import pictures as pic
import plugintests as pt
import test_opendialog as od
import tovixe2e as e2e
from plugintests import CONVERT, dib_pixels, reference
from resource_ids import IDC_OPEN_TYPES as TYPES

EXAMPLE = os.path.join(e2e.BUILD_DIR, "examples", "example.plg")


def program_with_example(root):
    """A program folder of its own under ROOT with the example plug-in beside tovix.exe."""
    with open(EXAMPLE, "rb") as f:
        return pt.program_folder(root, "prog", extra={"example.plg": f.read()})


class ExamplePlugin(pt.PluginCase):
    TOOLBAR = False  # the toolbar would lie over the pictures judged on the screen

    def make(self, name, command):
        """Runs the shell COMMAND in the pictures' folder, {} standing for NAME's path."""
        subprocess.run(command.format(name), shell=True, check=True, cwd=self.pics,
                       stderr=subprocess.DEVNULL)
        return os.path.join(self.pics, name)

    @staticmethod
    def read(path):
        with open(path, "rb") as f:
            return f.read()

    def test_files_written_by_imagemagick_and_netpbm_show_their_pixels(self):
        exe = program_with_example(self.root)
        pt.sources(self.pics)
        # Every pixel another colour, so that netpbm writes 24 bits.
        with open(os.path.join(self.pics, "many.ppm"), "wb") as f:
            f.write(b"P6\n41 23\n255\n" + bytes(v for y in range(23) for x in range(41)
                                                  for v in (x * 6, y * 11, 255 - x * y % 256)))
        # name, command, bits shown, read back by netpbm (its own files) or ImageMagick
        cases = [
            ("true.ras", CONVERT + " src.ppm SUN:{}", 24, False),
            ("few.ras", CONVERT + " src.ppm -colors 12 SUN:{}", 8, False),
            ("bgr.ras", "pnmtorast many.ppm > {}", 24, True),
            ("rle.ras", "pnmtorast few.ppm > {}", 8, True),
            ("mono.ras", CONVERT + " src.ppm -monochrome pbm:- | pnmtorast > {}", 1, True),
        ]
        want = {}
        for name, command, _, netpbm in cases:
            path = self.make(name, command)
            if netpbm:
                path = self.make(name + ".pnm", "rasttopnm %s > {}" % name)
            want[name] = reference(path)
        # A file with a 128-byte preamble: the plug-in gets the offset of the picture.
        self.write("preamble.ras", bytes(128) + self.read(os.path.join(self.pics, "true.ras")))
        cases.append(("preamble.ras", None, 24, False))
        want["preamble.ras"] = want["true.ras"]
        prog = self.start(exe, *[self.windir + c[0] for c in cases])
        wins = self.windows([c[0] for c in cases])
        for name, _, bits, _ in cases:
            with self.subTest(name):
                w, h, rows = want[name]
                hwnd, caption = wins[name]
                self.assertEqual(caption, "%s (%dx%dx%d)" % (name, w, h, bits))
                dib = self.copy(hwnd)
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                self.assertEqual(dib_pixels(dib), rows)
                # On the screen, centred on black in its window.
                self.probe.foreground(hwnd)
                self.until("%s in front" % name, lambda: self.probe.info(hwnd)["foreground"] == "1")
                l, t, r, b = self.probe.rect(hwnd)["client"]
                self.assert_screen(hwnd, self.centred(rows, r - l, b - t), "example-" + name)
        self.exit(prog)

    def test_cut_files_and_headers_that_lie_get_error_lines(self):
        exe = program_with_example(self.root)
        ok = self.read(self.make("ok.ras", CONVERT + " -size 30x20 gradient:red-blue SUN:{}"))
        rle = self.read(self.make("ok8.ras", CONVERT + " -size 30x20 gradient:red-blue -colors 8 ppm:- | "
                                             "pnmtorast > {}"))

        def lie(data, **fields):
            names = ("magic", "width", "height", "depth", "length", "type", "maptype", "maplength")
            head = list(struct.unpack(">8I", data[:32]))
            for k, v in fields.items():
                head[names.index(k)] = v
            return struct.pack(">8I", *head) + data[32:]

        cases = [
            ("cut.ras", ok[:len(ok) // 2], "EndOfFile   :"),
            ("cutrle.ras", rle[:len(rle) - 5], "EndOfFile   :"),
            ("header.ras", ok[:20], "EndOfFile   :"),
            # 30000 x 30000 pixels (2.7 GB of rows) promised by a file of 1.8 KB.
            ("huge.ras", lie(ok, width=30000, height=30000), "EndOfFile   :"),
            ("wide.ras", lie(ok, width=40000), "UnknownType :"),
            ("negative.ras", lie(ok, height=0xFFFFFFFF), "UnknownType :"),
            ("deep.ras", lie(ok, depth=16), "UnknownType :"),
            ("map.ras", lie(rle, maplength=10), "BrokenFile  :"),
        ]
        names = [self.write(n, data) for n, data, _ in cases]
        prog = self.start(exe, *names)
        self.assertEqual(self.notice_lines(len(cases)),
                         ["%s%s (%s)" % (t, n, self.windir) for n, _, t in cases])
        self.assertEqual(self.probe.find("TovixSMWPic"), [])
        # The program is still there and opens a good file after them.
        self.start(exe, self.windir + "ok.ras")
        self.windows(["ok.ras"])
        self.exit(prog)


class ExamplePluginInTheOpenDialog(od.OpenDialogCase):
    DEPTH = 24

    def test_the_format_is_listed_and_a_file_previewed_through_getpicture(self):
        exe = program_with_example(self.dir)
        # Top half red, bottom half blue: the preview shows the rows the right way up.
        w, h = 90, 60
        rows = [[(230, 20, 10) if y < h // 2 else (10, 20, 230)] * w for y in range(h)]
        pic.write_bmp(self.path("two.bmp"), w, h, 24, rows)
        subprocess.run([CONVERT, self.path("two.bmp"), "SUN:" + self.path("two.ras")], check=True)
        self.open_dialog(exe=exe)
        self.assertIn("Sun raster", self.probe.combo(self.kids[TYPES])["items"])
        # The plug-in has no GetPreview: the program decodes the whole picture for the box.
        self.preview("two.ras")
        x, y, ow, oh = self.picture_rect(w, h)
        box = self.wait_box("example-preview", lambda r: r[y + oh // 4][x + ow // 2] == (230, 20, 10))
        self.assertEqual(box[y + oh // 4][x + ow // 2], (230, 20, 10))
        self.assertEqual(box[y + 3 * oh // 4][x + ow // 2], (10, 20, 230))

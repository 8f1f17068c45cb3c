"""The Windows Imaging Component import filter under Wine: the decoders it offers (those the
program's readers and the stb_image filter leave), files known by the decoders' own patterns,
and pictures with the pixels of ImageMagick's decode composed over white."""
# depths: 24
# timeout: 400
import os
import subprocess

import plugintests as pt
import tovixe2e as e2e
from plugintests import ALPHA, CONVERT, dib_pixels, reference

PLGPROBE = os.path.join(os.path.dirname(e2e.PROBE_EXE), "plgprobe.exe")


class WicFilter(pt.PluginCase):

    def probe_plugin(self, plugin, *files):
        prog = self.start(PLGPROBE, plugin, *files)
        self.assertEqual(prog.wait(120), 0, prog.errors())
        return [l.split("\t") for l in prog.output().decode("utf-8", "replace").splitlines() if l]

    def test_formats_are_the_systems_less_those_read_elsewhere(self):
        files = {}
        for name, opts in (("a.tif", []), ("a.ico", []), ("a.png", []), ("a.jpg", []), ("a.gif", []),
                           ("a.bmp", []), ("a.tga", [])):
            path = os.path.join(self.pics, name)
            subprocess.run([CONVERT, "-size", "16x16", "gradient:red-blue"] + opts + [path], check=True)
            files[name] = e2e.winpath(path)
        lines = self.probe_plugin(e2e.winpath(os.path.join(pt.BIN_DIR, "wic.plg")), *files.values())
        info = [l[2] if len(l) > 2 else "" for l in lines if l[0] == "info"]
        self.assertEqual(info[:2], ["00IN", "Windows Imaging Component import filter"])
        # What Wine 8's decoders give once GIF, PNG, BMP, JPEG and TGA are left out.
        self.assertEqual(list(zip(info[2::2], info[3::2])), [
            ("*.dds", "DDS Decoder"), ("*.jxr;*.hdp;*.wdp", "JPEG-XR Decoder"),
            ("*.tif;*.tiff", "TIFF Decoder"), ("*.ico", "ICO Decoder")])
        supported = {l[1]: l[2] for l in lines if l[0] == "supported"}
        self.assertEqual({n: supported[p] for n, p in files.items()},
                         {"a.tif": "1", "a.ico": "1", "a.png": "0", "a.jpg": "0", "a.gif": "0",
                          "a.bmp": "0", "a.tga": "0"})

    def test_pictures_open_with_imagemagicks_pixels(self):
        exe = pt.program_folder(self.root, "prog", shipped=["wic.plg"])
        src, few = pt.sources(self.pics)
        # name, source, options, bits shown
        cases = [
            ("true.tif", src, ["-compress", "None", "TIFF:"], 24),
            ("lzw.tif", src, ["-compress", "LZW", "TIFF:"], 24),
            ("palette.tif", few, ["-type", "Palette", "TIFF:"], 8),
            ("grey.tif", src, ["-colorspace", "Gray", "TIFF:"], 8),
            ("alpha.tif", src, ALPHA + ["TIFF:"], 24),
            ("icon.ico", src, ALPHA + ["ICO:"], 24),
            ("block.dds", src, ["-define", "dds:compression=dxt1", "DDS:"], 24),
        ]
        for name, source, options, _ in cases:
            subprocess.run([CONVERT, source] + options[:-1] + [options[-1] + os.path.join(self.pics, name)],
                           check=True)
        prog = self.start(exe, *[self.windir + c[0] for c in cases])
        wins = self.windows([c[0] for c in cases])
        for name, _, _, bits in cases:
            with self.subTest(name):
                w, h, want = reference(os.path.join(self.pics, name))
                hwnd, caption = wins[name]
                self.assertEqual(caption, "%s (%dx%dx%d)" % (name, w, h, bits))
                dib = self.copy(hwnd)
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                got = dib_pixels(dib)
                if name.endswith(".dds"):
                    # Block compression: the two decoders widen a block's 5-6-5 end points and
                    # round the colours between them each in their own way.
                    worst = max(abs(a - b) for gr, wr in zip(got, want) for gp, wp in zip(gr, wr)
                                for a, b in zip(gp, wp))
                    self.assertLessEqual(worst, 5)
                else:
                    self.assertEqual(got, want)
        self.exit(prog)

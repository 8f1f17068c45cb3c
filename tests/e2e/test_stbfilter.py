"""The stb_image import filter under Wine: files ImageMagick writes open with the caption and,
through the clipboard copy, the pixels of ImageMagick's own decode composed over white (JPEG
within a tolerance: decoders differ there)."""
# depths: 24
# timeout: 400
import os
import struct
import subprocess

import plugintests as pt
from plugintests import ALPHA, CONVERT, dib_pixels, reference

def exif_orientation(jpeg, value):
    """JPEG bytes with an APP1 segment holding EXIF orientation VALUE after the start marker."""
    tiff = b"MM\0*" + struct.pack(">IHHHIHHI", 8, 1, 0x0112, 3, 1, value, 0, 0)
    app1 = b"\xff\xe1" + struct.pack(">H", 2 + 6 + len(tiff)) + b"Exif\0\0" + tiff
    return jpeg[:2] + app1 + jpeg[2:]


class StbFilter(pt.PluginCase):

    def test_files_written_by_imagemagick_show_its_pixels(self):
        exe = pt.program_folder(self.root, "prog", shipped=["stbimage.plg"])
        src, few = pt.sources(self.pics)
        # name, source, options, bits shown, tolerance, ImageMagick's reading options
        cases = [
            ("palette.png", few, ["PNG8:"], 8, 0, []),
            ("grey.png", src, ["-colorspace", "Gray", "PNG:"], 8, 0, []),
            ("true.png", src, ["PNG24:"], 24, 0, []),
            ("deep.png", src, ["-depth", "16", "PNG48:"], 24, 0, []),
            ("interlaced.png", src, ["-interlace", "PNG", "PNG24:"], 24, 0, []),
            ("alpha.png", src, ALPHA + ["PNG32:"], 24, 0, []),
            ("pic.gif", few, ["GIF:"], 8, 0, []),
            ("pic.tga", src, ["TGA:"], 24, 0, ["-auto-orient"]),
            ("pic.psd", src, ["PSD:"], 24, 0, []),
            ("base.jpg", src, ["-quality", "92", "JPEG:"], 24, 12, []),
            ("prog.jpg", src, ["-quality", "92", "-interlace", "JPEG", "JPEG:"], 24, 12, []),
            ("cmyk.jpg", src, ["-colorspace", "CMYK", "-quality", "92", "JPEG:"], 24, 12, []),
            ("pic.webp", src, ["-quality", "90", "WEBP:"], 24, 0, []),
            ("alpha.webp", src, ALPHA + ["-define", "webp:lossless=true", "WEBP:"], 24, 0, []),
        ]
        for name, source, options, _, _, _ in cases:
            out = os.path.join(self.pics, name)
            subprocess.run([CONVERT, source] + options[:-1] + [options[-1] + out], check=True)
        # A camera picture turned by its EXIF orientation (6: the top is on the right).
        with open(os.path.join(self.pics, "base.jpg"), "rb") as f:
            turned = exif_orientation(f.read(), 6)
        with open(os.path.join(self.pics, "camera.jpg"), "wb") as f:
            f.write(turned)
        cases.append(("camera.jpg", None, None, 24, 12, ["-auto-orient"]))

        prog = self.start(exe, *[self.windir + c[0] for c in cases])
        wins = self.windows([c[0] for c in cases])
        for name, _, _, bits, tolerance, ref_options in cases:
            with self.subTest(name):
                w, h, want = reference(os.path.join(self.pics, name), ref_options)
                hwnd, caption = wins[name]
                self.assertEqual(caption, "%s (%dx%dx%d)" % (name, w, h, bits))
                dib = self.copy(hwnd)
                self.assertEqual((dib.width, dib.height, dib.bits), (w, h, bits))
                got = dib_pixels(dib)
                worst = max(abs(a - b) for gr, wr in zip(got, want) for gp, wp in zip(gr, wr)
                            for a, b in zip(gp, wp))
                self.assertLessEqual(worst, tolerance)
                if not tolerance:
                    self.assertEqual(got, want)
        self.exit(prog)

    def test_damaged_and_unreadable_files_are_reported(self):
        exe = pt.program_folder(self.root, "prog", shipped=["stbimage.plg"])
        src = os.path.join(self.pics, "ok.png")
        subprocess.run([CONVERT, "-size", "30x20", "gradient:red-blue", "PNG24:" + src], check=True)
        with open(src, "rb") as f:
            png = f.read()
        self.write("cut.png", png[:len(png) // 2])
        # A header saying 30000 x 30000 (2.7 GB of rows): refused before anything is allocated.
        ihdr = b"IHDR" + struct.pack(">IIBBBBB", 30000, 30000, 8, 2, 0, 0, 0)
        self.write("huge.png", png[:8] + struct.pack(">I", 13) + ihdr + png[8 + 4 + 17:])
        names = ["cut.png", "huge.png"]
        prog = self.start(exe, *[self.windir + n for n in names])
        self.assertEqual(self.notice_lines(2), ["BrokenFile  :cut.png (%s)" % self.windir,
                                                "UnknownType :huge.png (%s)" % self.windir])
        self.exit(prog)

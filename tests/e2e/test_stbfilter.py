"""The stb_image import filter under Wine: files ImageMagick writes open with the caption and,
through the clipboard copy, the pixels of ImageMagick's own decode composed over white (JPEG
within a tolerance: decoders differ there)."""
# depths: 24
# timeout: 400
import os
import struct
import subprocess

import pictures as pic
import plugintests as pt

CONVERT = "/usr/bin/convert"
# An alpha channel running from opaque at the top to clear at the bottom.
ALPHA = ["(", "-size", "41x23", "gradient:white-black", ")", "-alpha", "off",
         "-compose", "CopyOpacity", "-composite"]


def exif_orientation(jpeg, value):
    """JPEG bytes with an APP1 segment holding EXIF orientation VALUE after the start marker."""
    tiff = b"MM\0*" + struct.pack(">IHHHIHHI", 8, 1, 0x0112, 3, 1, value, 0, 0)
    app1 = b"\xff\xe1" + struct.pack(">H", 2 + 6 + len(tiff)) + b"Exif\0\0" + tiff
    return jpeg[:2] + app1 + jpeg[2:]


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
    """Top-down rows of (r, g, b) of a copied DIB of 8 or 24 bits."""
    table = dib.table() if dib.bits == 8 else None
    out = []
    for y in reversed(range(dib.height)):
        row = dib.row(y)
        if table:
            out.append([table[i] for i in row])
        else:
            out.append([(row[3 * x + 2], row[3 * x + 1], row[3 * x]) for x in range(dib.width)])
    return out


class StbFilter(pt.PluginCase):

    def test_files_written_by_imagemagick_show_its_pixels(self):
        exe = pt.program_folder(self.root, "prog", shipped=["stbimage.plg"])
        src = os.path.join(self.pics, "src.ppm")
        with open(src, "wb") as f:
            f.write(b"P6\n41 23\n255\n")
            f.write(bytes(((x * 7 + y * 13) * k) & 255 for y in range(23) for x in range(41)
                          for k in (1, 3, 5)))
        few = os.path.join(self.pics, "few.ppm")
        subprocess.run([CONVERT, src, "-colors", "12", few], check=True)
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

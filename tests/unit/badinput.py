#!/usr/bin/env python3
"""Bad input for every reader of the program and every plug-in we ship.

    badinput.py OUT [FORMAT...]

Starts from a small valid file of each format (written by ImageMagick, zip, 7z, jlha, tar, gcab
and xorriso where they can write it; the RLE4 bitmap, the PPM/raw size files and the catalog are
composed here; the RAR archives come from libarchive's Debian source package), then writes into
OUT/<format>/ the file cut at every length from 0 to the end of its header (and a few lengths
beyond), and the file with each header field set in turn to 0, -1, 32767, 32768 and 2^31 - 1 in
the field's width (a value that does not fit saturates: 32767 and 2^31 - 1 become the largest
signed value of the width, 32768 the smallest value past it; repeats are left out). Numbers
stored as text (PPM, the raw size files, TAR) get the values as text. Checksums that guard a
header (PNG chunk CRCs, the 7z start header's CRC, the TAR header sum) are made right again after
a change of another field, so that the change reaches the reader.

OUT/<format>/cases.tsv lists the cases: file, what was changed, and the picture size the file's
header then declares ("-" when it declares none the reader would keep). The raw formats have
their size file beside the pixel file, which is the one listed.

The table of formats and their header fields is FORMATS below; `badinput.py --table` prints it.
"""
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
VALUES = (0, -1, 32767, 32768, 2**31 - 1)


def field_values(width):
    """The five values in a field of width bytes, saturated, without repeats."""
    bits = 8 * width
    out = []
    for v in VALUES:
        if v == -1:
            v = (1 << bits) - 1
        elif v >= 1 << bits or (v > (1 << (bits - 1)) and bits < 32):
            v = (1 << (bits - 1)) - 1 if v != 32768 else 1 << (bits - 1)
            if v >= 1 << bits:
                v = (1 << bits) - 1
        if v not in out:
            out.append(v)
    return out


class Field:
    """A binary field: name, offset, width in bytes, endianness ('<' or '>')."""

    def __init__(self, name, offset, width, endian="<"):
        self.name, self.offset, self.width, self.endian = name, offset, width, endian

    def mutations(self, data):
        for v in field_values(self.width):
            b = v.to_bytes(self.width, "little" if self.endian == "<" else "big")
            yield "%s=%d" % (self.name, v if v < 2**31 else v - (1 << (8 * self.width))), \
                data[:self.offset] + b + data[self.offset + self.width:]


class TextField:
    """A number written as text from offset, width characters (padding kept when it fits)."""

    def __init__(self, name, offset, width, base=10, endian="text"):
        self.name, self.offset, self.width, self.base, self.endian = name, offset, width, base, endian

    def mutations(self, data):
        for v in VALUES:
            text = ("-%o" % -v if v < 0 else "%o" % v) if self.base == 8 else str(v)
            b = text.encode()
            if len(b) < self.width and self.base == 8:
                b = b.rjust(self.width - 1, b"0") + b"\0"
            yield "%s=%d" % (self.name, v), data[:self.offset] + b + data[self.offset + self.width:]


def le(data, off, n):
    return int.from_bytes(data[off:off + n], "little")


def be(data, off, n):
    return int.from_bytes(data[off:off + n], "big")


def run(*cmd, cwd=None, env=None):
    subprocess.run(cmd, check=True, cwd=cwd, env=env, stdout=subprocess.DEVNULL)


# ---- the formats: seed(tmp) -> bytes (or dict of name -> bytes), fields(data), end(data),
# ---- declared(data) -> (w, h) or None, fix(data, field) -> data


def convert(tmp, *args):
    out = os.path.join(tmp, "out")
    run("convert", "-size", "9x7", "gradient:red-blue", *args[:-1], args[-1] + out)
    with open(out, "rb") as f:
        data = f.read()
    os.remove(out)
    return data


BMP_FILE = [Field("bfType", 0, 2), Field("bfSize", 2, 4), Field("bfReserved1", 6, 2),
            Field("bfReserved2", 8, 2), Field("bfOffBits", 10, 4)]
BMP_INFO = [Field("biSize", 14, 4), Field("biWidth", 18, 4), Field("biHeight", 22, 4),
            Field("biPlanes", 26, 2), Field("biBitCount", 28, 2), Field("biCompression", 30, 4),
            Field("biSizeImage", 34, 4), Field("biXPelsPerMeter", 38, 4),
            Field("biYPelsPerMeter", 42, 4), Field("biClrUsed", 46, 4), Field("biClrImportant", 50, 4)]
BMP_MASKS = [Field("bV4RedMask", 54, 4), Field("bV4GreenMask", 58, 4), Field("bV4BlueMask", 62, 4),
             Field("bV4AlphaMask", 66, 4)]
BMP_CORE = [Field("bcSize", 14, 4), Field("bcWidth", 18, 2), Field("bcHeight", 20, 2),
            Field("bcPlanes", 22, 2), Field("bcBitCount", 24, 2)]


def bmp_declared(d):
    if len(d) < 26 or d[:2] != b"BM":
        return None
    if le(d, 18, 4) > 65536 and le(d, 22, 2) == 1 and le(d, 24, 2) in (1, 4, 8, 24):
        w, h = le(d, 18, 2), struct.unpack("<h", d[20:22])[0]
    else:
        w, h = struct.unpack("<ii", d[18:26])
    return (w, abs(h))


def rle4_bitmap(tmp):
    """A 9 x 7 RLE4 bitmap with 16 colours: runs, literal runs, a move and the end."""
    rows = []
    for y in range(7):
        rows.append(bytes([4, (y << 4) | (y + 1), 0, 5, 0x12, 0x34, 0x50, 0, 0, 0]))
    rows[3] = bytes([2, 0x11, 0, 2, 3, 2, 4, 0x22, 0, 0])
    pixels = b"".join(rows[:-1]) + rows[-1][:-2] + b"\x00\x01"
    table = b"".join(bytes([i * 16, 255 - i * 16, i * 8, 0]) for i in range(16))
    off = 14 + 40 + len(table)
    info = struct.pack("<IiiHHIIiiII", 40, 9, 7, 1, 4, 2, len(pixels), 2835, 2835, 16, 0)
    return b"BM" + struct.pack("<IHHI", off + len(pixels), 0, 0, off) + info + table + pixels


def ppm_fields(data):
    """The three numbers of a P6/P5 header, each as text."""
    fields, pos = [], 3
    for name in ("width", "height", "maxval"):
        end = pos
        while data[end:end + 1].isdigit():
            end += 1
        fields.append(TextField(name, pos, end - pos))
        pos = end + 1
    return fields


def ppm_declared(d):
    parts = d.split(b"\n", 3)
    if len(parts) < 3:
        return None
    nums = parts[1].split()
    try:
        return (int(nums[0]), int(nums[1]))
    except (IndexError, ValueError):
        return None


def q0_seed(tmp, first_line):
    pixels = convert(tmp, "-depth", "8", "RGB:")
    return {"size": first_line + b"9 7\n", "pixels": pixels}


def q0_fields(data):
    line = data.index(b"\n") + 1 if data.count(b"\n") > 1 else 0
    w_end = data.index(b" ", line)
    h_end = data.index(b"\n", w_end)
    return [TextField("width", line, w_end - line), TextField("height", w_end + 1, h_end - w_end - 1)]


def q0_declared(d, skip):
    text = d.split(b"\n", 1)[1] if skip and b"\n" in d else d
    nums = text.split()
    try:
        return (int(nums[0]), int(nums[1]))
    except (IndexError, ValueError):
        return None


def catalog_seed(tmp):
    """A catalog with a window rectangle, a file, a picture with a 4 x 3 thumbnail and an archive."""
    out = b"TVXCAT\x1a\x01" + struct.pack("<hhhh", 10, 20, 300, 200)
    name = b"notes.doc"
    out += struct.pack("<IBIB", 10 + len(name), 2, 1700000000, len(name)) + name
    name = b"pic.bmp"
    rows = bytes((x * 60 + y * 20) & 0xFF for y in range(3) for x in range(12))
    out += struct.pack("<IBBhhIB", 15 + len(name) + len(rows), 1, 24, 4, 3, 1700000001, len(name)) + name + rows
    name = b"a.zip"
    out += struct.pack("<IBIB", 10 + len(name), 3, 1700000002, len(name)) + name
    return out + b"\0\0\0\0"


def catalog_fields(d):
    fields = [Field("flags", 7, 1), Field("rect.left", 8, 2), Field("rect.top", 10, 2),
              Field("rect.width", 12, 2), Field("rect.height", 14, 2)]
    pos, n = 16, 0
    while pos + 5 <= len(d) and le(d, pos, 4) >= 5:
        length, kind = le(d, pos, 4), d[pos + 4]
        p = "record%d." % n
        fields += [Field(p + "length", pos, 4), Field(p + "type", pos + 4, 1)]
        if kind in (1, 4):
            fields += [Field(p + "depth", pos + 5, 1), Field(p + "width", pos + 6, 2),
                       Field(p + "height", pos + 8, 2), Field(p + "time", pos + 10, 4),
                       Field(p + "namelength", pos + 14, 1)]
        else:
            fields += [Field(p + "time", pos + 5, 4), Field(p + "namelength", pos + 9, 1)]
        pos += length
        n += 1
    fields.append(Field("terminator", pos, 4))
    return fields


# PNG: the chunks up to the first IDAT, their length and type, IHDR's fields; CRCs made right.
def png_fields(d):
    fields = [Field("IHDR.width", 16, 4, ">"), Field("IHDR.height", 20, 4, ">"),
              Field("IHDR.bitdepth", 24, 1), Field("IHDR.colortype", 25, 1),
              Field("IHDR.compression", 26, 1), Field("IHDR.filter", 27, 1),
              Field("IHDR.interlace", 28, 1), Field("IHDR.crc", 29, 4, ">")]
    pos = 8
    while pos + 8 <= len(d):
        kind = d[pos + 4:pos + 8].decode("latin-1")
        fields.append(Field(kind + ".length@%d" % pos, pos, 4, ">"))
        if kind == "IDAT":
            break
        pos += 12 + be(d, pos, 4)
    return fields


def png_end(d):
    pos = 8
    while pos + 8 <= len(d) and d[pos + 4:pos + 8] != b"IDAT":
        pos += 12 + be(d, pos, 4)
    return pos + 8


def png_fix(d, field):
    if field.name.endswith("crc"):
        return d
    pos = 8
    out = bytearray(d)
    while pos + 12 <= len(d):
        n = be(d, pos, 4)
        if pos + 12 + n > len(d):
            break
        out[pos + 8 + n:pos + 12 + n] = struct.pack(">I", zlib.crc32(d[pos + 4:pos + 8 + n]))
        pos += 12 + n
    return bytes(out)


def png_declared(d):
    return (be(d, 16, 4), be(d, 20, 4)) if len(d) >= 24 else None


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_text_seed(tmp):
    """A PNG with a resolution and the three kinds of text chunk before its pixels (and the
    tEXt chunks ImageMagick writes after them)."""
    d = convert(tmp, "-density", "72", "-units", "PixelsPerInch", "PNG24:")
    at = d.index(b"IDAT") - 4
    text = (png_chunk(b"tEXt", b"Comment\0a comment") +
            png_chunk(b"zTXt", b"Title\0\0" + zlib.compress(b"a zipped title")) +
            png_chunk(b"iTXt", b"Author\0\1\0en\0Autor\0" + zlib.compress(b"somebody")) +
            png_chunk(b"iTXt", b"Note\0\0\0de\0Notiz\0plain"))
    return d[:at] + text + d[at:]


def png_text_fields(d):
    fields = png_fields(d)
    pos = 8
    while pos + 8 <= len(d):
        kind, n = d[pos + 4:pos + 8], be(d, pos, 4)
        body = pos + 8
        if kind == b"pHYs":
            fields += [Field("pHYs.x", body, 4, ">"), Field("pHYs.y", body + 4, 4, ">"), Field("pHYs.unit", body + 8, 1)]
        elif kind in (b"zTXt", b"iTXt"):
            key = d.index(b"\0", body)
            fields.append(Field("%s@%d.flag" % (kind.decode(), pos), key + 1, 1))
            if kind == b"iTXt":
                fields.append(Field("%s@%d.method" % (kind.decode(), pos), key + 2, 1))
        elif pos > png_end(d) and kind != b"IEND":
            fields.append(Field("%s@%d.length" % (kind.decode(), pos), pos, 4, ">"))
        pos += 12 + n
    return fields


def gif_fields(d):
    fields = [Field("screen.width", 6, 2), Field("screen.height", 8, 2), Field("screen.packed", 10, 1),
              Field("screen.background", 11, 1), Field("screen.aspect", 12, 1)]
    pos = 13 + (3 << ((d[10] & 7) + 1) if d[10] & 0x80 else 0)
    while pos < len(d) and d[pos] == 0x21:
        fields += [Field("extension@%d.label" % pos, pos + 1, 1), Field("extension@%d.size" % pos, pos + 2, 1)]
        pos += 2
        while d[pos]:
            pos += 1 + d[pos]
        pos += 1
    fields += [Field("image.left", pos + 1, 2), Field("image.top", pos + 3, 2), Field("image.width", pos + 5, 2),
               Field("image.height", pos + 7, 2), Field("image.packed", pos + 9, 1)]
    pos += 10 + (3 << ((d[pos + 9] & 7) + 1) if d[pos + 9] & 0x80 else 0)
    return fields + [Field("image.lzwsize", pos, 1), Field("image.block", pos + 1, 1)]


def gif_end(d):
    return gif_fields(d)[-1].offset + 1


def jpeg_segments(d):
    pos = 2
    while pos + 4 <= len(d) and d[pos] == 0xFF:
        marker, n = d[pos + 1], be(d, pos + 2, 2)
        yield marker, pos
        if marker == 0xDA:
            return
        pos += 2 + n


def jpeg_fields(d):
    fields = []
    for marker, pos in jpeg_segments(d):
        p = "%02X@%d." % (marker, pos)
        fields.append(Field(p + "length", pos + 2, 2, ">"))
        if marker in (0xC0, 0xC1, 0xC2):
            fields += [Field(p + "precision", pos + 4, 1), Field(p + "height", pos + 5, 2, ">"),
                       Field(p + "width", pos + 7, 2, ">"), Field(p + "components", pos + 9, 1)]
            for c in range(d[pos + 9]):
                q = pos + 10 + 3 * c
                fields += [Field(p + "c%d.id" % c, q, 1), Field(p + "c%d.sampling" % c, q + 1, 1),
                           Field(p + "c%d.table" % c, q + 2, 1)]
        elif marker in (0xC4, 0xDB):
            fields.append(Field(p + "class", pos + 4, 1))
        elif marker == 0xDD:
            fields.append(Field(p + "interval", pos + 4, 2, ">"))
        elif marker == 0xDA:
            n = d[pos + 4]
            fields.append(Field(p + "components", pos + 4, 1))
            for c in range(n):
                fields += [Field(p + "c%d.id" % c, pos + 5 + 2 * c, 1), Field(p + "c%d.tables" % c, pos + 6 + 2 * c, 1)]
            q = pos + 5 + 2 * n
            fields += [Field(p + "Ss", q, 1), Field(p + "Se", q + 1, 1), Field(p + "AhAl", q + 2, 1)]
    return fields


def exif_app1(orientation):
    ifd = struct.pack("<H", 2) + struct.pack("<HHII", 0x010F, 2, 4, 0x00534554) + \
        struct.pack("<HHIHH", 0x0112, 3, 1, orientation, 0) + b"\0\0\0\0"
    body = b"Exif\0\0II*\0" + struct.pack("<I", 8) + ifd
    return b"\xff\xe1" + struct.pack(">H", len(body) + 2) + body


def jpeg_exif_seed(tmp):
    """A JPEG with a JFIF density, an EXIF orientation of 6 (turned clockwise) and a comment."""
    d = convert(tmp, "-density", "72", "-units", "PixelsPerInch", "-comment", "a comment", "-quality", "80", "JPEG:")
    at = 4 + be(d, 4, 2)
    comment = b"a comment"
    return d[:at] + exif_app1(6) + b"\xff\xfe" + struct.pack(">H", len(comment) + 2) + comment + d[at:]


def jpeg_exif_fields(d):
    fields = jpeg_fields(d)
    for marker, pos in jpeg_segments(d):
        body = pos + 4
        if marker == 0xE0:
            fields += [Field("JFIF.units", body + 7, 1), Field("JFIF.xdensity", body + 8, 2, ">"),
                       Field("JFIF.ydensity", body + 10, 2, ">"), Field("JFIF.thumbwidth", body + 12, 1),
                       Field("JFIF.thumbheight", body + 13, 1)]
        elif marker == 0xE1 and d[body:body + 6] == b"Exif\0\0":
            t = body + 6
            fields += [Field("EXIF.byteorder", t, 2), Field("EXIF.magic", t + 2, 2), Field("EXIF.ifd", t + 4, 4),
                       Field("EXIF.entries", t + 8, 2)]
            for i in range(2):
                e = t + 10 + 12 * i
                fields += [Field("EXIF.entry%d.tag" % i, e, 2), Field("EXIF.entry%d.type" % i, e + 2, 2),
                           Field("EXIF.entry%d.count" % i, e + 4, 4), Field("EXIF.entry%d.value" % i, e + 8, 4)]
    return fields


def jpeg_exif_declared(d):
    """The frame's size, its sides swapped when the EXIF orientation (the first SHORT entry of
    tag 0x112 of the first directory, 1 to 8) turns it by a quarter."""
    size = jpeg_declared(d)
    if not size:
        return None
    orientation = 1
    for marker, pos in jpeg_segments(d):
        n = be(d, pos + 2, 2) - 2
        t, tn = pos + 10, n - 6
        if marker != 0xE1 or n < 14 or d[pos + 4:pos + 10] != b"Exif\0\0" or pos + 4 + n > len(d):
            continue
        order = {b"II*\0": "little", b"MM\0*": "big"}.get(d[t:t + 4])
        if order:
            get = lambda at, w: int.from_bytes(d[t + at:t + at + w], order)
            ifd = get(4, 4)
            if ifd <= tn and tn - ifd >= 2:
                for i in range(get(ifd, 2)):
                    e = ifd + 2 + 12 * i
                    if e + 12 > tn:
                        break
                    if get(e, 2) == 0x112 and get(e + 2, 2) == 3:
                        if 1 <= get(e + 8, 2) <= 8:
                            orientation = get(e + 8, 2)
                        break
        break
    return size[::-1] if orientation >= 5 else size


def jpeg_end(d):
    last = list(jpeg_segments(d))[-1][1]
    return last + 2 + be(d, last + 2, 2)


def jpeg_declared(d):
    for marker, pos in jpeg_segments(d):
        if marker in (0xC0, 0xC1, 0xC2) and pos + 9 <= len(d):
            return (be(d, pos + 7, 2), be(d, pos + 5, 2))
    return None


def webp_fields(d):
    fields = [Field("RIFF.size", 4, 4), Field("chunk.size", 16, 4)]
    kind = d[12:16]
    if kind == b"VP8 ":
        fields += [Field("VP8.frametag", 20, 3), Field("VP8.startcode", 23, 3), Field("VP8.width", 26, 2),
                   Field("VP8.height", 28, 2)]
    elif kind == b"VP8L":
        fields += [Field("VP8L.signature", 20, 1), Field("VP8L.sizes", 21, 4)]
    else:
        fields += [Field("VP8X.flags", 20, 4), Field("VP8X.width-1", 24, 3), Field("VP8X.height-1", 27, 3)]
        pos = 30
        while pos + 8 <= len(d):
            name = d[pos:pos + 4].decode("latin-1").strip()
            fields.append(Field("%s@%d.size" % (name, pos), pos + 4, 4))
            if name == "ALPH":
                fields.append(Field("ALPH.flags", pos + 8, 1))
            if name in ("VP8", "VP8L"):
                break
            pos += 8 + ((le(d, pos + 4, 4) + 1) & ~1)
    return fields


def webp_end(d):
    return {b"VP8 ": 30, b"VP8L": 25}.get(d[12:16], max(f.offset + f.width for f in webp_fields(d)) + 10)


def webp_declared(d):
    kind = d[12:16]
    if kind == b"VP8 " and len(d) >= 30:
        return (le(d, 26, 2) & 0x3FFF, le(d, 28, 2) & 0x3FFF)
    if kind == b"VP8L" and len(d) >= 25:
        v = le(d, 21, 4)
        return ((v & 0x3FFF) + 1, ((v >> 14) & 0x3FFF) + 1)
    if len(d) >= 30:
        return (le(d, 24, 3) + 1, le(d, 27, 3) + 1)
    return None


TGA = [Field("idlength", 0, 1), Field("colormaptype", 1, 1), Field("imagetype", 2, 1),
       Field("cmap.first", 3, 2), Field("cmap.length", 5, 2), Field("cmap.depth", 7, 1),
       Field("xorigin", 8, 2), Field("yorigin", 10, 2), Field("width", 12, 2), Field("height", 14, 2),
       Field("depth", 16, 1), Field("descriptor", 17, 1)]


def tga_end(d):
    return 18 + d[0] + (le(d, 5, 2) * ((d[7] + 7) // 8) if d[1] else 0)


def tiff_fields(d):
    """The header and every entry of the first directory (tag, type, count, value)."""
    ifd = le(d, 4, 4)
    fields = [Field("byteorder", 0, 2), Field("magic", 2, 2), Field("ifdoffset", 4, 4), Field("entries", ifd, 2)]
    for i in range(le(d, ifd, 2)):
        at, tag = ifd + 2 + 12 * i, le(d, ifd + 2 + 12 * i, 2)
        fields += [Field("tag%d.type" % tag, at + 2, 2), Field("tag%d.count" % tag, at + 4, 4),
                   Field("tag%d.value" % tag, at + 8, 4)]
    return fields


def tiff_declared(d):
    if len(d) < 8 or d[:4] != b"II*\0":
        return None
    ifd, size = le(d, 4, 4), {}
    for i in range(le(d, ifd, 2) if ifd + 2 <= len(d) else 0):
        at = ifd + 2 + 12 * i
        if at + 12 > len(d):
            return None
        if le(d, at, 2) in (256, 257):
            size[le(d, at, 2)] = le(d, at + 8, 2 if le(d, at + 2, 2) == 3 else 4)
    return (size[256], size[257]) if len(size) == 2 else None


ICO = [Field("reserved", 0, 2), Field("type", 2, 2), Field("count", 4, 2), Field("entry.width", 6, 1),
       Field("entry.height", 7, 1), Field("entry.colors", 8, 1), Field("entry.planes", 10, 2),
       Field("entry.bitcount", 12, 2), Field("entry.bytes", 14, 4), Field("entry.offset", 18, 4),
       Field("image.biSize", 22, 4), Field("image.biWidth", 26, 4), Field("image.biHeight", 30, 4),
       Field("image.biPlanes", 34, 2), Field("image.biBitCount", 36, 2), Field("image.biCompression", 38, 4),
       Field("image.biSizeImage", 42, 4), Field("image.biClrUsed", 54, 4)]


def hdr_fields(d):
    """The size line's two numbers, as text, and the first row's run-length header."""
    line = d.index(b"\n\n") + 2
    end = d.index(b"\n", line)
    y, x = line + 3, d.index(b"+X ", line) + 3
    return [TextField("Y", y, d.index(b" ", y) - y), TextField("X", x, end - x), Field("row.marker", end + 1, 2),
            Field("row.width", end + 3, 2, ">"), Field("row.firstrun", end + 5, 1)]


def hdr_declared(d):
    try:
        line = d[d.index(b"\n\n") + 2:].split(b"\n", 1)[0].split()
        return (int(line[3]), int(line[1]))
    except (ValueError, IndexError):
        return None


PSD = [Field(n, o, w, ">") for n, o, w in (
    ("version", 4, 2), ("channels", 12, 2), ("height", 14, 4), ("width", 18, 4), ("depth", 22, 2), ("mode", 24, 2),
    ("colormodelength", 26, 4))]


def psd_fields(d):
    at = 30 + be(d, 26, 4)
    fields = PSD + [Field("resourceslength", at, 4, ">")]
    at += 4 + be(d, at, 4)
    return fields + [Field("layerslength", at, 4, ">"), Field("compression", at + 4 + be(d, at, 4), 2, ">")]


# ZIP: the local header, the central directory header and the end record of a one-member archive.
def zip_seed(tmp):
    src = os.path.join(tmp, "zsrc")
    os.makedirs(src, exist_ok=True)
    with open(os.path.join(src, "a.txt"), "wb") as f:
        f.write(b"a text that is there twice, a text that is there twice\r\n" * 3)
    out = os.path.join(tmp, "a.zip")
    run("zip", "-q", "-X", out, "a.txt", cwd=src)
    return open(out, "rb").read()


def zip_fields(d):
    fields = [Field("local." + n, o, w) for n, o, w in (
        ("signature", 0, 4), ("version", 4, 2), ("flags", 6, 2), ("method", 8, 2), ("time", 10, 2),
        ("date", 12, 2), ("crc", 14, 4), ("csize", 18, 4), ("usize", 22, 4), ("namelen", 26, 2),
        ("extralen", 28, 2))]
    cd = d.rfind(b"PK\x01\x02")
    fields += [Field("central." + n, cd + o, w) for n, o, w in (
        ("signature", 0, 4), ("made", 4, 2), ("version", 6, 2), ("flags", 8, 2), ("method", 10, 2),
        ("crc", 16, 4), ("csize", 20, 4), ("usize", 24, 4), ("namelen", 28, 2), ("extralen", 30, 2),
        ("commentlen", 32, 2), ("disk", 34, 2), ("internal", 36, 2), ("external", 38, 4),
        ("offset", 42, 4))]
    end = d.rfind(b"PK\x05\x06")
    fields += [Field("end." + n, end + o, w) for n, o, w in (
        ("signature", 0, 4), ("disk", 4, 2), ("cddisk", 6, 2), ("diskentries", 8, 2), ("entries", 10, 2),
        ("cdsize", 12, 4), ("cdoffset", 16, 4), ("commentlen", 20, 2))]
    return fields


def archive_seed(tmp, make, name):
    """An archive of two small members (one in a folder) made by make(out, cwd)."""
    src = os.path.join(tmp, "asrc")
    shutil.rmtree(src, ignore_errors=True)
    os.makedirs(os.path.join(src, "sub"))
    with open(os.path.join(src, "sub", "a.txt"), "wb") as f:
        f.write(b"a text that is there twice, a text that is there twice\r\n")
    with open(os.path.join(src, "b.txt"), "wb") as f:
        f.write(b"b")
    for p in ("sub/a.txt", "b.txt", "sub"):
        os.utime(os.path.join(src, p), (1714979290, 1714979290))
    out = os.path.join(tmp, name)
    make(out, src)
    return open(out, "rb").read()


def lzh_fields(d):
    level = d[20]
    if level == 2:
        fields = [Field("headersize", 0, 2), Field("packed", 7, 4), Field("original", 11, 4),
                  Field("time", 15, 4), Field("attribute", 19, 1), Field("level", 20, 1), Field("filecrc", 21, 2),
                  Field("os", 23, 1), Field("extsize", 24, 2), Field("headercrc", 27, 2), Field("ext1size", 29, 2)]
    else:
        fields = [Field("headersize", 0, 1), Field("checksum", 1, 1), Field("packed", 7, 4),
                  Field("original", 11, 4), Field("time", 15, 4), Field("attribute", 19, 1),
                  Field("level", 20, 1), Field("namelen", 21, 1)]
    return fields + [Field("method", 2, 5)]


def crc16(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def lzh_fix(d, field):
    """The header's sum (levels 0 and 1) or CRC (level 2) made right."""
    if field.name in ("checksum", "headercrc") or len(d) < 22:
        return d
    if d[20] == 2:
        # The CRC of the whole header is in its common extension (type 0), its field 0 meanwhile.
        n, pos = le(d, 0, 2), 24
        if n > len(d) or n < 26:
            return d
        h = bytearray(d[:n])
        while 0 < le(h, pos, 2) and pos + 5 <= n:
            if h[pos + 2] == 0:
                h[pos + 3:pos + 5] = b"\0\0"
                h[pos + 3:pos + 5] = struct.pack("<H", crc16(h))
                break
            pos += le(h, pos, 2)
        return bytes(h) + d[n:]
    n = d[0] + 2
    if n > len(d):
        return d
    return d[:1] + bytes([sum(d[2:n]) & 0xFF]) + d[2:]


def lzh_end(d):
    return le(d, 0, 2) if d[20] == 2 else d[0] + 2


def sevenzip_fix(d, field):
    if field.name == "starthdrcrc" or len(d) < 32:
        return d
    return d[:8] + struct.pack("<I", zlib.crc32(d[12:32])) + d[12:]


SEVENZIP = [Field("major", 6, 1), Field("minor", 7, 1), Field("starthdrcrc", 8, 4), Field("nextoffset", 12, 8),
            Field("nextsize", 20, 8), Field("nextcrc", 28, 4)]


def tar_fix(d, field):
    if field.name == "chksum" or len(d) < 512:
        return d
    h = bytearray(d[:512])
    h[148:156] = b" " * 8
    h[148:156] = b"%06o\0 " % sum(h)
    return bytes(h) + d[512:]


TAR = [TextField("mode", 100, 8, 8), TextField("uid", 108, 8, 8), TextField("gid", 116, 8, 8),
       TextField("size", 124, 12, 8), TextField("mtime", 136, 12, 8), TextField("chksum", 148, 8, 8),
       Field("typeflag", 156, 1), Field("magic", 257, 6), TextField("devmajor", 329, 8, 8),
       TextField("devminor", 337, 8, 8)]


def cab_fields(d):
    files = le(d, 16, 4)
    return [Field(n, o, w) for n, o, w in (
        ("cbCabinet", 8, 4), ("reserved2", 12, 4), ("coffFiles", 16, 4), ("versionMinor", 24, 1),
        ("versionMajor", 25, 1), ("cFolders", 26, 2), ("cFiles", 28, 2), ("flags", 30, 2), ("setID", 32, 2),
        ("iCabinet", 34, 2), ("folder.coffCabStart", 36, 4), ("folder.cCFData", 40, 2),
        ("folder.typeCompress", 42, 2), ("file.cbFile", files, 4), ("file.uoffFolderStart", files + 4, 4),
        ("file.iFolder", files + 8, 2), ("file.attribs", files + 14, 2))]


def cab_end(d):
    data = le(d, 36, 4)
    return data + 8


def rar_fields(d):
    if d[:7] == b"Rar!\x1a\x07\x01":
        # RAR 5: the main header's CRC and the first bytes of its variable-length numbers, as bytes.
        return [Field("main.crc", 8, 4)] + [Field("main.byte%d" % i, 12 + i, 1) for i in range(6)] + \
               [Field("file.crc", 12 + 1 + d[12], 4)] + \
               [Field("file.byte%d" % i, 17 + d[12] + i, 1) for i in range(10)]
    return [Field(n, o, w) for n, o, w in (
        ("marker.crc", 0, 2), ("archive.crc", 7, 2), ("archive.type", 9, 1), ("archive.flags", 10, 2),
        ("archive.size", 12, 2), ("file.crc", 20, 2), ("file.type", 22, 1), ("file.flags", 23, 2),
        ("file.headsize", 25, 2), ("file.packsize", 27, 4), ("file.unpsize", 31, 4), ("file.hostos", 35, 1),
        ("file.filecrc", 36, 4), ("file.time", 40, 4), ("file.unpver", 44, 1), ("file.method", 45, 1),
        ("file.namesize", 46, 2), ("file.attr", 48, 4))]


def rar_fix(d, field):
    """RAR 4: the archive and file headers' CRCs (the low half of a CRC-32 of the header from
    its type on) made right."""
    if d[:7] == b"Rar!\x1a\x07\x01" or field.name.endswith("crc") or len(d) < 27:
        return d
    out = bytearray(d)
    for at in (7, 7 + le(d, 12, 2)):
        n = le(d, at + 5, 2)
        if n < 7 or at + n > len(d):
            break
        out[at:at + 2] = struct.pack("<H", zlib.crc32(bytes(out[at + 2:at + n])) & 0xFFFF)
    return bytes(out)


def rar_end(d):
    f = rar_fields(d)[-1]
    return f.offset + f.width + 16


PVD = 32768
ISO = [Field(n, PVD + o, w, e) for n, o, w, e in (
    ("type", 0, 1, "<"), ("version", 6, 1, "<"), ("spacesize.le", 80, 4, "<"), ("spacesize.be", 84, 4, ">"),
    ("setsize.le", 120, 2, "<"), ("sequence.le", 124, 2, "<"), ("blocksize.le", 128, 2, "<"),
    ("blocksize.be", 130, 2, ">"), ("pathtable.size.le", 132, 4, "<"), ("pathtable.l", 140, 4, "<"),
    ("pathtable.m", 148, 4, ">"), ("root.length", 156, 1, "<"), ("root.extattr", 157, 1, "<"),
    ("root.extent.le", 158, 4, "<"), ("root.extent.be", 162, 4, ">"), ("root.size.le", 166, 4, "<"),
    ("root.size.be", 170, 4, ">"), ("root.flags", 181, 1, "<"), ("root.namelen", 188, 1, "<"))]


def iso_cuts(d):
    """Every 2048 bytes through the system area, every byte of the descriptor's fields, then
    every 16 bytes to the end of the descriptor."""
    return list(range(0, PVD, 2048)) + list(range(PVD, PVD + 192)) + list(range(PVD + 192, PVD + 2048 + 1, 16))


def rar_seed(name):
    def seed(tmp):
        src = subprocess.run([os.path.join(ROOT, "scripts", "debsrc"), "libarchive"], check=True,
                             capture_output=True, text=True).stdout.strip().splitlines()[-1]
        out = os.path.join(tmp, name)
        subprocess.run([sys.executable, "-W", "ignore", "-c",
                        "import sys, uu; uu.decode(sys.argv[1], sys.argv[2])",
                        os.path.join(src, "libarchive", "test", "test_read_format_" + name + ".uu"), out], check=True)
        return open(out, "rb").read()
    return seed


def fixed(fields):
    return lambda d: fields


def span(fields):
    return lambda d: max(f.offset + f.width for f in fields)


class Format:
    def __init__(self, name, ext, seed, fields, end=None, declared=None, fix=None, cuts=None, reader=""):
        self.name, self.ext, self.seed, self.fields = name, ext, seed, fields
        self.end = end or (lambda d: max(f.offset + f.width for f in fields(d)))
        self.declared = declared or (lambda d: None)
        self.fix = fix or (lambda d, f: d)
        self.cuts = cuts
        self.reader = reader


FORMATS = [
    # The program's own readers.
    Format("bmp-info", "bmp", lambda t: convert(t, "-type", "TrueColor", "BMP3:"), fixed(BMP_FILE + BMP_INFO),
           declared=bmp_declared, reader="tovix BMP"),
    Format("bmp-palette", "bmp", lambda t: convert(t, "-colors", "6", "-type", "Palette", "BMP3:"),
           fixed(BMP_FILE + BMP_INFO), end=lambda d: le(d, 10, 4), declared=bmp_declared, reader="tovix BMP"),
    Format("bmp-core", "bmp", lambda t: convert(t, "-type", "TrueColor", "BMP2:"), fixed(BMP_FILE + BMP_CORE),
           declared=bmp_declared, reader="tovix BMP"),
    Format("bmp-rle8", "bmp", lambda t: convert(t, "-colors", "6", "-compress", "RLE", "BMP3:"),
           fixed(BMP_FILE + BMP_INFO), end=lambda d: le(d, 10, 4) + 8, declared=bmp_declared, reader="tovix BMP"),
    Format("bmp-rle4", "bmp", rle4_bitmap, fixed(BMP_FILE + BMP_INFO), end=lambda d: le(d, 10, 4) + 8,
           declared=bmp_declared, reader="tovix BMP"),
    Format("bmp-bitfields", "bmp", lambda t: convert(t, "-define", "bmp:subtype=RGB565", "BMP:"),
           fixed(BMP_FILE + BMP_INFO + BMP_MASKS), end=lambda d: le(d, 10, 4), declared=bmp_declared,
           reader="tovix BMP"),
    Format("ppm-p6", "ppm", lambda t: convert(t, "-depth", "8", "PPM:"), ppm_fields,
           end=lambda d: d.index(b"\n", d.index(b"\n", 3) + 1) + 1, declared=ppm_declared, reader="tovix PPM"),
    Format("ppm-p5", "pgm", lambda t: convert(t, "-colorspace", "Gray", "-depth", "8", "PGM:"), ppm_fields,
           end=lambda d: d.index(b"\n", d.index(b"\n", 3) + 1) + 1, declared=ppm_declared, reader="tovix PPM"),
    Format("q0-fal", "q0", lambda t: q0_seed(t, b"TOVIX raw size\n"), q0_fields, end=len,
           declared=lambda d: q0_declared(d, True), reader="tovix raw"),
    Format("rgb-ipr", "rgb", lambda t: q0_seed(t, b""), q0_fields, end=len,
           declared=lambda d: q0_declared(d, False), reader="tovix raw"),
    Format("catalog", "tvx", catalog_seed, catalog_fields, end=len, reader="tovix catalog"),
    # stb.plg
    Format("png", "png", lambda t: convert(t, "PNG24:"), png_fields, end=png_end, declared=png_declared,
           fix=png_fix, reader="stb.plg"),
    Format("png-palette", "png", lambda t: convert(t, "-colors", "5", "PNG8:"), png_fields, end=png_end,
           declared=png_declared, fix=png_fix, reader="stb.plg"),
    Format("png-text", "png", png_text_seed, png_text_fields, end=png_end, declared=png_declared, fix=png_fix,
           reader="stb.plg"),
    Format("gif", "gif", lambda t: convert(t, "-colors", "6", "GIF:"), gif_fields, end=gif_end,
           declared=lambda d: (le(d, 6, 2), le(d, 8, 2)) if len(d) >= 10 else None, reader="stb.plg"),
    Format("jpeg", "jpg", lambda t: convert(t, "-quality", "80", "JPEG:"), jpeg_fields, end=jpeg_end,
           declared=jpeg_declared, reader="stb.plg"),
    Format("jpeg-progressive", "jpg", lambda t: convert(t, "-quality", "80", "-interlace", "JPEG", "JPEG:"),
           jpeg_fields, end=jpeg_end, declared=jpeg_declared, reader="stb.plg"),
    Format("jpeg-exif", "jpg", jpeg_exif_seed, jpeg_exif_fields, end=jpeg_end, declared=jpeg_exif_declared,
           reader="stb.plg"),
    Format("webp-vp8", "webp", lambda t: convert(t, "-quality", "80", "WEBP:"), webp_fields, end=webp_end,
           declared=webp_declared, reader="stb.plg"),
    Format("webp-vp8l", "webp", lambda t: convert(t, "-define", "webp:lossless=true", "WEBP:"), webp_fields,
           end=webp_end, declared=webp_declared, reader="stb.plg"),
    Format("webp-vp8x", "webp", lambda t: convert(t, "-alpha", "set", "-channel", "A", "-evaluate", "set", "50%",
                                                  "WEBP:"), webp_fields, end=webp_end, declared=webp_declared,
           reader="stb.plg"),
    Format("tga", "tga", lambda t: convert(t, "TGA:"), fixed(TGA), end=tga_end,
           declared=lambda d: (le(d, 12, 2), le(d, 14, 2)) if len(d) >= 16 else None, reader="stb.plg"),
    Format("tga-palette", "tga", lambda t: convert(t, "-colors", "6", "-type", "Palette", "TGA:"), fixed(TGA),
           end=tga_end, declared=lambda d: (le(d, 12, 2), le(d, 14, 2)) if len(d) >= 16 else None, reader="stb.plg"),
    Format("hdr", "hdr", lambda t: convert(t, "HDR:"), hdr_fields, end=lambda d: hdr_fields(d)[-1].offset + 1,
           declared=hdr_declared, reader="stb.plg"),
    Format("psd", "psd", lambda t: convert(t, "PSD:"), psd_fields, end=lambda d: psd_fields(d)[-1].offset + 2,
           declared=lambda d: (be(d, 18, 4), be(d, 14, 4)) if len(d) >= 22 else None, reader="stb.plg"),
    Format("tga-rle", "tga", lambda t: convert(t, "-compress", "RLE", "TGA:"), fixed(TGA), end=tga_end,
           declared=lambda d: (le(d, 12, 2), le(d, 14, 2)) if len(d) >= 16 else None, reader="stb.plg"),
    # wic.plg: the formats it offers (those no other reader takes), through the system's codecs.
    Format("tiff", "tif", lambda t: convert(t, "-depth", "8", "-compress", "none", "TIFF:"), tiff_fields,
           end=lambda d: le(d, 4, 4) + 2 + 12 * le(d, le(d, 4, 4), 2) + 4, declared=tiff_declared, reader="wic.plg"),
    Format("ico", "ico", lambda t: convert(t, "ICO:"), fixed(ICO), end=lambda d: 62, reader="wic.plg"),
    # zip.plg
    Format("zip", "zip", zip_seed, zip_fields, end=len, reader="zip.plg"),
    # libarchive.plg
    Format("lzh", "lzh", lambda t: archive_seed(t, lambda o, c: run("jlha", "a", o, "sub/a.txt", "b.txt", cwd=c,
                                                                    env=dict(os.environ, LC_ALL="C.UTF-8")),
                                                "a.lzh"), lzh_fields, end=lzh_end, fix=lzh_fix, reader="libarchive.plg"),
    Format("7z", "7z", lambda t: archive_seed(t, lambda o, c: run("7z", "a", "-t7z", "-ms=on", o, "sub/a.txt",
                                                                  "b.txt", cwd=c), "a.7z"),
           fixed(SEVENZIP), end=lambda d: 32, fix=sevenzip_fix, reader="libarchive.plg"),
    Format("tar", "tar", lambda t: archive_seed(t, lambda o, c: run("tar", "--format=ustar", "-cf", o, "sub/a.txt",
                                                                    "b.txt", cwd=c), "a.tar"),
           fixed(TAR), end=lambda d: 512, fix=tar_fix, reader="libarchive.plg"),
    Format("cab", "cab", lambda t: archive_seed(t, lambda o, c: run("gcab", "-c", "-z", o, "sub/a.txt", "b.txt",
                                                                    cwd=c), "a.cab"),
           cab_fields, end=cab_end, reader="libarchive.plg"),
    Format("rar4", "rar", rar_seed("rar.rar"), rar_fields, end=rar_end, fix=rar_fix, reader="libarchive.plg"),
    Format("rar5", "rar", rar_seed("rar5_stored.rar"), rar_fields, end=rar_end, reader="libarchive.plg"),
    Format("iso", "iso", lambda t: archive_seed(t, lambda o, c: run("xorriso", "-report_about", "SORRY", "-as", "mkisofs", "-quiet", "-o", o,
                                                                    "sub/a.txt", "b.txt", cwd=c), "a.iso"),
           fixed(ISO), end=lambda d: PVD + 2048, cuts=iso_cuts, reader="libarchive.plg"),
]


def cases(fmt, data):
    """(what, bytes) of every cut and every field change."""
    end = fmt.end(data)
    cuts = fmt.cuts(data) if fmt.cuts else list(range(0, end + 1)) + [end + 1, end + 7, end + 64]
    for n in sorted(set(c for c in cuts if c < len(data))):
        yield "cut=%d" % n, data[:n]
    for field in fmt.fields(data):
        if field.offset + field.width > len(data):
            continue
        for what, changed in field.mutations(data):
            if changed != data:
                yield what, fmt.fix(changed, field)


def write(out, fmt, tmp):
    folder = os.path.join(out, fmt.name)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    seed = fmt.seed(tmp)
    side = None
    if isinstance(seed, dict):  # a raw picture: the cases change its size file
        side, pixels, seed = (".fal" if fmt.ext == "q0" else ".ipr"), seed["pixels"], seed["size"]
    rows = []
    for i, (what, data) in enumerate([("seed", seed)] + list(cases(fmt, seed))):
        name = "%04d.%s" % (i, fmt.ext)
        if fmt.name == "catalog":
            os.makedirs(os.path.join(folder, "%04d" % i))
            name = "%04d/_thumbnl.tvx" % i
        if side:
            with open(os.path.join(folder, name[:-len(fmt.ext) - 1] + side), "wb") as f:
                f.write(data)
            data = pixels
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        size = fmt.declared(data if not side else open(os.path.join(folder, name[:-len(fmt.ext) - 1] + side),
                                                        "rb").read())
        rows.append("%s\t%s\t%s\n" % (name, what, "%dx%d" % size if size else "-"))
    with open(os.path.join(folder, "cases.tsv"), "w") as f:
        f.writelines(rows)
    return len(rows)


def table():
    tmp = tempfile.mkdtemp()
    try:
        for fmt in FORMATS:
            seed = fmt.seed(tmp)
            if isinstance(seed, dict):
                seed = seed["size"]
            print("%s (%s; header ends at %d of %d bytes)" % (fmt.name, fmt.reader, fmt.end(seed), len(seed)))
            for f in fmt.fields(seed):
                print("  %6d  %d  %-4s %s" % (f.offset, f.width, {"<": "LE", ">": "BE"}.get(f.endian, f.endian),
                                               f.name))
    finally:
        shutil.rmtree(tmp)


def main(argv):
    if argv[1:2] == ["--table"]:
        table()
        return 0
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    out, wanted = argv[1], set(argv[2:])
    tmp = tempfile.mkdtemp()
    try:
        for fmt in FORMATS:
            if not wanted or fmt.name in wanted or fmt.reader in wanted:
                write(out, fmt, tmp)
    finally:
        shutil.rmtree(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

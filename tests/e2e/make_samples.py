#!/usr/bin/env python3
"""Draws the pictures in samples/ (run from anywhere; rewrites them):
  sunset-24.bmp   160x120, 24 bits: sky gradient, a sun, hills
  tiles-8.bmp     192x144, 8 bits with a 256-entry palette: coloured tiles and a ring
  stripes.ppm      96x64, binary PPM (P6): diagonal stripes over a gradient
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))),
                   "samples")


def bmp(path, w, h, bits, rows, palette=None):
    """rows: bottom-up list of bytes per row, unpadded."""
    stride = (w * bits // 8 + 3) & ~3
    pal = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette or [])
    data = b"".join(r + b"\0" * (stride - len(r)) for r in rows)
    off = 14 + 40 + len(pal)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off))
        f.write(struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, 0, len(data), 2835, 2835,
                            len(palette or []), 0))
        f.write(pal + data)


def sunset():
    w, h = 160, 120
    rows = []
    for y in range(h - 1, -1, -1):  # bottom-up: the last row of the picture comes first
        row = bytearray()
        for x in range(w):
            r, g, b = 255 - y, 120 + y // 2, 90 + y
            if (x - 110) ** 2 + (y - 40) ** 2 < 15 ** 2:
                r, g, b = 255, 230, 60
            if y > 85 + 12 * math.sin(x / 17.0):
                r, g, b = 30, 110 + (x % 20), 40
            row += bytes((b, g, r))
        rows.append(bytes(row))
    bmp(os.path.join(OUT, "sunset-24.bmp"), w, h, 24, rows)


def tiles():
    # Larger than the sunset, which opens before it: under Wine on Xvfb a window lying wholly
    # inside an earlier one is not drawn on the screen.
    w, h = 192, 144
    palette = [((i >> 5) * 255 // 7, ((i >> 2) & 7) * 255 // 7, (i & 3) * 255 // 3)
               for i in range(256)]
    rows = []
    for y in range(h - 1, -1, -1):
        row = bytearray()
        for x in range(w):
            v = ((x // 16) * 37 + (y // 16) * 91) & 0xFF
            d = math.hypot(x - 96, y - 72)
            if 39 < d < 51:
                v = 0xFF
            row.append(v)
        rows.append(bytes(row))
    bmp(os.path.join(OUT, "tiles-8.bmp"), w, h, 8, rows, palette)


def stripes():
    w, h = 96, 64
    px = bytearray()
    for y in range(h):
        for x in range(w):
            if ((x + y) // 8) % 2:
                px += bytes((40, 40, 200))
            else:
                px += bytes((x * 255 // w, y * 255 // h, 128))
    with open(os.path.join(OUT, "stripes.ppm"), "wb") as f:
        # The reader takes exactly three header lines: no comment line.
        f.write(b"P6\n%d %d\n255\n" % (w, h) + bytes(px))


if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    sunset()
    tiles()
    stripes()

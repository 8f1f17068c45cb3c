"""Pictures for the end-to-end tests: BMP files written at test time, the CF_DIB blocks read
back from the clipboard, the screen read from a screenshot, and the colour reductions the
viewer shows on 256-colour displays worked out again here, from their documented arithmetic."""

import os
import struct
import subprocess


def stride(width, bits):
    return ((width * bits + 31) >> 5) * 4


def write_bmp(path, width, height, bits, pixels, palette=None, ppm=(2835, 2835),
              clr_used=None, size_image=None):
    """Writes a BI_RGB bitmap. PIXELS: top-down rows; a row is a list of palette indices (bits
    <= 8) or of (r, g, b) tuples (24 bits). Returns the bottom-up padded rows as bytes, which is
    what a displayed copy of the picture holds."""
    palette = palette or []
    rows = []
    for row in reversed(pixels):
        if bits == 24:
            raw = b"".join(bytes((b, g, r)) for r, g, b in row)
        else:
            acc, raw, n = 0, bytearray(), 0
            for v in row:
                acc = (acc << bits) | v
                n += bits
                if n == 8:
                    raw.append(acc)
                    acc, n = 0, 0
            if n:
                raw.append(acc << (8 - n))
            raw = bytes(raw)
        rows.append(raw + b"\0" * (stride(width, bits) - len(raw)))
    data = b"".join(rows)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    off = 14 + 40 + len(table)
    with open(path, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", off + len(data), 0, 0, off))
        f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0,
                            len(data) if size_image is None else size_image, ppm[0], ppm[1],
                            len(palette) if clr_used is None else clr_used, 0))
        f.write(table + data)
    return data


class Dib:
    """A packed device-independent bitmap (header, colour table, bottom-up rows)."""

    def __init__(self, block):
        (self.size, self.width, self.height, self.planes, self.bits, self.compression,
         self.size_image, self.xppm, self.yppm, self.clr_used,
         self.clr_important) = struct.unpack_from("<IiiHHIIiiII", block)
        self.block = block
        self.table_entries = (1 << self.bits) if self.bits <= 8 else 0
        self.header_bytes = 40 + 4 * self.table_entries
        self.stride = stride(self.width, self.bits)

    def table(self, n=None):
        """[(r, g, b)] of the first N colour entries (all of them by default)."""
        n = self.table_entries if n is None else n
        return [(self.block[40 + 4 * i + 2], self.block[40 + 4 * i + 1], self.block[40 + 4 * i])
                for i in range(n)]

    def rows(self):
        """The bits after the header part."""
        return self.block[self.header_bytes:]

    def row(self, y):
        """Memory row Y (0 = the bottom row of the picture), without its fill bytes."""
        start = self.header_bytes + y * self.stride
        return self.block[start:start + (self.width * self.bits + 7) // 8]


# ---- the fixed 3-3-2 palette and the two reductions to 8 bits -------------------------------

LEVELS8 = (0, 40, 80, 120, 160, 192, 224, 255)
LEVELS4 = (0, 96, 176, 255)
FIXED_PALETTE = [(LEVELS8[(i >> 2) & 7], LEVELS8[i >> 5], LEVELS4[i & 3]) for i in range(256)]
DITHER = ((-15, 1, -11, 5), (9, -7, 13, -3), (-9, 7, -13, 3), (15, -1, 11, -5))


def _clamp(v):
    return 0 if v < 0 else 255 if v > 255 else v


def ordered_dither(rows24, width):
    """The 8-bit indices of the ordered dither for bottom-up rows of (r, g, b)."""
    out = []
    for y, row in enumerate(rows24):
        line = bytearray()
        for x, (r, g, b) in enumerate(row):
            d = DITHER[y % 4][(width - x) % 4]
            bb, gg, rr = _clamp(b + 2 * d), _clamp(g - d), _clamp(r + d)
            line.append((gg & ~31) | ((rr & ~31) >> 3) | (bb >> 6))
        out.append(bytes(line))
    return out


def _asr(v, n):
    return v >> n  # Python's shift of a negative int rounds toward minus infinity, as required


def inverse_map(palette):
    """The 8192-cell table from (r >> 4, g >> 3, b >> 4) to the nearest palette entry."""
    cells = [0] * 8192
    for r in range(16):
        dr = [_asr(kr - 17 * r, 2) ** 2 for kr, _, _ in palette]
        for g in range(32):
            G = 33 * g // 4
            drg = [a + _asr(kg - G, 2) ** 2 for a, (_, kg, _) in zip(dr, palette)]
            best = 0
            for b in range(16):
                ds = [a + _asr(kb - 17 * b, 2) ** 2 for a, (_, _, kb) in zip(drg, palette)]
                # Scanning from the previous cell's choice and taking only a strictly nearer
                # entry ends on the first entry at the least distance, unless the previous
                # choice is among the nearest.
                m = min(ds)
                if m < ds[best]:
                    best = ds.index(m)
                cells[r * 512 + g * 16 + b] = best
    return cells


def _int16(v):
    v &= 0xFFFF
    return v - 0x10000 if v & 0x8000 else v


def error_diffusion(rows24, palette):
    """The 8-bit indices of the error diffusion to PALETTE for bottom-up rows of (r, g, b)."""
    inv = inverse_map(palette)
    width = len(rows24[0]) if rows24 else 0
    q = [[0, 0, 0] for _ in range(width)]  # blue, green, red
    e = [0, 0, 0]
    out = []
    for row in rows24:
        line = bytearray()
        for x, (r, g, b) in enumerate(row):
            want = [_int16(e[0] + b + q[x][0]), _int16(e[1] + g + q[x][1]),
                    _int16(e[2] + r + q[x][2])]
            cb, cg, cr = (_clamp(v) for v in want)
            k = inv[(cr >> 4) * 512 + (cg >> 3) * 16 + (cb >> 4)]
            line.append(k)
            pr, pg, pb = palette[k]
            for c, p in enumerate((pb, pg, pr)):
                err = _asr(want[c] - p, 1)
                e[c] = err
                q[x][c] = _asr(err, 1)
        out.append(bytes(line))
    return out


# ---- the screen ------------------------------------------------------------------------------

class Screen:
    """A screenshot's pixels as (r, g, b)."""

    def __init__(self, png, tmp):
        raw = os.path.join(tmp, "screen.rgb")
        size = subprocess.run(["/usr/bin/convert", png, "-format", "%w %h", "info:"],
                              capture_output=True, text=True, check=True, timeout=60).stdout
        self.width, self.height = (int(v) for v in size.split())
        subprocess.run(["/usr/bin/convert", png, "-depth", "8", "rgb:" + raw], check=True,
                       timeout=60, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(raw, "rb") as f:
            self.data = f.read()

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def area(self, left, top, right, bottom):
        """Top-down rows of the pixels in the rectangle."""
        return [[self.pixel(x, y) for x in range(left, right)] for y in range(top, bottom)]


def adjust_preview(width, height, xppm, yppm, box_w, box_h):
    """The size of the preview of a WIDTH x HEIGHT picture in a BOX_W x BOX_H box: the box fitted
    to the picture's proportions, then the truncated scale factors of the resampling."""
    def div(a, b):  # C division, truncating towards zero
        q = abs(a) // abs(b)
        return q if (a >= 0) == (b >= 0) else -q
    a, b = yppm, xppm
    if a == 0 and b == 0:
        a = b = 1
    if a < 0 or b < 0:
        a = b = 1
    while a < 128 and b < 128:
        a, b = a * 2, b * 2
    while a > 256 or b > 256:
        a, b = a >> 1, b >> 1
    box_w, box_h = max(box_w, 1), max(box_h, 1)
    rw, rh = div(width * a, box_w), div(height * b, box_h)
    if rw <= 0:
        rw = 1
    if rw > rh:
        box_h = div(height * b, rw)
    else:
        box_w = div(width * a, rh)
    box_w, box_h = max(box_w, 1), max(box_h, 1)
    fx, fy = max(_int16(div(box_w * 256, width)), 1), max(_int16(div(box_h * 256, height)), 1)
    return max((width * fx) >> 8, 1), max((height * fy) >> 8, 1)


def glyph_shapes(rows):
    """The distinct shapes of the dark marks on a light area (top-down rows of (r, g, b)), cut
    into lines at the rows without ink and into marks at the columns without ink. Text drawn
    with a font that has its characters gives many shapes; text of missing glyphs gives the same
    box again and again."""
    ink = [[sum(p) < 3 * 110 for p in row] for row in rows]
    shapes, top = set(), None
    for y in range(len(ink) + 1):
        inked = y < len(ink) and any(ink[y])
        if inked and top is None:
            top = y
        elif not inked and top is not None:
            shapes |= _marks(ink[top:y])
            top = None
    return shapes


def _marks(line):
    width = len(line[0])
    marks, start = set(), None
    for x in range(width + 1):
        col = x < width and any(r[x] for r in line)
        if col and start is None:
            start = x
        elif not col and start is not None:
            cols = [tuple(r[c] for r in line) for c in range(start, x)]
            used = [y for y in range(len(line)) if any(c[y] for c in cols)]
            marks.add(tuple(c[used[0]:used[-1] + 1] for c in cols))
            start = None
    return marks


def light_share(rows):
    """The share of pixels in the rows that are light (a drawn menu, not a black rectangle)."""
    px = [p for row in rows for p in row]
    return sum(1 for p in px if sum(p) > 3 * 160) / max(len(px), 1)

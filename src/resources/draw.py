#!/usr/bin/env python3
"""Draws Tovix's bitmaps, icons and cursors into gfx/ (Python 3, standard library only).

The generated files are committed, so the build never runs this; run it again after changing
a drawing:  python3 src/resources/draw.py
The sizes and colour depths are what the program's windows expect (checked by a unit test).
"""
import math
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "gfx")

# The standard 16-colour palette, in the order of the system's 4-bit DIBs.
VGA = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
       (0, 128, 128), (128, 128, 128), (192, 192, 192), (255, 0, 0), (0, 255, 0),
       (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255)]
MONO = [(0, 0, 0), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, PURPLE, TEAL, GRAY, SILVER, RED, LIME, YELLOW, BLUE, \
    MAGENTA, CYAN, WHITE = range(16)

# Letters of the pixel-art drawings; anything else is an error.
ART = {'.': SILVER, 'k': BLACK, 'w': WHITE, 'g': GRAY, 's': SILVER, 'y': YELLOW, 'o': OLIVE,
       'r': RED, 'm': MAROON, 'b': BLUE, 'n': NAVY, 'c': CYAN, 't': TEAL, 'l': LIME,
       'e': GREEN, 'p': PURPLE, 'M': MAGENTA}


def art(rows, legend=ART):
    width = len(rows[0])
    assert all(len(r) == width for r in rows), rows
    return [[legend[ch] for ch in r] for r in rows]


# ---- file writers ------------------------------------------------------------------------

def dib(pixels, bpp, palette, height_factor=1):
    """BITMAPINFOHEADER + colour table + bottom-up rows padded to 4 bytes."""
    h, w = len(pixels), len(pixels[0])
    stride = ((w * bpp + 31) // 32) * 4
    rows = []
    for row in reversed(pixels):
        bits = 0
        out = bytearray()
        n = 0
        for v in row:
            assert 0 <= v < (1 << bpp)
            bits = (bits << bpp) | v
            n += bpp
            if n == 8:
                out.append(bits)
                bits, n = 0, 0
        if n:
            out.append(bits << (8 - n))
        out.extend(b"\0" * (stride - len(out)))
        rows.append(bytes(out))
    data = b"".join(rows)
    head = struct.pack("<IiiHHIIiiII", 40, w, h * height_factor, 1, bpp, 0, len(data),
                       2835, 2835, len(palette), 0)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return head + table + data


def write_bmp(name, pixels, bpp, palette):
    body = dib(pixels, bpp, palette)
    offset = 14 + 40 + 4 * len(palette)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 14 + len(body), 0, 0, offset) + body)


def icon_image(pixels, bpp, palette, transparent):
    """Image of an icon or cursor: colour DIB (height doubled) followed by its AND mask."""
    body = dib(pixels, bpp, palette, height_factor=2)
    mask = [[1 if t else 0 for t in row] for row in transparent]
    return body + dib(mask, 1, MONO)[40 + 8:]


def write_icon_file(name, kind, images):
    """kind 1 = icon, 2 = cursor; images: (w, h, colours, field1, field2, data)."""
    out = struct.pack("<HHH", 0, kind, len(images))
    offset = 6 + 16 * len(images)
    for w, h, colours, f1, f2, data in images:
        out += struct.pack("<BBBBHHII", w, h, colours if colours < 256 else 0, 0, f1, f2,
                           len(data), offset)
        offset += len(data)
    out += b"".join(img[5] for img in images)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(out)


# ---- helpers for painted pictures ---------------------------------------------------------

def seg_dist(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / float(dx * dx + dy * dy or 1)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def nearest(rgb, palette):
    r, g, b = rgb
    return min(range(len(palette)),
               key=lambda i: (palette[i][0] - r) ** 2 * 3 + (palette[i][1] - g) ** 2 * 4 +
               (palette[i][2] - b) ** 2 * 2)


def dither(rgb_rows, palette):
    """Floyd-Steinberg error diffusion of float RGB rows to palette indices."""
    h, w = len(rgb_rows), len(rgb_rows[0])
    buf = [[list(p) for p in row] for row in rgb_rows]
    out = [[0] * w for _ in range(h)]
    for y in range(h):
        for x in range(w):
            old = [max(0.0, min(255.0, c)) for c in buf[y][x]]
            i = nearest(old, palette)
            out[y][x] = i
            err = [o - n for o, n in zip(old, palette[i])]
            for dx, dy, f in ((1, 0, 7 / 16), (-1, 1, 3 / 16), (0, 1, 5 / 16), (1, 1, 1 / 16)):
                xx, yy = x + dx, y + dy
                if 0 <= xx < w and yy < h:
                    for c in range(3):
                        buf[yy][xx][c] += err[c] * f
    return out


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


# ---- the title picture ----------------------------------------------------------------------

TW, TH = 324, 163
# "Tovix" as thick strokes: (x0, y0, x1, y1) segments and (cx, cy, rx, ry) rings.
STROKE = 9.0
LETTER_SEGS = [(28, 22, 96, 22), (62, 22, 62, 98),             # T
               (168, 50, 188, 98), (188, 98, 208, 50),          # v
               (226, 52, 226, 98),                              # i
               (252, 50, 296, 98), (296, 50, 252, 98)]          # x
LETTER_RINGS = [(132, 74, 22, 24)]                              # o
LETTER_DOTS = [(226, 28, 9)]                                    # dot of the i


def letter_dist(x, y):
    d = min(seg_dist(x, y, *s) for s in LETTER_SEGS)
    for cx, cy, rx, ry in LETTER_RINGS:
        r = math.hypot((x - cx) / rx, (y - cy) / ry)
        d = min(d, abs(r - 1.0) * min(rx, ry))
    for cx, cy, r in LETTER_DOTS:
        d = min(d, max(0.0, math.hypot(x - cx, y - cy) - r + STROKE))
    return d


def in_frame(x, y):
    """The rounded card behind the name."""
    left, top, right, bottom, rad = 6, 40, TW - 7, TH - 7, 22
    if not (left <= x <= right and top <= y <= bottom):
        return False
    cx = min(max(x, left + rad), right - rad)
    cy = min(max(y, top + rad), bottom - rad)
    return math.hypot(x - cx, y - cy) <= rad


def title(dawn):
    """dawn: the first, darker frame shown while the window comes up."""
    sky_top = (10, 20, 90) if dawn else (20, 70, 200)
    sky_low = (120, 70, 120) if dawn else (150, 220, 255)
    sun = (200, 120, 40) if dawn else (255, 250, 150)
    sun_y = 150 if dawn else 128
    rgb, shape, solid = [], [], {}
    for y in range(TH):
        row, srow = [], []
        for x in range(TW):
            d = letter_dist(x + 0.5, y + 0.5)
            ds = letter_dist(x + 0.5 - 4, y + 0.5 - 4)
            inside = in_frame(x, y) or d <= STROKE + 2.5
            srow.append(inside)
            if d <= STROKE:
                # Letters in flat colours with a light rim at the upper left.
                rim = letter_dist(x + 0.5 - 2.5, y + 0.5 - 2.5) > STROKE
                solid[(x, y)] = (WHITE if rim else YELLOW) if not dawn else \
                    (SILVER if rim else OLIVE)
            elif d <= STROKE + 2.5:
                solid[(x, y)] = BLACK
            if not inside or (x, y) in solid:
                row.append((0, 0, 0))
                continue
            t = (y - 40) / float(TH - 40)
            c = mix(sky_top, sky_low, max(0.0, min(1.0, t)))
            sd = math.hypot(x - 162, y - sun_y)
            if sd < 22:
                c = sun
            elif sd < 36:
                c = mix(sun, c, (sd - 22) / 14.0)
            hill1 = 132 + 10 * math.sin(x / 37.0) + 6 * math.sin(x / 13.0 + 1)
            hill2 = 145 + 7 * math.sin(x / 23.0 + 2)
            if y > hill2:
                c = (20, 110, 30) if not dawn else (10, 60, 20)
            elif y > hill1:
                c = (60, 150, 60) if not dawn else (30, 80, 40)
            if ds <= STROKE + 1:
                c = mix(c, (0, 0, 0), 0.6)
            row.append(c)
        rgb.append(row)
        shape.append(srow)
    pix = dither(rgb, VGA)
    for (x, y), v in solid.items():
        pix[y][x] = v
    # Black wherever the mask is transparent, so the picture ORs onto the screen cleanly.
    for y in range(TH):
        for x in range(TW):
            if not shape[y][x]:
                pix[y][x] = BLACK
    mask = [[0 if s else 1 for s in row] for row in shape]
    return pix, mask


# ---- the eye (three 16 x 16 frames: open, half closed, closed) -------------------------------

EYE_OPEN = [
    "................",
    "................",
    "................",
    "................",
    ".....kkkkkk.....",
    "...kkwwnnwwkk...",
    "..kwwwnbbnwwwk..",
    ".kwwwnbkkbnwwwk.",
    ".kwwwnbkkbnwwwk.",
    "..kwwwnbbnwwwk..",
    "...kkwwnnwwkk...",
    ".....kkkkkk.....",
    "................",
    "................",
    "................",
    "................",
]
EYE_HALF = [
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "...kkkkkkkkkk...",
    ".kkggggggggggkk.",
    ".kwwwnbkkbnwwwk.",
    "..kwwwnbbnwwwk..",
    "...kkwwnnwwkk...",
    ".....kkkkkk.....",
    "................",
    "................",
    "................",
    "................",
]
EYE_SHUT = [
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    "................",
    ".kk..........kk.",
    "..kkkkkkkkkkkk..",
    "...k.k.kk.k.k...",
    "..k..k....k..k..",
    "................",
    "................",
    "................",
    "................",
]


# The eye for the 16 x 16 icon (caption, task bar): three 10 x 6 frames, at (5, 3) of it.
EYE_SMALL_OPEN = [
    "..kkkkkk..",
    ".kwwnnwwk.",
    "kwwnkknwwk",
    "kwwnkknwwk",
    ".kwwnnwwk.",
    "..kkkkkk..",
]
EYE_SMALL_HALF = [
    "..........",
    "..kkkkkk..",
    ".kggggggk.",
    "kwwnkknwwk",
    ".kwwnnwwk.",
    "..kkkkkk..",
]
EYE_SMALL_SHUT = [
    "..........",
    "..........",
    "..........",
    "kk......kk",
    ".kkkkkkkk.",
    "..k.kk.k..",
]
SMALL_EYE_AT = (5, 3)


# ---- icons ---------------------------------------------------------------------------------

def framed_scene(n, inset, hill, sun, eye, at):
    """The icon's picture, N x N: a black frame INSET pixels in from the edge with an olive
    mount inside it, around a cyan sky with a yellow sun (centre and radius SUN) above a green
    hill (base, height and wave length HILL), and the eye (art rows) on the sky at AT. What lies
    outside the frame stays silver."""
    pix = [[SILVER] * n for _ in range(n)]
    lo, hi = inset, n - 1 - inset
    base, height, wave = hill
    sx, sy, radius = sun
    for y in range(lo, hi + 1):
        for x in range(lo, hi + 1):
            if x in (lo, hi) or y in (lo, hi):
                pix[y][x] = BLACK
            elif x in (lo + 1, hi - 1) or y in (lo + 1, hi - 1):
                pix[y][x] = OLIVE
            elif y > base + height * math.sin(x / wave):
                pix[y][x] = GREEN
            elif math.hypot(x - sx, y - sy) < radius:
                pix[y][x] = YELLOW
            else:
                pix[y][x] = CYAN
    ex, ey = at
    for y, row in enumerate(art(eye, dict(ART, **{'.': CYAN}))):
        pix[ey + y][ex:ex + len(row)] = row
    return pix


def icon_main():
    """A framed picture (sky, sun, hill) with the eye looking out of it at (15, 5); outside the
    frame the icon is transparent."""
    pix = framed_scene(32, 1, (22, 3, 4.0), (7, 8, 3.5), EYE_OPEN, (15, 5))
    transparent = [[not (1 <= x <= 30 and 1 <= y <= 30) for x in range(32)] for y in range(32)]
    for y in range(32):
        for x in range(32):
            if transparent[y][x]:
                pix[y][x] = BLACK
    mono = [[0 if pix[y][x] in (BLACK, NAVY, BLUE, GREEN, OLIVE, GRAY) else 1
             for x in range(32)] for y in range(32)]
    for y in range(32):
        for x in range(32):
            if transparent[y][x]:
                mono[y][x] = 0
    return pix, mono, transparent


def icon_small():
    """The same framed picture drawn for 16 x 16, with the small eye looking out of it."""
    pix = framed_scene(16, 0, (11, 1.5, 2.0), (3.5, 4, 1.8), EYE_SMALL_OPEN, SMALL_EYE_AT)
    transparent = [[False] * 16 for _ in range(16)]
    return pix, transparent


# The eye frame goes onto the 16-colour icon's cyan sky; the eye strip's own background is
# cyan for that reason.
def eye_strip_on_sky(frames):
    drawn = [art(f, dict(ART, **{'.': CYAN})) for f in frames]
    return [sum((d[y] for d in drawn), []) for y in range(len(drawn[0]))]


PAGE = [
    "................................",
    "......kkkkkkkkkkkkkkkkkk........",
    "......kwwwwwwwwwwwwwwwwkk.......",
    "......kwwwwwwwwwwwwwwwwkwk......",
    "......kwwwwwwwwwwwwwwwwkwwk.....",
    "......kwwwwwwwwwwwwwwwwkwwwk....",
    "......kwwwwwwwwwwwwwwwwkkkkkk...",
    "......kwwnnnnnnnnnnnnwwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnnnwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnnwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnwwwwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnnnwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnnnwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnwwwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnnnnwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwnnnnnnnnnnnnnwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kwwwwwwwwwwwwwwwwwwwwwk...",
    "......kkkkkkkkkkkkkkkkkkkkkkk...",
    "................................",
    "................................",
]


def icon_page():
    pix = art(PAGE, dict(ART, **{'.': BLACK}))
    transparent = [[ch == '.' for ch in row] for row in PAGE]
    return pix, transparent


# ---- cursors (1 bit; hot spot 7, 7) -----------------------------------------------------------

HAND = [
    "......kk........",
    ".....kwwk.kk....",
    ".....kwwkkwwk...",
    ".....kwwkkwwk.kk",
    ".....kwwkkwwkkwwk",
    "..kk.kwwkkwwkkwwk",
    ".kwwkkwwkkwwkkwwk",
    ".kwwwkwwwwwwwwwwk",
    "..kwwwwwwwwwwwwwk",
    "...kwwwwwwwwwwwwk",
    "...kwwwwwwwwwwwk.",
    "....kwwwwwwwwwwk.",
    "....kwwwwwwwwwk..",
    ".....kwwwwwwwwk..",
    ".....kwwwwwwwwk..",
    ".....kkkkkkkkkk..",
]
GRIP = [
    "................",
    "................",
    "................",
    "................",
    ".....kkkkkkk.....",
    "....kwwkwwkwkk...",
    "....kwwkwwkwwkk..",
    "..kkkwwwwwwwwwk..",
    ".kwwkwwwwwwwwwk..",
    ".kwwwwwwwwwwwwk..",
    "..kwwwwwwwwwwwk..",
    "...kwwwwwwwwwk...",
    "....kwwwwwwwwk...",
    ".....kwwwwwwwk...",
    ".....kwwwwwwwk...",
    ".....kkkkkkkkk...",
]


def cursor(rows):
    """'k' black, 'w' white, anything else transparent; drawn into the top-left of 32 x 32."""
    pix = [[0] * 32 for _ in range(32)]
    transparent = [[True] * 32 for _ in range(32)]
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch in 'kw':
                pix[y][x] = 1 if ch == 'w' else 0
                transparent[y][x] = False
    return pix, transparent


# ---- toolbar buttons (drawn on the button face colour) ---------------------------------------

OPEN = [
    "....................",
    "....................",
    "...........kkk......",
    "..........k...k.k...",
    "...kkkk........kk...",
    "..kyyyyk......kkk...",
    "..kyyyyykkkkkk......",
    "..kywywywywyk.......",
    "..kwywkkkkkkkkkkk...",
    "..kywkyyyyyyyyyk....",
    "..kwkyyyyyyyyyk.....",
    "..kkyyyyyyyyyk......",
    "..kkkkkkkkkkk.......",
    "....................",
    "....................",
    "....................",
]
CLOSE = [
    "....................",
    "....................",
    "....kkkkkkkkkkk.....",
    "....kwwwwwwwwwk.....",
    "....kwwwwwwwwwk.....",
    "....kwwwrwwrwwk.....",
    "....kwwwrrrrwwk.....",
    "....kwwwwrrwwwk.....",
    "....kwwwrrrrwwk.....",
    "....kwwwrwwrwwk.....",
    "....kwwwwwwwwwk.....",
    "....kwwwwwwwwwk.....",
    "....kkkkkkkkkkk.....",
    "....................",
    "....................",
    "....................",
]
CW = [
    "..................",
    "......nnnnn.......",
    "....nn.....nn.....",
    "...n.........n....",
    "..n...........n...",
    "..n...........n...",
    ".n.............n..",
    ".n.............n..",
    ".n..........nnnnnn",
    "..n..........nnnn.",
    "..n...........nn..",
    "...n..............",
    "....nn............",
    "......nnnnn.......",
]
ZOOM_UP = [
    "........................",
    "........kkkk............",
    "......kkwwwwkk..........",
    ".....kwwwwwwwwk.........",
    ".....kwwwkkwwwk.........",
    "....kwwwwkkwwwwk........",
    "....kwwkkkkkkwwk........",
    "....kwwkkkkkkwwk........",
    "....kwwwwkkwwwwk........",
    ".....kwwwkkwwwk.........",
    ".....kwwwwwwwwkk........",
    "......kkwwwwkkkmm.......",
    "........kkkk...mmm......",
    "................mmm.....",
    ".................mmm....",
    "..................mm....",
    "........................",
]
ZOOM_DOWN = [
    "............",
    "...kkkk.....",
    "..kwwwwk....",
    ".kwkkkkwk...",
    "..kwwwwkm...",
    "...kkkk.mm..",
    ".........mm.",
    "............",
]
MENU = [
    "........",
    ".kkkkkk.",
    "........",
    ".kkkkkk.",
    "........",
    ".kkkkkk.",
    "........",
    "........",
]


def archive():
    """A strapped box on white; black lines only (combined with the cell by AND)."""
    w, h = 56, 64
    pix = [[1] * w for _ in range(h)]

    def rect(x0, y0, x1, y1, fill=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge:
                    pix[y][x] = 0
                elif fill is not None:
                    pix[y][x] = fill
    rect(6, 18, 49, 58, fill=1)                     # box
    for i in range(8):                              # lid in perspective
        for x in range(6 + i, 50 - i):
            pix[18 - i][x] = 0 if i in (0, 7) or x in (6 + i, 49 - i) else 1
    for y in range(11, 59):                         # strap
        pix[y][26] = pix[y][29] = 0
        if y % 2 == 0:
            pix[y][27] = pix[y][28] = 0
    rect(21, 32, 34, 42, fill=1)                    # label
    for y in (35, 37, 39):
        for x in range(23, 33):
            pix[y][x] = 0
    return pix


def main():
    os.makedirs(OUT, exist_ok=True)
    pic, mask = title(dawn=False)
    write_bmp("title.bmp", pic, 4, VGA)
    write_bmp("titlemask.bmp", mask, 1, MONO)
    pic1, mask1 = title(dawn=True)
    assert mask1 == mask
    write_bmp("title1.bmp", pic1, 4, VGA)
    write_bmp("eye.bmp", eye_strip_on_sky((EYE_OPEN, EYE_HALF, EYE_SHUT)), 4, VGA)
    write_bmp("eyesmall.bmp", eye_strip_on_sky((EYE_SMALL_OPEN, EYE_SMALL_HALF, EYE_SMALL_SHUT)),
              4, VGA)
    write_bmp("open.bmp", art(OPEN), 4, VGA)
    write_bmp("close.bmp", art(CLOSE), 4, VGA)
    cw = art(CW)
    write_bmp("cw.bmp", cw, 4, VGA)
    write_bmp("ccw.bmp", [list(reversed(r)) for r in cw], 4, VGA)
    write_bmp("zoomup.bmp", art(ZOOM_UP), 4, VGA)
    write_bmp("zoomdown.bmp", art(ZOOM_DOWN), 4, VGA)
    write_bmp("menu.bmp", art(MENU), 4, VGA)
    write_bmp("archive.bmp", archive(), 1, MONO)

    pix, mono, transparent = icon_main()
    small, small_transparent = icon_small()
    write_icon_file("tovix.ico", 1, [
        (32, 32, 16, 1, 4, icon_image(pix, 4, VGA, transparent)),
        (32, 32, 2, 1, 1, icon_image(mono, 1, MONO, transparent)),
        (16, 16, 16, 1, 4, icon_image(small, 4, VGA, small_transparent)),
    ])
    pix, transparent = icon_page()
    write_icon_file("browser.ico", 1, [(32, 32, 16, 1, 4, icon_image(pix, 4, VGA, transparent))])
    for name, rows in (("hand.cur", HAND), ("grip.cur", GRIP)):
        pix, transparent = cursor(rows)
        # In a cursor file the two 16-bit fields are the hot spot.
        write_icon_file(name, 2, [(32, 32, 2, 7, 7, icon_image(pix, 1, MONO, transparent))])


if __name__ == "__main__":
    main()

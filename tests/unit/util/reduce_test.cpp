// Colour reduction: ordered dither (ordinals 1 and 5), error diffusion, optimised palette.
#include <set>

#include "support.h"

using namespace utltest;

namespace {

// Dither offsets, indexed by row and by pixels remaining, both modulo 4. The sixteen entries are
// the odd numbers from -15 to 15 and sum to zero, so the matrix itself neither lightens nor
// darkens.
const int kD[4][4] = {{-15, 1, -11, 5}, {9, -7, 13, -3}, {-9, 7, -13, 3}, {15, -1, 11, -5}};
// Colour values of the 3-bit green and red fields of an index; kL4 serves the 2-bit blue field.
const uint8_t kL8[8] = {0, 40, 80, 120, 160, 192, 224, 255};
const uint8_t kL4[4] = {0, 96, 176, 255};

int Clamp(int v) { return v < 0 ? 0 : v > 255 ? 255 : v; }

// Packs green into bits 7-5, red into 4-2 and blue into 1-0. Grey 128 with y = 0 and remaining = 4
// takes d = -15: blue 98 gives 1, green 143 gives 128, red 113 gives 96 >> 3 = 12, together 141.
uint8_t RefDitherPixel(int b, int g, int r, int y, int remaining) {
  const int d = kD[y % 4][remaining % 4];
  // Green moves against red and blue, and blue moves twice as far because its steps are 64 wide,
  // not 32. Clamping comes before the masks: an unclamped red of 270 would spill into the green
  // bits.
  const int B = Clamp(b + 2 * d), G = Clamp(g - d), R = Clamp(r + d);
  return (uint8_t)((G & ~31) | ((R & ~31) >> 3) | (B >> 6));
}

// Row y of the 24-bit source after resampling to outW pixels.
Bytes SourceRow(const Bytes& src, int w, int y, int outW) {
  const uint8_t* row = src.data() + (size_t)y * Stride(w, 24);
  return RefResample(row, w, outW);
}

Bytes RefDither(const Bytes& src, int w, int h, int outW) {
  // The 0xEE filler stays in the padding of each row, so results must go through Pixels before
  // they are compared.
  Bytes out((size_t)Stride(outW, 8) * h, 0xEE);
  for (int y = 0; y < h; ++y) {
    Bytes px = SourceRow(src, w, y, outW);
    // The last argument counts down from outW to 1, which anchors the matrix to the right edge of
    // the output row: the last pixel uses matrix column 1 at every width.
    for (int x = 0; x < outW; ++x)
      out[(size_t)y * Stride(outW, 8) + x] =
          RefDitherPixel(px[3 * x], px[3 * x + 1], px[3 * x + 2], y, outW - x);
  }
  return out;
}

// The fixed palette in blue, green, red, 0 order, laid out by the same bit fields as
// RefDitherPixel. Index 141 is green field 4, red 3 and blue 1, so green 160, red 120 and blue 96.
Bytes FixedQuads() {
  Bytes q(1024);
  for (int i = 0; i < 256; ++i) {
    q[4 * i] = kL4[i & 3];
    q[4 * i + 1] = kL8[i >> 5];
    q[4 * i + 2] = kL8[(i >> 2) & 7];
    q[4 * i + 3] = 0;
  }
  return q;
}

// Maps 4 bits of red, 5 of green and 4 of blue to a palette index, 16 * 32 * 16 = 8192 cells. A
// cell holds the nearest of the first n colours, with ties settled by the order of the search.
Bytes RefInverseMap(const Bytes& quads, int n) {
  Bytes map(8192);
  auto dist = [&](int k, int R, int G, int B) {
    // The differences lose two bits before squaring, so near colours can tie. The shift rounds
    // down: a difference of 3 becomes 0, but -1 stays -1.
    const int dr = (quads[4 * k + 2] - R) >> 2, dg = (quads[4 * k + 1] - G) >> 2,
              db = (quads[4 * k] - B) >> 2;
    return dr * dr + dg * dg + db * db;
  };
  for (int r = 0; r < 16; ++r)
    for (int g = 0; g < 32; ++g) {
      // Reset per red and green pair, not per blue step. The winner of one blue cell starts the
      // search in the next, and since only a strictly smaller distance replaces it, it also wins
      // ties there.
      int best = 0;
      for (int b = 0; b < 16; ++b) {
        // Spreads the cell numbers over 0..255: 17 * 15 = 255 and 33 * 31 / 4 = 255.
        const int R = 17 * r, G = 33 * g / 4, B = 17 * b;
        int bd = dist(best, R, G, B);
        for (int k = 0; k < n; ++k) {
          const int d = dist(k, R, G, B);
          if (d < bd) bd = d, best = k;
        }
        map[r * 512 + g * 16 + b] = (uint8_t)best;
      }
    }
  return map;
}

// carry = false drops the row-to-row carry of the running error (to show that it matters).
Bytes RefDiffuse(const Bytes& src, int w, int h, int outW, const Bytes& quads, int n,
                 bool carry = true) {
  const Bytes map = RefInverseMap(quads, n);
  Bytes out((size_t)Stride(outW, 8) * h, 0xEE);
  // One row of errors is enough: q[3 * x + ch] is read for the current pixel and then overwritten
  // for the pixel below. e carries the other share to the next pixel in the row.
  std::vector<int16_t> q(3 * (size_t)outW, 0);
  int16_t e[3] = {0, 0, 0};
  for (int y = 0; y < h; ++y) {
    if (!carry) e[0] = e[1] = e[2] = 0;
    Bytes px = SourceRow(src, w, y, outW);
    for (int x = 0; x < outW; ++x) {
      int want[3], c[3];
      for (int ch = 0; ch < 3; ++ch) {
        want[ch] = (int16_t)(e[ch] + px[3 * x + ch] + q[3 * x + ch]);
        // Only the lookup uses the clamped value, which keeps the map index within its 8192 cells.
        // The error below is taken from the unclamped want, so what clamping cuts off is still
        // passed on.
        c[ch] = Clamp(want[ch]);
      }
      const int k = map[(c[2] >> 4) * 512 + (c[1] >> 3) * 16 + (c[0] >> 4)];
      out[(size_t)y * Stride(outW, 8) + x] = (uint8_t)k;
      for (int ch = 0; ch < 3; ++ch) {
        // Half of the error goes to the next pixel and a quarter to the one below; the rest is
        // dropped. A difference of 4 gives 2 and 1. A difference of -1 stays -1 in both, as the
        // shifts round down.
        e[ch] = (int16_t)((want[ch] - quads[4 * k + ch]) >> 1);
        q[3 * x + ch] = (int16_t)(e[ch] >> 1);
      }
    }
  }
  return out;
}

// Only the pixel bytes of each row (fill bytes are undefined).
Bytes Pixels(const Bytes& bits, int w, int h, int depth) {
  Bytes out;
  // Rounds up to whole bytes, so a partly used last byte is kept.
  const int bytes = (w * depth + 7) / 8;
  for (int y = 0; y < h; ++y)
    out.insert(out.end(), bits.begin() + (size_t)y * Stride(w, depth),
               bits.begin() + (size_t)y * Stride(w, depth) + bytes);
  return out;
}

// Result of one reduction. bits is a copy without row padding, and its global block is already
// freed; info is still a live handle that the test has to free.
struct Reduced {
  int status;
  Bytes bits;
  HGLOBAL info;
};

Reduced Dither1(const Bytes& src, int w, int h, int outW, ProgressProc proc = nullptr,
                LONG_PTR data = 0) {
  HGLOBAL s = Block(src), i = Info(w, h, 24), ob = nullptr, oi = nullptr;
  // The braces matter: their initialisers run left to right, so the call has filled oi before oi
  // is copied into the third member.
  Reduced r{c24bto8b(s, i, outW, &ob, &oi, proc, data), {}, oi};
  if (ob) r.bits = Pixels(Read(ob), outW, h, 8);
  Free(ob);
  Free(s);
  Free(i);
  return r;
}

// Runs the overload that takes its output pointers first and has no output width, so the result is
// as wide as the source.
Reduced Dither5(const Bytes& src, int w, int h, ProgressProc proc = nullptr, LONG_PTR data = 0) {
  HGLOBAL s = Block(src), i = Info(w, h, 24), ob = nullptr, oi = nullptr;
  Reduced r{c24bto8b(&ob, &oi, s, i, proc, data), {}, oi};
  if (ob) r.bits = Pixels(Read(ob), w, h, 8);
  Free(ob);
  Free(s);
  Free(i);
  return r;
}

// A null pal with n = 0 selects the fixed palette. A palette passed in stays the caller's to free,
// which lets one block serve many runs.
Reduced Diffuse(const Bytes& src, int w, int h, int outW, HGLOBAL pal, int n,
                ProgressProc proc = nullptr, LONG_PTR data = 0) {
  HGLOBAL s = Block(src), i = Info(w, h, 24), ob = nullptr, oi = nullptr;
  Reduced r{c24bto8b_e(s, i, outW, &ob, &oi, pal, n, proc, data), {}, oi};
  if (ob) r.bits = Pixels(Read(ob), outW, h, 8);
  Free(ob);
  Free(s);
  Free(i);
  return r;
}

// Channels are given in memory order, blue first, and the padding is 0.
Bytes Solid(int w, int h, uint8_t b, uint8_t g, uint8_t r) {
  Bytes px((size_t)Stride(w, 24) * h, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = px.data() + (size_t)y * Stride(w, 24) + 3 * x;
      p[0] = b, p[1] = g, p[2] = r;
    }
  return px;
}

}  // namespace

TEST(Dither, GreyPixelAtMatrixCornerGives141) {
  NoLeaks nl;
  Reduced r = Dither5(Solid(4, 1, 128, 128, 128), 4, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.bits[0], 141);  // remaining = 4, row 0: d = -15
  Free(r.info);
}

TEST(Dither, BlackAndWhiteNeverCrossALevel) {
  NoLeaks nl;
  for (int w = 1; w <= 9; ++w)
    for (int level : {0, 255}) {
      // The level is also the expected index. The offsets reach at most 15, or 30 for blue, so
      // black stays below the first steps (32 and 64), and white stays at 224 or above in red and
      // green and at 192 or above in blue.
      Reduced r = Dither5(Solid(w, 5, level, level, level), w, 5);
      ASSERT_EQ(r.status, 0);
      EXPECT_EQ(r.bits, Bytes((size_t)w * 5, (uint8_t)level)) << "w=" << w;
      Free(r.info);
    }
}

TEST(Dither, MatchesReferenceAtEveryWidthAndResampling) {
  NoLeaks nl;
  for (int w = 1; w <= 9; ++w)
    for (int h : {1, 3, 6}) {
      const Bytes src = Random((size_t)Stride(w, 24) * h, 100 * w + h);
      Reduced r5 = Dither5(src, w, h);
      ASSERT_EQ(r5.status, 0);
      EXPECT_EQ(r5.bits, Pixels(RefDither(src, w, h, w), w, h, 8)) << "w=" << w << " h=" << h;
      Free(r5.info);
      // Covers shrinking, equal width, doubling and larger growth. For small w some entries
      // coincide, which only repeats a check.
      for (int ow : {1, 2, w, w + 1, 2 * w, 3 * w + 1, 13}) {
        Reduced r1 = Dither1(src, w, h, ow);
        ASSERT_EQ(r1.status, 0);
        EXPECT_EQ(r1.bits, Pixels(RefDither(src, w, h, ow), ow, h, 8))
            << "w=" << w << " h=" << h << " ow=" << ow;
        Free(r1.info);
      }
    }
}

TEST(Dither, RoundedStepPastTheRowReadsItsLastPixel) {
  NoLeaks nl;
  // 300 -> 299 pixels rounds the step to 128, so the last output pixel would be source pixel
  // 299; 257 -> 258 gives a step of 128 too, one pixel past the row. Both use the last pixel.
  for (auto [w, ow] : {std::pair{300, 299}, {257, 258}, {7, 3}, {1000, 999}}) {
    // Two rows, so that reading past the first is visible: 257 pixels take 771 bytes plus one of
    // padding, and a pixel read beyond them would mix that byte with two of the next row.
    const Bytes src = Random((size_t)Stride(w, 24) * 2, w);
    Reduced r = Dither1(src, w, 2, ow);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.bits, Pixels(RefDither(src, w, 2, ow), ow, 2, 8)) << w << "->" << ow;
    Free(r.info);
  }
}

TEST(Dither, SameWidthOrdinalsAgreeAndHeadersDescribeTheResult) {
  NoLeaks nl;
  const int w = 7, h = 3;
  const Bytes src = Random((size_t)Stride(w, 24) * h, 5);
  Reduced a = Dither1(src, w, h, w), b = Dither5(src, w, h);
  EXPECT_EQ(a.bits, b.bits);
  for (HGLOBAL info : {a.info, b.info}) {
    // 40 bytes of header and 256 palette entries of 4 bytes.
    ASSERT_EQ(GlobalSize(info), 1064u);
    BITMAPINFOHEADER bi = HeaderOf(info);
    EXPECT_EQ(bi.biWidth, w);
    EXPECT_EQ(bi.biHeight, h);
    EXPECT_EQ(bi.biBitCount, 8);
    EXPECT_EQ(bi.biPlanes, 1);
    EXPECT_EQ(bi.biSizeImage, (DWORD)(8 * h));
    // For an 8-bit DIB, 0 means the full 256 colours.
    EXPECT_EQ(bi.biClrUsed, 0u);
    EXPECT_EQ(bi.biClrImportant, 0u);
    Bytes q = Read(info);
    EXPECT_EQ(Bytes(q.begin() + 40, q.end()), FixedQuads());
    // Index 4 is red 40, 32 green 40, 1 blue 96.
    EXPECT_EQ(q[40 + 4 * 4 + 2], 40);
    EXPECT_EQ(q[40 + 32 * 4 + 1], 40);
    EXPECT_EQ(q[40 + 1 * 4 + 0], 96);
  }
  Free(a.info);
  Free(b.info);
  Reduced n = Dither1(src, w, h, 11);
  BITMAPINFOHEADER bi = HeaderOf(n.info);
  EXPECT_EQ(bi.biWidth, 11);
  EXPECT_EQ(bi.biSizeImage, (DWORD)(12 * h));
  Free(n.info);
}

TEST(Dither, DoubleWidthRepeatsEveryPixel) {
  NoLeaks nl;
  const int w = 5, h = 4;
  const Bytes src = Random((size_t)Stride(w, 24) * h, 9);
  Bytes twice((size_t)Stride(2 * w, 24) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < 2 * w; ++x)
      std::memcpy(&twice[(size_t)y * Stride(2 * w, 24) + 3 * x],
                  &src[(size_t)y * Stride(w, 24) + 3 * (x / 2)], 3);
  // Both outputs are 2 * w wide, so each pixel has the same remaining count and the same matrix
  // entry in both runs. Dithering by source column would break the match.
  Reduced a = Dither1(src, w, h, 2 * w), b = Dither5(twice, 2 * w, h);
  EXPECT_EQ(a.bits, b.bits);
  Free(a.info);
  Free(b.info);
}

TEST(Diffusion, MatchesReferenceForFixedAndGivenPalettes) {
  NoLeaks nl;
  const Bytes fixed = FixedQuads();
  Bytes pal = Random(3 * 37, 77), palQuads(4 * 256, 0);
  // The palette block holds red, green, blue triples, while the header's table wants blue first.
  // Entries from 37 on stay 0 and are kept out of the reference search by its n.
  for (int i = 0; i < 37; ++i) {
    palQuads[4 * i] = pal[3 * i + 2];
    palQuads[4 * i + 1] = pal[3 * i + 1];
    palQuads[4 * i + 2] = pal[3 * i];
  }
  HGLOBAL ph = Block(pal);
  for (int w = 1; w <= 9; ++w)
    for (int h : {1, 2, 5}) {
      const Bytes src = Random((size_t)Stride(w, 24) * h, 7 * w + h);
      for (int ow : {w, 1, 2 * w + 1}) {
        Reduced f = Diffuse(src, w, h, ow, nullptr, 0);
        ASSERT_EQ(f.status, 0);
        EXPECT_EQ(f.bits, Pixels(RefDiffuse(src, w, h, ow, fixed, 256), ow, h, 8));
        Free(f.info);
        Reduced p = Diffuse(src, w, h, ow, ph, 37);
        ASSERT_EQ(p.status, 0);
        EXPECT_EQ(p.bits, Pixels(RefDiffuse(src, w, h, ow, palQuads, 37), ow, h, 8));
        BITMAPINFOHEADER bi = HeaderOf(p.info);
        EXPECT_EQ(bi.biClrUsed, 37u);
        EXPECT_EQ(bi.biClrImportant, 37u);
        Bytes q = Read(p.info);
        EXPECT_EQ(Bytes(q.begin() + 40, q.begin() + 40 + 4 * 37),
                  Bytes(palQuads.begin(), palQuads.begin() + 4 * 37));
        Free(p.info);
      }
    }
  Free(ph);
}

TEST(Diffusion, ErrorOfARowsLastPixelCarriesIntoTheNextRow) {
  NoLeaks nl;
  const Bytes fixed = FixedQuads();
  // A 1-pixel-wide picture: every row after the first starts with the error of the row above.
  for (int level = 1; level < 255; level += 3) {
    const Bytes src = Solid(1, 4, (uint8_t)level, (uint8_t)level, (uint8_t)level);
    const Bytes with = RefDiffuse(src, 1, 4, 1, fixed, 256, true);
    // Levels where both references agree would prove nothing, so the search goes on to the first
    // one where the carry changes an index.
    if (with == RefDiffuse(src, 1, 4, 1, fixed, 256, false)) continue;
    Reduced r = Diffuse(src, 1, 4, 1, nullptr, 0);
    EXPECT_EQ(r.bits, Pixels(with, 1, 4, 8)) << level;
    Free(r.info);
    return;
  }
  FAIL() << "no grey level shows the carry";
}

TEST(Diffusion, OversizedPaletteCountsUseWhatTheBlocksHold) {
  NoLeaks nl;
  const Bytes src = Random((size_t)Stride(6, 24) * 3, 3);
  HGLOBAL ph = Block(Random(3 * 300, 4));
  Reduced r = Diffuse(src, 6, 3, 6, ph, 300);  // more than the header holds: 256 used
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(HeaderOf(r.info).biClrUsed, 256u);
  Free(r.info);
  Free(ph);
  ph = Block(Random(3 * 10, 4));
  r = Diffuse(src, 6, 3, 6, ph, 200);  // the block holds 10 colours
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(HeaderOf(r.info).biClrUsed, 10u);
  // An index of 10 or more would point past the colours that were supplied.
  for (uint8_t k : r.bits) EXPECT_LT(k, 10);
  Free(r.info);
  Free(ph);
}

// --- mkOptPalette ----------------------------------------------------------------------------

namespace {
// n is the count returned by mkOptPalette, including the nine fixed colours at the front; rgb
// holds n red, green, blue triples.
struct Palette {
  int n;
  Bytes rgb;
};

Palette OptPalette(const Bytes& src, int w, int h, int wanted, ProgressProc proc = nullptr,
                   LONG_PTR data = 0) {
  HGLOBAL s = Block(src), pal = nullptr;
  Palette p{mkOptPalette(w, h, s, &pal, wanted, proc, data), {}};
  if (pal) {
    p.rgb = Read(pal);
    // The block is one triple longer than its colours: 73 colours need 219 bytes and the block has
    // 222. The resize drops the excess so that comparisons see colours only.
    EXPECT_EQ(p.rgb.size(), (size_t)(3 * (p.n - 9) + 30));
    p.rgb.resize(3 * (size_t)p.n);
  }
  Free(pal);
  Free(s);
  return p;
}

Bytes Rgb(std::initializer_list<int> v) {
  Bytes b;
  for (int x : v) b.push_back((uint8_t)x);
  return b;
}

// The eight corners of the colour cube, then mid-grey, in the order in which they must open every
// palette.
const Bytes kCornersAndGrey = Rgb({0, 0, 0, 255, 0, 0, 0, 255, 0, 255, 255, 0, 0, 0, 255,
                                   255, 0, 255, 0, 255, 255, 255, 255, 255, 127, 127, 127});

// The centres of the 64 grid cells: levels 0..7, 8..15, 16..23, 24..31 of each channel.
std::multiset<Bytes> GridCentres() {
  // Middle of each range of levels, scaled by 255 / 31 and truncated: 3.5 gives 28 and 11.5 gives
  // 94.
  const int c[4] = {28, 94, 160, 226};
  std::multiset<Bytes> s;
  for (int r : c)
    for (int g : c)
      for (int b : c) s.insert(Rgb({r, g, b}));
  return s;
}

// A multiset ignores the order in which boxes were split but still counts repeated colours.
std::multiset<Bytes> ColoursFrom(const Palette& p, int first) {
  std::multiset<Bytes> s;
  for (int i = first; i < p.n; ++i) s.insert(Bytes(p.rgb.begin() + 3 * i, p.rgb.begin() + 3 * i + 3));
  return s;
}
}  // namespace

TEST(OptPalette, BlackPictureGives73ColoursTheTenthBlack) {
  NoLeaks nl;
  Palette p = OptPalette(Solid(10, 7, 0, 0, 0), 10, 7, 256);
  ASSERT_EQ(p.n, 73);
  EXPECT_EQ(Bytes(p.rgb.begin(), p.rgb.begin() + 27), kCornersAndGrey);
  EXPECT_EQ(Bytes(p.rgb.begin() + 27, p.rgb.begin() + 30), Rgb({0, 0, 0}));
  // The other 63 grid boxes are empty and get the centres of their ranges. The boxes split off
  // box 0 after it shrank to green 0..0 (and then red 0..0) keep those shrunk ranges.
  const int c[4] = {28, 94, 160, 226};
  std::multiset<Bytes> rest;
  for (int g = 0; g < 4; ++g)
    for (int r = 0; r < 4; ++r)
      for (int b = 0; b < 4; ++b)
        if (g || r || b) rest.insert(Rgb({g == 0 && r == 0 ? 0 : c[r], g == 0 ? 0 : c[g], c[b]}));
  EXPECT_EQ(ColoursFrom(p, 10), rest);
}

TEST(OptPalette, EachChannelAtLevel24OrMoreAddsOneMedianSplit) {
  NoLeaks nl;
  // White is at level 31 in all three channels, so three splits join the 9 fixed colours and 64
  // grid boxes: 73 + 3 = 76.
  EXPECT_EQ(OptPalette(Solid(5, 5, 255, 255, 255), 5, 5, 256).n, 76);
  EXPECT_EQ(OptPalette(Solid(5, 5, 0, 255, 255), 5, 5, 256).n, 75);  // green and red
  EXPECT_EQ(OptPalette(Solid(5, 5, 0, 0, 200), 5, 5, 256).n, 74);    // red 200 -> level 25
  EXPECT_EQ(OptPalette(Solid(5, 5, 0, 0, 190), 5, 5, 256).n, 73);    // level 23
  Palette p = OptPalette(Solid(5, 5, 255, 255, 255), 5, 5, 256);
  // The white cell ends as a box of its own with the exact colour.
  bool found = false;
  // Starts after the fixed colours, because white is among them and would be found whatever the
  // boxes hold.
  for (int i = 9; i < p.n; ++i)
    if (Bytes(p.rgb.begin() + 3 * i, p.rgb.begin() + 3 * i + 3) == Rgb({255, 255, 255}))
      found = true;
  EXPECT_TRUE(found);
}

TEST(OptPalette, SeventyFourOrFewerWantedSkipsTheMedianPhase) {
  NoLeaks nl;
  const Bytes src = Random((size_t)Stride(40, 24) * 30, 11);
  // The grid phase is not cut short by a small request: even 1 wanted colour returns all 9 + 64.
  for (int n : {1, 10, 64, 74}) EXPECT_EQ(OptPalette(src, 40, 30, n).n, 73) << n;
  EXPECT_GT(OptPalette(src, 40, 30, 75).n, 73);
}

TEST(OptPalette, RandomPictureFillsUpToTenBelowTheWantedCount) {
  NoLeaks nl;
  const Bytes src = Random((size_t)Stride(64, 24) * 64, 12);
  // The boxes stop at ten below the request and the nine fixed colours are added: 100 gives 90 + 9
  // = 99.
  for (auto [n, got] : {std::pair{100, 99}, {256, 255}}) EXPECT_EQ(OptPalette(src, 64, 64, n).n, got) << n;
  // Wanting more than the boxes can hold stops at 256 boxes.
  EXPECT_EQ(OptPalette(src, 64, 64, 1000).n, 256 + 9);
}

TEST(OptPalette, PictureWithoutPixelsGivesTheEmptyGrid) {
  NoLeaks nl;
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-3, 4}}) {
    Palette p = OptPalette(Bytes(16, 0), w, h, 256);
    ASSERT_EQ(p.n, 73);
    EXPECT_EQ(Bytes(p.rgb.begin(), p.rgb.begin() + 27), kCornersAndGrey);
    // Box 0 keeps the cell at 0..7 in every channel.
    EXPECT_EQ(Bytes(p.rgb.begin() + 27, p.rgb.begin() + 30), Rgb({28, 28, 28}));
    // Unlike the black picture, nothing here shrinks box 0, so all 64 boxes give plain centres.
    EXPECT_EQ(ColoursFrom(p, 9), GridCentres());
  }
}

TEST(OptPalette, CountersSaturateAndSaturatedPixelsAreNotCounted) {
  NoLeaks nl;
  // 100000 pixels of red level 0 and 50000 of red level 7 (56) in one grid cell. The first
  // counter stops at 65535, so the box mean is 7 * 50000 / 115535 of a level, not 7 / 3.
  const int w = 500, h = 300;
  Bytes src = Solid(w, h, 0, 0, 0);
  for (int y = 200; y < h; ++y)
    for (int x = 0; x < w; ++x) src[(size_t)y * Stride(w, 24) + 3 * x + 2] = 56;
  // Asking for 74 keeps the median phase out, so the first grid box stays whole and its mean can
  // be checked.
  Palette p = OptPalette(src, w, h, 74);
  ASSERT_EQ(p.n, 73);
  // 350000 / 115535 is about 3.03 levels, which scales to 24; full counting would give 2.33 levels
  // and 19.
  EXPECT_EQ(p.rgb[27], 24);  // not 19
  EXPECT_EQ(p.rgb[28], 0);
  EXPECT_EQ(p.rgb[29], 0);
}

TEST(OptPalette, FreesTheOldPaletteAndFeedsTheDiffusion) {
  NoLeaks nl;
  const int w = 33, h = 17;
  const Bytes src = Random((size_t)Stride(w, 24) * h, 21);
  // pal starts as a live 7-byte block, which mkOptPalette has to free before it stores its own
  // handle.
  HGLOBAL s = Block(src), pal = Block(Bytes(7, 1));
  const int n = mkOptPalette(w, h, s, &pal, 256, nullptr, 0);
  ASSERT_EQ(n, 255);
  Reduced r = Diffuse(src, w, h, w, pal, n);
  EXPECT_EQ(r.status, 0);
  Bytes rgb = Read(pal), quads(1024, 0);
  for (int i = 0; i < n; ++i)
    quads[4 * i] = rgb[3 * i + 2], quads[4 * i + 1] = rgb[3 * i + 1], quads[4 * i + 2] = rgb[3 * i];
  EXPECT_EQ(r.bits, Pixels(RefDiffuse(src, w, h, w, quads, n), w, h, 8));
  Free(r.info);
  Free(pal);
  Free(s);
}

TEST(OptPalette, ReportsFromZeroToTwiceTheHeightAndIgnoresStops) {
  NoLeaks nl;
  const int w = 20, h = 37;
  const Bytes src = Random((size_t)Stride(w, 24) * h, 31);
  Recorder rec;
  rec.stopAt = 1;
  Palette a = OptPalette(src, w, h, 256, Recorder::Proc, rec.Data());
  Palette b = OptPalette(src, w, h, 256);
  // Equal palettes with and without the stop request show that it changed nothing.
  EXPECT_EQ(a.rgb, b.rgb);
  ASSERT_GE(rec.calls.size(), 5u);
  // The histogram rows, then the box phases in the upper half.
  EXPECT_EQ(Calls(rec.calls.begin(), rec.calls.begin() + 4), Calls({{0, 74}, {0, 74}, {16, 74}, {32, 74}}));
  EXPECT_EQ(rec.calls.back(), std::make_pair(74, 74));
  // Skips the four histogram reports and the final one, both checked above. The total is 2 * h, so
  // the box phases stay between 37 and 74.
  for (size_t i = 4; i + 1 < rec.calls.size(); ++i) {
    EXPECT_GE(rec.calls[i].first, h);
    EXPECT_LE(rec.calls[i].first, 2 * h);
  }
}

// --- Progress of the reductions --------------------------------------------------------------

TEST(ReductionProgress, ReportsEverySixteenthRowAndStopsAfterTheFirst) {
  NoLeaks nl;
  const int w = 6, h = 35;
  const Bytes src = Random((size_t)Stride(w, 24) * h, 41);
  const Bytes ref1 = Pixels(RefDither(src, w, h, 9), 9, h, 8);
  const Bytes refE = Pixels(RefDiffuse(src, w, h, 9, FixedQuads(), 256), 9, h, 8);
  for (int kind = 0; kind < 3; ++kind) {
    auto run = [&](ProgressProc proc, LONG_PTR data) {
      return kind == 0 ? Dither1(src, w, h, 9, proc, data)
             : kind == 1 ? Dither5(src, w, h, proc, data)
                         : Diffuse(src, w, h, 9, nullptr, 0, proc, data);
    };
    // Ordinal 5 cannot resample, so its reference keeps width w. The conditional yields a
    // temporary, which the const reference keeps alive until the end of this pass of the loop.
    const Bytes& ref = kind == 1 ? Pixels(RefDither(src, w, h, w), w, h, 8) : kind == 0 ? ref1 : refE;
    Recorder rec;
    Reduced full = run(Recorder::Proc, rec.Data());
    EXPECT_EQ(full.status, 0);
    EXPECT_EQ(rec.calls, Expected(h, h));
    EXPECT_EQ(full.bits, ref);
    // A callback that returns 0 must not count as a stop.
    Reduced zero = run(AlwaysZero, 0);
    EXPECT_EQ(zero.bits, ref);
    Free(full.info);
    Free(zero.info);

    Recorder stop;
    stop.stopAt = 1;  // the first report after a row
    Reduced s = run(Recorder::Proc, stop.Data());
    EXPECT_EQ(s.status, 1) << kind;
    // The stop skips the reports for rows 16 and 32, but the closing report at full height still
    // comes.
    EXPECT_EQ(stop.calls, Calls({{0, h}, {0, h}, {h, h}}));
    const size_t row = ref.size() / h;
    ASSERT_FALSE(s.bits.empty());
    // Only the first row is compared, since the run was stopped right after it.
    EXPECT_EQ(Bytes(s.bits.begin(), s.bits.begin() + row), Bytes(ref.begin(), ref.begin() + row));
    if (kind == 1) {
      EXPECT_EQ(s.info, nullptr);  // ordinal 5 makes the header only after a full run
    } else {
      ASSERT_NE(s.info, nullptr);
      EXPECT_EQ(HeaderOf(s.info).biWidth, w);  // the width is not updated after a stop
    }
    Free(s.info);
  }
}

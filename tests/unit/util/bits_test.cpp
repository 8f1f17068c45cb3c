// Bit-addressed copies: b1_compopic, b1_pickuppic, b1_movepic.
#include "support.h"

using namespace utltest;

namespace {

int Words(int bits) { return (bits + 31) >> 5; }
bool Bit(const Bytes& b, int64_t i) { return (b[i >> 3] >> (7 - (i & 7))) & 1; }
void SetBit(Bytes& b, int64_t i, bool v) {
  if (v)
    b[i >> 3] |= (uint8_t)(0x80 >> (i & 7));
  else
    b[i >> 3] &= (uint8_t)~(0x80 >> (i & 7));
}

Bytes RefCompo(Bytes dst, int dBits, int dRows, const Bytes& src, int sBits, int sRows, int x,
               int y) {
  const int dw = Words(dBits) * 32, sw = Words(sBits) * 32;
  for (int i = 0; i < sRows; ++i) {
    const int drow = dRows - sRows - y + i;
    if (drow < 0 || drow >= dRows) continue;
    for (int j = 0; j < sBits; ++j) {
      const int64_t d = (int64_t)x + j;
      if (d >= 0 && d < dw) SetBit(dst, (int64_t)drow * dw + d, Bit(src, (int64_t)i * sw + j));
    }
  }
  return dst;
}

Bytes RefPickup(const Bytes& src, int sBits, int sRows, int x, int y, Bytes dst, int cBits,
                int cRows) {
  const int sw = Words(sBits) * 32, cw = Words(cBits);
  for (int dm = 0; dm < cRows; ++dm) {
    const int sm = sRows - y - cRows + dm;
    if (sm < 0 || sm >= sRows) continue;
    for (int j = 0; j < cw; ++j) {
      const int64_t p = (int64_t)x + 32 * j;
      if (p < 0 || p >= sw) continue;
      for (int b = 0; b < 32; ++b)
        SetBit(dst, ((int64_t)dm * cw + j) * 32 + b, p + b < sw ? Bit(src, (int64_t)sm * sw + p + b) : false);
    }
  }
  return dst;
}

// The whole block as one bit stream moved by dx - 32 * words * dy, then the vacated places
// cleared; moves of a whole stride or all rows leave nothing.
Bytes RefMove(const Bytes& in, int rowBits, int rows, int dx, int dy) {
  const int64_t sw = Words(rowBits) * 32, total = sw * rows;
  Bytes out(in.size(), 0);
  if (dx >= sw || -dx >= sw || dy >= rows || -dy >= rows) return out;
  const int64_t shift = dx - sw * dy;
  for (int64_t g = 0; g < total; ++g) {
    const int64_t from = g - shift;
    if (from >= 0 && from < total) SetBit(out, g, Bit(in, from));
  }
  for (int r = 0; r < rows; ++r)
    for (int64_t b = 0; b < sw; ++b) {
      const bool vacated = (dx > 0 && b < dx) || (dx < 0 && b >= sw + dx) ||
                           (dy > 0 && r >= rows - dy) || (dy < 0 && r < -dy);
      if (vacated) SetBit(out, r * sw + b, false);
    }
  return out;
}

Bytes Compo(Bytes dst, int dBits, int dRows, const Bytes& src, int sBits, int sRows, int x, int y) {
  HGLOBAL d = Block(dst), s = Block(src);
  EXPECT_EQ(b1_compopic(dBits, dRows, sBits, sRows, x, y, d, s), 0);
  Bytes out = Read(d);
  Free(d);
  Free(s);
  return out;
}

Bytes Pickup(const Bytes& src, int sBits, int sRows, int x, int y, Bytes dst, int cBits, int cRows) {
  HGLOBAL d = Block(dst), s = Block(src);
  EXPECT_EQ(b1_pickuppic(sBits, sRows, x, y, cBits, cRows, s, d), 0);
  Bytes out = Read(d);
  Free(d);
  Free(s);
  return out;
}

Bytes Move(const Bytes& in, int rowBits, int rows, int dx, int dy) {
  HGLOBAL h = Block(in);
  EXPECT_EQ(b1_movepic(rowBits, rows, dx, dy, h), 0);
  Bytes out = Read(h);
  Free(h);
  return out;
}

}  // namespace

TEST(Compopic, WorkedExamples) {
  NoLeaks nl;
  // Equal sizes at 0, 0: a plain copy.
  const Bytes a = Random(8 * 3, 1), b = Random(8 * 3, 2);
  EXPECT_EQ(Compo(a, 64, 3, b, 64, 3, 0, 0), b);
  // Two 1-pixel 24-bit pictures side by side: bits 24..47 from the source, the rest kept.
  Bytes dst = Random(8 * 2, 3), src = Random(4 * 2, 4);
  Bytes got = Compo(dst, 48, 2, src, 24, 2, 24, 0);
  for (int r = 0; r < 2; ++r) {
    EXPECT_EQ(Bytes(got.begin() + 8 * r, got.begin() + 8 * r + 3), Bytes(dst.begin() + 8 * r, dst.begin() + 8 * r + 3));
    EXPECT_EQ(Bytes(got.begin() + 8 * r + 3, got.begin() + 8 * r + 6), Bytes(src.begin() + 4 * r, src.begin() + 4 * r + 3));
    EXPECT_EQ(Bytes(got.begin() + 8 * r + 6, got.begin() + 8 * r + 8), Bytes(dst.begin() + 8 * r + 6, dst.begin() + 8 * r + 8));
  }
  // An 8-bit source 6 pixels wide at x = 24 into a 12-pixel row: bytes 3..8.
  dst = Random(12, 5), src = Random(8, 6);
  got = Compo(dst, 96, 1, src, 48, 1, 24, 0);
  Bytes want = dst;
  std::copy(src.begin(), src.begin() + 6, want.begin() + 3);
  EXPECT_EQ(got, want);
  // A source taller than the rest below y: its top row lands on display row y, the bottom rows
  // are dropped. Destination 4 rows, source 3 rows at y = 2: source memory rows 1, 2 go to
  // destination memory rows 0, 1.
  dst = Random(4 * 4, 7), src = Random(4 * 3, 8);
  got = Compo(dst, 32, 4, src, 32, 3, 0, 2);
  want = dst;
  std::copy(src.begin() + 4, src.begin() + 12, want.begin());
  EXPECT_EQ(got, want);
}

TEST(Compopic, MatchesTheBitReferenceOverOffsetsAndClipping) {
  NoLeaks nl;
  uint32_t seed = 1;
  for (int sBits : {1, 5, 24, 31, 32, 33, 48, 70})
    for (int dBits : {8, 32, 45, 96})
      for (int x : {-40, -33, -1, 0, 1, 7, 24, 31, 32, 63, 95, 200})
        for (int y : {-3, -1, 0, 1, 2, 9}) {
          const int sRows = 3, dRows = 4;
          const Bytes dst = Random(4 * (size_t)Words(dBits) * dRows, ++seed);
          const Bytes src = Random(4 * (size_t)Words(sBits) * sRows, ++seed);
          ASSERT_EQ(Compo(dst, dBits, dRows, src, sBits, sRows, x, y),
                    RefCompo(dst, dBits, dRows, src, sBits, sRows, x, y))
              << "src " << sBits << " dst " << dBits << " at " << x << "," << y;
        }
}

TEST(Compopic, SameBlockCopiesFromTheContentBeforeTheCall) {
  NoLeaks nl;
  // Join a picture with itself: the left 40 bits of each row copied to bit 37 of the same rows.
  const Bytes in = Random(12 * 5, 9);
  HGLOBAL h = Block(in);
  EXPECT_EQ(b1_compopic(96, 5, 40, 4, 37, 1, h, h), 0);
  const Bytes got = Read(h);
  Free(h);
  // The source rows are the first 4 rows of 2 words each in the same block.
  EXPECT_EQ(got, RefCompo(in, 96, 5, Bytes(in.begin(), in.begin() + 32), 40, 4, 37, 1));
}

TEST(Pickuppic, WorkedExamplesAndReference) {
  NoLeaks nl;
  const Bytes src = Random(12 * 3, 10);
  // 8-bit source at x = 8 with a cut of 32 bits: source bytes 1..4 of each row.
  Bytes got = Pickup(src, 96, 3, 8, 0, Bytes(4 * 3, 0), 32, 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(Bytes(got.begin() + 4 * r, got.begin() + 4 * r + 4), Bytes(src.begin() + 12 * r + 1, src.begin() + 12 * r + 5));
  // The whole picture.
  EXPECT_EQ(Pickup(src, 96, 3, 0, 0, Bytes(36, 0), 96, 3), src);
  uint32_t seed = 50;
  for (int sBits : {8, 33, 64, 90})
    for (int cBits : {1, 24, 32, 40, 100})
      for (int x : {-64, -32, -5, 0, 3, 31, 32, 50, 89, 95, 130})
        for (int y : {-2, 0, 1, 3, 7}) {
          const int sRows = 4, cRows = 3;
          const Bytes s = Random(4 * (size_t)Words(sBits) * sRows, ++seed);
          const Bytes d = Random(4 * (size_t)Words(cBits) * cRows, ++seed);
          ASSERT_EQ(Pickup(s, sBits, sRows, x, y, d, cBits, cRows),
                    RefPickup(s, sBits, sRows, x, y, d, cBits, cRows))
              << "src " << sBits << " cut " << cBits << " at " << x << "," << y;
        }
}

TEST(Movepic, WorkedExamples) {
  NoLeaks nl;
  const Bytes in = Random(8 * 3, 11);  // 8-bit, 8 pixels a row, 3 rows
  Bytes got = Move(in, 64, 3, 8, 0);
  for (int r = 0; r < 3; ++r) {
    EXPECT_EQ(got[8 * r], 0);
    EXPECT_EQ(Bytes(got.begin() + 8 * r + 1, got.begin() + 8 * r + 8), Bytes(in.begin() + 8 * r, in.begin() + 8 * r + 7));
  }
  got = Move(in, 64, 3, 0, 1);  // one row down: the top row becomes 0
  EXPECT_EQ(Bytes(got.begin(), got.begin() + 16), Bytes(in.begin() + 8, in.end()));
  EXPECT_EQ(Bytes(got.begin() + 16, got.end()), Bytes(8, 0));
  got = Move(in, 64, 3, -5, 0);
  for (int r = 0; r < 3; ++r)
    for (int b = 0; b < 64; ++b)
      EXPECT_EQ(Bit(got, 64 * r + b), b >= 59 ? false : Bit(in, 64 * r + b + 5));
}

TEST(Movepic, MatchesTheStreamReferenceAndClearsMovesBeyondThePicture) {
  NoLeaks nl;
  uint32_t seed = 90;
  for (int rowBits : {1, 20, 32, 40, 64, 100})
    for (int rows : {1, 2, 5})
      for (int dx : {-200, -64, -33, -32, -7, -1, 0, 1, 5, 31, 32, 33, 63, 64, 500})
        for (int dy : {-6, -5, -2, -1, 0, 1, 3, 5, 9}) {
          const Bytes in = Random(4 * (size_t)Words(rowBits) * rows, ++seed);
          ASSERT_EQ(Move(in, rowBits, rows, dx, dy), RefMove(in, rowBits, rows, dx, dy))
              << rowBits << " bits x " << rows << " by " << dx << "," << dy;
        }
}

// Rows long enough for the 32-, 16- and 8-byte steps and their tails, every bit offset of a
// 64-bit word, sources and cut-outs cut by either end of the picture, one to three rows; with
// the AVX2 steps taken (where the processor has them) and not. Destination rows of 2100 bits take
// the longest sources whole: the steps up to a 32-byte boundary of the destination, then four
// 32-byte steps a turn.
const int kEdgeBits[] = {31, 32, 33, 63, 64, 65, 127, 128, 129, 200, 257, 520, 1100};

TEST(Compopic, EdgeSizesAtEveryBitOffset) {
  NoLeaks nl;
  WithAndWithoutAvx2([&](bool avx2) {
    uint32_t seed = 7000;
    for (int sBits : kEdgeBits)
      for (int dBits : {160, 700, 2100})
        for (int rows = 1; rows <= 3; ++rows)
          for (int x = -70; x <= 140; ++x) {
            if (x > 70 && x % 7) continue;  // beyond the first words only a sample
            const int y = (x & 3) - 1;
            const int sRows = rows, dRows = 4 - rows;
            const Bytes dst = Random(4 * (size_t)Words(dBits) * dRows, ++seed);
            const Bytes src = Random(4 * (size_t)Words(sBits) * sRows, ++seed);
            ASSERT_EQ(Compo(dst, dBits, dRows, src, sBits, sRows, x, y),
                      RefCompo(dst, dBits, dRows, src, sBits, sRows, x, y))
                << "src " << sBits << "x" << sRows << " dst " << dBits << "x" << dRows << " at "
                << x << "," << y << (avx2 ? "" : " without AVX2");
          }
  });
}

TEST(Compopic, SameBlockAtEveryBitOffset) {
  NoLeaks nl;
  // A picture joined with itself at offsets cutting its own rows, wide enough for the long steps.
  for (int x = 0; x < 64; ++x) {
    const int dBits = 700, dRows = 3, sBits = 300, sRows = 2;
    const Bytes in = Random(4 * (size_t)Words(dBits) * dRows, 8000 + x);
    HGLOBAL h = Block(in);
    EXPECT_EQ(b1_compopic(dBits, dRows, sBits, sRows, x * 5, x & 1, h, h), 0);
    const Bytes got = Read(h);
    Free(h);
    const Bytes src(in.begin(), in.begin() + 4 * Words(sBits) * sRows);
    ASSERT_EQ(got, RefCompo(in, dBits, dRows, src, sBits, sRows, x * 5, x & 1)) << "at " << x * 5;
  }
}

TEST(Pickuppic, EdgeSizesAtEveryBitOffset) {
  NoLeaks nl;
  WithAndWithoutAvx2([&](bool avx2) {
    uint32_t seed = 9000;
    for (int sBits : kEdgeBits)
      for (int cBits : {24, 64, 65, 250})
        for (int rows = 1; rows <= 3; ++rows)
          for (int x = -70; x <= 140; ++x) {
            if (x > 70 && x % 5) continue;
            const int y = (x & 3) - 1;
            const int sRows = 4 - rows, cRows = rows;
            const Bytes s = Random(4 * (size_t)Words(sBits) * sRows, ++seed);
            const Bytes d = Random(4 * (size_t)Words(cBits) * cRows, ++seed);
            ASSERT_EQ(Pickup(s, sBits, sRows, x, y, d, cBits, cRows),
                      RefPickup(s, sBits, sRows, x, y, d, cBits, cRows))
                << "src " << sBits << "x" << sRows << " cut " << cBits << "x" << cRows << " at "
                << x << "," << y << (avx2 ? "" : " without AVX2");
          }
  });
}

TEST(Movepic, EdgeSizesAtEveryBitOffset) {
  NoLeaks nl;
  WithAndWithoutAvx2([&](bool avx2) {
    // dy = 0 shifts every row inside itself, in both directions; the others read other rows.
    uint32_t seed = 11000;
    for (int rowBits : kEdgeBits)
      for (int rows = 1; rows <= 3; ++rows)
        for (int dy : {-1, 0, 1})
          for (int dx = -140; dx <= 140; ++dx) {
            if ((dx > 70 || dx < -70) && dx % 9) continue;
            const Bytes in = Random(4 * (size_t)Words(rowBits) * rows, ++seed);
            ASSERT_EQ(Move(in, rowBits, rows, dx, dy), RefMove(in, rowBits, rows, dx, dy))
                << rowBits << " bits x " << rows << " by " << dx << "," << dy
                << (avx2 ? "" : " without AVX2");
          }
  });
}

// Rotations, transposition, flipping and mirroring.
#include "kernels.h"
#include "support.h"

using namespace utltest;

namespace {

// Pixel access in memory coordinates for 4, 8 and 24 bits.
struct Pic {
  int w, h, depth;
  Bytes b;
  Pic(int w_, int h_, int d, Bytes bytes = {}) : w(w_), h(h_), depth(d), b(std::move(bytes)) {
    if (b.empty()) b.assign((size_t)Stride(w, depth) * h, 0);
  }
  size_t Off(int y) const { return (size_t)y * Stride(w, depth); }
  uint32_t Get(int x, int y) const {
    const uint8_t* r = b.data() + Off(y);
    if (depth == 4) return (x & 1) ? r[x >> 1] & 15 : r[x >> 1] >> 4;
    if (depth == 8) return r[x];
    return r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16;
  }
  void Set(int x, int y, uint32_t v) {
    uint8_t* r = b.data() + Off(y);
    if (depth == 4) {
      uint8_t& c = r[x >> 1];
      c = (x & 1) ? (uint8_t)((c & 0xF0) | v) : (uint8_t)((c & 0x0F) | v << 4);
    } else if (depth == 8) {
      r[x] = (uint8_t)v;
    } else {
      r[3 * x] = (uint8_t)v, r[3 * x + 1] = (uint8_t)(v >> 8), r[3 * x + 2] = (uint8_t)(v >> 16);
    }
  }
};

Pic RandomPic(int w, int h, int depth, uint32_t seed) {
  return Pic(w, h, depth, Random((size_t)Stride(w, depth) * h, seed));
}

// Runs a rotation into a destination prefilled with 0xA5, so that unwritten bytes show.
struct Turned {
  int result;
  Pic dst;
};
Turned Turn(RotateFn f, const Pic& src, ProgressProc proc = nullptr, LONG_PTR data = 0) {
  Pic dst(src.h, src.w, src.depth);
  std::fill(dst.b.begin(), dst.b.end(), 0xA5);
  HGLOBAL s = Block(src.b), d = Block(dst.b);
  const int r = f(src.w, src.h, s, d, proc, data);
  dst.b = Read(d);
  Free(s);
  Free(d);
  return {r, dst};
}

// The reference result of a rotation: every pixel moved by the mapping, fill bytes untouched.
Pic RefTurn(const Pic& src, bool cw) {
  Pic dst(src.h, src.w, src.depth);
  std::fill(dst.b.begin(), dst.b.end(), 0xA5);
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      if (cw)
        dst.Set(y, src.w - 1 - x, src.Get(x, y));
      else
        dst.Set(src.h - 1 - y, x, src.Get(x, y));
    }
  return dst;
}

Pic RefTranspose4(const Pic& src) {
  Pic dst(src.h, src.w, 4);
  std::fill(dst.b.begin(), dst.b.end(), 0xA5);
  for (int x = 0; x < src.w; ++x) {
    for (int y = 0; y < src.h; ++y) dst.Set(y, x, src.Get(x, y));
    if (src.h & 1) dst.Set(src.h, x, 0);  // the fill nibble of the last byte
  }
  return dst;
}

const int kSizes[][2] = {{1, 1}, {1, 5}, {2, 3}, {3, 2}, {4, 4}, {5, 7}, {6, 1}, {7, 9},
                         {8, 3}, {9, 9}, {9, 2}, {17, 33}, {35, 19}, {70, 67}, {130, 5}};

// Sizes around the 16- and 4-pixel blocks of the whole-picture turns, and around the 16- and
// 32-pixel groups of the 24-bit mirror.
const int kEdgeW[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17,
                      31, 32, 33, 47, 48, 49, 63, 64, 65, 97, 130};
const int kEdgeH[] = {1, 2, 3, 5, 15, 16, 17, 31, 33, 49, 67, 130};

}  // namespace

TEST(Rotate, ThreeByTwoExample) {
  NoLeaks nl;
  Pic src(3, 2, 8);
  for (int i = 0; i < 6; ++i) src.Set(i % 3, i / 3, i + 1);  // rows [1 2 3] and [4 5 6]
  Turned ccw = Turn(rotateCCW8, src), cw = Turn(rotateCW8, src);
  EXPECT_EQ(ccw.result, 0);
  EXPECT_EQ(cw.result, 0);
  const uint32_t wantCcw[3][2] = {{4, 1}, {5, 2}, {6, 3}}, wantCw[3][2] = {{3, 6}, {2, 5}, {1, 4}};
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 2; ++x) {
      EXPECT_EQ(ccw.dst.Get(x, y), wantCcw[y][x]);
      EXPECT_EQ(cw.dst.Get(x, y), wantCw[y][x]);
    }
}

TEST(Rotate, MatchesTheMappingAtEverySizeAndDepth) {
  NoLeaks nl;
  for (auto& s : kSizes)
    for (int depth : {8, 24}) {
      const Pic src = RandomPic(s[0], s[1], depth, s[0] * 97 + s[1] + depth);
      for (bool cw : {false, true}) {
        RotateFn f = depth == 8 ? (cw ? rotateCW8 : rotateCCW8) : (cw ? rotateCW24 : rotateCCW24);
        Turned t = Turn(f, src);
        EXPECT_EQ(t.result, 0);
        EXPECT_EQ(t.dst.b, RefTurn(src, cw).b) << s[0] << "x" << s[1] << " depth " << depth
                                               << (cw ? " cw" : " ccw");
      }
    }
}

TEST(Rotate, WholePictureBlocksMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  // 24-bit blocks are 4 pixels wide, or with AVX2 pairs of them, where a single one may follow.
  WithAndWithoutSsse3([](bool ssse3) {
  WithAndWithoutAvx2([ssse3](bool avx2) {
    for (int w : kEdgeW)
      for (int h : kEdgeH)
        for (int depth : {8, 24}) {
          const Pic src = RandomPic(w, h, depth, w * 131 + h * 7 + depth);
          for (bool cw : {false, true}) {
            RotateFn f =
                depth == 8 ? (cw ? rotateCW8 : rotateCCW8) : (cw ? rotateCW24 : rotateCCW24);
            ASSERT_EQ(Turn(f, src).dst.b, RefTurn(src, cw).b)
                << w << "x" << h << " depth " << depth << (cw ? " cw" : " ccw")
                << (ssse3 ? "" : " without SSSE3") << (avx2 ? "" : " without AVX2");
          }
        }
  });
  });
}

TEST(Rotate, WholePictureBandsMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  // The whole-picture turns take the source 1024 rows at a time: heights around the end of one
  // and of two bands, in blocks of 16 rows.
  WithAndWithoutSsse3([](bool ssse3) {
  WithAndWithoutAvx2([ssse3](bool avx2) {
    for (int h : {1023, 1024, 1025, 1027, 1028, 1029, 1039, 1040, 1041, 2047, 2048, 2065})
      for (int w : {6, 15, 16, 17, 33})
        for (int depth : {8, 24}) {
          const Pic src = RandomPic(w, h, depth, w * 7 + h * 3 + depth);
          for (bool cw : {false, true}) {
            RotateFn f =
                depth == 8 ? (cw ? rotateCW8 : rotateCCW8) : (cw ? rotateCW24 : rotateCCW24);
            ASSERT_EQ(Turn(f, src).dst.b, RefTurn(src, cw).b)
                << w << "x" << h << " depth " << depth << (cw ? " cw" : " ccw")
                << (ssse3 ? "" : " without SSSE3") << (avx2 ? "" : " without AVX2");
          }
        }
  });
  });
}

TEST(Rotate, ReportsPerSixteenColumnsAndStopsAfterTheFirst) {
  NoLeaks nl;
  const Pic src = RandomPic(35, 21, 8, 3), src24 = RandomPic(35, 21, 24, 4);
  for (RotateFn f : {rotateCCW8, rotateCW8, rotateCCW24, rotateCW24}) {
    const Pic& s = (f == rotateCCW8 || f == rotateCW8) ? src : src24;
    const bool cw = f == rotateCW8 || f == rotateCW24;
    Recorder rec;
    Turned t = Turn(f, s, Recorder::Proc, rec.Data());
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(rec.calls, Expected(35, 35));
    EXPECT_EQ(t.dst.b, RefTurn(s, cw).b);
    EXPECT_EQ(Turn(f, s, AlwaysZero, 0).dst.b, t.dst.b);

    Recorder stop;
    stop.stopAt = 1;
    Turned st = Turn(f, s, Recorder::Proc, stop.Data());
    EXPECT_EQ(st.result, -1);
    EXPECT_EQ(stop.calls, Calls({{0, 35}, {0, 35}, {35, 35}}));
    // Only source column 0 was turned: one destination row, the others untouched.
    const Pic ref = RefTurn(s, cw);
    const Pic untouched(21, 35, s.depth, Bytes((size_t)Stride(21, s.depth) * 35, 0xA5));
    const int row = cw ? 34 : 0;
    for (int y = 0; y < 35; ++y)
      for (int x = 0; x < 21; ++x)
        EXPECT_EQ(st.dst.Get(x, y), (y == row ? ref : untouched).Get(x, y)) << x << "," << y;
  }
}

TEST(Transpose4, MatchesTheMappingIncludingOddSizes) {
  NoLeaks nl;
  for (auto& s : kSizes) {
    const Pic src = RandomPic(s[0], s[1], 4, s[0] * 31 + s[1]);
    Turned t = Turn(transpose4, src);
    EXPECT_EQ(t.result, 0);
    EXPECT_EQ(t.dst.b, RefTranspose4(src).b) << s[0] << "x" << s[1];
  }
  // 3 x 3: the last byte of every destination row ends in a 0 nibble.
  Turned t = Turn(transpose4, RandomPic(3, 3, 4, 1));
  for (int y = 0; y < 3; ++y) EXPECT_EQ(t.dst.b[t.dst.Off(y) + 1] & 15, 0);
}

TEST(Transpose4, WholePictureBlocksMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  // Blocks are 32 pixels (16 bytes) wide and 32 rows high, or 64 pixels wide with AVX2, where a
  // block of 32 pixels may follow the last whole one; bands are 1024 rows.
  WithAndWithoutAvx2([](bool avx2) {
    for (int w : {1, 2, 3, 30, 31, 32, 33, 34, 63, 64, 65, 97, 127, 128, 129, 161, 290})
      for (int h : {1, 2, 3, 5, 15, 16, 17, 31, 32, 33, 49, 63, 64, 65, 95, 96, 97, 127, 128, 130}) {
        const Pic src = RandomPic(w, h, 4, w * 29 + h);
        ASSERT_EQ(Turn(transpose4, src).dst.b, RefTranspose4(src).b)
            << w << "x" << h << (avx2 ? " avx2" : "");
      }
    for (int w : {31, 32, 33, 65, 97, 129, 193})
      for (int h : {32, 63, 64, 65, 95, 96, 97, 1023, 1024, 1025, 1055, 1056, 1057, 2049}) {
        const Pic src = RandomPic(w, h, 4, w * 5 + h);
        ASSERT_EQ(Turn(transpose4, src).dst.b, RefTranspose4(src).b)
            << w << "x" << h << (avx2 ? " avx2" : "");
      }
  });
}

TEST(Transpose4, ReportsPerSixteenPairsAndStops) {
  NoLeaks nl;
  const Pic src = RandomPic(67, 9, 4, 5);  // 33 pairs and an odd column
  Recorder rec;
  Turned t = Turn(transpose4, src, Recorder::Proc, rec.Data());
  EXPECT_EQ(rec.calls, Calls({{0, 67}, {0, 67}, {16, 67}, {32, 67}, {67, 67}}));
  EXPECT_EQ(t.dst.b, RefTranspose4(src).b);
  Recorder stop;
  stop.stopAt = 2;
  Turned st = Turn(transpose4, src, Recorder::Proc, stop.Data());
  EXPECT_EQ(st.result, -1);
  EXPECT_EQ(stop.calls, Calls({{0, 67}, {0, 67}, {16, 67}, {67, 67}}));
  const Pic ref = RefTranspose4(src);
  // Pairs 0..16 are done: destination rows 0..33.
  EXPECT_EQ(Bytes(st.dst.b.begin(), st.dst.b.begin() + st.dst.Off(34)),
            Bytes(ref.b.begin(), ref.b.begin() + ref.Off(34)));
  EXPECT_EQ(st.dst.b[st.dst.Off(34)], 0xA5);
}

namespace {
Pic RunInPlace(InPlaceFn f, int a, const Pic& p, ProgressProc proc = nullptr, LONG_PTR data = 0) {
  HGLOBAL h = Block(p.b);
  EXPECT_EQ(f(a, p.h, h, proc, data), 0);
  Pic out(p.w, p.h, p.depth, Read(h));
  Free(h);
  return out;
}

Pic RefMirror(const Pic& p) {
  Pic m = p;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) m.Set(x, y, p.Get(p.w - 1 - x, y));
  if (p.depth == 4 && (p.w & 1))
    for (int y = 0; y < p.h; ++y) m.Set(p.w, y, 0);
  return m;
}

Pic RefFlip(const Pic& p, int rowBytes) {
  Pic f = p;
  for (int y = 0; y < p.h; ++y)
    std::memcpy(f.b.data() + f.Off(y), p.b.data() + p.Off(p.h - 1 - y), rowBytes);
  return f;
}
}  // namespace

TEST(Mirror, FourBitRowsOfFiveAndSixPixels) {
  NoLeaks nl;
  Pic five(5, 1, 4, Bytes{0x01, 0x23, 0x4F, 0x77});  // p0..p4 = 0 1 2 3 4, fill nibble F
  EXPECT_EQ(RunInPlace(Mirror4, 5, five).b, Bytes({0x43, 0x21, 0x00, 0x77}));
  Pic six(6, 1, 4, Bytes{0x01, 0x23, 0x45, 0x77});
  EXPECT_EQ(RunInPlace(Mirror4, 6, six).b, Bytes({0x54, 0x32, 0x10, 0x77}));  // middle swapped
}

TEST(Mirror, MatchesTheMappingAtEveryWidthAndDepth) {
  NoLeaks nl;
  for (int depth : {4, 8, 24})
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 31, 32, 33, 34, 47, 64, 67, 130})
      for (int h : {1, 4, 17}) {
        const Pic p = RandomPic(w, h, depth, w * 13 + h + depth);
        InPlaceFn f = depth == 4 ? Mirror4 : depth == 8 ? Mirror8 : Mirror24;
        EXPECT_EQ(RunInPlace(f, w, p).b, RefMirror(p).b) << "depth " << depth << " w=" << w;
      }
}

TEST(Mirror, EightBitGroupsMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  // Every width up to 200: the 32- and 16-byte groups from both ends and the middle left over.
  WithAndWithoutAvx2([](bool avx2) {
    WithAndWithoutSsse3([avx2](bool ssse3) {
      for (int w = 1; w <= 200; ++w)
        for (int h : {1, 3}) {
          const Pic p = RandomPic(w, h, 8, w * 31 + h);
          ASSERT_EQ(RunInPlace(Mirror8, w, p).b, RefMirror(p).b)
              << "w=" << w << " h=" << h << (avx2 ? "" : " without AVX2")
              << (ssse3 ? "" : " without SSSE3");
        }
    });
  });
}

TEST(Mirror, TwentyFourBitGroupsMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  WithAndWithoutSsse3([](bool ssse3) {
    for (int w : kEdgeW)
      for (int h : {1, 3, 5}) {
        const Pic p = RandomPic(w, h, 24, w * 17 + h);
        ASSERT_EQ(RunInPlace(Mirror24, w, p).b, RefMirror(p).b)
            << "w=" << w << " h=" << h << (ssse3 ? "" : " without SSSE3");
      }
    for (int w = 90; w <= 100; ++w) {  // the middle left over after the groups: 26 .. 36 pixels
      const Pic p = RandomPic(w, 2, 24, w);
      ASSERT_EQ(RunInPlace(Mirror24, w, p).b, RefMirror(p).b) << "w=" << w;
    }
  });
}

TEST(Mirror, FourBitGroupsAndTheOddWidthShiftMatchTheMappingAtTheirEdges) {
  NoLeaks nl;
  // Every width up to 100 bytes of pixels: the 32- and 16-byte groups from both ends, the middle
  // left over, and the nibble shift of odd widths in 16-byte steps with its tail.
  WithAndWithoutAvx2([](bool avx2) {
    WithAndWithoutSsse3([avx2](bool ssse3) {
      for (int w = 1; w <= 200; ++w)
        for (int h : {1, 3}) {
          const Pic p = RandomPic(w, h, 4, w * 29 + h);
          ASSERT_EQ(RunInPlace(Mirror4, w, p).b, RefMirror(p).b)
              << "w=" << w << " h=" << h << (avx2 ? "" : " without AVX2")
              << (ssse3 ? "" : " without SSSE3");
        }
    });
  });
}

TEST(Flip, ExchangesRowsAndKeepsTheMiddleAndFillBytes) {
  NoLeaks nl;
  // Rows up to 9 pixels, and rows around the 32- and 8-byte steps of the exchange.
  for (int depth : {1, 4, 8, 24})
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 21, 31, 32, 33, 39, 40, 41, 71, 72, 73})
      for (int h : {1, 2, 5, 18}) {
        const int rowBytes = (depth * w + 7) >> 3, stride = Stride(w, depth);
        const Bytes in = Random((size_t)stride * h, w + 100 * h + depth);
        // Flip8 takes the row length in bytes; the stride follows from it.
        HGLOBAL hb = Block(in);
        EXPECT_EQ(Flip8(rowBytes, h, hb, nullptr, 0), 0);
        Bytes got = Read(hb);
        Free(hb);
        Bytes want = in;
        for (int y = 0; y < h; ++y)
          std::memcpy(want.data() + (size_t)y * stride, in.data() + (size_t)(h - 1 - y) * stride,
                      rowBytes);
        EXPECT_EQ(got, want) << "depth " << depth << " w=" << w << " h=" << h;
      }
}

TEST(InPlaceProgress, ReportsAsSpecifiedAndCannotBeStopped) {
  NoLeaks nl;
  const Pic p8 = RandomPic(10, 37, 8, 1), p4 = RandomPic(11, 37, 4, 2), p24 = RandomPic(5, 37, 24, 3);
  struct Case {
    InPlaceFn f;
    const Pic* p;
    int a, units, total;
  } cases[] = {{Mirror8, &p8, 10, 37, 37},
               {Mirror4, &p4, 11, 37, 37},
               {Mirror24, &p24, 5, 37, 37},
               {Flip8, &p8, 10, 18, 18}};
  for (const Case& c : cases) {
    Recorder rec;
    const Pic full = RunInPlace(c.f, c.a, *c.p, Recorder::Proc, rec.Data());
    EXPECT_EQ(rec.calls, Expected(c.units, c.total));
    Recorder stop;
    stop.stopAt = 1;
    EXPECT_EQ(RunInPlace(c.f, c.a, *c.p, Recorder::Proc, stop.Data()).b, full.b);
    EXPECT_EQ(stop.calls, rec.calls);
    EXPECT_EQ(RunInPlace(c.f, c.a, *c.p).b, full.b);
  }
  EXPECT_EQ(RunInPlace(Flip8, 10, p8).b, RefFlip(p8, 10).b);
}

TEST(Rotate, CombinedFourBitTurnsAsTheViewerMakesThem) {
  NoLeaks nl;
  // Counter-clockwise: transpose4 then Mirror4 on the result; clockwise: transpose4 then Flip8.
  for (auto& s : kSizes) {
    const Pic src = RandomPic(s[0], s[1], 4, s[0] + s[1]);
    Pic t = Turn(transpose4, src).dst;
    Pic ccw = RunInPlace(Mirror4, src.h, t), cw = RunInPlace(Flip8, (src.h + 1) >> 1, t);
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x) {
        ASSERT_EQ(ccw.Get(src.h - 1 - y, x), src.Get(x, y));
        ASSERT_EQ(cw.Get(y, src.w - 1 - x), src.Get(x, y));
      }
  }
}

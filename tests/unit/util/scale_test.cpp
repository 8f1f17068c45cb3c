// Scaling: aspect_conv, size_conv, adjustPreview, b8_resizeHeight, b8_resizeWidth.
#include "support.h"

using namespace utltest;

namespace {

Bytes Row24(const Bytes& bits, int w, int y) {
  return Bytes(bits.begin() + (size_t)y * Stride(w, 24),
               bits.begin() + (size_t)y * Stride(w, 24) + 3 * w);
}

struct Scaled {
  int status;
  int ow = 0, oh = 0;
  Bytes bits;  // whole block
  HGLOBAL outInfo = nullptr;
};

// The colour values (blue, green, red) of expanded source column c of row y, as size_conv reads
// them: 4- and 1-bit rows are expanded by whole bytes.
struct Source {
  int w, h, depth;
  Bytes bits, quads;
  int Cols() const {
    return depth == 4 ? 2 * ((w + 1) >> 1) : depth == 1 ? 8 * ((w + 7) >> 3) : w;
  }
  const uint8_t* Value(int c, int y) const {
    const uint8_t* row = bits.data() + (size_t)y * Stride(w, depth);
    int idx;
    if (depth == 24) return row + 3 * c;
    if (depth == 8)
      idx = row[c];
    else if (depth == 4)
      idx = (c & 1) ? row[c >> 1] & 15 : row[c >> 1] >> 4;
    else
      idx = (row[c >> 3] >> (7 - (c & 7))) & 1;
    static const uint8_t black[3] = {0, 0, 0};
    return 4 * (size_t)idx < quads.size() ? quads.data() + 4 * idx : black;
  }
};

// Reference: output row oy is made only when the source rows cover it completely; its column
// values are the source values weighted by how much of [oy*256, (oy+1)*256) each source row
// [r*fy, (r+1)*fy) covers, shifted down by 8; the same across.
Bytes RefSizeConv(const Source& s, int fx, int fy, int ow, int oh) {
  const int os = Stride(ow, 24), cols = s.Cols();
  Bytes out((size_t)os * oh, 0);
  for (int oy = 0; oy < oh; ++oy) {
    if ((int64_t)(oy + 1) * 256 > (int64_t)s.h * fy) break;
    std::vector<uint32_t> col(3 * (size_t)(cols + 300), 0);
    for (int c = 0; c < cols; ++c)
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t sum = 0;
        for (int r = 0; r < s.h; ++r)
          sum += s.Value(c, r)[ch] *
                 (uint32_t)Overlap((int64_t)r * fy, (int64_t)(r + 1) * fy, oy * 256, (oy + 1) * 256);
        col[3 * c + ch] = sum >> 8;
      }
    for (int ox = 0; ox < ow; ++ox)
      for (int ch = 0; ch < 3; ++ch) {
        uint32_t sum = 0;
        for (int c = 0; c < cols + 300; ++c)
          sum += col[3 * c + ch] *
                 (uint32_t)Overlap((int64_t)c * fx, (int64_t)(c + 1) * fx, ox * 256, (ox + 1) * 256);
        out[(size_t)oy * os + 3 * ox + ch] = (uint8_t)(sum >> 8);
      }
  }
  return out;
}

void Factors(int w, int h, int wantW, int wantH, int* fx, int* fy, int* ow, int* oh) {
  auto f = [](int want, int n) {
    int64_t v = (int64_t)want * 256 / n;
    if (v > 32767) v = 32767;
    return v <= 0 ? 1 : (int)v;
  };
  *fx = f(wantW, w), *fy = f(wantH, h);
  *ow = (int)(((int64_t)w * *fx) >> 8), *oh = (int)(((int64_t)h * *fy) >> 8);
  if (*ow == 0) *ow = 1;
  if (*oh == 0) *oh = 1;
}

Scaled SizeConv(const Source& s, int wantW, int wantH, ProgressProc proc = nullptr,
                LONG_PTR data = 0) {
  HGLOBAL b = Block(s.bits), i = Info(s.w, s.h, s.depth, 0, 0, s.quads), ob = nullptr,
          oi = reinterpret_cast<HGLOBAL>(0x1234);
  Scaled r;
  r.status = size_conv((unsigned short)wantW, (unsigned short)wantH, &ob, &oi, b, i, proc, data);
  if (r.status == 0) {
    BITMAPINFOHEADER bi = HeaderOf(oi);
    EXPECT_EQ(GlobalSize(oi), 40u);
    EXPECT_EQ(bi.biSize, 40u);
    EXPECT_EQ(bi.biPlanes, 1);
    EXPECT_EQ(bi.biBitCount, 24);
    EXPECT_EQ(bi.biCompression, 0u);
    EXPECT_EQ(bi.biXPelsPerMeter, 3800);
    EXPECT_EQ(bi.biYPelsPerMeter, 3800);
    EXPECT_EQ(bi.biClrUsed, 0u);
    EXPECT_EQ(bi.biSizeImage, (DWORD)(Stride(bi.biWidth, 24) * bi.biHeight));
    r.ow = bi.biWidth, r.oh = bi.biHeight;
    r.bits = Read(ob);
    EXPECT_EQ(r.bits.size(), (size_t)(bi.biSizeImage + 4));
    r.bits.resize(bi.biSizeImage);
    Free(oi);
  } else {
    EXPECT_EQ(ob, nullptr);
    r.outInfo = oi;
  }
  Free(ob);
  Free(b);
  Free(i);
  return r;
}

Source RandomSource(int w, int h, int depth, uint32_t seed) {
  Source s{w, h, depth, Random((size_t)Stride(w, depth) * h, seed), {}};
  if (depth <= 8) s.quads = Random(4 << depth, seed + 1);
  return s;
}

}  // namespace

TEST(SizeConv, MatchesTheAreaReferenceForEveryDepthAndSize) {
  NoLeaks nl;
  // Widths up to 9, and widths whose rows of channel values end around the 16-value steps of the
  // column sums; heights to a ninth give output rows of about nine source rows, most of them
  // wholly inside.
  for (int depth : {1, 4, 8, 24})
    for (int w : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 21, 22, 43})
      for (int h : {1, 3, 17, 70}) {
        const Source s = RandomSource(w, h, depth, depth * 1000 + w * 10 + h);
        const int wanted[][2] = {{1, 1},  {w / 2, h / 2}, {2 * w, 3 * h}, {w + 3, h + 1}, {w, h},
                                 {0, 0},  {64, 64},       {5, 300},       {w, h / 9}};
        for (auto& want : wanted) {
          int fx, fy, ow, oh;
          Factors(w, h, want[0], want[1], &fx, &fy, &ow, &oh);
          Scaled r = SizeConv(s, want[0], want[1]);
          ASSERT_EQ(r.status, 0);
          ASSERT_EQ(r.ow, ow);
          ASSERT_EQ(r.oh, oh);
          EXPECT_EQ(r.bits, RefSizeConv(s, fx, fy, ow, oh))
              << "depth " << depth << " " << w << "x" << h << " -> " << want[0] << "x" << want[1];
        }
      }
}

TEST(SizeConv, EightBitRowsInsideAnOutputRowAddUpAsTheReferenceOnBothPaths) {
  NoLeaks nl;
  // Shrinking by 2 to 40 in height: output rows of 2 to 40 source rows, most of them wholly
  // inside, taken up to four at a time and never past a progress report (every 16th row).
  // Widths around the 8-pixel steps of the 64-bit path and the 64-pixel steps of the permutes.
  WithAndWithoutAvx512([](bool) {
    for (int w : {1, 7, 8, 9, 63, 64, 65, 130})
      for (int h : {37, 160}) {
        const Source s = RandomSource(w, h, 8, 7000 + w * 10 + h);
        for (int wantH : {h / 2, h / 5, h / 16, h / 40, 1}) {
          int fx, fy, ow, oh;
          Factors(w, h, w / 3, wantH, &fx, &fy, &ow, &oh);
          Scaled r = SizeConv(s, w / 3, wantH);
          ASSERT_EQ(r.status, 0);
          ASSERT_EQ(r.oh, oh);
          EXPECT_EQ(r.bits, RefSizeConv(s, fx, fy, ow, oh))
              << w << "x" << h << " -> height " << wantH;
        }
      }
    // 70 rows to 6 (fy 25): every 16th row is reported although the rows around it are taken
    // together, and a stop at row 32 ends the pass there.
    const Source s = RandomSource(9, 70, 8, 5);
    Recorder rec;
    ASSERT_EQ(SizeConv(s, 9, 7, Recorder::Proc, rec.Data()).status, 0);
    EXPECT_EQ(rec.calls, Calls({{0, 70}, {0, 70}, {16, 70}, {32, 70}, {48, 70}, {70, 70}}));
    Recorder stop;
    stop.stopAt = 3;
    EXPECT_EQ(SizeConv(s, 9, 7, Recorder::Proc, stop.Data()).status, 1);
    EXPECT_EQ(stop.calls, Calls({{0, 70}, {0, 70}, {16, 70}, {32, 70}, {70, 70}}));
  });
}

TEST(SizeConv, OutputSizesAndFactorsAreTheNumbers) {
  NoLeaks nl;
  // Factors in 256ths truncated, sizes truncated from them (a little below the wanted size),
  // never 0, and a factor too large for 16 signed bits held at 32767.
  struct {
    int w, h, wantW, wantH, fx, fy, ow, oh;
  } cases[] = {
      {640, 480, 64, 48, 25, 25, 62, 46},   {10, 6, 5, 3, 128, 128, 5, 3},
      {7, 7, 5, 5, 182, 182, 4, 4},         {3, 3, 1, 1, 85, 85, 1, 1},
      {43, 70, 0, 0, 1, 1, 1, 1},           {1, 1, 64, 64, 16384, 16384, 64, 64},
      {1, 1, 200, 200, 32767, 32767, 127, 127}, {21, 17, 5, 300, 60, 4517, 4, 299},
      {3, 1, 7, 2, 597, 512, 6, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " -> " << c.wantW << "x" << c.wantH);
    int fx, fy, ow, oh;
    Factors(c.w, c.h, c.wantW, c.wantH, &fx, &fy, &ow, &oh);  // the reference's own arithmetic
    EXPECT_EQ(std::vector<int>({fx, fy, ow, oh}), std::vector<int>({c.fx, c.fy, c.ow, c.oh}));
    Scaled r = SizeConv(RandomSource(c.w, c.h, 8, c.w + c.h), c.wantW, c.wantH);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.ow, c.ow);
    EXPECT_EQ(r.oh, c.oh);
  }
  // Four pixels of one row to two: each output pixel is the mean of two, truncated.
  Source s{4, 1, 24, {10, 0, 0, 30, 0, 255, 100, 7, 0, 201, 8, 255, 0, 0, 0, 0}, {}};
  Scaled r = SizeConv(s, 2, 1);
  ASSERT_EQ(r.ow, 2);
  EXPECT_EQ(r.bits, Bytes({20, 0, 127, 150, 7, 127, 0, 0}));
}

TEST(SizeConv, TwoByTwoToFourByFourMakesBlocks) {
  NoLeaks nl;
  Source s{2, 2, 24, Random(16, 3), {}};
  Scaled r = SizeConv(s, 4, 4);
  ASSERT_EQ(r.ow, 4);
  ASSERT_EQ(r.oh, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      EXPECT_EQ(Bytes(r.bits.begin() + y * 12 + 3 * x, r.bits.begin() + y * 12 + 3 * x + 3),
                Bytes(s.bits.begin() + (y / 2) * 8 + 3 * (x / 2),
                      s.bits.begin() + (y / 2) * 8 + 3 * (x / 2) + 3));
}

TEST(SizeConv, UnsupportedDepthGivesABlackPictureOfTheComputedSize) {
  NoLeaks nl;
  for (int depth : {16, 32}) {
    Source s{10, 6, depth, Random((size_t)Stride(10, depth) * 6, 1), {}};
    Scaled r = SizeConv(s, 5, 3);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.ow, 5);
    EXPECT_EQ(r.oh, 3);
    EXPECT_EQ(r.bits, Bytes(16 * 3, 0));
  }
}

TEST(SizeConv, TooNarrowOrTooLowWantedSizes) {
  NoLeaks nl;
  // 200 x 200 to width 1: fx = 1, each pixel the sum of its row's 200 values / 256.
  Source s{200, 4, 24, Bytes((size_t)Stride(200, 24) * 4, 100), {}};
  Scaled r = SizeConv(s, 1, 4);
  ASSERT_EQ(r.ow, 1);
  EXPECT_EQ(r.bits[0], 200 * 100 / 256);
  // 150 rows to height 1: fy = 1, no output row is ever completed.
  Source t{3, 150, 24, Bytes((size_t)Stride(3, 24) * 150, 200), {}};
  r = SizeConv(t, 3, 1);
  ASSERT_EQ(r.oh, 1);
  EXPECT_EQ(r.bits, Bytes(12, 0));
  // 1 x 1 to width 0: the single column reads 255 zero columns beyond the source.
  Source u{1, 1, 24, Bytes{255, 255, 255, 0}, {}};
  r = SizeConv(u, 0, 1);
  ASSERT_EQ(r.ow, 1);
  EXPECT_EQ(Bytes(r.bits.begin(), r.bits.begin() + 3), Bytes(3, 0));  // 255 * 1 / 256
}

TEST(SizeConv, FactorsBeyondSixteenBitsAreHeldAndHugeResultsRefused) {
  NoLeaks nl;
  Source s{1, 1, 24, Bytes{1, 2, 3, 0}, {}};
  Scaled r = SizeConv(s, 200, 1);  // 51200 in 256ths held at 32767: 127 pixels
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.ow, 127);
  for (int x = 0; x < 127; ++x) EXPECT_EQ(Bytes(r.bits.begin() + 3 * x, r.bits.begin() + 3 * x + 3), Bytes({1, 2, 3}));
  Source big{300, 1, 24, Bytes((size_t)Stride(300, 24), 9), {}};
  r = SizeConv(big, 65535, 1);  // 38399 pixels wide: no header could say so
  EXPECT_EQ(r.status, 4);
  EXPECT_EQ(r.outInfo, reinterpret_cast<HGLOBAL>(0x1234));
}

TEST(SizeConv, ShortColourTablesAndEmptySourcesReadAsBlack) {
  NoLeaks nl;
  Source s{2, 1, 8, Bytes{1, 200, 0, 0}, Bytes{9, 9, 9, 0, 50, 60, 70, 0}};
  Scaled r = SizeConv(s, 2, 1);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(Bytes(r.bits.begin(), r.bits.begin() + 6), Bytes({50, 60, 70, 0, 0, 0}));
  EXPECT_EQ(Bytes(r.bits.begin() + 6, r.bits.end()), Bytes(2, 0));  // fill bytes are 0
  for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-4, 3}}) {
    Source e{w, h, 24, Bytes(8, 7), {}};
    Scaled k = SizeConv(e, 10, 10);
    ASSERT_EQ(k.status, 0);
    EXPECT_EQ(k.ow, 1);
    EXPECT_EQ(k.oh, 1);
    EXPECT_EQ(k.bits, Bytes(4, 0));
  }
}

TEST(SizeConv, ProgressEndsWithThePassAndAStopFreesTheBits) {
  NoLeaks nl;
  const Source s = RandomSource(5, 33, 24, 8);
  Recorder rec;
  Scaled r = SizeConv(s, 5, 33, Recorder::Proc, rec.Data());
  ASSERT_EQ(r.status, 0);
  // Row 32 completes the last output row, so the pass ends before reporting it.
  EXPECT_EQ(rec.calls, Calls({{0, 33}, {0, 33}, {16, 33}, {33, 33}}));
  EXPECT_EQ(SizeConv(s, 5, 33, AlwaysZero, 0).bits, r.bits);
  EXPECT_EQ(SizeConv(s, 5, 33).bits, r.bits);
  Recorder stop;
  stop.stopAt = 1;
  Scaled st = SizeConv(s, 3, 20, Recorder::Proc, stop.Data());
  EXPECT_EQ(st.status, 1);
  EXPECT_EQ(st.outInfo, reinterpret_cast<HGLOBAL>(0x1234));  // left as it was
  EXPECT_EQ(stop.calls, Calls({{0, 33}, {0, 33}, {33, 33}}));
}

// --- adjustPreview ---------------------------------------------------------------------------

namespace {
std::pair<int, int> Preview(int w, int h, LONG xPels, LONG yPels, int boxW, int boxH,
                            int* status = nullptr, int failAlloc = 0, int failLock = 0) {
  HGLOBAL b = Block(Random((size_t)Stride(w, 24) * h, 1)), i = Info(w, h, 24, xPels, yPels);
  hostmem::FailAllocAt(failAlloc);
  hostmem::FailLockAt(failLock);
  const int st = adjustPreview(boxW, boxH, &b, &i);
  if (status) *status = st;
  if (st) {
    EXPECT_EQ(b, nullptr);
    EXPECT_EQ(i, nullptr);
    return {0, 0};
  }
  BITMAPINFOHEADER bi = HeaderOf(i);
  Free(b);
  Free(i);
  return {bi.biWidth, bi.biHeight};
}
}  // namespace

TEST(AdjustPreview, FitsTheBoxKeepingThePixelAspect) {
  NoLeaks nl;
  EXPECT_EQ(Preview(640, 480, 0, 0, 64, 64), std::make_pair(62, 46));
  EXPECT_EQ(Preview(100, 100, 2, 1, 64, 64), std::make_pair(31, 63));
  EXPECT_EQ(Preview(100, 100, 3780, 3780, 64, 64), std::make_pair(63, 63));  // fx = 163
  EXPECT_EQ(Preview(480, 640, 0, 0, 64, 64), std::make_pair(46, 62));
  // Exactly one field 0: a biYPelsPerMeter of 0 makes it one pixel wide, biXPelsPerMeter one high.
  EXPECT_EQ(Preview(100, 100, 5, 0, 64, 64).first, 1);
  EXPECT_EQ(Preview(100, 100, 0, 5, 64, 64).second, 1);
}

TEST(AdjustPreview, NegativeFieldsCountAsSquarePixelsAndEmptyBoxesAsOne) {
  NoLeaks nl;
  EXPECT_EQ(Preview(640, 480, -1, 0, 64, 64), std::make_pair(62, 46));
  EXPECT_EQ(Preview(640, 480, 100, -7, 64, 64), std::make_pair(62, 46));
  EXPECT_EQ(Preview(640, 480, 0, 0, 0, -3), std::make_pair(2, 1));  // a 1 x 1 box: fx = 1
}

TEST(AdjustPreview, FreesTheCallersBlocksEvenOnFailure) {
  NoLeaks nl;
  int st;
  for (int n = 1; n <= 3; ++n) {  // column sums, bits, header
    Preview(50, 40, 0, 0, 64, 64, &st, n, 0);
    EXPECT_EQ(st, 4) << n;
  }
  for (int n = 1; n <= 4; ++n) {  // caller's header (twice), source bits, new bits
    Preview(50, 40, 0, 0, 64, 64, &st, 0, n);
    EXPECT_EQ(st, 5) << n;
  }
}

// --- aspect_conv -----------------------------------------------------------------------------

TEST(AspectConv, ResamplesEveryRowAsTheReference) {
  NoLeaks nl;
  for (int w = 1; w <= 9; ++w)
    for (int ow : {1, 2, w, w + 1, 2 * w, 3 * w + 2, 17}) {
      const int h = 3;
      const Bytes src = Random((size_t)Stride(w, 24) * h, w * 31 + ow);
      HGLOBAL s = Block(src), o = nullptr;
      ASSERT_EQ(aspect_conv(w, h, ow, s, &o, nullptr, 0), 0);
      const Bytes out = Read(o);
      ASSERT_EQ(out.size(), (size_t)(Stride(ow, 24) * h + 4));
      for (int y = 0; y < h; ++y)
        EXPECT_EQ(Row24(out, ow, y), RefResample(src.data() + (size_t)y * Stride(w, 24), w, ow))
            << w << "->" << ow;
      Free(o);
      Free(s);
    }
}

TEST(AspectConv, EqualWidthsCopyAndHalvingAverages) {
  NoLeaks nl;
  const Bytes src{10, 20, 30, 11, 21, 31, 0, 255, 7, 1, 0, 9, 0, 0};
  HGLOBAL s = Block(src), o = nullptr;
  ASSERT_EQ(aspect_conv(4, 1, 4, s, &o, nullptr, 0), 0);
  EXPECT_EQ(Row24(Read(o), 4, 0), Bytes(src.begin(), src.begin() + 12));
  Free(o);
  ASSERT_EQ(aspect_conv(4, 1, 2, s, &o, nullptr, 0), 0);
  EXPECT_EQ(Row24(Read(o), 2, 0), Bytes({10, 20, 30, 0, 127, 8}));
  Free(o);
  Free(s);
}

TEST(AspectConv, ProgressAndStopKeepTheBlock) {
  NoLeaks nl;
  const Bytes src = Random((size_t)Stride(7, 24) * 40, 2);
  HGLOBAL s = Block(src), o = nullptr;
  Recorder rec;
  ASSERT_EQ(aspect_conv(7, 40, 5, s, &o, Recorder::Proc, rec.Data()), 0);
  EXPECT_EQ(rec.calls, Expected(40, 40));
  Free(o);
  Recorder stop;
  stop.stopAt = 1;
  EXPECT_EQ(aspect_conv(7, 40, 5, s, &o, Recorder::Proc, stop.Data()), 1);
  EXPECT_EQ(stop.calls, Calls({{0, 40}, {0, 40}, {40, 40}}));
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(Row24(Read(o), 5, 0), RefResample(src.data(), 7, 5));
  Free(o);
  Free(s);
}

// --- b8_resizeHeight / b8_resizeWidth --------------------------------------------------------

TEST(Resize, HeightAddsZeroRowsAtTheTopOrDropsThem) {
  NoLeaks nl;
  const Bytes src = Random(10 * 12 + 4, 3);  // rows of 10 bytes in a stride of 12
  HGLOBAL h = Block(src);
  ASSERT_EQ(b8_resizeHeight(10, 10, 13, &h), 0);
  Bytes b = Read(h);
  ASSERT_EQ(b.size(), 13u * 12 + 4);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 120), Bytes(src.begin(), src.begin() + 120));
  EXPECT_EQ(Bytes(b.begin() + 120, b.begin() + 156), Bytes(36, 0));
  ASSERT_EQ(b8_resizeHeight(12, 13, 4, &h), 0);
  b = Read(h);
  ASSERT_EQ(b.size(), 4u * 12 + 4);
  EXPECT_EQ(Bytes(b.begin(), b.begin() + 48), Bytes(src.begin(), src.begin() + 48));
  hostmem::FailAllocAt(1);
  EXPECT_EQ(b8_resizeHeight(12, 4, 40, &h), 4);
  EXPECT_EQ(GlobalSize(h), 4u * 12 + 4);  // unchanged
  Free(h);
}

TEST(Resize, WidthKeepsColumnsAndZeroesNewOnes) {
  NoLeaks nl;
  for (auto [from, to] : {std::pair{100, 104}, {104, 100}, {3, 9}, {9, 3}, {5, 6}, {1, 1}, {13, 32}}) {
    const int rows = 30, n = (from + 3) / 4, m = (to + 3) / 4;
    const Bytes src = Random(4 * (size_t)n * rows, from * to);
    HGLOBAL h = Block(src);
    ASSERT_EQ(b8_resizeWidth(from, rows, to, &h), 0);
    const Bytes b = Read(h);
    if (m != n) ASSERT_EQ(b.size(), 4u * m * rows + 4);
    for (int r = 0; r < rows; ++r)
      for (int i = 0; i < 4 * m; ++i) {
        const uint8_t want = i < 4 * n ? src[(size_t)r * 4 * n + i] : 0;
        ASSERT_EQ(b[(size_t)r * 4 * m + i], want) << from << "->" << to << " row " << r;
      }
    Free(h);
  }
}

TEST(Resize, WidthFailuresFollowTheirRules) {
  NoLeaks nl;
  const Bytes src = Random(8 * 5, 1);
  HGLOBAL h = Block(src);
  hostmem::FailAllocAt(1);
  EXPECT_EQ(b8_resizeWidth(8, 5, 16, &h), 4);  // enlarging: nothing changed
  EXPECT_EQ(Read(h), src);
  hostmem::FailAllocAt(1);
  EXPECT_EQ(b8_resizeWidth(8, 5, 4, &h), 0);  // narrowing: packed, block kept
  Bytes b = Read(h);
  EXPECT_EQ(b.size(), src.size());
  for (int r = 0; r < 5; ++r)
    EXPECT_EQ(Bytes(b.begin() + 4 * r, b.begin() + 4 * r + 4),
              Bytes(src.begin() + 8 * r, src.begin() + 8 * r + 4));
  Free(h);
}

/*
 * Builds BMP files in memory from a BmpShape, loads them with TOXBmp and checks the picture that
 * results. Whatever the file holds, a loaded picture has a 40-byte header, uncompressed rows
 * stored bottom first, and 24 bits where the file had 16 or 32. Most cases go through LoadBytes,
 * which also checks block sizes and lock balance on every load. The hostmem functions count live
 * memory blocks and make a chosen allocation or lock fail; such a failure is ended with Reset
 * before the next check.
 */
#include "TOXBmp.h"

#include <gtest/gtest.h>

#include "LoadError.h"
#include "pictest.h"

using namespace picfix;
using pictest::Dib;
using pictest::RecordingProgress;

namespace {
// What is kept of a load once its TOXBmp is gone. dib is filled only when rc is LoadOk; the other
// fields are copied either way.
struct Loaded {
  int rc;
  Dib dib;
  uint16_t aspect;
  int width, height, bits;
};

// The picture is local, so its blocks are freed on return. Callers can therefore compare
// LiveBlocks before and after a call.
Loaded LoadBytes(const Bytes& file, TOXProgres* progress = nullptr) {
  TOXBmp pic("mem.bmp", 0, nullptr);
  Loaded r{};
  r.rc = pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), progress);
  if (r.rc == LoadOk) {
    r.dib = pictest::Snapshot(pic);
    EXPECT_EQ(pic.origWidth(), pic.dib.width);
    EXPECT_EQ(pic.origHeight(), pic.dib.height);
    EXPECT_EQ(pic.origBitCount(), pic.dib.bitCount);
    EXPECT_EQ(pic.dib.imageSize, r.dib.bih.biSizeImage);
    // The block of pixels is four bytes longer than the image it holds.
    EXPECT_EQ(GlobalSize(pic.dib.hBits), pic.dib.imageSize + 4u);
  } else {
    EXPECT_EQ(pic.dib.hBits, nullptr);
    EXPECT_EQ(pic.dib.hInfo, nullptr);
  }
  // Stands outside the branches because a failed load has to give back its locks too.
  EXPECT_EQ(hostmem::OpenLocks(), 0);
  r.aspect = pic.aspect;
  r.width = pic.dib.width, r.height = pic.dib.height, r.bits = pic.dib.bitCount;
  return r;
}

BmpShape Plain24(int w, int h) {
  BmpShape s;
  s.width = w, s.height = h, s.bits = 24;
  // Rows are padded to whole 32-bit units: w = 3 gives 72 bits, (72 + 31) / 32 = 3 units, so 12
  // bytes.
  size_t stride = ((w * 24 + 31) / 32) * 4;
  s.pixels.assign(stride * h, 0);
  // The fill bytes at the row ends get values as well, and rows start differently: with 8-byte
  // rows the first bytes are 1, 105 and 209. A shifted or swapped row is noticed.
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint8_t>(i * 13 + 1);
  return s;
}

// The low byte of entry i is 3 * (i + 1) modulo 256, so up to 256 entries are all different. Entry
// 0 is 0x010203 and entry 1 is 0x120406. The mask drops what i << 20 pushes beyond 24 bits.
std::vector<uint32_t> Gradient(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back((0x010203u * (i + 1) ^ (i << 20)) & 0xFFFFFF);
  return p;
}
}  // namespace

TEST(BmpRead, AspectFromPelsPerMetre) {
  // The low byte of the aspect stands for x and the high byte for y. Both values are divided by
  // the same power of two until the larger fits a byte: 3780 and 200 divided by 16 give 236 and
  // 12, and 1000000 divided by 4096 gives 244. A pair of zeros stays 0.
  struct {
    int32_t x, y;
    uint16_t aspect;
  } cases[] = {
      {2835, 2835, 0xB1B1},   // 72 dpi: counts as square
      {3780, 200, 12 << 8 | 236},
      {0, 0, 0},
      {100, 50, 50 << 8 | 100},
      {1000000, 1, 1 << 8 | 244},  // the small one never drops to 0
      {-3780, 3780, 0xEC01},       // a negative resolution counts as unknown (0, kept at 1)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "x" << c.y);
    BmpShape s = Plain24(1, 1);
    s.xppm = c.x, s.yppm = c.y;
    Loaded r = LoadBytes(MakeBmp(s));
    ASSERT_EQ(r.rc, LoadOk);
    EXPECT_EQ(r.aspect, c.aspect);
  }
}

TEST(BmpRead, Os2CoreBitmapWithThreeByteTable) {
  BmpShape s;
  s.headerSize = 12;
  s.width = 3, s.height = 2, s.bits = 4;
  s.palette = Gradient(16);
  s.pixels = {0x01, 0x20, 0, 0,    // bottom row: 0 1 2
              0xFE, 0xD0, 0, 0};   // top row: 15 14 13
  Loaded r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  // The 12-byte header is not kept: the loaded picture has the 40-byte form, and its three-byte
  // colours become four-byte entries with a zero last byte.
  EXPECT_EQ(r.dib.bih.biSize, 40u);
  EXPECT_EQ(r.dib.bih.biBitCount, 4);
  EXPECT_EQ(r.dib.bih.biPlanes, 1);
  ASSERT_EQ(r.dib.table.size(), 16u);
  for (int i = 0; i < 16; ++i) {
    const RGBQUAD& q = r.dib.table[i];
    EXPECT_EQ(uint32_t(q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue), s.palette[i]) << i;
    EXPECT_EQ(q.rgbReserved, 0);
  }
  // Rgb counts rows from the top while the file stores the bottom row first, so the first stored
  // row, 0 1 2, is found at y = 1.
  EXPECT_EQ(r.dib.Rgb(0, 1), s.palette[0]);
  EXPECT_EQ(r.dib.Rgb(2, 1), s.palette[2]);
  EXPECT_EQ(r.dib.Rgb(0, 0), s.palette[15]);
  EXPECT_EQ(r.dib.Rgb(2, 0), s.palette[13]);
}

TEST(BmpRead, ColoursUsedLimitsTheTableAndTheRestIsZero) {
  BmpShape s;
  s.width = 4, s.height = 1, s.bits = 8;
  s.palette = {0x112233, 0x445566};
  s.clrUsed = 2;
  s.pixels = {1, 0, 1, 1};
  Loaded r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  // The table has room for all 256 indices even though the file supplies two, so a pixel with a
  // higher index still finds an entry.
  ASSERT_EQ(r.dib.table.size(), 256u);
  EXPECT_EQ(r.dib.bih.biClrUsed, 2u);
  EXPECT_EQ(r.dib.Rgb(0, 0), 0x445566u);
  EXPECT_EQ(r.dib.Rgb(1, 0), 0x112233u);
  // The OR is zero only if both bytes are, which checks the first entry after the stated two and
  // the last one together.
  EXPECT_EQ(r.dib.table[2].rgbRed | r.dib.table[255].rgbBlue, 0);

  s.clrUsed = 3000;  // more than the depth allows: the table is complete, the count clamped
  s.palette = Gradient(256);
  r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  EXPECT_EQ(r.dib.bih.biClrUsed, 256u);
  EXPECT_EQ(r.dib.Rgb(0, 0), s.palette[1]);
}

TEST(BmpRead, Rle4KeepsTheFifthPixelAndThePendingNibble) {
  BmpShape s;
  s.width = 5, s.height = 3, s.bits = 4, s.compression = 2;
  s.palette = Gradient(16);
  s.pixels = {
      0x05, 0x12, 0x00, 0x00,                    // run: 1 2 1 2 1
      0x00, 0x05, 0x34, 0x56, 0x70, 0x00,        // absolute 3 4 5 6 7, one pad byte
      0x00, 0x00,                                //
      0x03, 0xAB, 0x02, 0xCD, 0x00, 0x00,        // A B A, then C D continues the odd nibble
      0x00, 0x01,
  };
  Loaded r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  EXPECT_EQ(r.dib.bih.biCompression, 0u);
  // Five 4-bit pixels take 20 bits, padded to 4 bytes; three rows make 12.
  EXPECT_EQ(r.dib.bih.biSizeImage, 12u);
  EXPECT_EQ(r.dib.Row(2), (Bytes{0x12, 0x12, 0x10, 0x00}));
  EXPECT_EQ(r.dib.Row(1), (Bytes{0x34, 0x56, 0x70, 0x00}));
  // The run 03 AB ends in the middle of the second byte. C then fills its low half and D starts
  // the third, giving AB AC D0.
  EXPECT_EQ(r.dib.Row(0), (Bytes{0xAB, 0xAC, 0xD0, 0x00}));
}

TEST(BmpRead, Rle8Escapes) {
  // Traced for the delta case: 1,6 puts a 6 at x = 0 of the bottom row; 0,2,2,1 moves two to the
  // right and one row up, to x = 3; 1,3 puts a 3 there; 0,0 ends that row and 1,2 starts the top
  // one. Skipped pixels stay 0.
  struct Case {
    const char* what;
    int width, height;
    Bytes data;
    // Whole rows including fill bytes, in the order of the data. In the case of width 2 a run of
    // six fills the four bytes of the row, and the other two pixels must not spill into the next
    // row.
    std::vector<Bytes> rowsFromBottom;
  } cases[] = {
      {"rows end early", 4, 3,
       {2, 7, 0, 0, 1, 5, 0, 0, 4, 9, 0, 0},
       {{7, 7, 0, 0}, {5, 0, 0, 0}, {9, 9, 9, 9}}},
      {"picture ends early", 4, 3, {3, 8, 0, 0, 0, 1, 4, 4}, {{8, 8, 8, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}},
      {"delta passes pixels and rows", 4, 3,
       {1, 6, 0, 2, 2, 1, 1, 3, 0, 0, 1, 2},
       {{6, 0, 0, 0}, {0, 0, 0, 3}, {2, 0, 0, 0}}},
      {"absolute runs with padding", 4, 2,
       {0, 3, 1, 2, 3, 0xFF, 0, 0, 0, 4, 4, 5, 6, 7, 0, 1},
       {{1, 2, 3, 0}, {4, 5, 6, 7}}},
      {"pixels beyond the stride are dropped", 2, 2,
       {6, 9, 0, 0, 1, 1},
       {{9, 9, 9, 9}, {1, 0, 0, 0}}},
      {"the data run dry", 4, 2, {2, 5}, {{5, 5, 0, 0}, {0, 0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpShape s;
    s.width = c.width, s.height = c.height, s.bits = 8, s.compression = 1;
    s.palette = Gradient(256);
    s.pixels = c.data;
    Loaded r = LoadBytes(MakeBmp(s));
    ASSERT_EQ(r.rc, LoadOk);
    // The expected rows count from the bottom and Row counts from the top, hence the reversed
    // index.
    for (int y = 0; y < c.height; ++y) EXPECT_EQ(r.dib.Row(c.height - 1 - y), c.rowsFromBottom[y]) << y;
  }
}

TEST(BmpRead, ProgressAndCancel) {
  // Uncompressed: blocks of 1 MB, the total rounded down.
  BmpShape big = Plain24(1024, 400);  // 1 228 800 bytes
  Bytes file = MakeBmp(big);
  RecordingProgress p;
  ASSERT_EQ(LoadBytes(file, &p).rc, LoadOk);
  EXPECT_EQ(p.texts, std::vector<int>{1034});
  // The data take two blocks, but 1 228 800 / 1 048 576 rounds down to a total of 1, so the last
  // update reports 2 of 1. A progress display has to cope with a count above its total.
  EXPECT_EQ(p.updates, (std::vector<std::pair<int, int>>{{1, 1}, {2, 1}}));
  int live = hostmem::LiveBlocks();
  RecordingProgress cancel(1);
  EXPECT_EQ(LoadBytes(file, &cancel).rc, UserAborted);
  // A cancelled load leaves no block behind, although it stopped after the reading had begun.
  EXPECT_EQ(hostmem::LiveBlocks(), live);

  // Run-length: every 16th row.
  BmpShape rle;
  rle.width = 1, rle.height = 40, rle.bits = 8, rle.compression = 1;
  rle.palette = Gradient(256);
  // Each row is a run of one pixel with the value y followed by an end of line. The last row
  // written, 39, is the top one and is found in Row(0).
  for (int y = 0; y < 40; ++y) rle.pixels.insert(rle.pixels.end(), {1, static_cast<uint8_t>(y), 0, 0});
  RecordingProgress q;
  Loaded r = LoadBytes(MakeBmp(rle), &q);
  ASSERT_EQ(r.rc, LoadOk);
  EXPECT_EQ(q.texts, std::vector<int>{1034});
  // Of 40 rows only 16 and 32 are multiples of 16; there is no closing update at 40.
  EXPECT_EQ(q.updates, (std::vector<std::pair<int, int>>{{16, 40}, {32, 40}}));
  EXPECT_EQ(r.dib.Row(0)[0], 39);
  RecordingProgress cancel2(2);
  EXPECT_EQ(LoadBytes(MakeBmp(rle), &cancel2).rc, UserAborted);
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

TEST(BmpRead, RefusedHeaders) {
  struct {
    const char* what;
    // Each entry spoils one field of a shape that otherwise loads, so the refusal can only come
    // from that field.
    void (*change)(BmpShape&);
    int rc;
  } cases[] = {
      {"planes 2", [](BmpShape& s) { s.planes = 2; }, UnknownType},
      {"compression jpeg", [](BmpShape& s) { s.compression = 4; }, UnknownType},
      {"rle8 on 24 bits", [](BmpShape& s) { s.compression = 1; }, UnknownType},
      {"bit fields on 24 bits", [](BmpShape& s) { s.compression = 3; }, UnknownType},
      {"2 bits", [](BmpShape& s) { s.bits = 2; }, UnknownType},
      {"width 0", [](BmpShape& s) { s.width = 0; }, UnknownType},
      {"width 32768", [](BmpShape& s) { s.width = 32768; }, UnknownType},
      {"width negative", [](BmpShape& s) { s.width = -4; }, UnknownType},
      {"height 0", [](BmpShape& s) { s.height = 0; }, UnknownType},
      {"height -32768", [](BmpShape& s) { s.height = -32768; }, UnknownType},
      {"height INT_MIN", [](BmpShape& s) { s.height = INT32_MIN; }, UnknownType},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    BmpShape s = Plain24(2, 2);
    c.change(s);
    EXPECT_EQ(LoadBytes(MakeBmp(s)).rc, c.rc);
  }
  Bytes notBm = MakeBmp(Plain24(2, 2));
  notBm[1] = 'A';
  EXPECT_EQ(LoadBytes(notBm).rc, UnknownType);
  Bytes outside = MakeBmp(Plain24(2, 2));
  // Byte 12 is the third byte of the little-endian offset that starts at byte 10, so 0x10 adds 16
  // * 65 536.
  outside[12] = 0x10;  // pixel offset 1 MB: outside the memory image
  EXPECT_EQ(LoadBytes(outside).rc, InternalErr);
  Bytes cut = MakeBmp(Plain24(2, 2));
  // 30 bytes hold the 14-byte file header and the first 16 bytes of the 40-byte header after it.
  cut.resize(30);  // inside the header
  EXPECT_EQ(LoadBytes(cut).rc, ReadError);
}

TEST(BmpRead, CutShortTableIsReadErrorCutShortPixelsAreNot) {
  BmpShape s;
  s.width = 2, s.height = 2, s.bits = 8;
  s.palette = Gradient(256);
  s.pixels = {3, 4, 0, 0, 5, 6, 0, 0};
  Bytes full = MakeBmp(s);
  // The headers take 14 + 40 = 54 bytes; the 100 after them hold 25 of the 256 four-byte entries.
  Bytes noTable(full.begin(), full.begin() + 54 + 100);
  EXPECT_EQ(LoadBytes(noTable).rc, ReadError);
  Bytes half(full.begin(), full.end() - 4);  // top row missing
  Loaded r = LoadBytes(half);
  ASSERT_EQ(r.rc, LoadOk);
  EXPECT_EQ(r.dib.Row(1), (Bytes{3, 4, 0, 0}));
  // Rows that the file lacks are zero, not whatever the memory held before.
  EXPECT_EQ(r.dib.Row(0), (Bytes{0, 0, 0, 0}));
}

TEST(BmpRead, TopDownBitmapsBecomeBottomUp) {
  BmpShape s = Plain24(2, 3);
  // Only the sign changes: the pixels are still those of three rows, and the loaded header states
  // a positive height again.
  s.height = -3;
  Loaded r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  EXPECT_EQ(r.dib.bih.biHeight, 3);
  EXPECT_EQ(r.height, 3);
  // Two 24-bit pixels take 48 bits, padded to 8 bytes, hence the steps of 8.
  for (int y = 0; y < 3; ++y)  // the file's first row is the top row
    EXPECT_EQ(r.dib.Row(y), Bytes(s.pixels.begin() + 8 * y, s.pixels.begin() + 8 * (y + 1)));
}

TEST(BmpRead, LongerHeadersHaveTheirTableAfterTheirOwnLength) {
  for (uint32_t size : {52u, 56u, 64u, 108u, 124u}) {
    SCOPED_TRACE(size);
    BmpShape s;
    s.headerSize = size;
    s.width = 2, s.height = 1, s.bits = 1;
    s.palette = {0xFF0000, 0x00FF00};
    s.xppm = s.yppm = 3000;
    // The two highest bits of 0x40 are 0 and 1, so the first pixel uses entry 0 and the second
    // entry 1. A table read from the wrong place would give other colours.
    s.pixels = {0x40, 0, 0, 0};
    Loaded r = LoadBytes(MakeBmp(s));
    ASSERT_EQ(r.rc, LoadOk);
    EXPECT_EQ(r.dib.bih.biSize, 40u);
    EXPECT_EQ(r.dib.bih.biXPelsPerMeter, 3000);
    EXPECT_EQ(r.dib.Rgb(0, 0), 0xFF0000u);
    EXPECT_EQ(r.dib.Rgb(1, 0), 0x00FF00u);
  }
}

TEST(BmpRead, ShortOs2HeadersHaveOnlyTheirOwnFieldsAndTheTableAfterThem) {
  // In the 40-byte layout the horizontal resolution takes bytes 24 to 27. A header of 24 bytes
  // ends just before it, and one of 28 bytes is the first to hold it.
  struct Case {
    uint32_t size;
    LONG xppm;  // what the header holds of 3000 pixels per metre: 0 where the field is absent
  } cases[] = {{16, 0}, {20, 0}, {24, 0}, {28, 3000}, {32, 3000}, {36, 3000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    BmpShape s;
    s.headerSize = c.size;
    s.width = 16, s.height = 1, s.bits = 4;
    s.palette = Gradient(16);
    s.xppm = s.yppm = 3000;
    // The sixteen half bytes run from 0 to 15, so each table entry is looked at once.
    s.pixels = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    Loaded r = LoadBytes(MakeBmp(s));
    ASSERT_EQ(r.rc, LoadOk);
    EXPECT_EQ(r.dib.bih.biSize, 40u);
    EXPECT_EQ(r.dib.bih.biXPelsPerMeter, c.xppm);
    for (int x = 0; x < 16; ++x) EXPECT_EQ(r.dib.Rgb(x, 0), Gradient(16)[x]) << x;
  }
}

TEST(BmpRead, SixteenAndThirtyTwoBitsOpenAsTwentyFour) {
  // In the 555 case the bytes 1F 7C form 0x7C1F: red 31, green 0, blue 31, which is 0xFF00FF. In
  // the 565 case 0x0010 is blue 16 of 31, which widens to 0x84 because 31 has to become 255. The
  // masks of the last case put red in the lowest byte, so the bytes 10 20 30 give 0x102030, where
  // the plain layout gives 0x302010. The fourth byte does not reach the result.
  struct Case {
    const char* what;
    int bits;
    uint32_t compression, headerSize;
    std::vector<uint32_t> masks;
    Bytes pixels;  // two pixels, one row
    uint32_t first, second;
  } cases[] = {
      {"555", 16, 0, 40, {}, {0x1F, 0x7C, 0xE0, 0x03}, 0xFF00FFu, 0x00FF00u},
      {"565 fields", 16, 3, 40, {0xF800, 0x07E0, 0x001F}, {0x00, 0xF8, 0x10, 0x00}, 0xFF0000u, 0x000084u},
      {"32 plain", 32, 0, 40, {}, {0x10, 0x20, 0x30, 0xFF, 1, 2, 3, 0}, 0x302010u, 0x030201u},
      {"32 fields in a V5 header", 32, 3, 124, {0xFF, 0xFF00, 0xFF0000},
       {0x10, 0x20, 0x30, 0x80, 1, 2, 3, 0}, 0x102030u, 0x010203u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BmpShape s;
    s.width = 2, s.height = 1, s.bits = c.bits, s.compression = c.compression;
    s.headerSize = c.headerSize, s.masks = c.masks, s.pixels = c.pixels;
    Loaded r = LoadBytes(MakeBmp(s));
    ASSERT_EQ(r.rc, LoadOk);
    EXPECT_EQ(r.bits, 24);
    EXPECT_EQ(r.dib.bih.biBitCount, 24);
    EXPECT_EQ(r.dib.bih.biCompression, 0u);
    EXPECT_EQ(r.dib.bih.biSizeImage, 8u);
    EXPECT_EQ(r.dib.Rgb(0, 0), c.first);
    EXPECT_EQ(r.dib.Rgb(1, 0), c.second);
  }
}

TEST(BmpRead, TrueColourHeaderStatesNoTable) {
  BmpShape s = Plain24(1, 1);
  s.clrUsed = 16;  // an optional table of a 24-bit file is not kept
  s.palette = Gradient(16);
  Loaded r = LoadBytes(MakeBmp(s));
  ASSERT_EQ(r.rc, LoadOk);
  // A count left at 16 would tell a reader of the header that a table follows it.
  EXPECT_EQ(r.dib.bih.biClrUsed, 0u);
  EXPECT_TRUE(r.dib.table.empty());
}

TEST(BmpRead, ABlockThatCannotBeMadeOrLockedIsMemoryErrorAndLeavesNothing) {
  int live = hostmem::LiveBlocks();
  Bytes file = MakeBmp(Plain24(3, 3));
  // A loaded picture consists of two blocks, header and pixels, and each of the two allocations
  // fails once here.
  for (int n : {1, 2}) {
    SCOPED_TRACE(n);
    hostmem::FailAllocAt(n);
    EXPECT_EQ(LoadBytes(file).rc, MemoryError);
    hostmem::Reset();
    EXPECT_EQ(hostmem::LiveBlocks(), live);
  }
  // At the second lock at least one block already exists, and it has to be freed on the way out.
  hostmem::FailLockAt(2);
  EXPECT_EQ(LoadBytes(file).rc, MemoryError);
  hostmem::Reset();
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

TEST(BmpRead, LoadFreesThePreviousPicture) {
  int live = hostmem::LiveBlocks();
  Bytes file = MakeBmp(Plain24(3, 3));
  {
    TOXBmp pic("x.bmp", 0, nullptr);
    // These two blocks play a picture that was set aside in orig before the load; loading has to
    // free it as well as dib.
    pic.orig.hBits = GlobalAlloc(GHND, 10);
    pic.orig.hInfo = GlobalAlloc(GHND, 10);
    ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
    EXPECT_EQ(pic.orig.hBits, nullptr);
    EXPECT_EQ(pic.orig.hInfo, nullptr);
    ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
    // Two loads have run, but only the header and pixels of the second are alive.
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    // A refused file does not bring the earlier picture back: the object ends up empty, with width
    // 0 and no blocks.
    file[0] = 'X';
    EXPECT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), UnknownType);
    EXPECT_EQ(pic.dib.width, 0);
    EXPECT_EQ(hostmem::LiveBlocks(), live);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

TEST(BmpRead, FromAFileAndAMissingFile) {
  pictest::TempDir dir;
  BmpShape s = Plain24(2, 2);
  pictest::WriteFile(dir / "a.bmp", MakeBmp(s));
  TOXBmp pic((dir / "a.bmp").c_str(), 0, nullptr);
  // With null data and size 0 the file named in the constructor is read.
  ASSERT_EQ(pic.LoadGuarded(nullptr, 0, nullptr), LoadOk);
  EXPECT_EQ(pictest::Snapshot(pic).Row(1), Bytes(s.pixels.begin(), s.pixels.begin() + 8));
  TOXBmp missing((dir / "none.bmp").c_str(), 0, nullptr);
  EXPECT_EQ(missing.LoadGuarded(nullptr, 0, nullptr), ReadError);
}

TEST(BmpRead, PixelOffsetsPastTheEndAreAllAlikeWhateverTheirSize) {
  // Pixel data that the file does not have reads as cut short: the picture opens blank from a
  // file, and a memory image refuses it the same way for every such offset.
  pictest::TempDir dir;
  BmpShape s = Plain24(2, 2);
  const Bytes good = MakeBmp(s);
  // -100 marks that no result is known yet. The first offset sets the code and the later ones have
  // to match it, so the test does not fix which code it is.
  int memoryRc = -100;
  // The last two offsets are negative when taken as signed 32-bit numbers, so a signed comparison
  // with the file size would treat them differently from the first two.
  for (uint32_t off : {100000u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(off);
    Bytes b = good;
    for (int i = 0; i < 4; ++i) b[10 + i] = static_cast<uint8_t>(off >> (8 * i));
    pictest::WriteFile(dir / "far.bmp", b);
    TOXBmp pic((dir / "far.bmp").c_str(), 0, nullptr);
    ASSERT_EQ(pic.LoadGuarded(nullptr, 0, nullptr), LoadOk);
    EXPECT_EQ(pictest::Snapshot(pic).bits, Bytes(pictest::Snapshot(pic).bits.size(), 0));
    int rc = LoadBytes(b).rc;
    if (memoryRc == -100) memoryRc = rc;
    EXPECT_EQ(rc, memoryRc);
  }
}

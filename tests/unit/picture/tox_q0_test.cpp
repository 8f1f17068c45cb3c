/*
 * Covers the loading of two kinds of pictures by TOXQ0: headerless RGB files whose size stands in
 * a neighbouring text file, and P5/P6 images that carry their own header. The tests write
 * generated bytes to a temporary folder or pass them in memory, call LoadGuarded, and compare its
 * code, the fields and the pixels of the DIB. Failure tests also compare the number of live host
 * blocks before and after, so a picture must have given its memory back once it is destroyed.
 */
#include "TOXQ0.h"

#include <gtest/gtest.h>

#include "BuiltinLoaders.h"
#include "LoadError.h"
#include "pictest.h"

using namespace picfix;
using pictest::Dib;
using pictest::TempDir;

namespace {
// Byte i is i * 29 + 7 modulo 256, so the first pixel is 7, 36, 65. As 29 is odd, the values
// repeat only after 256 bytes, which makes swapped channels or a shift by a pixel show up.
Bytes RgbPixels(int w, int h) {
  Bytes b(static_cast<size_t>(w) * h * 3);
  for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<uint8_t>(i * 29 + 7);
  return b;
}

// Expects the DIB to hold the top-down RGB triplets.
void ExpectRgb(const Dib& d, const Bytes& rgb, int w, int h) {
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      // The first byte of a triplet is red and lands in the high byte of the value. ASSERT_EQ
      // leaves this helper at the first mismatch, but not the test that called it.
      ASSERT_EQ(d.Rgb(x, y), uint32_t(p[0] << 16 | p[1] << 8 | p[2])) << x << "," << y;
    }
}
}  // namespace

TEST(Q0Header, ParsesSizesFromTheLook) {
  struct {
    const char* text;
    bool skipFirst;
    long w, h;
  } cases[] = {
      {"My picture\n640 480\n", true, 640, 480},
      {"title\r\n  12\t\t34", true, 12, 34},
      {"640 480", false, 640, 480},
      {"\n\n 7\n8", false, 7, 8},
      {"640x480 7", false, 640, 7},  // skips to the next white space
      {"only a title", true, 0, 0},
      {"t\n# 3 2", true, 0, 3},  // a comment leaves no width
      {"t\n9999999999 5", true, 99999, 5},
      {"", false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The buffer starts zeroed and at most 127 bytes are copied, so the text is terminated
    // whatever its length.
    char buf[128] = {};
    std::strncpy(buf, c.text, 127);
    // Starting at -1 tells a size that was set to 0 from one that was not written.
    long w = -1, h = -1;
    ParseQ0Header(buf, c.skipFirst, &w, &h);
    EXPECT_EQ(w, c.w);
    EXPECT_EQ(h, c.h);
  }
}

TEST(Q0Raw, FalAndIprHeaderFiles) {
  TempDir dir;
  const int w = 640, h = 480;
  Bytes px = RgbPixels(w, h);
  struct {
    const char* headerExt;
    const char* header;
    uint16_t kind;
  } cases[] = {{"fal", "A title line\n640 480\n", 0}, {"ipr", "640 480\n", TOXQ0::KindIpr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.headerExt);
    // A fresh folder for each case keeps photo.fal of the first case from sitting beside photo.ipr
    // in the second, where it would decide the size.
    TempDir d;
    pictest::WriteFile(d / "photo.q0", px);
    pictest::WriteFile(d / (std::string("photo.") + c.headerExt), Text(c.header));
    std::string path = d / "photo.q0";
    Q0Loader rec;
    // The look stays zeroed, so acceptance has to come from the name and the header file, not from
    // the content.
    uint8_t look[kLoaderLook] = {};
    EXPECT_TRUE(rec.Supports(path.c_str(), look));
    TOXQ0 pic(path.c_str(), 0, nullptr, 0);
    pictest::RecordingProgress progress;
    ASSERT_EQ(pic.LoadGuarded(nullptr, 0, &progress), LoadOk);
    EXPECT_EQ(pic.kind, c.kind);
    EXPECT_EQ(pic.dib.width, w);
    EXPECT_EQ(pic.dib.height, h);
    EXPECT_EQ(pic.dib.bitCount, 24);
    EXPECT_EQ(pic.aspect, 0x0101);
    // A row of 640 * 3 = 1920 bytes is already a multiple of four, so there is no padding: 921600
    // bytes in all.
    EXPECT_EQ(pic.dib.imageSize, 640u * 3 * 480);
    Dib dib = pictest::Snapshot(pic);
    EXPECT_EQ(dib.bih.biSize, 40u);
    EXPECT_EQ(dib.bih.biPlanes, 1);
    EXPECT_EQ(dib.bih.biSizeImage, pic.dib.imageSize);
    EXPECT_TRUE(dib.table.empty());
    ExpectRgb(dib, px, w, h);
    EXPECT_EQ(progress.texts, std::vector<int>{1034});
    ASSERT_EQ(progress.updates.size(), 15u);  // rows 0, 32, ..., 448
    EXPECT_EQ(progress.updates[1], std::make_pair(32, 480));
  }
}

TEST(Q0Raw, RgbWithBothFilesIsChosenByIprAndSizedByFal) {
  TempDir d;
  Bytes px = RgbPixels(4, 2);
  pictest::WriteFile(d / "photo.rgb", px);
  pictest::WriteFile(d / "photo.fal", Text("title\n4 2\n"));
  // The two headers disagree: 4 x 2 matches the 24 bytes of pixels, while 9 x 9 would need 243, so
  // a size taken from here would show.
  pictest::WriteFile(d / "photo.ipr", Text("9 9\n"));
  std::string path = d / "photo.rgb";
  uint8_t look[kLoaderLook] = {};
  Q0Loader rec;
  EXPECT_TRUE(rec.Supports(path.c_str(), look));
  TOXQ0 pic(path.c_str(), 0, nullptr, 0);
  ASSERT_EQ(pic.LoadGuarded(nullptr, 0, nullptr), LoadOk);
  EXPECT_EQ(pic.kind & TOXQ0::KindIpr, 0);
  EXPECT_EQ(pic.dib.width, 4);
  EXPECT_EQ(pic.dib.height, 2);
  ExpectRgb(pictest::Snapshot(pic), px, 4, 2);
}

TEST(Q0Raw, SupportsLooksAtTheNameAndTheHeaderFile) {
  TempDir d;
  // The picture files named below are not created. Just these two headers exist, so c.q0 is
  // refused for want of one and a.bmp for its extension.
  pictest::WriteFile(d / "a.ipr", Text("1 1"));
  pictest::WriteFile(d / "b.fal", Text("t\n1 1"));
  uint8_t look[kLoaderLook] = {};
  Q0Loader rec;
  struct {
    std::string name;
    bool taken;
  } cases[] = {
      {d / "a.q0", true},   {d / "a.RGB", true}, {d / "b.Q0", true}, {d / "a.q0x", false},
      {d / "a", false},     {d / "c.q0", false}, {d / "a.bmp", false},
  };
  for (const auto& c : cases) EXPECT_EQ(rec.Supports(c.name.c_str(), look) != 0, c.taken) << c.name;
}

TEST(Q0Raw, Failures) {
  TempDir d;
  // Twelve bytes of pixels stand against a header of 4 x 2, which needs 24.
  pictest::WriteFile(d / "short.q0", RgbPixels(4, 1));
  pictest::WriteFile(d / "short.ipr", Text("4 2"));
  pictest::WriteFile(d / "zero.q0", RgbPixels(4, 1));
  pictest::WriteFile(d / "zero.ipr", Text("0 2"));
  pictest::WriteFile(d / "big.q0", RgbPixels(4, 1));
  pictest::WriteFile(d / "big.ipr", Text("32768 1"));
  pictest::WriteFile(d / "nopix.ipr", Text("4 1"));
  struct {
    const char* name;
    int rc;
  } cases[] = {{"short.q0", ReadError}, {"zero.q0", UnknownType}, {"big.q0", UnknownType},
               {"nopix.q0", ReadError}, {"nohdr.q0", ReadError}};
  int live = hostmem::LiveBlocks();
  for (const auto& c : cases) {
    TOXQ0 pic((d / c.name).c_str(), 0, nullptr, 0);
    EXPECT_EQ(pic.LoadGuarded(nullptr, 0, nullptr), c.rc) << c.name;
    EXPECT_EQ(pic.dib.hBits, nullptr);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

namespace {
// A non-null image makes the load read from memory, so the name given to the picture need not
// exist on disk.
int LoadPpm(const Bytes& file, TOXQ0* pic, TOXProgres* p = nullptr) {
  return pic->LoadGuarded(file.data(), static_cast<DWORD>(file.size()), p);
}
}  // namespace

TEST(Ppm, P5ThreeByTwoIsGreyEightBitWithFourByteRows) {
  Bytes file = Concat(Text("P5\n3 2\n255\n"), {10, 20, 30, 40, 50, 60});
  TOXQ0 pic("g.pgm", 0, nullptr, TOXQ0::KindPpm);
  ASSERT_EQ(LoadPpm(file, &pic), LoadOk);
  EXPECT_EQ(pic.kind, TOXQ0::KindPpm | TOXQ0::KindGrey);
  EXPECT_EQ(pic.dib.bitCount, 8);
  // Three grey bytes are padded to four per row, and two rows make 8. The info block is 40 bytes
  // of header plus 256 * 4 of table, 1064.
  EXPECT_EQ(pic.dib.imageSize, 8u);
  EXPECT_EQ(GlobalSize(pic.dib.hInfo), 1064u);
  Dib d = pictest::Snapshot(pic);
  ASSERT_EQ(d.table.size(), 256u);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(d.table[i].rgbBlue, i);
    EXPECT_EQ(d.table[i].rgbGreen, i);
    EXPECT_EQ(d.table[i].rgbRed, i);
    EXPECT_EQ(d.table[i].rgbReserved, 0);
  }
  EXPECT_EQ(d.Row(0), (Bytes{10, 20, 30, 0}));
  EXPECT_EQ(d.Row(1), (Bytes{40, 50, 60, 0}));
}

TEST(Ppm, P6FromMemoryAndFromAFileAtAnOffset) {
  Bytes px = RgbPixels(5, 3);
  Bytes file = Concat(Text("P6\n5 3\n65535\n"), px);  // the maximum is not interpreted
  TOXQ0 pic("c.ppm", 0, nullptr, TOXQ0::KindPpm);
  ASSERT_EQ(LoadPpm(file, &pic), LoadOk);
  EXPECT_EQ(pic.dib.bitCount, 24);
  EXPECT_EQ(pic.aspect, 0x0101);
  ExpectRgb(pictest::Snapshot(pic), px, 5, 3);

  TempDir d;
  // The 128 filler bytes stand before the P6 mark, so the load depends on the offset given to the
  // constructor.
  pictest::WriteFile(d / "c.ppm", Concat(Bytes(128, 'x'), file));
  TOXQ0 f((d / "c.ppm").c_str(), 128, nullptr, TOXQ0::KindPpm);
  ASSERT_EQ(f.LoadGuarded(nullptr, 0, nullptr), LoadOk);
  ExpectRgb(pictest::Snapshot(f), px, 5, 3);
}

TEST(Ppm, RefusedAndFailingFiles) {
  Bytes px = RgbPixels(2, 2);
  struct {
    const char* what;
    Bytes file;
    int rc;
  } cases[] = {
      {"comment line", Concat(Text("P6\n# made by hand\n2 2\n255\n"), px), UnknownType},
      {"short P6", Concat(Text("P6\n2 2\n255\n"), Bytes(px.begin(), px.end() - 1)), ReadError},
      {"width 0", Concat(Text("P6\n0 2\n255\n"), px), UnknownType},
      {"too wide", Concat(Text("P6\n40000 2\n255\n"), px), UnknownType},
      {"no third line", Concat(Text("P6\n2 2 255 "), Bytes(130, 1)), UnknownType},
  };
  int live = hostmem::LiveBlocks();
  for (const auto& c : cases) {
    TOXQ0 pic("x.ppm", 0, nullptr, TOXQ0::KindPpm);
    EXPECT_EQ(LoadPpm(c.file, &pic), c.rc) << c.what;
  }
  TOXQ0 missing("/no/such.ppm", 0, nullptr, TOXQ0::KindPpm);
  EXPECT_EQ(missing.LoadGuarded(nullptr, 0, nullptr), ReadError);
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

TEST(Ppm, CancelAndOutOfMemory) {
  Bytes file = Concat(Text("P5\n1 70\n255\n"), Bytes(70, 9));
  int live = hostmem::LiveBlocks();
  // With 70 rows, updates come at rows 0, 32 and 64. Cancelling at the third has to leave (3 - 1)
  // * 32 = 64 as the last row reported.
  for (int at : {1, 3}) {
    pictest::RecordingProgress p(at);
    TOXQ0 pic("x.pgm", 0, nullptr, TOXQ0::KindPpm);
    EXPECT_EQ(LoadPpm(file, &pic, &p), UserAborted);
    EXPECT_EQ(p.updates.back().first, (at - 1) * 32);
  }
  // When the second allocation fails, the block already obtained has to be freed, which the count
  // at the end checks.
  for (int n : {1, 2}) {
    hostmem::FailAllocAt(n);
    TOXQ0 pic("x.pgm", 0, nullptr, TOXQ0::KindPpm);
    EXPECT_EQ(LoadPpm(file, &pic), MemoryEmpty) << n;
    hostmem::Reset();
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

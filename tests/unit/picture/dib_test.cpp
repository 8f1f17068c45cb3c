#include "TDib.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
// A w x h 24-bit DIB whose header says so.
TDib Make(int w, int h) {
  const DWORD size = DibImageBytes(w, h, 24);
  HGLOBAL info = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER));
  *static_cast<BITMAPINFOHEADER*>(GlobalLock(info)) = DibHeader(w, h, 24);
  GlobalUnlock(info);
  return TDib(GlobalAlloc(GHND, size + 4), info, static_cast<int16_t>(w), static_cast<int16_t>(h), 24, size);
}
}  // namespace

TEST(Dib, OwnsItsBlocksMovesThemWithItsSizesAndHandsThemOver) {
  const int live = hostmem::LiveBlocks();
  {
    TDib a = Make(3, 2);
    const HGLOBAL bits = a.hBits, info = a.hInfo;
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    TDib b(std::move(a));
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.hBits, nullptr);
    EXPECT_EQ(a.width, 0);
    EXPECT_EQ(a.imageSize, 0u);
    EXPECT_EQ(b.hBits, bits);
    EXPECT_EQ(b.hInfo, info);
    EXPECT_EQ(std::vector<int>({b.width, b.height, b.bitCount}), std::vector<int>({3, 2, 24}));
    EXPECT_EQ(b.imageSize, 24u);
    b = Make(5, 1);  // what b held is freed
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    EXPECT_EQ(b.width, 5);
    const TDibHandles out = b.Release();
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);  // handed over, not freed
    GlobalFree(out.bits);
    GlobalFree(out.info);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
  EXPECT_EQ(hostmem::OpenLocks(), 0);
}

TEST(Dib, SizesAreWrittenToAndReadFromTheHeader) {
  TDib d = Make(7, 3);
  EXPECT_TRUE(d.SetSize(4, 9, 108));
  BITMAPINFOHEADER h;
  ASSERT_TRUE(d.ReadHeader(h));
  EXPECT_EQ(std::vector<long>({h.biWidth, h.biHeight, static_cast<long>(h.biSizeImage)}), std::vector<long>({4, 9, 108}));
  EXPECT_EQ(std::vector<int>({d.width, d.height, static_cast<int>(d.imageSize)}), std::vector<int>({4, 9, 108}));

  // After a call that made new blocks the sizes come from the header, as 16-bit sides.
  *static_cast<BITMAPINFOHEADER*>(GlobalLock(d.hInfo)) = DibHeader(0x10005, 2, 8);
  GlobalUnlock(d.hInfo);
  ASSERT_TRUE(d.ReadSizes());
  EXPECT_EQ(std::vector<int>({d.width, d.height, d.bitCount}), std::vector<int>({5, 2, 8}));
  EXPECT_EQ(d.imageSize, static_cast<DWORD>(DibStride(0x10005, 8) * 2));

  // Without a header the sizes change here only, and reading them leaves them.
  TDib empty;
  EXPECT_FALSE(empty.SetSize(2, 2, 16));
  EXPECT_EQ(empty.width, 2);
  EXPECT_FALSE(empty.ReadSizes());
  EXPECT_EQ(empty.width, 2);
  EXPECT_EQ(hostmem::OpenLocks(), 0);
}

/*
 * Checks DIB size arithmetic against tables of worked cases: the padded length of a row, the bytes
 * of a whole image under a limit, and the header that carries both. Zero is the expected answer
 * for sizes that are empty, negative or too large.
 */
#include <gtest/gtest.h>

#include "DibLayout.h"

TEST(DibLayout, StrideIsPaddedToFourBytesAndNeverWraps) {
  struct {
    int64_t width;
    int bits;
    // Rows fill whole 32-bit units: 3 pixels of 24 bits are 72 bits, rounded up to 96, so 12
    // bytes.
    int64_t stride;
  } cases[] = {
      {1, 1, 4},     {32, 1, 4},           {33, 1, 8},     {5, 4, 4},
      {9, 4, 8},     {3, 8, 4},            {5, 8, 8},      {3, 24, 12},
      {32767, 24, 98304},                  {1, 32, 4},     {1ll << 32, 24, 12884901888ll},
      {0, 24, 0},    {-3, 8, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DibStride(c.width, c.bits), c.stride) << c.width << " x " << c.bits;
}

TEST(DibLayout, ImageBytesRefuseWhatDoesNotFit) {
  struct {
    int64_t width, height;
    int bits;
    uint64_t most;
    // 0 means refused. At 98304 bytes a row, 21845 rows make 2147450880 bytes; one more makes
    // 2147549184, past the signed 32-bit range.
    DWORD bytes;
  } cases[] = {
      {1, 1, 1, kMaxDibBytes, 4},
      {3, 2, 24, kMaxDibBytes, 24},
      {32767, 32767, 24, kMaxDibBytes, 3221127168u},
      // The plug-in interface's signed sizes: the last height that fits and the first that does not.
      {32767, 21845, 24, kMaxPluginDibBytes, 2147450880u},
      {32767, 21846, 24, kMaxPluginDibBytes, 0},
      // The last rows that leave room for the block's four spare bytes, and one row more.
      {1, 1073741822, 32, kMaxDibBytes, 4294967288u},
      {1, 1073741823, 32, kMaxDibBytes, 0},
      {1, 1073741822, 32, ~0ull, 4294967288u},  // no limit above the 32-bit one
      {1ll << 40, 1, 1, kMaxDibBytes, 0},
      {4, 1ll << 62, 32, kMaxDibBytes, 0},
      {INT64_MAX, 1, 32, kMaxDibBytes, 0},
      {0, 5, 8, kMaxDibBytes, 0},
      {5, 0, 8, kMaxDibBytes, 0},
      {-1, 5, 8, kMaxDibBytes, 0},
      {5, -1, 8, kMaxDibBytes, 0},
      {5, 5, 0, kMaxDibBytes, 0},
      {5, 5, 33, kMaxDibBytes, 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DibImageBytes(c.width, c.height, c.bits, c.most), c.bytes) << c.width << " x " << c.height << " x " << c.bits;
}

TEST(DibLayout, NewHeaderDescribesItsRows) {
  const BITMAPINFOHEADER h = DibHeader(5, 3, 4);
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 5);
  EXPECT_EQ(h.biHeight, 3);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 4);
  EXPECT_EQ(h.biCompression, static_cast<DWORD>(BI_RGB));
  // 20 bits a row pad to 4 bytes, times 3 rows.
  EXPECT_EQ(h.biSizeImage, 12u);
  EXPECT_EQ(h.biXPelsPerMeter | h.biYPelsPerMeter, 0);
  EXPECT_EQ(h.biClrUsed | h.biClrImportant, 0u);
  // A negative side leaves the size at 0 rather than a wrapped unsigned number.
  EXPECT_EQ(DibHeader(5, -3, 8).biSizeImage, 0u);
  EXPECT_EQ(DibHeader(-5, 3, 8).biSizeImage, 0u);
}

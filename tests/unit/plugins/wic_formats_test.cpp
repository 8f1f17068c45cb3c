// The portable half of the Windows Imaging Component filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "WicFormats.h"

namespace {
// An omitted mask becomes 0xFF per byte, so the pattern compares exactly. The mask is built before
// bytes is moved from, since its length comes from bytes. A mask of another length passes through
// unchanged.
WicPattern Pattern(uint64_t position, std::vector<BYTE> bytes, std::vector<BYTE> mask = {}, bool end = false) {
  WicPattern p;
  p.position = position;
  p.mask = mask.empty() ? std::vector<BYTE>(bytes.size(), 0xFF) : mask;
  p.bytes = std::move(bytes);
  p.endOfStream = end;
  return p;
}
}  // namespace

TEST(WicFormats, PatternsMatchUnderTheirMaskInsideTheLookOnly) {
  std::vector<BYTE> look(2048, 0);
  const BYTE tiff[] = {'I', 'I', 42, 0};
  std::memcpy(look.data(), tiff, 4);
  // The rest of the look is zero. The case at 2044 ends exactly at 2048 and must match, while the
  // zeros at 2046 would match by value and are refused because their third byte lies at 2048. In
  // the masked bits case 0x2B and the stored 42 (0x2A) both become 0x2A under 0xFE.
  look[2044] = 0xAB;
  struct {
    const char* what;
    WicPattern p;
    bool want;
  } cases[] = {
      {"at the start", Pattern(0, {'I', 'I', 42, 0}), true},
      {"other bytes", Pattern(0, {'M', 'M', 0, 42}), false},
      {"masked byte", Pattern(0, {'I', 'X', 42}, {0xFF, 0x00, 0xFF}), true},
      {"masked bits", Pattern(2, {0x2B}, {0xFE}), true},
      {"near the end of the look", Pattern(2044, {0xAB, 0, 0, 0}), true},
      {"running past the look", Pattern(2046, {0, 0, 0}), false},
      {"beyond the look", Pattern(4000, {0}), false},
      {"counted from the end of the file", Pattern(0, {'I', 'I'}, {}, true), false},
      {"mask of another length", Pattern(0, {'I', 'I'}, {0xFF}), false},
      {"empty", Pattern(0, {}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(WicPatternMatches(c.p, look.data(), look.size()), c.want) << c.what;
}

TEST(WicFormats, DecodersOfFormatsReadElsewhereAreLeftOut) {
  // The pattern string is expected even for extensions that are not offered, so the two functions
  // are checked independently. Upper case extensions come out in lower case.
  struct {
    const char* extensions;
    bool offered;
    const char* patterns;
  } cases[] = {
      {".tiff,.tif", true, "*.tiff;*.tif"},
      {".ico", true, "*.ico"},
      {".dds", true, "*.dds"},
      {".jxr,.wdp,.wmp", true, "*.jxr;*.wdp;*.wmp"},
      {".HEIC,.HEIF", true, "*.heic;*.heif"},
      {".webp", false, "*.webp"},  // the stb filter reads it through libwebp
      {".bmp,.dib,.rle", false, "*.bmp;*.dib;*.rle"},
      {".png", false, "*.png"},
      {".jpeg,.jpe,.jpg,.jfif,.exif", false, "*.jpeg;*.jpe;*.jpg;*.jfif;*.exif"},
      {".gif", false, "*.gif"},
      {".tga", false, "*.tga"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WicOffered(c.extensions), c.offered) << c.extensions;
    EXPECT_EQ(WicFilePatterns(c.extensions), c.patterns) << c.extensions;
  }
}

TEST(WicFormats, SizesAreCheckedForTheDepthShown) {
  // 0 accepts and 2 refuses. At 24 bits a row of 32767 pixels takes 98301 bytes, 98304 when padded
  // to four: 21845 rows make 2147450880, below 2^31, and 21846 rows make 2147549184, above it.
  struct {
    uint64_t w, h;
    int bits, want;
  } cases[] = {{1, 1, 24, 0},         {32767, 32767, 8, 0},  {32767, 21845, 24, 0}, {32767, 21846, 24, 2},
               {32768, 1, 8, 2},      {1, 32768, 24, 2},     {0, 10, 8, 2},         {10, 0, 24, 2},
               {1ull << 32, 1, 24, 2}};
  for (const auto& c : cases) EXPECT_EQ(WicCheckSize(c.w, c.h, c.bits), c.want) << c.w << " x " << c.h << " x " << c.bits;
}

TEST(WicFormats, TransparencyIsComposedOverWhite) {
  const BYTE bgra[] = {10, 20, 30, 255, 10, 20, 30, 0, 0, 0, 255, 128, 200, 100, 0, 1};
  BYTE out[12];
  WicRowFromBgra(bgra, out, 4);
  // Three bytes remain per pixel, rounded to nearest. In the last pixel alpha is 1, so blue is
  // (200 + 255 * 254) / 255 = 254.8, giving 255, while green is 254.4, giving 254.
  const BYTE want[] = {10, 20, 30, 255, 255, 255, 127, 127, 255, 255, 254, 254};
  EXPECT_EQ(std::vector<BYTE>(out, out + 12), std::vector<BYTE>(want, want + 12));

  const uint32_t colours[] = {0xFF102030, 0x00102030, 0x80FF0000};
  RGBQUAD table[256];
  // The filler shows whether the entries after the three given colours are really cleared to zero.
  std::memset(table, 0x77, sizeof table);
  WicTableFromColours(colours, 3, table);
  EXPECT_EQ((std::vector<int>{table[0].rgbRed, table[0].rgbGreen, table[0].rgbBlue}), (std::vector<int>{0x10, 0x20, 0x30}));
  EXPECT_EQ((std::vector<int>{table[1].rgbRed, table[1].rgbGreen, table[1].rgbBlue}), (std::vector<int>{255, 255, 255}));
  EXPECT_EQ((std::vector<int>{table[2].rgbRed, table[2].rgbGreen, table[2].rgbBlue}), (std::vector<int>{255, 127, 127}));
  EXPECT_EQ(table[3].rgbRed | table[255].rgbBlue, 0);
}

TEST(WicFormats, IndicesOfEveryDepthUnpackLeftmostFirst) {
  struct {
    int bits;
    std::vector<BYTE> row;
    size_t width;
    std::vector<BYTE> want;
  } cases[] = {
      {1, {0xA5, 0x80}, 9, {1, 0, 1, 0, 0, 1, 0, 1, 1}},
      {2, {0x1B, 0xC0}, 5, {0, 1, 2, 3, 3}},
      {4, {0x3C, 0x70}, 3, {3, 12, 7}},
      {8, {9, 200, 17}, 3, {9, 200, 17}},
  };
  for (const auto& c : cases) {
    // 0xEE is in no expected row, so an index left unwritten shows up.
    std::vector<BYTE> out(c.width, 0xEE);
    WicUnpackIndices(c.row.data(), c.bits, c.width, out.data());
    EXPECT_EQ(out, c.want) << c.bits << " bits";
  }
}

// Our readers against the files another program writes: ImageMagick makes each kind of bitmap
// and PPM file from sources of our own, reads them back to raw RGB, and our reader has to give
// exactly those pixels.
#include <gtest/gtest.h>

#include <ostream>

#include <memory>
#include <iterator>

#include "Loader.h"
#include "LoadError.h"
#include "pictest.h"

using namespace picfix;
using pictest::TempDir;

namespace {
const char* const kConvert = "/usr/bin/convert";

bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

struct Source {
  int w, h;
};
const Source kSources[] = {{1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {37, 19}};

// Deterministic pictures: noise for the small ones, runs of colour with some noise for the large
// one so that run-length files hold runs as well as absolute runs.
Bytes SourcePixels(const Source& s) {
  Bytes px(static_cast<size_t>(s.w) * s.h * 3);
  uint32_t seed = 12345u + s.w * 31u + s.h;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0xFF; };
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      uint8_t* p = &px[(static_cast<size_t>(y) * s.w + x) * 3];
      if (s.w > 8 && next() > 40) {
        int c = (x / 5 + y) % 12;
        p[0] = static_cast<uint8_t>(c * 21), p[1] = static_cast<uint8_t>(255 - c * 19),
        p[2] = static_cast<uint8_t>(c * 67);
      } else {
        p[0] = static_cast<uint8_t>(next()), p[1] = static_cast<uint8_t>(next()),
        p[2] = static_cast<uint8_t>(next());
      }
    }
  return px;
}

struct Variant {
  const char* name;
  const char* options;  // convert options before the output
  const char* output;   // output format prefix
  const char* form;     // what the largest source becomes (see Form)
  // ImageMagick's own reader gets its run-length files of widths 1 and 2 wrong (it takes the
  // runs that cover a row's padding as pixels of the next row); for those the expected pixels
  // are its reading of the same picture written uncompressed.
  const char* reference = nullptr;
};
// Test names and failure messages show the variant's name, not its bytes.
void PrintTo(const Variant& v, std::ostream* os) { *os << v.name; }
const Variant kVariants[] = {
    {"Bmp3OneBit", "-colors 2 -type palette", "BMP3", "h40b1c0"},
    {"Bmp3FourBit", "-colors 16", "BMP3", "h40b4c0"},
    {"Bmp3EightBit", "-colors 200 -compress none", "BMP3", "h40b8c0"},
    {"Bmp3Rle8", "-colors 200 -compress RLE", "BMP3", "h40b8c1", "-colors 200 -compress none"},
    {"Bmp3TrueColour", "-type truecolor", "BMP3", "h40b24c0"},
    {"Os2OneBit", "-colors 2 -type palette", "BMP2", "core1"},
    {"Os2FourBit", "-colors 16", "BMP2", "core4"},
    {"Os2EightBit", "-colors 200", "BMP2", "core8"},
    {"Os2TrueColour", "-type truecolor", "BMP2", "core24"},
    {"DefaultBmp", "", "BMP", "h124b24c0"},
    {"DefaultBmpPalette", "-colors 16", "BMP", "h124b4c0"},
    {"DefaultBmp565", "-define bmp:subtype=RGB565", "BMP", "h124b16c3"},
    {"DefaultBmp555", "-define bmp:subtype=RGB555", "BMP", "h124b16c3"},
    {"DefaultBmpAlpha", "-alpha set -channel A -evaluate set 50% +channel", "BMP", "h124b32c3"},
    {"PpmP6", "-depth 8", "PPM", "P6"},
    {"PgmP5", "-colorspace gray -depth 8", "PGM", "P5"},
};

// What a file's header says, for the coverage check.
std::string Form(const Bytes& f) {
  if (f.size() >= 2 && f[0] == 'P') return std::string(f.begin(), f.begin() + 2);
  if (f.size() < 34) return "?";
  uint32_t size = f[14] | f[15] << 8;
  if (size == 12) return "core" + std::to_string(f[24]);
  return "h" + std::to_string(size) + "b" + std::to_string(f[28]) + "c" + std::to_string(f[30]);
}

class Corpus : public testing::TestWithParam<Variant> {};

TEST_P(Corpus, OurPixelsAreTheOnesImageMagickReadsBack) {
  ASSERT_TRUE(Shell(std::string(kConvert) + " -version")) << "ImageMagick is needed: " << kConvert;
  const Variant& v = GetParam();
  TempDir d;
  for (const Source& s : kSources) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
    std::string src = d / "src.ppm";
    pictest::WriteFile(src, Concat(Text("P6\n" + std::to_string(s.w) + " " + std::to_string(s.h) +
                                        "\n255\n"),
                                   SourcePixels(s)));
    std::string file = d / (std::string("pic.") + (v.output[0] == 'P' ? "pnm" : "bmp"));
    ASSERT_TRUE(Shell(std::string(kConvert) + " '" + src + "' " + v.options + " " + v.output + ":'" +
                    file + "'"));
    std::string reference = file;
    if (v.reference) {
      reference = d / "reference.bmp";
      ASSERT_TRUE(Shell(std::string(kConvert) + " '" + src + "' " + v.reference + " " + v.output +
                        ":'" + reference + "'"));
    }
    std::string rgb = d / "pic.rgb";
    ASSERT_TRUE(Shell(std::string(kConvert) + " '" + reference + "' -depth 8 rgb:'" + rgb + "'"));
    Bytes want = pictest::ReadFile(rgb);
    ASSERT_EQ(want.size(), static_cast<size_t>(s.w) * s.h * 3);
    if (&s == &kSources[std::size(kSources) - 1]) EXPECT_EQ(Form(pictest::ReadFile(file)), v.form);

    FILE* f = std::fopen(file.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    Loader* l = FindLoaderForFile(file.c_str(), f, 0);
    std::fclose(f);
    ASSERT_NE(l, nullptr);
    std::unique_ptr<TOXFile> pic(l->CreatePicture(file.c_str(), 0, nullptr));
    ASSERT_EQ(pic->LoadGuarded(nullptr, 0, nullptr), LoadOk);
    ASSERT_EQ(pic->dib.width, s.w);
    ASSERT_EQ(pic->dib.height, s.h);
    pictest::Dib dib = pictest::Snapshot(*pic);
    int wrong = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        const uint8_t* p = &want[(static_cast<size_t>(y) * s.w + x) * 3];
        uint32_t expect = p[0] << 16 | p[1] << 8 | p[2];
        if (dib.Rgb(x, y) != expect && wrong++ < 3)
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << dib.Rgb(x, y)
                        << " instead of " << expect;
      }
    EXPECT_EQ(wrong, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(ImageMagick, Corpus, testing::ValuesIn(kVariants),
                         [](const testing::TestParamInfo<Variant>& i) { return i.param.name; });
}  // namespace

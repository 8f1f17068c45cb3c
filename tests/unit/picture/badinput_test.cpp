// The program's own readers on bad input (tests/unit/badinput.py): BMP with its core, palette,
// run-length and bit-field forms, PPM (P6, P5) and raw pictures with their size files, each
// through the loader that claims it by the file's first bytes, as the program opens a file.
#include <gtest/gtest.h>

#include <cstring>

#include "../badinput.h"
#include "BuiltinLoaders.h"
#include "DibLayout.h"
#include "LoadError.h"
#include "TOXBmp.h"
#include "TOXProgres.h"
#include "TOXQ0.h"

namespace {
class CountingProgress : public TOXProgres {
 public:
  int Update(int, int) override {
    ++steps;
    return 0;
  }
  uint64_t steps = 0;
};

// The first bytes the loaders are shown, zero-filled past the end of a short file.
std::vector<BYTE> Look(const BadInput& c) {
  std::vector<BYTE> look(2048, 0);
  if (!c.bytes.empty())
    std::memcpy(look.data(), c.bytes.data(), c.bytes.size() < look.size() ? c.bytes.size() : look.size());
  return look;
}

BadOutcome Read(TOXFile& pic) {
  CountingProgress progress;
  BadOutcome o;
  o.code = pic.LoadGuarded(nullptr, 0, &progress);
  o.steps = progress.steps;
  if (o.code != LoadOk) {
    EXPECT_TRUE(pic.dib.Empty());
    return o;
  }
  o.picture = true;
  o.width = pic.dib.width;
  o.height = pic.dib.height;
  BITMAPINFOHEADER h;
  EXPECT_TRUE(pic.dib.ReadHeader(h));
  EXPECT_EQ(h.biWidth, pic.dib.width);
  EXPECT_EQ(h.biHeight, pic.dib.height);
  EXPECT_EQ(pic.dib.imageSize, DibImageBytes(pic.dib.width, pic.dib.height, pic.dib.bitCount));
  EXPECT_GE(GlobalSize(pic.dib.hBits), pic.dib.imageSize);
  return o;
}

template <class Loader>
BadOutcome Open(const BadInput& c, uint16_t kind = 0) {
  Loader loader;
  std::vector<BYTE> look = Look(c);
  if (!loader.Supports(c.path.c_str(), look.data())) {
    BadOutcome o;
    o.code = UnknownType;
    return o;
  }
  if constexpr (std::is_same_v<Loader, BmpLoader>) {
    TOXBmp pic(c.path.c_str(), 0, nullptr);
    return Read(pic);
  } else {
    TOXQ0 pic(c.path.c_str(), 0, nullptr, kind);
    return Read(pic);
  }
}
}  // namespace

TEST(PictureBadInput, BmpReaderGivesAPictureOrAnError) {
  for (const char* format : {"bmp-info", "bmp-palette", "bmp-core", "bmp-rle8", "bmp-rle4", "bmp-bitfields"})
    SweepBadInput(format, [](const BadInput& c) { return Open<BmpLoader>(c); });
}

TEST(PictureBadInput, PpmReaderGivesAPictureOrAnError) {
  for (const char* format : {"ppm-p6", "ppm-p5"})
    SweepBadInput(format, [](const BadInput& c) { return Open<PpmLoader>(c, TOXQ0::KindPpm); });
}

TEST(PictureBadInput, RawReaderGivesAPictureOrAnError) {
  for (const char* format : {"q0-fal", "rgb-ipr"})
    SweepBadInput(format, [](const BadInput& c) { return Open<Q0Loader>(c); });
}

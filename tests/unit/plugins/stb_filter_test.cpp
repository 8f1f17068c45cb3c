// The stb_image filter's decode against ImageMagick's reading of the same files: ImageMagick
// writes each kind of file from a picture of ours and reads it back as RGBA; the filter has to
// give those pixels composed over white (JPEG within a tolerance: decoders differ there).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "StbFilter.h"

namespace {
using Bytes = std::vector<uint8_t>;
const char* const kConvert = "/usr/bin/convert";

// A scratch directory that lives as long as the object and goes with all its contents in the
// destructor, also when an ASSERT leaves the test early. Pass it by reference: the destructor of a
// copy would remove the directory while the test still uses it.
struct Temp {
  std::string dir;
  Temp() {
    // mkdtemp writes the final name over the six X's, so this has to be a writable array and not a
    // pointer to a literal.
    char t[] = "/tmp/stbtestXXXXXX";
    dir = mkdtemp(t);
  }
  ~Temp() { std::system(("rm -rf " + dir).c_str()); }
  std::string operator()(const std::string& name) const { return dir + "/" + name; }
};

// True only when the command ends with status 0. Its output is thrown away, so callers stream the
// command or its options into the assertion to show what failed.
bool Shell(const std::string& cmd) { return std::system((cmd + " >/dev/null 2>&1").c_str()) == 0; }

// A file that cannot be opened gives an empty vector, not an error.
Bytes ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// A 37 x 19 picture of ours, as a PPM file; with few colours when palette is set.
void WriteSource(const std::string& path, bool palette) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "P6\n37 19\n255\n");
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x) {
      // With palette set, c runs from 0 to 10, so there are at most 11 colours and the picture
      // fits a colour table without loss. Otherwise c reaches 36 * 7 + 18 * 13 = 486 and the casts
      // below wrap it modulo 256. For example c = 10 gives (230, 205, 100), and the first pixel,
      // with c = 0, is (0, 255, 0) in both kinds.
      int c = palette ? (x / 4 + y / 3) % 11 : x * 7 + y * 13;
      uint8_t px[3] = {uint8_t(c * 23), uint8_t(255 - c * 5), uint8_t((c * c) & 255)};
      std::fwrite(px, 1, 3, f);
    }
  std::fclose(f);
}

// What the tests look at after a decode. rc starts at a value that no test expects, and on failure
// the header stays zero and rgb empty.
struct Decoded {
  int rc = -100;
  BITMAPINFOHEADER h{};
  std::vector<uint32_t> rgb;  // top-down, 0xRRGGBB
};

// Runs StbDecode without progress and checks what holds for every call: a non-zero rc leaves both
// handles null, and a success gives blocks of exactly the computed sizes. Both blocks are freed
// before returning, so a test can compare hostmem::LiveBlocks() around a call to find leaks.
// EXPECT is used because ASSERT needs a function returning void.
Decoded Decode(const Bytes& file) {
  Decoded d;
  HGLOBAL info = nullptr, bits = nullptr;
  d.rc = StbDecode(file.data(), file.size(), nullptr, &info, &bits);
  if (d.rc) {
    EXPECT_EQ(info, nullptr);
    EXPECT_EQ(bits, nullptr);
    return d;
  }
  const uint8_t* pi = static_cast<const uint8_t*>(GlobalLock(info));
  const uint8_t* pb = static_cast<const uint8_t*>(GlobalLock(bits));
  std::memcpy(&d.h, pi, sizeof d.h);
  const int w = d.h.biWidth, ht = d.h.biHeight, bc = d.h.biBitCount;
  // DIB rows are padded to a multiple of 4 bytes. A row of 37 pixels in 24 bits has 888 bits: (888
  // + 31) / 32 = 28 words, or 112 bytes, one of them padding. In 8 bits it is 40 bytes.
  const size_t stride = (static_cast<size_t>(w) * bc + 31) / 32 * 4;
  EXPECT_EQ(GlobalSize(bits), stride * ht);
  EXPECT_EQ(d.h.biSizeImage, stride * ht);
  // The info block is the 40-byte header, followed for 8-bit pictures by a full table of 256
  // entries of 4 bytes, however few colours are used.
  EXPECT_EQ(GlobalSize(info), 40u + (bc == 8 ? 1024u : 0u));
  for (int y = 0; y < ht; ++y) {
    // A DIB of positive height stores its bottom row first, so picture row 0 is the last one in
    // memory.
    const uint8_t* row = pb + (ht - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      // In 24 bits the pixel lies in the row itself; in 8 bits the row holds an index into the
      // table behind the header. Both store blue, green, red in that order, so one expression
      // below serves for the two.
      const uint8_t* p = bc == 24 ? row + 3 * x : pi + 40 + 4 * row[x];
      d.rgb.push_back(uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
    }
  }
  GlobalUnlock(info);
  GlobalUnlock(bits);
  GlobalFree(info);
  GlobalFree(bits);
  return d;
}

// ImageMagick's pixels of path composed over white, top-down. They are read in 16 bits and
// rounded to 8 here: ImageMagick's own reduction to 8 bits truncates.
std::vector<uint32_t> Reference(const Temp& t, const std::string& path, const char* options) {
  std::string out = t("ref.rgba");
  // The big-endian order asked for here is what the loop below relies on when it takes the high
  // byte first.
  EXPECT_TRUE(Shell(std::string(kConvert) + " '" + path + "' " + options + " -depth 16 -endian MSB rgba:" + out));
  Bytes wide = ReadAll(out);
  Bytes raw;
  // 65535 / 255 = 257, and adding 128, half of it, rounds to the nearest value: 0x8000 gives
  // (32768 + 128) / 257 = 128.
  for (size_t i = 0; i + 1 < wide.size(); i += 2) raw.push_back(uint8_t(((wide[i] << 8 | wide[i + 1]) + 128) / 257));
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i + 3 < raw.size(); i += 4) {
    int a = raw[i + 3];
    // The 127 rounds the division. An opaque pixel keeps its value and a clear one becomes 255;
    // black at alpha 128 gives (0 + 255 * 127 + 127) / 255 = 127.
    auto over = [&](int c) { return uint32_t((c * a + 255 * (255 - a) + 127) / 255); };
    rgb.push_back(over(raw[i]) << 16 | over(raw[i + 1]) << 8 | over(raw[i + 2]));
  }
  return rgb;
}

// The largest difference in any one colour channel, over the pixels both pictures have. Pixels
// beyond the shorter one do not count and an empty picture gives 0, so a difference in size needs
// a check of its own.
int MaxDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
  int worst = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i)
    for (int s = 0; s < 24; s += 8) worst = std::max(worst, std::abs(int((a[i] >> s) & 255) - int((b[i] >> s) & 255)));
  return worst;
}

// One file to write and what its decode has to give. The name serves twice, as the end of the file
// name and, through Name(), as the name of the test, so it must be unique. The make string ends in
// a format prefix such as "PNG8:", to which the path is joined without a space; that prefix
// settles the format, not the file's extension.
struct Case {
  const char* name;
  bool palette;       // source of few colours
  const char* make;   // convert options and output (after the source)
  StbFormat format;
  int bits;           // bits per pixel of the DIB
  // The sides expected of the DIB, after any resizing in make and any turn by the orientation.
  int w, h;
  // The largest difference allowed in a channel; 0 asks for equal pixels.
  int tolerance;
  // Options for ImageMagick's reading only. With -auto-orient it turns its pixels as the file's
  // orientation says, to match a decoder that has already done so.
  const char* refOptions = "";
  int orientation = 0;  // an EXIF orientation put into the JPEG file
  bool intel = false;   // written little-endian
};

// An APP1 segment with an EXIF orientation, right after the start of the JPEG data.
void InsertOrientation(Bytes* jpeg, int orientation, bool intel) {
  // An 8-byte TIFF header pointing at offset 8, where a directory of one entry follows: tag
  // 0x0112, type 3 (a 16-bit number), count 1, the value, then a zero for no further directory.
  // The value sits at the front of its 4-byte field, so the orientation is the first byte there in
  // little-endian order and the second in big-endian order.
  Bytes tiff = intel ? Bytes{'I', 'I', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 0x01, 3, 0, 1, 0, 0, 0,
                             uint8_t(orientation), 0, 0, 0, 0, 0, 0, 0}
                     : Bytes{'M', 'M', 0, 42, 0, 0, 0, 8, 0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1,
                             0, uint8_t(orientation), 0, 0, 0, 0, 0, 0};
  // The segment length counts its own two bytes, the six of "Exif\0\0" and the TIFF data, but not
  // the marker: 2 + 6 + 26 = 34. The high byte can stay 0 at that size.
  Bytes app1{0xFF, 0xE1, 0, uint8_t(2 + 6 + tiff.size()), 'E', 'x', 'i', 'f', 0, 0};
  app1.insert(app1.end(), tiff.begin(), tiff.end());
  // Two bytes in is just behind the FF D8 that must open a JPEG file, and so ahead of any segment
  // ImageMagick wrote.
  jpeg->insert(jpeg->begin() + 2, app1.begin(), app1.end());
}

// An alpha channel running from opaque at the top to clear at the bottom.
#define ALPHA "\\( -size 37x19 gradient:white-black \\) -alpha off -compose CopyOpacity -composite "

class StbAgainstImageMagick : public ::testing::TestWithParam<Case> {};

// Each Case goes the same way: source picture, file written by ImageMagick, orientation put in if
// asked for, then the filter's pixels against ImageMagick's. The checks run from format to header
// to pixels, so the first failure tells which stage went wrong.
TEST_P(StbAgainstImageMagick, SamePixels) {
  const Case& c = GetParam();
  Temp t;
  WriteSource(t("src.ppm"), c.palette);
  std::string file = t(std::string("pic.") + c.name);
  ASSERT_TRUE(Shell(std::string(kConvert) + " " + t("src.ppm") + " " + c.make + file)) << c.make;
  Bytes data = ReadAll(file);
  if (c.orientation) {
    InsertOrientation(&data, c.orientation, c.intel);
    // The filter decodes the bytes in memory but ImageMagick reads the path, so the changed file
    // must be written back for both to see the orientation.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data.data()), data.size());
    EXPECT_EQ(JpegOrientation(data.data(), data.size()), c.orientation);
  }
  ASSERT_EQ(StbFormatOf(data.data(), data.size()), c.format);
  Decoded d = Decode(data);
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.h.biBitCount, c.bits);
  EXPECT_EQ(d.h.biWidth, c.w);
  EXPECT_EQ(d.h.biHeight, c.h);
  // A PSD file is read as its composite picture and its layers: the first is the composite.
  std::vector<uint32_t> ref = Reference(t, c.format == StbFormat::Psd ? file + "[0]" : file, c.refOptions);
  // Has to hold before the comparison, as MaxDifference passes over pixels that only one side has.
  ASSERT_EQ(d.rgb.size(), ref.size());
  EXPECT_LE(MaxDifference(d.rgb, ref), c.tolerance);
  if (!c.tolerance) EXPECT_EQ(d.rgb, ref);
}

// GoogleTest takes letters, digits and underscores in a test name, so "palette.png" becomes
// "palette_png". Two names that differ only in punctuation would collide.
std::string Name(const ::testing::TestParamInfo<Case>& i) {
  std::string n = i.param.name;
  for (char& ch : n)
    if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return n;
}

// Sources in grey or with a colour table are expected as 8-bit DIBs and the rest as 24-bit ones,
// since alpha is composed away and leaves no fourth channel. Orientations 5 to 8 exchange the
// axes, so those cases expect 19 x 37 from the 37 x 19 source, while 2 to 4 keep the sides. Both
// byte orders of the EXIF data occur among them.
INSTANTIATE_TEST_SUITE_P(
    Files, StbAgainstImageMagick,
    ::testing::Values(
        Case{"palette.png", true, "PNG8:", StbFormat::Png, 8, 37, 19, 0},
        Case{"grey.png", false, "-colorspace Gray -depth 8 PNG:", StbFormat::Png, 8, 37, 19, 0},
        Case{"grey16.png", false, "-colorspace Gray -depth 16 PNG:", StbFormat::Png, 8, 37, 19, 0},
        Case{"rgb.png", false, "PNG24:", StbFormat::Png, 24, 37, 19, 0},
        Case{"rgb16.png", false, "-depth 16 PNG48:", StbFormat::Png, 24, 37, 19, 0},
        // Widths of a multiple of 4: rows without padding, turned in place.
        Case{"rgb40.png", false, "-sample 40x21! PNG24:", StbFormat::Png, 24, 40, 21, 0},
        Case{"rgb40x20.png", false, "-sample 40x20! PNG24:", StbFormat::Png, 24, 40, 20, 0},
        // One row: the middle row of an odd height is the whole picture.
        Case{"rgb40x1.png", false, "-sample 40x1! PNG24:", StbFormat::Png, 24, 40, 1, 0},
        Case{"rgb37x1.png", false, "-sample 37x1! PNG24:", StbFormat::Png, 24, 37, 1, 0},
        Case{"grey40.png", false, "-sample 40x21! -colorspace Gray PNG:", StbFormat::Png, 8, 40, 21, 0},
        Case{"alpha40.png", false, "-sample 40x21! -alpha set -channel A -fx 'i/w' PNG32:", StbFormat::Png, 24, 40, 21, 0},
        Case{"interlaced.png", false, "-interlace PNG PNG24:", StbFormat::Png, 24, 37, 19, 0},
        Case{"alpha.png", false, ALPHA "PNG32:", StbFormat::Png, 24, 37, 19, 0},
        Case{"alpha16.png", false, ALPHA "-depth 16 PNG64:", StbFormat::Png, 24, 37, 19, 0},
        Case{"greyalpha.png", false, "-colorspace Gray " ALPHA "PNG:", StbFormat::Png, 8, 37, 19, 0},
        Case{"gif", true, "GIF:", StbFormat::Gif, 8, 37, 19, 0},
        Case{"interlaced.gif", true, "-interlace GIF GIF:", StbFormat::Gif, 8, 37, 19, 0},
        Case{"transparent.gif", true, "-transparent '#00ff00' -fill '#00ff00' -draw 'rectangle 2,2 9,9' -transparent '#00ff00' GIF:", StbFormat::Gif, 8, 37, 19, 0},
        Case{"tga", false, "TGA:", StbFormat::Tga, 24, 37, 19, 0, "-auto-orient"},
        Case{"rle.tga", false, "-compress RLE TGA:", StbFormat::Tga, 24, 37, 19, 0, "-auto-orient"},
        Case{"mapped.tga", true, "-type Palette TGA:", StbFormat::Tga, 8, 37, 19, 0, "-auto-orient"},
        Case{"psd", false, "PSD:", StbFormat::Psd, 24, 37, 19, 0},
        Case{"lossless.webp", false, "-define webp:lossless=true WEBP:", StbFormat::Webp, 24, 37, 19, 0},
        Case{"alpha.webp", false, ALPHA "-define webp:lossless=true WEBP:", StbFormat::Webp, 24, 37, 19, 0},
        Case{"lossy.webp", false, "-quality 90 WEBP:", StbFormat::Webp, 24, 37, 19, 0},
        Case{"lossyalpha.webp", false, ALPHA "-quality 90 WEBP:", StbFormat::Webp, 24, 37, 19, 0},
        Case{"jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 37, 19, 12},
        Case{"progressive.jpg", false, "-quality 90 -interlace JPEG JPEG:", StbFormat::Jpeg, 24, 37, 19, 12},
        Case{"grey.jpg", false, "-colorspace Gray -quality 90 JPEG:", StbFormat::Jpeg, 8, 37, 19, 12},
        // ImageMagick writes CMYK as Adobe does: the inks inverted, and the marker that says so.
        Case{"cmyk.jpg", false, "-colorspace CMYK -quality 90 JPEG:", StbFormat::Jpeg, 24, 37, 19, 12},
        Case{"mirrored.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 37, 19, 12, "-auto-orient", 2},
        Case{"upsidedown.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 37, 19, 12, "-auto-orient", 3, true},
        Case{"flipped.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 37, 19, 12, "-auto-orient", 4},
        Case{"transposed.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 19, 37, 12, "-auto-orient", 5, true},
        Case{"rotated.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 19, 37, 12, "-auto-orient", 6},
        Case{"transverse.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 19, 37, 12, "-auto-orient", 7},
        Case{"turned.jpg", false, "-quality 90 JPEG:", StbFormat::Jpeg, 24, 19, 37, 12, "-auto-orient", 8, true}),
    Name);
}  // namespace

namespace {
// Writes the many-coloured source through ImageMagick and returns the file's bytes. There is no
// format prefix here, so the extension in name decides the format.
Bytes Make(const Temp& t, const std::string& options, const std::string& name) {
  WriteSource(t("src.ppm"), false);
  std::string file = t(name);
  EXPECT_TRUE(Shell(std::string(kConvert) + " " + t("src.ppm") + " " + options + " " + file)) << options;
  return ReadAll(file);
}

// The CRC-32 that PNG chunks carry, worked out bit by bit with the reflected polynomial.
uint32_t Crc(const uint8_t* p, size_t n) {
  uint32_t c = 0xFFFFFFFF;
  for (size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // 0u - (c & 1) is all ones when the bit about to be shifted out is 1 and zero otherwise, so
    // the polynomial is applied only in the first case.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
  }
  return ~c;
}

// Puts a chunk in front of a PNG file's IEND.
void AddChunk(Bytes* png, const char* type, const Bytes& data) {
  // The length is big-endian and counts the data alone, not the type or the CRC.
  Bytes chunk{uint8_t(data.size() >> 24), uint8_t(data.size() >> 16), uint8_t(data.size() >> 8), uint8_t(data.size())};
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), data.begin(), data.end());
  // The CRC covers type and data but not the length, hence the 4 bytes skipped.
  uint32_t crc = Crc(chunk.data() + 4, chunk.size() - 4);
  for (int s = 24; s >= 0; s -= 8) chunk.push_back(uint8_t(crc >> s));
  // IEND has no data and takes 12 bytes: length, type and CRC. The file must end with it. Chunks
  // added one after another keep the order of the calls.
  png->insert(png->end() - 12, chunk.begin(), chunk.end());
}

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A zlib stream holding text in one stored block.
Bytes Stored(const std::string& text) {
  // After the two zlib header bytes comes 01, for a last block that is stored, then the length and
  // its complement, both little-endian: 16 bytes of text give 10 00 EF FF. The length field has 16
  // bits, so text may be at most 65535 bytes long.
  Bytes z{0x78, 0x01, 0x01, uint8_t(text.size()), uint8_t(text.size() >> 8), uint8_t(~text.size()),
          uint8_t(~text.size() >> 8)};
  z.insert(z.end(), text.begin(), text.end());
  uint32_t a = 1, b = 0;
  // Adler-32: a is 1 plus the sum of the bytes and b the sum of every a on the way, so a must be
  // updated first. Sixteen zero bytes give a = 1 and b = 16, written big-endian as 00 10 00 01.
  for (unsigned char ch : text) a = (a + ch) % 65521, b = (b + a) % 65521;
  uint32_t adler = b << 16 | a;
  for (int s = 24; s >= 0; s -= 8) z.push_back(uint8_t(adler >> s));
  return z;
}

// A PNG file whose header claims w x h in 8-bit true colour. It carries 16 bytes of picture data
// whatever the sides are, so it suits tests in which the header alone should decide.
Bytes Png(uint32_t w, uint32_t h) {
  Bytes ihdr{uint8_t(w >> 24), uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(h >> 24), uint8_t(h >> 16),
             uint8_t(h >> 8), uint8_t(h), 8, 2, 0, 0, 0};
  Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes end{0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82};
  // The signature and IEND are joined first because AddChunk inserts in front of an IEND that is
  // already there.
  png.insert(png.end(), end.begin(), end.end());
  AddChunk(&png, "IHDR", ihdr);
  AddChunk(&png, "IDAT", Stored(std::string(16, '\0')));
  return png;
}
}  // namespace

TEST(StbFilter, FormatsAreKnownBySignatureAlone) {
  // A TGA header opens with no signature, so its fields have to be plausible: the same true-colour
  // header counts with sides 3 x 2 and is turned down with a width of 0. The two PSD heads differ
  // in channel count and colour mode, and only the RGB one is taken.
  struct {
    const char* what;
    Bytes head;
    StbFormat want;
  } cases[] = {
      {"png", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}, StbFormat::Png},
      {"jpeg", {0xFF, 0xD8, 0xFF, 0xE0}, StbFormat::Jpeg},
      {"gif87", Text("GIF87a"), StbFormat::Gif},
      {"gif89", Text("GIF89a"), StbFormat::Gif},
      {"rgb psd", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 3}, StbFormat::Psd},
      {"grey psd", {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 4, 0, 8, 0, 1}, StbFormat::None},
      {"hdr", Text("#?RADIANCE\n"), StbFormat::Hdr},
      {"rgbe", Text("#?RGBE\n"), StbFormat::Hdr},
      {"true-colour tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0}, StbFormat::Tga},
      {"mapped tga", {0, 1, 1, 0, 0, 16, 0, 24, 0, 0, 0, 0, 3, 0, 2, 0, 8, 0}, StbFormat::Tga},
      {"tga without sides", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 24, 0}, StbFormat::None},
      {"bmp", Text("BM\x36\0\0\0\0\0\0\0\x36\0\0\0(\0\0\0"), StbFormat::None},
      {"ppm", Text("P6\n3 2\n255\n\0\0\0\0\0\0\0"), StbFormat::None},
      {"test plug-in's", Text("TPLG\nw 4\nh 4\nbits 8\n"), StbFormat::None},
      {"text", Text("Hello, world. This is no picture at all."), StbFormat::None},
      {"short", {0x89, 'P'}, StbFormat::None},
  };
  for (auto& c : cases) {
    // Each head is laid at the start of 2048 zero bytes, so what follows the listed bytes reads as
    // zero.
    Bytes look(2048, 0);
    std::copy(c.head.begin(), c.head.end(), look.begin());
    EXPECT_EQ(StbFormatOf(look.data(), look.size()), c.want) << c.what;
  }
  Bytes pic(2048, 0);
  const uint8_t magic[] = {0x53, 0x80, 0xF6, 0x34};
  std::copy(magic, magic + 4, pic.begin());
  // PIC is marked in two places, by the four bytes at the start and by "PICT" at offset 88; the
  // test sets both.
  std::memcpy(pic.data() + 88, "PICT", 4);
  EXPECT_EQ(StbFormatOf(pic.data(), pic.size()), StbFormat::Pic);
}

TEST(StbFilter, ResolutionsComeFromPhysAndJfifAndTurnWithThePicture) {
  Temp t;
  // A DIB wants pixels per metre. PNG already stores whole pixels per metre, so the 2834 for 72
  // per inch (2834.6) is fixed when the file is written. JFIF keeps the unit it was given, so the
  // filter converts: 150 / 0.0254 = 5905.5 is expected as 5906. Orientation 6 is a quarter turn,
  // so d.jpg expects c.jpg's two values exchanged.
  struct {
    const char* options;
    const char* name;
    int orientation;
    LONG x, y;
  } cases[] = {
      {"-density 72 -units PixelsPerInch", "a.png", 0, 2834, 2834},
      {"-density 100x200 -units PixelsPerCentimeter", "b.png", 0, 10000, 20000},
      {"-density 300x150 -units PixelsPerInch -quality 90", "c.jpg", 0, 11811, 5906},
      {"-density 300x150 -units PixelsPerInch -quality 90", "d.jpg", 6, 5906, 11811},
      {"-density 20x10 -units PixelsPerCentimeter -quality 90", "e.jpg", 0, 2000, 1000},
  };
  for (const auto& c : cases) {
    Bytes file = Make(t, c.options, c.name);
    if (c.orientation) InsertOrientation(&file, c.orientation, false);
    Decoded d = Decode(file);
    ASSERT_EQ(d.rc, 0) << c.name;
    EXPECT_EQ(d.h.biXPelsPerMeter, c.x) << c.name;
    EXPECT_EQ(d.h.biYPelsPerMeter, c.y) << c.name;
  }
}

TEST(StbFilter, TextChunksAndTheJpegCommentAreThePicturesText) {
  Temp t;
  // -strip removes the text ImageMagick would add by itself, so the result starts empty and holds
  // only the chunks added below.
  Bytes png = Make(t, "-strip", "t.png");
  EXPECT_EQ(StbPictureText(png.data(), png.size()), "");
  Bytes tEXt = Text("Title");
  // The zero that ends the keyword is pushed by itself, because a literal turned into a
  // std::string stops at its first zero.
  tEXt.push_back(0);
  Bytes v = Text("Sunset");
  tEXt.insert(tEXt.end(), v.begin(), v.end());
  AddChunk(&png, "tEXt", tEXt);
  Bytes zTXt = Text("Comment");
  // The first zero ends the keyword, the second is compression method 0, which is zlib.
  zTXt.push_back(0), zTXt.push_back(0);
  Bytes z = Stored("Taken at dusk");
  zTXt.insert(zTXt.end(), z.begin(), z.end());
  AddChunk(&png, "zTXt", zTXt);
  Bytes iTXt = Text("Author");
  for (int i = 0; i < 2; ++i) iTXt.push_back(0);  // no compression
  // The loop above gave the keyword's end and the compression flag; this is the compression
  // method.
  iTXt.push_back(0);
  Bytes lang = Text("en");
  iTXt.insert(iTXt.end(), lang.begin(), lang.end());
  // The first zero ends the language tag, the second an empty translated keyword; the text follows
  // at once.
  iTXt.push_back(0), iTXt.push_back(0);
  Bytes who = Text("A. Painter");
  iTXt.insert(iTXt.end(), who.begin(), who.end());
  AddChunk(&png, "iTXt", iTXt);
  AddChunk(&png, "zTXt", Bytes{'B', 'a', 'd', 0, 0, 1, 2, 3});  // damaged: left out
  // Entries come in file order as "keyword: text", with a line break between them and none at the
  // end. A JPEG comment has no keyword, so below it is expected bare.
  EXPECT_EQ(StbPictureText(png.data(), png.size()), "Title: Sunset\r\nComment: Taken at dusk\r\nAuthor: A. Painter");
  EXPECT_EQ(Decode(png).rc, 0) << "text chunks do not hinder the decode";

  Bytes jpg = Make(t, "-strip -set comment 'Two words' -quality 90", "t.jpg");
  EXPECT_EQ(StbPictureText(jpg.data(), jpg.size()), "Two words");
}

TEST(StbFilter, ArithmeticCodedJpegAsTheLibraryToolsWriteIt) {
  Temp t;
  WriteSource(t("src.ppm"), false);
  for (const char* kind : {"-arithmetic", "-arithmetic -progressive"}) {
    const std::string file = t("a.jpg");
    ASSERT_TRUE(Shell(std::string("cjpeg ") + kind + " -quality 90 -outfile " + file + " " + t("src.ppm"))) << kind;
    Bytes data = ReadAll(file);
    Decoded d = Decode(data);
    ASSERT_EQ(d.rc, 0) << kind;
    EXPECT_EQ(std::vector<int>({d.h.biWidth, d.h.biHeight, d.h.biBitCount}), std::vector<int>({37, 19, 24}));
    EXPECT_LE(MaxDifference(d.rgb, Reference(t, file, "")), 12) << kind;
  }
}

// Pictures big enough that the decoder has their pages faulted in by a second thread: every row
// comes out right in either scan order and either row layout (a turned picture is decoded
// top-down first), and a file cut short keeps the rows it has.
TEST(StbFilter, LargeJpegPicturesComeOutWholeInEveryRowOrder) {
  Temp t;
  // The fixed seed gives the same plasma picture on every run.
  ASSERT_TRUE(Shell(std::string(kConvert) + " -seed 5 -size 1500x1000 plasma:fractal " + t("big.ppm")));
  struct {
    const char* options;
    int orientation;
  } cases[] = {{"", 0}, {"-progressive", 0}, {"", 6}};
  for (const auto& c : cases) {
    const std::string file = t("big.jpg");
    ASSERT_TRUE(Shell(std::string("cjpeg -quality 90 ") + c.options + " -outfile " + file + " " + t("big.ppm")));
    Bytes data = ReadAll(file);
    if (c.orientation) InsertOrientation(&data, c.orientation, false);
    Decoded d = Decode(data);
    ASSERT_EQ(d.rc, 0) << c.options << c.orientation;
    const int w = c.orientation ? 1000 : 1500, h = c.orientation ? 1500 : 1000;
    EXPECT_EQ(std::vector<int>({d.h.biWidth, d.h.biHeight}), std::vector<int>({w, h})) << c.options << c.orientation;
    // Read without -auto-orient, so these are the pixels as stored, 1500 wide, even when the file
    // carries an orientation.
    std::vector<uint32_t> ref = Reference(t, file, "");
    if (c.orientation) {  // the reference turned a quarter clockwise, as orientation 6 asks
      // The turned picture is 1000 wide: the pixel at (x, y) moves to column 999 - y of row x. The
      // stored top left corner lands at index 999, the top right, and the bottom left one at index
      // 0.
      std::vector<uint32_t> turned(ref.size());
      for (int y = 0; y < 1000; ++y)
        for (int x = 0; x < 1500; ++x) turned[static_cast<size_t>(x) * 1000 + (999 - y)] = ref[static_cast<size_t>(y) * 1500 + x];
      ref.swap(turned);
    }
    ASSERT_EQ(d.rgb.size(), ref.size());
    EXPECT_LE(MaxDifference(d.rgb, ref), 12) << c.options << c.orientation;
  }
  ASSERT_TRUE(Shell(std::string("cjpeg -quality 90 -outfile ") + t("big.jpg") + " " + t("big.ppm")));
  Bytes whole = ReadAll(t("big.jpg"));
  Decoded full = Decode(whole);
  int before = hostmem::LiveBlocks();
  // Half a JPEG file still decodes with rc 0, unlike a PNG or WebP file cut the same way, which
  // the tests below expect to fail with 3.
  Decoded cut = Decode(Bytes(whole.begin(), whole.begin() + whole.size() / 2));
  ASSERT_EQ(cut.rc, 0);
  EXPECT_EQ(hostmem::LiveBlocks(), before);
  // The first 250 of 1000 rows. Baseline JPEG data runs from top to bottom, so half the bytes
  // reach well past them, and the same decoder must give exactly the same pixels there.
  const size_t quarter = static_cast<size_t>(1500) * 250;
  EXPECT_TRUE(std::equal(full.rgb.begin(), full.rgb.begin() + quarter, cut.rgb.begin())) << "the rows before the cut";
}

// WebP as the library's own tools write it: still pictures against ImageMagick's reading, and
// an animation (whose second frame covers only part of the canvas) as its first frame.
TEST(StbFilter, WebpFromTheLibraryToolsAndTheFirstFrameOfAnAnimation) {
  Temp t;
  WriteSource(t("src.ppm"), false);
  ASSERT_TRUE(Shell(std::string(kConvert) + " " + t("src.ppm") + " " + ALPHA "PNG32:" + t("alpha.png")));
  ASSERT_TRUE(Shell(std::string(kConvert) + " " + t("src.ppm") + " PNG24:" + t("src.png")));
  struct {
    const char* tool;
    int tolerance;
  } stills[] = {{"cwebp -q 90 SRC -o OUT", 0}, {"cwebp -lossless SRC -o OUT", 0}, {"cwebp -q 80 ALPHA -o OUT", 0},
                {"cwebp -lossless ALPHA -o OUT", 0}};
  for (const auto& s : stills) {
    std::string cmd = s.tool;
    // Puts v in place of the first key in cmd. The key must be present, since replace throws on a
    // position of npos; hence the tests for SRC and ALPHA below, while OUT is in every command.
    auto put = [&](const std::string& key, const std::string& v) { cmd.replace(cmd.find(key), key.size(), v); };
    if (cmd.find("SRC") != std::string::npos) put("SRC", t("src.png"));
    if (cmd.find("ALPHA") != std::string::npos) put("ALPHA", t("alpha.png"));
    put("OUT", t("s.webp"));
    ASSERT_TRUE(Shell(cmd)) << cmd;
    Bytes data = ReadAll(t("s.webp"));
    ASSERT_EQ(StbFormatOf(data.data(), data.size()), StbFormat::Webp) << s.tool;
    Decoded d = Decode(data);
    ASSERT_EQ(d.rc, 0) << s.tool;
    EXPECT_EQ(std::vector<int>({d.h.biWidth, d.h.biHeight, d.h.biBitCount}), std::vector<int>({37, 19, 24}));
    EXPECT_LE(MaxDifference(d.rgb, Reference(t, t("s.webp"), "")), s.tolerance) << s.tool;
  }
  // Frame two: a red patch in the middle, on a canvas the first frame fills.
  ASSERT_TRUE(Shell(std::string(kConvert) + " -size 37x19 xc:'#0000ff' -fill red -draw 'rectangle 10,5 20,12' PNG24:" + t("two.png")));
  ASSERT_TRUE(Shell("img2webp -loop 0 -lossless " + t("src.png") + " -d 100 " + t("two.png") + " -o " + t("anim.webp")));
  Bytes anim = ReadAll(t("anim.webp"));
  int w = 0, h = 0;
  ASSERT_EQ(StbPictureSize(anim.data(), anim.size(), &w, &h), 0);
  EXPECT_EQ(std::vector<int>({w, h}), std::vector<int>({37, 19}));
  Decoded d = Decode(anim);
  ASSERT_EQ(d.rc, 0);
  // The animation is lossless, so its first frame must equal the PNG file it was made from, with
  // nothing of the red patch.
  EXPECT_EQ(d.rgb, Reference(t, t("src.png"), ""));
  // Cut short: refused, nothing left behind.
  Bytes cut(anim.begin(), anim.begin() + anim.size() / 2);
  int before = hostmem::LiveBlocks();
  EXPECT_EQ(Decode(cut).rc, 3);
  EXPECT_EQ(hostmem::LiveBlocks(), before);
}

TEST(StbFilter, BadFilesAreRefusedBeforeAnythingIsAllocated) {
  Temp t;
  Bytes good = Make(t, "", "g.png");
  Bytes cut(good.begin(), good.begin() + good.size() / 2);
  Bytes junk = good;
  // Starts past the signature and IHDR, which take 8 + 25 = 33 bytes, and stops short of the end,
  // so the file is still known as a PNG of good size and fails in what lies between.
  for (size_t i = 60; i < junk.size() - 20; i += 7) junk[i] ^= 0x5A;
  struct {
    const char* what;
    Bytes file;
    // Here 2 stands for a file turned down by its format or size, 3 for one whose data is cut or
    // damaged. 30000 pixels make rows of 90000 bytes, 2.7 billion in all and over 2^31; 40000 x 10
    // is small in bytes and fails on its width alone. Both expect 2 although their data is also
    // far too short, so the size has to be checked first.
    int want;
  } cases[] = {
      {"cut in half", cut, 3},
      {"data damaged", junk, 3},
      {"nothing after the signature", Bytes(good.begin(), good.begin() + 8), 3},
      {"rows beyond 2 GB", Png(30000, 30000), 2},
      {"wider than a picture can be", Png(40000, 10), 2},
      {"no picture", Text("plain text, long enough to look at"), 2},
  };
  for (auto& c : cases) {
    hostmem::Reset();
    int before = hostmem::LiveBlocks();
    EXPECT_EQ(Decode(c.file).rc, c.want) << c.what;
    EXPECT_EQ(hostmem::LiveBlocks(), before) << c.what;
  }
  // Out of memory for either block.
  for (int n : {1, 2}) {
    hostmem::FailAllocAt(n);
    // When the second allocation fails the first block already exists; Decode's check that both
    // handles are null covers that case too.
    EXPECT_EQ(Decode(good).rc, 4) << "allocation " << n;
    hostmem::Reset();
  }
}

TEST(StbFilter, ProgressGoesUpToTheEndAndItsAnswerStops) {
  Temp t;
  Bytes file = Make(t, "-resize 600x600!", "p.png");
  // Reached through the context pointer, as the callback captures nothing. stopAt is the index of
  // the call that answers 1; -1 matches no call, so that run goes to the end.
  struct Log {
    std::vector<std::pair<int, int>> calls;
    int stopAt = -1;
  };
  for (int stopAt : {-1, 0, 2}) {
    Log log;
    log.stopAt = stopAt;
    StbProgress p{[](void* c, int done, int total) {
                    Log* l = static_cast<Log*>(c);
                    l->calls.push_back({done, total});
                    // The call is logged first, so size() - 1 is its own index.
                    return static_cast<int>(l->calls.size() - 1) == l->stopAt ? 1 : 0;
                  },
                  &log};
    HGLOBAL info = nullptr, bits = nullptr;
    int before = hostmem::LiveBlocks();
    int rc = StbDecode(file.data(), file.size(), &p, &info, &bits);
    if (stopAt < 0) {
      ASSERT_EQ(rc, 0);
      ASSERT_GE(log.calls.size(), 3u);
      for (size_t i = 1; i < log.calls.size(); ++i) EXPECT_GT(log.calls[i].first, log.calls[i - 1].first);
      // The total is 1200 for 600 rows, two steps a row, and the last report must reach it
      // exactly.
      EXPECT_EQ(log.calls.back(), std::make_pair(1200, 1200));
      GlobalFree(info);
      GlobalFree(bits);
    } else {
      EXPECT_EQ(rc, 1);
      // No call may follow the one that asked to stop: with stopAt 2 exactly three are logged. rc
      // is then 1 and no block is left allocated.
      EXPECT_EQ(log.calls.size(), static_cast<size_t>(stopAt + 1));
      EXPECT_EQ(hostmem::LiveBlocks(), before);
    }
  }
}

TEST(StbFilter, RadianceFilesAreToneMappedToTrueColour) {
  Temp t;
  Bytes file = Make(t, "", "a.hdr");
  ASSERT_EQ(StbFormatOf(file.data(), file.size()), StbFormat::Hdr);
  Decoded d = Decode(file);
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ((std::vector<int>{d.h.biWidth, d.h.biHeight, d.h.biBitCount}), (std::vector<int>{37, 19, 24}));
  // The source's first pixel is (0, 255, 0): still pure green once mapped back to 8 bits.
  EXPECT_EQ(d.rgb[0] & 0xFF00FF, 0u);
  // Only a lower bound, because tone mapping may move the value away from the source's 255.
  EXPECT_GT(d.rgb[0] >> 8 & 0xFF, 200u);
}

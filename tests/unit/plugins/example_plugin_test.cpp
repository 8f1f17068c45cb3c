// The example import filter (Sun raster) through its entry points, as the program calls them:
// files ImageMagick and netpbm write give those tools' own pixels, every truncation and every
// lying header gives an error code with nothing left allocated, the progress callback sees each
// row and stops the decode, and what it hands over passes the program's checks unchanged.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PluginDib.h"
#include "tovixplg.h"

extern "C" {
int WINAPI GetPluginInfo(int index, LPSTR out, int outlen);
int WINAPI IsSupported(LPCSTR name, void* data);
int WINAPI GetPictureInfo(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec);
int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits, ProgressCallback cb,
                      LONG_PTR lData);
}

namespace {
using Bytes = std::vector<uint8_t>;

struct Temp {
  std::string dir;
  Temp() {
    char t[] = "/tmp/rastestXXXXXX";
    dir = mkdtemp(t);
  }
  ~Temp() { std::system(("rm -rf " + dir).c_str()); }
  std::string operator()(const std::string& name) const { return dir + "/" + name; }
};

// Runs cmd with Debian's ImageMagick and netpbm, whatever else PATH holds.
bool Shell(const std::string& cmd) {
  return std::system(("PATH=/usr/bin:/bin; (" + cmd + ") >/dev/null 2>&1").c_str()) == 0;
}

Bytes ReadAll(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

void WriteAll(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), b.size());
}

// A 37 x 19 picture of ours (odd width: every row of every depth is padded).
void WriteSource(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fprintf(f, "P6\n37 19\n255\n");
  for (int y = 0; y < 19; ++y)
    for (int x = 0; x < 37; ++x) {
      uint8_t px[3] = {uint8_t(x * 7 + y * 13), uint8_t(255 - x * 5), uint8_t((x * y) & 255)};
      std::fwrite(px, 1, 3, f);
    }
  std::fclose(f);
}

struct Decoded {
  int rc = -100;
  int bits = 0, w = 0, h = 0;
  std::vector<uint32_t> rgb;  // top-down, 0xRRGGBB
};

const HGLOBAL kUntouched = reinterpret_cast<HGLOBAL>(static_cast<uintptr_t>(0x5A5A));

// GetPicture on an image in memory; the blocks are checked the way the program checks them
// and freed.
Decoded Decode(const Bytes& file, ProgressCallback cb = nullptr, LONG_PTR lData = 0) {
  Decoded d;
  HGLOBAL info = kUntouched, bits = kUntouched;
  const int live = hostmem::LiveBlocks();
  d.rc = GetPicture(reinterpret_cast<LPCSTR>(file.data()), static_cast<LONG>(file.size()), TOVIX_FROM_MEMORY, &info,
                    &bits, cb, lData);
  if (d.rc) {
    EXPECT_EQ(info, kUntouched);
    EXPECT_EQ(bits, kUntouched);
    EXPECT_EQ(hostmem::LiveBlocks(), live);
    return d;
  }
  EXPECT_EQ(hostmem::OpenLocks(), 0) << "blocks are handed over unlocked";
  const SIZE_T infoBytes = GlobalSize(info), bitsBytes = GlobalSize(bits);
  {
    TDib dib(bits, info, 0, 0, 0, 0);
    EXPECT_EQ(AcceptPluginDib(&dib, nullptr), 0);
    EXPECT_EQ(GlobalSize(dib.hInfo), infoBytes) << "nothing to complete";
    EXPECT_EQ(GlobalSize(dib.hBits), bitsBytes);
    const uint8_t* pi = static_cast<const uint8_t*>(GlobalLock(dib.hInfo));
    const uint8_t* pb = static_cast<const uint8_t*>(GlobalLock(dib.hBits));
    BITMAPINFOHEADER h;
    std::memcpy(&h, pi, sizeof h);
    d.bits = h.biBitCount;
    d.w = h.biWidth;
    d.h = h.biHeight;
    const size_t stride = (static_cast<size_t>(d.w) * d.bits + 31) / 32 * 4;
    EXPECT_EQ(bitsBytes, stride * d.h);
    EXPECT_EQ(h.biSizeImage, stride * d.h);
    for (int y = 0; y < d.h; ++y) {
      const uint8_t* row = pb + (d.h - 1 - y) * stride;  // bottom-up
      for (int x = 0; x < d.w; ++x) {
        int index = d.bits == 1 ? row[x / 8] >> (7 - x % 8) & 1 : d.bits == 8 ? row[x] : -1;
        const uint8_t* p = index < 0 ? row + 3 * x : pi + 40 + 4 * index;
        d.rgb.push_back(uint32_t(p[2]) << 16 | p[1] << 8 | p[0]);
      }
    }
    GlobalUnlock(dib.hInfo);
    GlobalUnlock(dib.hBits);
  }  // the TDib frees both, as the program does
  EXPECT_EQ(hostmem::LiveBlocks(), live);
  return d;
}

// The writer's own reading of path, top-down 0xRRGGBB, and its size: ImageMagick's, or
// netpbm's rasttopnm for the files netpbm writes (ImageMagick 6 loses the end of the last row
// of some run-length encoded files).
std::vector<uint32_t> Reference(const Temp& t, const std::string& path, bool netpbm, int* w, int* h) {
  const std::string in = netpbm ? "rasttopnm '" + path + "' | convert - " : "convert '" + path + "' ";
  std::string size = t("size.txt");
  EXPECT_TRUE(Shell(in + "-format '%w %h' info: > " + size));
  std::FILE* f = std::fopen(size.c_str(), "r");
  EXPECT_EQ(std::fscanf(f, "%d %d", w, h), 2);
  std::fclose(f);
  EXPECT_TRUE(Shell(in + "-alpha off -depth 8 rgb:" + t("ref.rgb")));
  Bytes raw = ReadAll(t("ref.rgb"));
  std::vector<uint32_t> rgb;
  for (size_t i = 0; i + 2 < raw.size(); i += 3) rgb.push_back(uint32_t(raw[i]) << 16 | raw[i + 1] << 8 | raw[i + 2]);
  return rgb;
}

struct Case {
  const char* name;
  const char* make;  // a shell command from src.ppm to the file, "%s" standing for its path
  int type;          // the file's type field: 1 B, G, R; 2 run-length encoded; 3 R, G, B
  int depth;         // the file's depth
  int bits;          // the DIB's
};

// netpbm writes 24 bits without encoding them (they rarely get shorter), so the run-length
// encoding of 24 bits is tested on a file of ours below.
const Case kCases[] = {
    {"true", "convert src.ppm SUN:%s", 3, 24, 24},
    {"few", "convert src.ppm -colors 12 SUN:%s", 1, 8, 8},
    {"alpha", "convert src.ppm -alpha set -channel A -evaluate set 50%% SUN:%s", 3, 32, 24},
    {"std24", "pnmtorast src.ppm > %s", 1, 24, 24},
    {"rle8", "convert src.ppm -colors 12 ppm:- | pnmtorast > %s", 2, 8, 8},
    {"grey", "convert src.ppm -colorspace Gray pgm:- | pnmtorast > %s", 2, 8, 8},
    {"rle1", "convert src.ppm -monochrome pbm:- | pnmtorast > %s", 2, 1, 1},
    {"std1", "convert src.ppm -monochrome pbm:- | pnmtorast -standard > %s", 1, 1, 1},
};

const Case& Named(const char* name) {
  for (const Case& c : kCases)
    if (std::strcmp(c.name, name) == 0) return c;
  std::abort();
}

uint32_t Field(const Bytes& b, int i) {
  return uint32_t(b[4 * i]) << 24 | b[4 * i + 1] << 16 | b[4 * i + 2] << 8 | b[4 * i + 3];
}
void SetField(Bytes* b, int i, uint32_t v) {
  for (int k = 0; k < 4; ++k) (*b)[4 * i + k] = uint8_t(v >> (24 - 8 * k));
}

// Each case's file, written by the outside tool in t.
Bytes Make(const Temp& t, const Case& c) {
  std::string path = t(std::string(c.name) + ".ras");
  char cmd[256];
  std::snprintf(cmd, sizeof cmd, c.make, path.c_str());
  EXPECT_TRUE(Shell("cd " + t.dir + " && " + cmd)) << cmd;
  return ReadAll(path);
}

class ExampleAgainstTools : public ::testing::TestWithParam<Case> {};

TEST_P(ExampleAgainstTools, SamePixelsAsImageMagickReads) {
  const Case& c = GetParam();
  Temp t;
  WriteSource(t("src.ppm"));
  Bytes file = Make(t, c);
  ASSERT_GE(file.size(), 32u);
  ASSERT_EQ(Field(file, 5), uint32_t(c.type)) << "the tool wrote another type";
  ASSERT_EQ(Field(file, 3), uint32_t(c.depth));
  Bytes look(TOVIX_LOOK_BYTES, 0);
  std::memcpy(look.data(), file.data(), std::min(file.size(), look.size()));
  EXPECT_TRUE(IsSupported("pic.ras", look.data()));

  Decoded d = Decode(file);
  ASSERT_EQ(d.rc, 0);
  int w = 0, h = 0;
  const bool netpbm = std::strstr(c.make, "pnmtorast") != nullptr;
  std::vector<uint32_t> want = Reference(t, t(std::string(c.name) + ".ras"), netpbm, &w, &h);
  EXPECT_EQ(d.bits, c.bits);
  EXPECT_EQ(d.w, w);
  EXPECT_EQ(d.h, h);
  EXPECT_EQ(d.rgb, want);
}

INSTANTIATE_TEST_SUITE_P(Files, ExampleAgainstTools, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ExamplePlugin, FileAtAnOffsetReadsAsTheImageInMemory) {
  Temp t;
  WriteSource(t("src.ppm"));
  Bytes file = Make(t, Named("rle8"));
  Bytes padded(128, 'x');
  padded.insert(padded.end(), file.begin(), file.end());
  WriteAll(t("padded.ras"), padded);
  const std::string path = t("padded.ras");

  PluginPictureInfo rec;
  std::memset(&rec, 0x5A, sizeof rec);
  ASSERT_EQ(GetPictureInfo(path.c_str(), 128, TOVIX_FROM_FILE, &rec), TOVIX_OK);
  EXPECT_EQ(rec.hText, nullptr);
  EXPECT_EQ(GetPictureInfo(path.c_str(), 0, TOVIX_FROM_FILE, &rec), TOVIX_ERR_UNKNOWNTYPE);

  HGLOBAL info = nullptr, bits = nullptr;
  ASSERT_EQ(GetPicture(path.c_str(), 128, TOVIX_FROM_FILE, &info, &bits, nullptr, 0), TOVIX_OK);
  Decoded mem = Decode(file);
  ASSERT_EQ(mem.rc, 0);
  const uint8_t* pb = static_cast<const uint8_t*>(GlobalLock(bits));
  HGLOBAL again = nullptr, againBits = nullptr;
  ASSERT_EQ(GetPicture(reinterpret_cast<LPCSTR>(file.data()), LONG(file.size()), TOVIX_FROM_MEMORY, &again,
                       &againBits, nullptr, 0),
            TOVIX_OK);
  ASSERT_EQ(GlobalSize(bits), GlobalSize(againBits));
  EXPECT_EQ(std::memcmp(pb, GlobalLock(againBits), GlobalSize(bits)), 0);
  GlobalUnlock(bits);
  GlobalUnlock(againBits);
  for (HGLOBAL h : {info, bits, again, againBits}) GlobalFree(h);

  EXPECT_EQ(GetPicture(t("none.ras").c_str(), 0, TOVIX_FROM_FILE, &info, &bits, nullptr, 0), TOVIX_ERR_READERROR);
  EXPECT_EQ(GetPicture(path.c_str(), 1 << 20, TOVIX_FROM_FILE, &info, &bits, nullptr, 0), TOVIX_ERR_READERROR);
}

TEST(ExamplePlugin, EveryTruncationIsAnErrorThatLeavesNothing) {
  Temp t;
  WriteSource(t("src.ppm"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Bytes file = Make(t, c);
    for (size_t n = 1; n < file.size(); ++n) {  // 0 bytes in memory come as a null image
      Bytes cut(file.begin(), file.begin() + n);
      const int rc = Decode(cut).rc;  // Decode checks that nothing is handed over or left
      ASSERT_EQ(rc, n < 4 ? TOVIX_ERR_UNKNOWNTYPE : TOVIX_ERR_ENDOFFILE) << n << " bytes";
    }
  }
}

TEST(ExamplePlugin, HeadersThatLieAreRefusedBeforeAnythingIsAllocated) {
  Temp t;
  WriteSource(t("src.ppm"));
  const Bytes raw = Make(t, Named("few"));  // 8 bits with a colour map of 12
  const Bytes rle = Make(t, Named("rle8"));
  struct Lie {
    const char* what;
    bool encoded;
    int field;
    uint32_t value;
    int rc;
    int field2 = -1;  // a second field changed, or none
    uint32_t value2 = 0;
  } lies[] = {
      {"magic", false, 0, 0x956AA659, TOVIX_ERR_UNKNOWNTYPE},
      {"width 0", false, 1, 0, TOVIX_ERR_UNKNOWNTYPE},
      {"width 32768", false, 1, 32768, TOVIX_ERR_UNKNOWNTYPE},
      {"width -1", false, 1, 0xFFFFFFFF, TOVIX_ERR_UNKNOWNTYPE},
      {"height 2^31 - 1", false, 2, 0x7FFFFFFF, TOVIX_ERR_UNKNOWNTYPE},
      {"width 32767", false, 1, 32767, TOVIX_ERR_ENDOFFILE},
      {"height 32767", true, 2, 32767, TOVIX_ERR_ENDOFFILE},
      {"depth 0", false, 3, 0, TOVIX_ERR_UNKNOWNTYPE},
      {"depth 16", false, 3, 16, TOVIX_ERR_UNKNOWNTYPE},
      {"depth 24 over 8-bit rows", false, 3, 24, TOVIX_ERR_ENDOFFILE},
      {"type 4", false, 5, 4, TOVIX_ERR_UNKNOWNTYPE},
      {"type 0xFFFF", false, 5, 0xFFFF, TOVIX_ERR_UNKNOWNTYPE},
      {"map type 3", false, 6, 3, TOVIX_ERR_UNKNOWNTYPE},
      {"map of 257 colours", false, 7, 3 * 257, TOVIX_ERR_BROKENFILE},
      {"map length 10", false, 7, 10, TOVIX_ERR_BROKENFILE},
      {"map length 2^31 - 1", false, 7, 0x7FFFFFFF, TOVIX_ERR_BROKENFILE},
      // A raw map (type 2) is skipped whatever its length, so its end is what is checked.
      {"raw map past the end", true, 7, 0x7FFFFFFE, TOVIX_ERR_ENDOFFILE, 6, 2},
  };
  for (const Lie& l : lies) {
    SCOPED_TRACE(l.what);
    Bytes b = l.encoded ? rle : raw;
    SetField(&b, l.field, l.value);
    if (l.field2 >= 0) SetField(&b, l.field2, l.value2);
    const int want = l.rc;
    // The first allocation would fail: a lie must be seen before it.
    hostmem::FailAllocAt(1);
    EXPECT_EQ(Decode(b).rc, want);
    hostmem::Reset();
    PluginPictureInfo rec{};
    EXPECT_EQ(GetPictureInfo(reinterpret_cast<LPCSTR>(b.data()), LONG(b.size()), TOVIX_FROM_MEMORY, &rec), want);
  }
}

TEST(ExamplePlugin, AnEncodedFileThatEndsInsideARunIsCut) {
  // 32 x 3 pixels of 8 bits, each row one run 0x80 31 v; the last row's run says 0x80 and ends.
  Bytes b(32, 0);
  const uint32_t header[8] = {0x59A66A95, 32, 3, 8, 0, 2, 0, 0};
  for (int i = 0; i < 8; ++i) SetField(&b, i, header[i]);
  const Bytes body = {0x80, 31, 7, 0x80, 31, 9, 0x80, 0, 0x80, 30, 5};
  b.insert(b.end(), body.begin(), body.end());
  Decoded d = Decode(b);
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.rgb[0], 0x070707u);
  EXPECT_EQ(d.rgb[32], 0x090909u);
  EXPECT_EQ(d.rgb[64], 0x808080u) << "0x80 0 is the byte 0x80";
  EXPECT_EQ(d.rgb[65], 0x050505u);
  for (size_t n : {b.size() - 1, b.size() - 2, b.size() - 3}) {
    Bytes cut(b.begin(), b.begin() + n);
    EXPECT_EQ(Decode(cut).rc, TOVIX_ERR_ENDOFFILE) << n;
  }
}

// The rows of a file run-length encoded as type 2: runs of 2 to 256 bytes as 0x80 n v, the byte
// 0x80 alone as 0x80 0.
Bytes Encoded(const Bytes& file) {
  Bytes out(file.begin(), file.begin() + 32);
  SetField(&out, 5, 2);
  for (size_t i = 32; i < file.size();) {
    size_t run = 1;
    while (i + run < file.size() && run < 256 && file[i + run] == file[i]) ++run;
    if (run > 1)
      out.insert(out.end(), {0x80, uint8_t(run - 1), file[i]});
    else if (file[i] == 0x80)
      out.insert(out.end(), {0x80, 0});
    else
      out.push_back(file[i]);
    i += run;
  }
  return out;
}

TEST(ExamplePlugin, EncodedTrueColourReadsAsTheSameFileUnencoded) {
  Temp t;
  WriteSource(t("src.ppm"));
  // netpbm's 24-bit file with the right half grey, so that it has runs of bytes.
  ASSERT_TRUE(Shell("cd " + t.dir + " && convert src.ppm \\( -size 37x19 xc:'#404040' \\) +append ppm:- | pnmtorast > "
                    "wide.ras"));
  const Bytes plain = ReadAll(t("wide.ras"));
  ASSERT_EQ(Field(plain, 3), 24u);
  ASSERT_EQ(Field(plain, 7), 0u) << "no colour map";
  const Bytes encoded = Encoded(plain);
  ASSERT_LT(encoded.size(), plain.size() * 3 / 4);
  Decoded a = Decode(plain), b = Decode(encoded);
  ASSERT_EQ(a.rc, 0);
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(b.rgb, a.rgb);
  int w = 0, h = 0;
  EXPECT_EQ(a.rgb, Reference(t, t("wide.ras"), true, &w, &h));
  EXPECT_EQ(a.w, w);
  for (size_t n : {encoded.size() - 1, encoded.size() - 3}) {
    Bytes cut(encoded.begin(), encoded.begin() + n);
    EXPECT_EQ(Decode(cut).rc, TOVIX_ERR_ENDOFFILE) << n;
  }
}

struct Progress {
  std::vector<std::pair<int, int>> calls;
  int stopAt = 0;  // the call (1 = the first) that asks to stop; 0 never
};

int WINAPI Record(int done, int total, LONG_PTR lData) {
  Progress* p = reinterpret_cast<Progress*>(lData);
  p->calls.emplace_back(done, total);
  return int(p->calls.size()) == p->stopAt ? 1 : 0;
}

TEST(ExamplePlugin, ProgressSeesEveryRowAndStopsTheDecode) {
  Temp t;
  WriteSource(t("src.ppm"));
  for (const Case& c : {Named("true"), Named("rle8")}) {
    SCOPED_TRACE(c.name);
    const Bytes file = Make(t, c);
    Progress all;
    ASSERT_EQ(Decode(file, Record, reinterpret_cast<LONG_PTR>(&all)).rc, TOVIX_OK);
    ASSERT_EQ(all.calls.size(), 20u);
    for (int i = 0; i <= 19; ++i) EXPECT_EQ(all.calls[i], std::make_pair(i, 19));
    for (int stop : {1, 2, 10, 20}) {
      Progress p;
      p.stopAt = stop;
      EXPECT_EQ(Decode(file, Record, reinterpret_cast<LONG_PTR>(&p)).rc, TOVIX_ERR_ABORTED) << stop;
      EXPECT_EQ(p.calls.size(), size_t(stop)) << "no call after the one that stopped it";
    }
  }
}

TEST(ExamplePlugin, OutOfMemoryFreesWhatWasAllocated) {
  Temp t;
  WriteSource(t("src.ppm"));
  const Bytes file = Make(t, Named("few"));
  for (int n : {1, 2}) {
    hostmem::FailAllocAt(n);
    EXPECT_EQ(Decode(file).rc, TOVIX_ERR_MEMORYEMPTY) << n;
    hostmem::Reset();
    hostmem::FailLockAt(n);
    EXPECT_EQ(Decode(file).rc, TOVIX_ERR_MEMORYERROR) << n;
    hostmem::Reset();
  }
  EXPECT_EQ(hostmem::OpenLocks(), 0);
}

TEST(ExamplePlugin, InfoEntriesAndTheSignature) {
  char out[TOVIX_INFO_FORMAT_LEN];
  const char* want[] = {"00IN", "Example import filter: Sun raster", "*.ras;*.sun", "Sun raster"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(GetPluginInfo(i, out, sizeof out), int(std::strlen(want[i])));
    EXPECT_STREQ(out, want[i]);
  }
  EXPECT_EQ(GetPluginInfo(4, out, sizeof out), 0);
  EXPECT_EQ(GetPluginInfo(-1, out, sizeof out), 0);
  char small[5];
  std::memset(small, '#', sizeof small);
  EXPECT_EQ(GetPluginInfo(3, small, 4), 3);
  EXPECT_STREQ(small, "Sun");
  EXPECT_EQ(small[4], '#');
  EXPECT_EQ(GetPluginInfo(0, out, 0), 0);

  uint8_t look[TOVIX_LOOK_BYTES] = {0x59, 0xA6, 0x6A, 0x95};
  EXPECT_TRUE(IsSupported("a.ras", look));
  look[3] = 0x96;
  EXPECT_FALSE(IsSupported("a.ras", look));
  EXPECT_FALSE(IsSupported("a.ras", nullptr));
}
}  // namespace

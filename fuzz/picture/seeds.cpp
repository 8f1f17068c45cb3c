// Writes the fuzz seeds: small files of every form the readers know, made with the unit tests'
// fixture builder. Usage: picture_fuzz_seeds DIR
#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "picfixtures.h"

using namespace picfix;

namespace {
std::string gDir;

// The mkdir results are ignored because the directories usually exist from an earlier call; a real
// failure shows up when fopen fails.
bool Write(const std::string& target, const std::string& name, const Bytes& b) {
  std::string dir = gDir + "/" + target;
  mkdir(gDir.c_str(), 0755);
  mkdir(dir.c_str(), 0755);
  FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
  // fclose comes first so the file is closed even after a short write, and its own failure counts
  // as well.
  return std::fclose(f) == 0 && ok;
}

std::vector<uint32_t> Palette(int n) {
  std::vector<uint32_t> p;
  // Multiples of one constant cut to 24 bits give differing colours: 0x123456, then 0x2468AC.
  for (int i = 0; i < n; ++i) p.push_back((0x123456u * (i + 1)) & 0xFFFFFF);
  return p;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  gDir = argv[1];
  bool ok = true;
  // The &= lets the remaining seeds be written after a failure while the exit code still reports
  // it.
  auto bmp = [&](const std::string& name, BmpShape s) { ok &= Write("fuzz_bmp", name, MakeBmp(s)); };

  BmpShape s;
  // Three 3-byte pixels pad to 12 bytes a row, so two rows take 24.
  s.width = 3, s.height = 2, s.bits = 24, s.pixels = Bytes(24, 0x5A), s.xppm = s.yppm = 2835;
  bmp("24.bmp", s);
  // A negative height marks a top-down bitmap; the pixel bytes stay the same.
  s.height = -2;
  bmp("24topdown.bmp", s);
  BmpShape c;
  c.headerSize = 12, c.width = 3, c.height = 2, c.bits = 4, c.palette = Palette(16);
  // Three 4-bit pixels fill a byte and a half, padded to four bytes per row.
  c.pixels = {0x01, 0x20, 0, 0, 0xFE, 0xD0, 0, 0};
  bmp("core4.bmp", c);
  BmpShape r4;
  r4.width = 5, r4.height = 3, r4.bits = 4, r4.compression = 2, r4.palette = Palette(16);
  // A run of 5 alternating 1 and 2, a literal row 3 4 5 6 7 padded to an even length, then runs A
  // B A and C D. 0 0 ends a row and 0 1 the bitmap.
  r4.pixels = {5, 0x12, 0, 0, 0, 5, 0x34, 0x56, 0x70, 0, 0, 0, 3, 0xAB, 2, 0xCD, 0, 0, 0, 1};
  bmp("rle4.bmp", r4);
  BmpShape r8;
  r8.width = 4, r8.height = 3, r8.bits = 8, r8.compression = 1, r8.palette = Palette(256);
  // One pixel, then a delta (0 2) of two right and one up, which lands the next pixel in column 3,
  // the last one. A padded literal of three follows.
  r8.pixels = {1, 6, 0, 2, 2, 1, 1, 3, 0, 0, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1};
  bmp("rle8.bmp", r8);
  BmpShape p1;
  p1.width = 9, p1.height = 2, p1.bits = 1, p1.palette = Palette(2), p1.clrUsed = 2;
  // Nine 1-bit pixels need two bytes, padded to four, for each of two rows.
  p1.pixels = Bytes(8, 0xA5);
  bmp("1.bmp", p1);
  BmpShape f16;
  f16.width = 2, f16.height = 1, f16.bits = 16, f16.compression = 3;
  // Pixels are little-endian: 0xF800 is full red and 0x0010 a middle blue.
  f16.masks = {0xF800, 0x07E0, 0x001F}, f16.pixels = {0, 0xF8, 0x10, 0};
  bmp("565.bmp", f16);
  BmpShape v5;
  v5.headerSize = 124, v5.width = 2, v5.height = 1, v5.bits = 32, v5.compression = 3;
  v5.masks = {0xFF0000, 0xFF00, 0xFF}, v5.pixels = Bytes(8, 0x33);
  bmp("v5-32.bmp", v5);

  ok &= Write("fuzz_ppm", "p6", Concat(Text("P6\n2 2\n255\n"), Bytes(12, 0x40)));
  ok &= Write("fuzz_ppm", "p5", Concat(Text("P5\n3 2\n255\n"), Bytes{10, 20, 30, 40, 50, 60}));
  ok &= Write("fuzz_ppm", "comment", Text("P6\n# c\n1 1\n255\n\x01\x02\x03"));
  ok &= Write("fuzz_q0header", "fal", Text("A title line\n640 480\n"));
  ok &= Write("fuzz_q0header", "ipr", Text("640 480"));
  ok &= Write("fuzz_q0header", "ppm", Text("P6\n5 3\n255\n"));
  // Script: count byte, four-byte operations (get, read, seek, clear), then the data.
  ok &= Write("fuzz_bytestream", "script",
              Concat(Bytes{4, 0, 0, 0, 0, 1, 10, 0, 0, 2, 0xFE, 0xFF, 2, 3, 0, 0, 0}, Bytes(300, 7)));
  return ok ? 0 : 1;
}

// Small picture files built in memory for the reader tests and the fuzz seeds.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace picfix {

using Bytes = std::vector<uint8_t>;

inline void Put16(Bytes& b, uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
inline void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

struct BmpShape {
  int32_t width = 1;
  int32_t height = 1;
  int bits = 24;
  uint32_t compression = 0;
  uint32_t headerSize = 40;  // 12: OS/2 core header; 16 to 36: OS/2 2.x, cut after that size
  std::vector<uint32_t> palette;  // 0xRRGGBB, written as the file's table
  uint32_t clrUsed = 0;
  int32_t xppm = 0, yppm = 0;
  uint16_t planes = 1;
  std::vector<uint32_t> masks;  // bit fields: red, green, blue
  Bytes pixels;                 // the pixel data as stored in the file
  uint32_t prefix = 0;          // bytes before the file header
  int32_t offBitsDelta = 0;     // moves the pixel offset the file header states
};

inline Bytes MakeBmp(const BmpShape& s) {
  Bytes b(s.prefix, 0xEE);
  bool core = s.headerSize == 12;
  uint32_t entry = core ? 3 : 4;
  uint32_t table = static_cast<uint32_t>(s.palette.size()) * entry;
  uint32_t maskBytes = (s.compression == 3 && s.headerSize == 40) ? 12 : 0;
  uint32_t off = 14 + s.headerSize + maskBytes + table + s.offBitsDelta;
  b.push_back('B');
  b.push_back('M');
  Put32(b, off + static_cast<uint32_t>(s.pixels.size()));
  Put32(b, 0);
  Put32(b, off);
  if (core) {
    Put32(b, 12);
    Put16(b, s.width);
    Put16(b, s.height);
    Put16(b, s.planes);
    Put16(b, s.bits);
  } else {
    size_t start = b.size();
    Put32(b, s.headerSize);
    Put32(b, s.width);
    Put32(b, s.height);
    Put16(b, s.planes);
    Put16(b, s.bits);
    Put32(b, s.compression);
    Put32(b, 0);
    Put32(b, s.xppm);
    Put32(b, s.yppm);
    Put32(b, s.clrUsed);
    Put32(b, 0);
    if (s.headerSize > 40) {
      for (size_t i = 0; i < 3; ++i) Put32(b, i < s.masks.size() ? s.masks[i] : 0);
      while (b.size() - start < s.headerSize) b.push_back(0);
    } else if (s.headerSize < 40) {
      b.resize(start + s.headerSize);  // an OS/2 2.x header: the later fields are absent
    } else if (maskBytes) {
      for (size_t i = 0; i < 3; ++i) Put32(b, i < s.masks.size() ? s.masks[i] : 0);
    }
  }
  for (uint32_t c : s.palette) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    if (!core) b.push_back(0);
  }
  while (static_cast<int32_t>(b.size()) < static_cast<int32_t>(s.prefix + off)) b.push_back(0);
  b.insert(b.end(), s.pixels.begin(), s.pixels.end());
  return b;
}

inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline Bytes Concat(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace picfix

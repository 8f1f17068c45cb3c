// Pictures built in memory for the operation tests: a picture object holding a DIB of any size
// and depth whose pixels come from a function, and the pixels read back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "TOXFile.h"

namespace dibpic {

// Pixel (x, y from the top): the index for up to 8 bits, 0xRRGGBB for 24.
using PixelFn = std::function<uint32_t(int x, int y)>;

inline DWORD Stride(int w, int d) { return DibStride(w, d); }

inline void Put(BYTE* bits, int w, int h, int d, int x, int y, uint32_t v) {
  BYTE* row = bits + static_cast<size_t>(h - 1 - y) * Stride(w, d);
  switch (d) {
    case 24: row[3 * x] = v & 0xFF; row[3 * x + 1] = (v >> 8) & 0xFF; row[3 * x + 2] = (v >> 16) & 0xFF; break;
    case 8: row[x] = static_cast<BYTE>(v); break;
    case 4: row[x / 2] = static_cast<BYTE>((x & 1) ? (row[x / 2] & 0xF0) | (v & 15) : (row[x / 2] & 0x0F) | (v << 4)); break;
    default: row[x / 8] = static_cast<BYTE>((row[x / 8] & ~(0x80 >> (x % 8))) | ((v & 1) << (7 - x % 8))); break;
  }
}

inline uint32_t Get(const BYTE* bits, int w, int h, int d, int x, int y) {
  const BYTE* row = bits + static_cast<size_t>(h - 1 - y) * Stride(w, d);
  switch (d) {
    case 24: return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
    case 8: return row[x];
    case 4: return (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4;
    default: return (row[x / 8] >> (7 - x % 8)) & 1;
  }
}

// The picture's pixels, row by row from the top, as its header describes them.
struct Pixels {
  int w = 0, h = 0, d = 0;
  std::vector<uint32_t> v;
  uint32_t At(int x, int y) const { return v[static_cast<size_t>(y) * w + x]; }
  bool operator==(const Pixels& o) const { return w == o.w && h == o.h && d == o.d && v == o.v; }
};

inline Pixels Make(int w, int h, int d, const PixelFn& f) {
  Pixels p{w, h, d, {}};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) p.v.push_back(f(x, y) & (d == 24 ? 0xFFFFFF : (1u << d) - 1));
  return p;
}

// A picture object in the plain state holding p, with a full colour table for up to 8 bits.
inline void Fill(TOXFile& f, const Pixels& p) {
  const int entries = p.d <= 8 ? 1 << p.d : 0;
  const DWORD size = Stride(p.w, p.d) * static_cast<DWORD>(p.h);
  HGLOBAL info = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 4 * entries);
  HGLOBAL pixels = GlobalAlloc(GHND, size + 4);
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(info));
  h->biSize = sizeof *h;
  h->biWidth = p.w;
  h->biHeight = p.h;
  h->biPlanes = 1;
  h->biBitCount = static_cast<WORD>(p.d);
  h->biSizeImage = size;
  BYTE* table = reinterpret_cast<BYTE*>(h + 1);
  for (int i = 0; i < entries; ++i) table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = static_cast<BYTE>(i * 255 / (entries - 1));
  GlobalUnlock(info);
  BYTE* bits = static_cast<BYTE*>(GlobalLock(pixels));
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) Put(bits, p.w, p.h, p.d, x, y, p.At(x, y));
  GlobalUnlock(pixels);
  f.dib = TDib(pixels, info, static_cast<int16_t>(p.w), static_cast<int16_t>(p.h), static_cast<int16_t>(p.d), size);
}

// The displayed DIB's pixels, read by its own header.
inline Pixels Read(const TOXFile& f) {
  Pixels p;
  const BITMAPINFOHEADER* h = static_cast<const BITMAPINFOHEADER*>(GlobalLock(f.dib.hInfo));
  const BYTE* bits = static_cast<const BYTE*>(GlobalLock(f.dib.hBits));
  EXPECT_TRUE(h && bits);
  if (h && bits) {
    p.w = h->biWidth;
    p.h = h->biHeight;
    p.d = h->biBitCount;
    EXPECT_GE(GlobalSize(f.dib.hBits), static_cast<SIZE_T>(Stride(p.w, p.d)) * p.h);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) p.v.push_back(Get(bits, p.w, p.h, p.d, x, y));
  }
  if (bits) GlobalUnlock(f.dib.hBits);
  if (h) GlobalUnlock(f.dib.hInfo);
  return p;
}

// Every byte of the displayed DIB: header block and pixel rows (without the spare bytes).
inline std::vector<BYTE> Bytes(const TOXFile& f) {
  std::vector<BYTE> out;
  const BYTE* i = static_cast<const BYTE*>(GlobalLock(f.dib.hInfo));
  const BYTE* b = static_cast<const BYTE*>(GlobalLock(f.dib.hBits));
  if (i && b) {
    out.assign(i, i + GlobalSize(f.dib.hInfo));
    out.insert(out.end(), b, b + f.dib.imageSize);
  }
  if (b) GlobalUnlock(f.dib.hBits);
  if (i) GlobalUnlock(f.dib.hInfo);
  return out;
}

}  // namespace dibpic

// The 4000 x 3000 test picture the benchmarks share, the same bytes in both trees: a smooth
// picture with noise, closer to a photograph than pure noise, in a GlobalAlloc'd block as the
// library's callers hand it over; its info block; and on Windows the clock.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#include "winport.h"
#endif

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

namespace bench {
constexpr int W = 4000, H = 3000;

inline size_t Stride(int w, int depth) { return (((size_t)w * depth + 31) >> 5) * 4; }

inline HGLOBAL Alloc(size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  if (!h) {
    std::fprintf(stderr, "cannot allocate %zu bytes\n", n);
    std::exit(3);
  }
  return h;
}

// H rows of stride bytes of the picture.
inline void FillPhoto(uint8_t* p, size_t stride) {
  std::mt19937 rng(1);
  for (int y = 0; y < H; ++y)
    for (size_t i = 0; i < stride; ++i) p[y * stride + i] = (uint8_t)((i / 7 + y / 5) + (rng() & 15));
}

// The picture's rows at the given depth, with the 4 bytes of slack the library's blocks carry.
inline HGLOBAL Photo(int depth) {
  const size_t stride = Stride(W, depth);
  HGLOBAL h = Alloc(stride * H + 4);
  FillPhoto(static_cast<uint8_t*>(GlobalLock(h)), stride);
  GlobalUnlock(h);
  return h;
}

// An info block (header and room for a 256-entry table) of a w x h picture.
inline HGLOBAL Info(int w, int h, int depth) {
  HGLOBAL b = GlobalAlloc(GHND, 40 + 1024);
  if (!b) std::exit(3);
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biBitCount = (WORD)depth;
  std::memcpy(GlobalLock(b), &bi, 40);
  GlobalUnlock(b);
  return b;
}

// Reads through a block four times the size of this machine's last-level cache (32 MB), so that
// the caches hold none of a picture afterwards: the in-place kernels and their memcpy baselines
// start every call from memory. Whether a 12 MB picture and the 24 MB of its copy stay in a
// cache shared with the rest of the machine is chance, and the two would be timed in different
// states.
inline volatile uint64_t g_evictSum;  // what Evict read, so that the reads are not left out

inline void Evict() {
  constexpr size_t kBytes = (size_t)128 << 20;
  static uint64_t* block = [] {
    uint64_t* p = static_cast<uint64_t*>(std::malloc(kBytes));
    if (!p) std::exit(3);
    std::memset(p, 1, kBytes);
    return p;
  }();
  uint64_t sum = 0;
  for (size_t i = 0; i < kBytes / 8; i += 8) sum += block[i];  // one word of each cache line
  g_evictSum = sum;
}

#ifdef _WIN32
inline double Now() {
  static LARGE_INTEGER f = [] {
    LARGE_INTEGER v;
    QueryPerformanceFrequency(&v);
    return v;
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return (double)t.QuadPart / (double)f.QuadPart;
}
#endif
}  // namespace bench

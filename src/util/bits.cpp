// Bit-addressed copies: rows of big-endian 32-bit words, bit 0 of a row being the most
// significant bit of its first byte, so one routine serves every depth.
#include <cstring>

#include "kernels.h"

namespace tovixutl {
namespace {

inline uint32_t LoadBE(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return __builtin_bswap32(v);
}

inline void StoreBE(uint8_t* p, uint32_t v) {
  v = __builtin_bswap32(v);
  std::memcpy(p, &v, 4);
}

inline uint32_t WordOr0(const uint8_t* row, int64_t words, int64_t k) {
  return (k >= 0 && k < words) ? LoadBE(row + 4 * k) : 0;
}

// The 32 bits from bit q of a row of `words` words; bits outside the row are 0.
inline uint32_t BitsAt(const uint8_t* row, int64_t words, int64_t q) {
  const int64_t k = q >> 5;  // floor
  const int s = (int)(q & 31);
  const uint32_t a = WordOr0(row, words, k);
  if (s == 0) return a;
  return (a << s) | (WordOr0(row, words, k + 1) >> (32 - s));
}

// Bits a..b-1 of a word (0 = most significant), 0 <= a < b <= 32.
inline uint32_t SpanMask(int a, int b) {
  const uint32_t left = 0xFFFFFFFFu >> a;
  const uint32_t right = b >= 32 ? 0xFFFFFFFFu : ~(0xFFFFFFFFu >> b);
  return left & right;
}

}  // namespace

void MoveBits(uint8_t* bits, int64_t words, int rows, int64_t dx, int64_t dy) {
  if (words <= 0 || rows <= 0) return;
  const size_t stride = (size_t)words * 4;
  const int64_t rowBits = 32 * words;
  auto doRow = [&](int64_t r) {
    uint8_t* d = bits + (size_t)r * stride;
    const int64_t from = r + dy;
    if (from < 0 || from >= rows || dx >= rowBits || dx <= -rowBits) {
      std::memset(d, 0, stride);
      return;
    }
    const uint8_t* s = bits + (size_t)from * stride;
    if (dx == 0) {
      if (s != d) std::memcpy(d, s, stride);
    } else if (dx > 0) {
      // Words from the end: each reads only words at or before its own place.
      for (int64_t k = words - 1; k >= 0; --k) StoreBE(d + 4 * k, BitsAt(s, words, 32 * k - dx));
    } else {
      for (int64_t k = 0; k < words; ++k) StoreBE(d + 4 * k, BitsAt(s, words, 32 * k - dx));
    }
  };
  // Rows move down (towards the start of the block) when dy > 0: take them from the start.
  if (dy >= 0)
    for (int64_t r = 0; r < rows; ++r) doRow(r);
  else
    for (int64_t r = rows - 1; r >= 0; --r) doRow(r);
}

void CompoBits(uint8_t* dst, int64_t dstWords, int dstRows, const uint8_t* src, int64_t srcWords,
               int64_t srcRowBits, int srcRows, int64_t x, int64_t y) {
  if (dstWords <= 0 || srcRowBits <= 0) return;
  const int64_t dstBits = 32 * dstWords;
  const int64_t lo = x > 0 ? x : 0;
  const int64_t hi = x + srcRowBits < dstBits ? x + srcRowBits : dstBits;
  if (lo >= hi) return;
  const int64_t k0 = lo >> 5, k1 = (hi - 1) >> 5;
  const int s = (int)(x & 31);
  for (int64_t i = 0; i < srcRows; ++i) {
    const int64_t drow = (int64_t)dstRows - srcRows - y + i;
    if (drow < 0 || drow >= dstRows) continue;
    const uint8_t* srow = src + (size_t)i * (size_t)srcWords * 4;
    uint8_t* d = dst + (size_t)drow * (size_t)dstWords * 4;
    for (int64_t k = k0; k <= k1; ++k) {
      uint32_t v;
      const int64_t q = 32 * k - x;  // source bit that lands on the word's first bit
      if (s == 0 || q < 0 || (q >> 5) + 1 >= srcWords)
        v = BitsAt(srow, srcWords, q);
      else {
        const int64_t j = q >> 5;
        v = (LoadBE(srow + 4 * j) << (32 - s)) | (LoadBE(srow + 4 * j + 4) >> s);
      }
      const int a = k == k0 ? (int)(lo - 32 * k) : 0;
      const int b = k == k1 ? (int)(hi - 32 * k) : 32;
      if (a == 0 && b == 32) {
        StoreBE(d + 4 * k, v);
      } else {
        const uint32_t m = SpanMask(a, b);
        StoreBE(d + 4 * k, (LoadBE(d + 4 * k) & ~m) | (v & m));
      }
    }
  }
}

void PickupBits(const uint8_t* src, int64_t srcWords, int srcRows, int64_t x, int64_t y,
                uint8_t* dst, int64_t cutWords, int cutRows) {
  if (srcWords <= 0 || cutWords <= 0) return;
  const int64_t srcBits = 32 * srcWords;
  for (int64_t dm = 0; dm < cutRows; ++dm) {
    const int64_t sm = (int64_t)srcRows - y - cutRows + dm;
    if (sm < 0 || sm >= srcRows) continue;
    const uint8_t* srow = src + (size_t)sm * (size_t)srcWords * 4;
    uint8_t* d = dst + (size_t)dm * (size_t)cutWords * 4;
    for (int64_t j = 0; j < cutWords; ++j) {
      const int64_t p = x + 32 * j;
      if (p < 0 || p >= srcBits) continue;
      StoreBE(d + 4 * j, BitsAt(srow, srcWords, p));
    }
  }
}

}  // namespace tovixutl

// Bit-addressed copies: rows of big-endian 32-bit words, bit 0 of a row being the most
// significant bit of its first byte, so one routine serves every depth.
//
// Because the words are big-endian, a row is simply a string of bytes in display order, and the
// 32-bit word structure only decides which bytes are written. Every copy below comes down to
// "destination byte j takes the 8 source bits from bit q + 8j", done in 16-byte SSE2 steps (or
// 8-byte steps without SSE2) over the part of the row where both source bytes exist, with the
// bounds checks left to the few bytes at the row's ends and a plain memmove when q is a multiple
// of 8.
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#include <immintrin.h>
#endif

#include "kernels.h"

namespace tovixutl {
namespace {

inline uint64_t LoadBE64(const uint8_t* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

inline void StoreBE64(uint8_t* p, uint64_t v) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Source byte i of a row of n bytes; 0 outside the row.
inline unsigned ByteOr0(const uint8_t* row, int64_t n, int64_t i) {
  return (i >= 0 && i < n) ? row[i] : 0u;
}

// The 8 bits from byte i, bit b (1..7) of a row: bits outside the row are 0.
inline uint8_t Funnel(const uint8_t* row, int64_t n, int64_t i, int b) {
  return (uint8_t)((ByteOr0(row, n, i) << b) | (ByteOr0(row, n, i + 1) >> (8 - b)));
}

#ifdef __SSE2__
// The first steps of FunnelForward, 32 bytes at a time with AVX2; returns where it stopped.
__attribute__((target("avx2"))) int64_t FunnelForward32(uint8_t* d, const uint8_t* s, int64_t j,
                                                         int64_t to, int b) {
  const __m128i cl = _mm_cvtsi32_si128(b), cr = _mm_cvtsi32_si128(8 - b);
  const __m256i ml = _mm256_set1_epi8((char)(0xFF << b));
  const __m256i mr = _mm256_set1_epi8((char)(0xFF >> (8 - b)));
  // Four steps a turn of the loop: the loads of the next steps go out while a step's store waits.
#pragma GCC unroll 4
  for (; j + 32 <= to; j += 32) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + j + 1));
    const __m256i v = _mm256_or_si256(_mm256_and_si256(_mm256_sll_epi16(x, cl), ml),
                                      _mm256_and_si256(_mm256_srl_epi16(y, cr), mr));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + j), v);
  }
  return j;
}
#endif

// d[j] = (s[j] << b | s[j + 1] >> (8 - b)) for j in [from, to), every s index in range; 1 <= b <= 7.
// Forward: each step reads before it writes, and reads only at or after its own place, so d may
// be s shifted towards the start (s >= d).
void FunnelForward(uint8_t* d, const uint8_t* s, int64_t from, int64_t to, int b) {
  int64_t j = from;
#ifdef __SSE2__
  // Bytes one by one up to a 32-byte boundary of the destination: the vector stores below then
  // never straddle two cache lines.
  if (to - j >= 64)
    for (; ((uintptr_t)(d + j) & 31) != 0; ++j) d[j] = (uint8_t)((s[j] << b) | (s[j + 1] >> (8 - b)));
  if (Avx2On()) j = FunnelForward32(d, s, j, to, b);
  const __m128i cl = _mm_cvtsi32_si128(b), cr = _mm_cvtsi32_si128(8 - b);
  const __m128i ml = _mm_set1_epi8((char)(0xFF << b)), mr = _mm_set1_epi8((char)(0xFF >> (8 - b)));
  for (; j + 16 <= to; j += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j + 1));
    const __m128i v = _mm_or_si128(_mm_and_si128(_mm_sll_epi16(x, cl), ml),
                                   _mm_and_si128(_mm_srl_epi16(y, cr), mr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j), v);
  }
#endif
  for (; j + 8 <= to; j += 8) StoreBE64(d + j, (LoadBE64(s + j) << b) | (s[j + 8] >> (8 - b)));
  for (; j < to; ++j) d[j] = (uint8_t)((s[j] << b) | (s[j + 1] >> (8 - b)));
}

// The same from the end backwards, for d being s shifted towards the end (d > s).
void FunnelBackward(uint8_t* d, const uint8_t* s, int64_t from, int64_t to, int b) {
  int64_t j = to;
#ifdef __SSE2__
  const __m128i cl = _mm_cvtsi32_si128(b), cr = _mm_cvtsi32_si128(8 - b);
  const __m128i ml = _mm_set1_epi8((char)(0xFF << b)), mr = _mm_set1_epi8((char)(0xFF >> (8 - b)));
  for (; j - 16 >= from; j -= 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j - 16));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + j - 15));
    const __m128i v = _mm_or_si128(_mm_and_si128(_mm_sll_epi16(x, cl), ml),
                                   _mm_and_si128(_mm_srl_epi16(y, cr), mr));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + j - 16), v);
  }
#endif
  for (; j - 8 >= from; j -= 8) StoreBE64(d + j - 8, (LoadBE64(s + j - 8) << b) | (s[j] >> (8 - b)));
  for (; j > from; --j) d[j - 1] = (uint8_t)((s[j - 1] << b) | (s[j] >> (8 - b)));
}

// Destination bytes d[0..n) take the source bits from bit q of a row of sBytes bytes on, 8 a
// byte; bits outside the source row are 0. d may be the source row itself (a shift within the
// row): the work runs in the direction that reads every byte before it is overwritten.
void Extract(uint8_t* d, int64_t n, const uint8_t* s, int64_t sBytes, int64_t q) {
  if (n <= 0) return;
  const int64_t B = q >> 3;  // floor: destination byte j starts in source byte B + j
  const int b = (int)(q & 7);
  // Destination bytes [lo, hi) read only source bytes inside the row.
  int64_t lo = -B < 0 ? 0 : -B;
  int64_t hi = sBytes - B - (b ? 1 : 0);
  if (hi > n) hi = n;
  if (lo > n) lo = n;
  if (hi < lo) hi = lo;
  if (b == 0) {
    // Whole bytes: zeros, a move, zeros.
    if (hi > lo) std::memmove(d + lo, s + B + lo, (size_t)(hi - lo));
    if (lo > 0) std::memset(d, 0, (size_t)lo);
    if (n > hi) std::memset(d + hi, 0, (size_t)(n - hi));
    return;
  }
  const uint8_t* sb = s + B;  // sb[j] is the source byte destination byte j starts in
  // Left of lo: the byte that takes the row's first bits, zeros before it. From hi on: the byte
  // that takes the row's last bits, zeros after it.
  const int64_t zl = lo > 1 ? lo - 1 : 0;
  const int64_t zr = hi + 1 < n ? hi + 1 : n;
  const uintptr_t da = (uintptr_t)d, sa = (uintptr_t)s;
  const bool overlap = da < sa + (uintptr_t)sBytes && sa < da + (uintptr_t)n;
  if (B < 0 && overlap) {
    // Content moves towards the end of its own row: from the end backwards.
    if (n > zr) std::memset(d + zr, 0, (size_t)(n - zr));
    if (hi < n) d[hi] = Funnel(s, sBytes, B + hi, b);
    FunnelBackward(d, sb, lo, hi, b);
    if (lo > 0) d[lo - 1] = Funnel(s, sBytes, B + lo - 1, b);
    if (zl > 0) std::memset(d, 0, (size_t)zl);
  } else {
    if (zl > 0) std::memset(d, 0, (size_t)zl);
    if (lo > 0) d[lo - 1] = Funnel(s, sBytes, B + lo - 1, b);
    FunnelForward(d, sb, lo, hi, b);
    if (hi < n) d[hi] = Funnel(s, sBytes, B + hi, b);
    if (n > zr) std::memset(d + zr, 0, (size_t)(n - zr));
  }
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
    } else {
      // Every row is shifted within its own stride, zeros entering.
      Extract(d, (int64_t)stride, s, (int64_t)stride, -dx);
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
  // Destination bits [lo, hi): whole bytes [jA, jB), and partial bytes before and after.
  const int64_t jA = (lo + 7) >> 3, jB = hi >> 3;
  const int64_t sBytes = srcWords * 4;
  const int64_t q = -x;  // source bit that lands on destination bit 0
  for (int64_t i = 0; i < srcRows; ++i) {
    const int64_t drow = (int64_t)dstRows - srcRows - y + i;
    if (drow < 0 || drow >= dstRows) continue;
    const uint8_t* srow = src + (size_t)i * (size_t)sBytes;
    uint8_t* d = dst + (size_t)drow * (size_t)dstWords * 4;
    auto merge = [&](int64_t j, unsigned keep) {
      const unsigned v = ((q + 8 * j) & 7) ? Funnel(srow, sBytes, (q + 8 * j) >> 3, (int)((q + 8 * j) & 7))
                                           : ByteOr0(srow, sBytes, (q + 8 * j) >> 3);
      d[j] = (uint8_t)((d[j] & keep) | (v & ~keep));
    };
    if (jA > jB) {
      // The span lies inside one byte.
      const int64_t j = lo >> 3;
      const unsigned m = (0xFFu >> (lo & 7)) & (0xFFu << (8 - (hi - 8 * j))) & 0xFFu;
      merge(j, ~m & 0xFFu);
      continue;
    }
    if (lo & 7) merge(lo >> 3, (0xFFu << (8 - (lo & 7))) & 0xFFu);
    Extract(d + jA, jB - jA, srow, sBytes, q + 8 * jA);
    if (hi & 7) merge(jB, 0xFFu >> (hi & 7));
  }
}

void PickupBits(const uint8_t* src, int64_t srcWords, int srcRows, int64_t x, int64_t y,
                uint8_t* dst, int64_t cutWords, int cutRows) {
  if (srcWords <= 0 || cutWords <= 0) return;
  const int64_t srcBits = 32 * srcWords;
  // Words j with x + 32 j in [0, srcBits) are written: j in [j0, j1).
  const int64_t j0 = x >= 0 ? 0 : (-x + 31) >> 5;
  int64_t j1 = x >= srcBits ? 0 : (srcBits - x + 31) >> 5;
  if (j1 > cutWords) j1 = cutWords;
  if (j0 >= j1) return;
  for (int64_t dm = 0; dm < cutRows; ++dm) {
    const int64_t sm = (int64_t)srcRows - y - cutRows + dm;
    if (sm < 0 || sm >= srcRows) continue;
    const uint8_t* srow = src + (size_t)sm * (size_t)srcWords * 4;
    uint8_t* d = dst + (size_t)dm * (size_t)cutWords * 4;
    Extract(d + 4 * j0, 4 * (j1 - j0), srow, 4 * srcWords, x + 32 * j0);
  }
}

}  // namespace tovixutl

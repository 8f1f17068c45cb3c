// Geometric transform kernels: quarter turns of 8- and 24-bit pictures, the 4-bit transposition,
// flipping and mirroring.
#include <emmintrin.h>
#include <immintrin.h>
#include <tmmintrin.h>
#include <xmmintrin.h>

#include <cstring>

#include "cpufeat.h"
#include "kernels.h"

namespace tovixutl {

// Loops over the vectors of a block are unrolled in full, so that the vectors stay in registers
// (without it GCC at -O2 keeps such arrays in memory and reloads them).
#define TOVIX_UNROLL _Pragma("GCC unroll 16")

// SSSE3 byte shuffles, AVX2 256-bit registers and (in size_conv) AVX-512 byte permutes are used
// when the processor has them; the functions using them are compiled for those instruction sets
// alone, the rest of the library for plain x86-64.
namespace {
bool g_ssse3 = CpuHasSsse3();
bool g_avx2 = CpuHasAvx2();
bool g_avx512 = CpuHasAvx512Vbmi();
}  // namespace

bool UseSsse3(bool on) {
  const bool was = g_ssse3;
  g_ssse3 = on && CpuHasSsse3();
  return was;
}

bool UseAvx2(bool on) {
  const bool was = g_avx2;
  g_avx2 = on && CpuHasAvx2();
  return was;
}

bool Avx2On() { return g_avx2; }

bool UseAvx512(bool on) {
  const bool was = g_avx512;
  g_avx512 = on && CpuHasAvx512Vbmi();
  return was;
}

bool Avx512On() { return g_avx512; }

namespace {

// The rotations work in strips of source columns: {0}, {1..16}, {17..32}, ..., reporting after
// each strip. That is exactly the state the column-by-column order has at each report, and each
// strip reads the source row by row. Without a progress procedure the strips are 64 columns wide
// and the rows are taken in tiles.
template <int B, bool CW>
void RotateStrip(int x0, int x1, int w, int h, const uint8_t* src, size_t ss, uint8_t* dst,
                 size_t ds) {
  constexpr int kTile = 64;
  for (int y0 = 0; y0 < h; y0 += kTile) {
    const int y1 = y0 + kTile < h ? y0 + kTile : h;
    for (int x = x0; x < x1; ++x) {
      // CCW: dst[x][h - 1 - y]; CW: dst[w - 1 - x][y].
      uint8_t* drow = dst + (size_t)(CW ? (w - 1 - x) : x) * ds;
      const uint8_t* s = src + (size_t)y0 * ss + (size_t)x * B;
      if (CW) {
        uint8_t* d = drow + (size_t)y0 * B;
        for (int y = y0; y < y1; ++y, s += ss, d += B) {
          if (B == 1)
            *d = *s;
          else
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
      } else {
        uint8_t* d = drow + (size_t)(h - 1 - y0) * B;
        for (int y = y0; y < y1; ++y, s += ss, d -= B) {
          if (B == 1)
            *d = *s;
          else
            d[0] = s[0], d[1] = s[1], d[2] = s[2];
        }
      }
    }
  }
}

// Pixels of source rows [y0, y1) and columns [x0, x1) moved one by one.
template <int B, bool CW>
void RotateRect(int x0, int x1, int y0, int y1, int w, int h, const uint8_t* src, size_t ss,
                uint8_t* dst, size_t ds) {
  for (int y = y0; y < y1; ++y) {
    const uint8_t* s = src + (size_t)y * ss + (size_t)x0 * B;
    for (int x = x0; x < x1; ++x, s += B) {
      uint8_t* d = CW ? dst + (size_t)(w - 1 - x) * ds + (size_t)y * B
                      : dst + (size_t)x * ds + (size_t)(h - 1 - y) * B;
      for (int k = 0; k < B; ++k) d[k] = s[k];
    }
  }
}

// 16 x 16 bytes transposed in registers: four rounds of interleaving vector i with vector i + 8
// rotate the 8-bit (vector, byte) index by one bit each, so four of them exchange the halves.
inline void InterleaveRound(const __m128i* a, __m128i* t) {
#define TOVIX_PAIR(i)                              \
  t[2 * i] = _mm_unpacklo_epi8(a[i], a[i + 8]); \
  t[2 * i + 1] = _mm_unpackhi_epi8(a[i], a[i + 8]);
  TOVIX_PAIR(0) TOVIX_PAIR(1) TOVIX_PAIR(2) TOVIX_PAIR(3)
  TOVIX_PAIR(4) TOVIX_PAIR(5) TOVIX_PAIR(6) TOVIX_PAIR(7)
#undef TOVIX_PAIR
}
inline void Transpose16x16(__m128i* r) {
  __m128i t[16];
  InterleaveRound(r, t);
  InterleaveRound(t, r);
  InterleaveRound(r, t);
  InterleaveRound(t, r);
}

// The whole-picture kernels go through the source in bands of kBand rows and, within a band, one
// column of blocks after another, each column walked so that its destination rows fill front to
// back. The rows of a band stay in the cache and in the address translation buffers while their
// columns are taken, and every destination row gets a long run of consecutive writes; short
// tiles would leave destination cache lines half written until long after they were evicted.
constexpr int kBand = 1024;
// While a block is moved, the source rows this far ahead in its column are fetched into the cache.
constexpr int kAhead = 64;

inline void FetchRows(const uint8_t* p, size_t ss, int n) {
  for (int i = 0; i < n; ++i) _mm_prefetch(reinterpret_cast<const char*>(p + (size_t)i * ss), _MM_HINT_T0);
}

// 8-bit quarter turn of the whole picture in 16 x 16 blocks; the columns and rows beyond the last
// whole block are moved one by one. Block j of a column fills destination bytes [j, j + 16) of
// its rows (after the h - h16 bytes of the leftover rows, counter-clockwise).
template <bool CW>
void Rotate8Blocked(int w, int h, const uint8_t* src, size_t ss, uint8_t* dst, size_t ds) {
  const int w16 = w & ~15, h16 = h & ~15;
  for (int j0 = 0; j0 < h16; j0 += kBand) {
    const int j1 = j0 + kBand < h16 ? j0 + kBand : h16;
    for (int x = 0; x < w16; x += 16)
      for (int j = j0; j < j1; j += 16) {
        // Clockwise takes source rows [j, j + 16) top down, counter-clockwise rows
        // [h16 - 16 - j, h16 - j) bottom up, so that each column comes out reversed.
        const int y = CW ? j : h16 - 16 - j;
        __m128i r[16];
        TOVIX_UNROLL
        for (int i = 0; i < 16; ++i)
          r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(
              src + (size_t)(CW ? y + i : y + 15 - i) * ss + x));
        if (j + kAhead < j1) FetchRows(src + (size_t)(CW ? y + kAhead : y - kAhead) * ss + x, ss, 16);
        Transpose16x16(r);
        TOVIX_UNROLL
        for (int k = 0; k < 16; ++k) {
          uint8_t* d = CW ? dst + (size_t)(w - 1 - x - k) * ds + y
                          : dst + (size_t)(x + k) * ds + (h - 16 - y);
          _mm_storeu_si128(reinterpret_cast<__m128i*>(d), r[k]);
        }
      }
  }
  RotateRect<1, CW>(w16, w, 0, h, w, h, src, ss, dst, ds);
  RotateRect<1, CW>(0, w16, h16, h, w, h, src, ss, dst, ds);
}

// 24-bit quarter turn in blocks of 4 columns and 16 rows, in bands and columns as above: each
// source row's 12 bytes are spread to four 32-bit lanes, each 4 x 4 of lanes transposed and packed
// back to 12 bytes a row, and the four packed pieces of a destination row joined into 48 bytes:
// three whole 16-byte stores. R works on one block in 16-byte vectors, or with AVX2 on two
// blocks side by side (columns x to x + 3 and x + 4 to x + 7) in the two lanes of 32-byte ones.
// A block reads 16 bytes a row, so blocks stop two columns before the end of the row.
inline __m128i Spread24() {
  return _mm_setr_epi8(0, 1, 2, -1, 3, 4, 5, -1, 6, 7, 8, -1, 9, 10, 11, -1);
}
inline __m128i Pack24() {
  return _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
}

struct Rot24x1 {
  using V = __m128i;
  static constexpr int kCols = 4;
  static void Masks(V& spread, V& pack) { spread = Spread24(), pack = Pack24(); }
  // The 4 x 4 pixels of rows row[0..3] from column x on: out[k] holds their column k, packed.
  __attribute__((target("ssse3"))) static void Piece(const uint8_t* const* row, size_t x3,
                                                     const V& spread, const V& pack, V* out) {
    V r[4];
    TOVIX_UNROLL
    for (int q = 0; q < 4; ++q)
      r[q] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const V*>(row[q] + x3)), spread);
    const V a = _mm_unpacklo_epi32(r[0], r[1]), b = _mm_unpackhi_epi32(r[0], r[1]);
    const V c = _mm_unpacklo_epi32(r[2], r[3]), e = _mm_unpackhi_epi32(r[2], r[3]);
    out[0] = _mm_shuffle_epi8(_mm_unpacklo_epi64(a, c), pack);
    out[1] = _mm_shuffle_epi8(_mm_unpackhi_epi64(a, c), pack);
    out[2] = _mm_shuffle_epi8(_mm_unpacklo_epi64(b, e), pack);
    out[3] = _mm_shuffle_epi8(_mm_unpackhi_epi64(b, e), pack);
  }
  // The pieces p[0], p[4], p[8], p[12] of one destination row as 48 bytes at d (d2 is the row of
  // the second block).
  static void Join(const V* p, uint8_t* d, uint8_t*) {
    _mm_storeu_si128(reinterpret_cast<V*>(d), _mm_or_si128(p[0], _mm_slli_si128(p[4], 12)));
    _mm_storeu_si128(reinterpret_cast<V*>(d + 16),
                     _mm_or_si128(_mm_srli_si128(p[4], 4), _mm_slli_si128(p[8], 8)));
    _mm_storeu_si128(reinterpret_cast<V*>(d + 32),
                     _mm_or_si128(_mm_srli_si128(p[8], 8), _mm_slli_si128(p[12], 4)));
  }
};

struct Rot24x2 {
  using V = __m256i;
  static constexpr int kCols = 8;
  __attribute__((target("avx2"))) static void Masks(V& spread, V& pack) {
    spread = _mm256_broadcastsi128_si256(Spread24());
    pack = _mm256_broadcastsi128_si256(Pack24());
  }
  __attribute__((target("avx2"))) static void Piece(const uint8_t* const* row, size_t x3,
                                                    const V& spread, const V& pack, V* out) {
    V r[4];
    TOVIX_UNROLL
    for (int q = 0; q < 4; ++q) {
      const __m128i* p = reinterpret_cast<const __m128i*>(row[q] + x3);
      const V v = _mm256_inserti128_si256(
          _mm256_castsi128_si256(_mm_loadu_si128(p)),
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(row[q] + x3 + 12)), 1);
      r[q] = _mm256_shuffle_epi8(v, spread);
    }
    const V a = _mm256_unpacklo_epi32(r[0], r[1]), b = _mm256_unpackhi_epi32(r[0], r[1]);
    const V c = _mm256_unpacklo_epi32(r[2], r[3]), e = _mm256_unpackhi_epi32(r[2], r[3]);
    out[0] = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(a, c), pack);
    out[1] = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(a, c), pack);
    out[2] = _mm256_shuffle_epi8(_mm256_unpacklo_epi64(b, e), pack);
    out[3] = _mm256_shuffle_epi8(_mm256_unpackhi_epi64(b, e), pack);
  }
  __attribute__((target("avx2"))) static void Join(const V* p, uint8_t* d, uint8_t* d2) {
    const V v[3] = {_mm256_or_si256(p[0], _mm256_bslli_epi128(p[4], 12)),
                    _mm256_or_si256(_mm256_bsrli_epi128(p[4], 4), _mm256_bslli_epi128(p[8], 8)),
                    _mm256_or_si256(_mm256_bsrli_epi128(p[8], 8), _mm256_bslli_epi128(p[12], 4))};
    TOVIX_UNROLL
    for (int i = 0; i < 3; ++i) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 16 * i), _mm256_castsi256_si128(v[i]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(d2 + 16 * i), _mm256_extracti128_si256(v[i], 1));
    }
  }
};

template <class R, bool CW>
void Rotate24Blocks(int x0, int x1, int w, int h, const uint8_t* src, size_t ss, uint8_t* dst,
                    size_t ds) {
  using V = typename R::V;
  const int h16 = h & ~15;
  V spread, pack;
  R::Masks(spread, pack);
  for (int j0 = 0; j0 < h16; j0 += kBand) {
    const int j1 = j0 + kBand < h16 ? j0 + kBand : h16;
    for (int x = x0; x < x1; x += R::kCols)
      for (int j = j0; j < j1; j += 16) {
        // Clockwise takes rows [j, j + 16) top down, counter-clockwise [h16 - 16 - j, h16 - j)
        // bottom up; piece i holds the block's rows 4i to 4i + 3 in that order.
        const int y = CW ? j : h16 - 16 - j;
        if (j + kAhead < j1)
          FetchRows(src + (size_t)(CW ? y + kAhead : y - kAhead) * ss + (size_t)x * 3, ss, 16);
        V piece[16];  // piece i, destination row k at 4i + k
        TOVIX_UNROLL
        for (int i = 0; i < 4; ++i) {
          const uint8_t* rows[4];
          for (int q = 0; q < 4; ++q)
            rows[q] = src + (size_t)(CW ? y + 4 * i + q : y + 15 - 4 * i - q) * ss;
          R::Piece(rows, (size_t)x * 3, spread, pack, piece + 4 * i);
        }
        auto row = [&](int col) {
          return CW ? dst + (size_t)(w - 1 - col) * ds + (size_t)y * 3
                    : dst + (size_t)col * ds + (size_t)(h - 16 - y) * 3;
        };
        // A single block has no second block, whose columns may lie past the picture.
        TOVIX_UNROLL
        for (int k = 0; k < 4; ++k)
          R::Join(piece + k, row(x + k), R::kCols == 8 ? row(x + 4 + k) : nullptr);
      }
  }
}

// The block loops compiled for SSSE3 and for AVX2, the steps of each inlined.
template <bool CW>
__attribute__((target("ssse3"), flatten)) void Rotate24Blocks16(int x0, int x1, int w, int h,
                                                                 const uint8_t* src, size_t ss,
                                                                 uint8_t* dst, size_t ds) {
  Rotate24Blocks<Rot24x1, CW>(x0, x1, w, h, src, ss, dst, ds);
}
template <bool CW>
__attribute__((target("avx2"), flatten)) void Rotate24Blocks32(int x0, int x1, int w, int h,
                                                               const uint8_t* src, size_t ss,
                                                               uint8_t* dst, size_t ds) {
  Rotate24Blocks<Rot24x2, CW>(x0, x1, w, h, src, ss, dst, ds);
}

template <bool CW>
void Rotate24Blocked(int w, int h, const uint8_t* src, size_t ss, uint8_t* dst, size_t ds) {
  const int w4 = w >= 2 ? (w - 2) & ~3 : 0, h16 = h & ~15;
  // Pairs of blocks read 28 bytes a row: they stop where a single block would.
  const int w8 = g_avx2 ? w4 & ~7 : 0;
  if (w8 > 0) Rotate24Blocks32<CW>(0, w8, w, h, src, ss, dst, ds);
  if (w4 > w8) Rotate24Blocks16<CW>(w8, w4, w, h, src, ss, dst, ds);
  RotateRect<3, CW>(w4, w, 0, h, w, h, src, ss, dst, ds);
  RotateRect<3, CW>(0, w4, h16, h, w, h, src, ss, dst, ds);
}

template <int B, bool CW>
bool Rotate(int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr) {
  const size_t ss = (size_t)DibStride(w, 8 * B), ds = (size_t)DibStride(h, 8 * B);
  pr.Report(0, w);
  bool stopped = false;
  if (w > 0 && h > 0) {
    if (!pr.proc) {
      if (B == 1)
        Rotate8Blocked<CW>(w, h, src, ss, dst, ds);
      else if (g_ssse3)
        Rotate24Blocked<CW>(w, h, src, ss, dst, ds);
      else
        for (int x0 = 0; x0 < w; x0 += 64)
          RotateStrip<B, CW>(x0, x0 + 64 < w ? x0 + 64 : w, w, h, src, ss, dst, ds);
    } else {
      for (int x0 = 0; x0 < w;) {
        const int x1 = x0 == 0 ? 1 : (x0 + 16 < w ? x0 + 16 : w);
        RotateStrip<B, CW>(x0, x1, w, h, src, ss, dst, ds);
        // The strip ends just after a column whose index is a multiple of 16 (or the last one).
        const int last = x1 - 1;
        if ((last & 15) == 0 && pr.Report(last, w)) {
          stopped = true;
          break;
        }
        x0 = x1;
      }
    }
  }
  pr.Report(w, w);
  return stopped;
}

// The vector operations of the blocked 4-bit transposition: 16-byte vectors (SSE2), and 32-byte
// ones (AVX2) whose two lanes hold two blocks side by side.
struct Vec16 {
  using V = __m128i;
  static constexpr int kBytes = 16;
  // One interleaving of a with b: their low halves' bytes in turn, and their high halves'.
  static void Unpack(const V& a, const V& b, V& lo, V& hi) {
    lo = _mm_unpacklo_epi8(a, b);
    hi = _mm_unpackhi_epi8(a, b);
  }
  // The row pair (a, b) at p, p + ss, its nibbles exchanged: a's low nibbles for b's high ones.
  static void Exchange(const uint8_t* p, size_t ss, V& hi, V& lo) {
    const V a = _mm_loadu_si128(reinterpret_cast<const V*>(p));
    const V b = _mm_loadu_si128(reinterpret_cast<const V*>(p + ss));
    const V t = _mm_and_si128(_mm_xor_si128(a, _mm_srli_epi16(b, 4)), _mm_set1_epi8(0x0F));
    hi = _mm_xor_si128(a, t);
    lo = _mm_xor_si128(b, _mm_slli_epi16(t, 4));
  }
  // A finished vector: 16 bytes of destination row d (lane is the distance to the row the
  // second lane belongs to, unused here).
  static void Put(uint8_t* d, size_t, const V& v) { _mm_storeu_si128(reinterpret_cast<V*>(d), v); }
};

struct Vec32 {
  using V = __m256i;
  static constexpr int kBytes = 32;
  __attribute__((target("avx2"))) static void Unpack(const V& a, const V& b, V& lo, V& hi) {
    lo = _mm256_unpacklo_epi8(a, b);
    hi = _mm256_unpackhi_epi8(a, b);
  }
  __attribute__((target("avx2"))) static void Exchange(const uint8_t* p, size_t ss, V& hi, V& lo) {
    const V a = _mm256_loadu_si256(reinterpret_cast<const V*>(p));
    const V b = _mm256_loadu_si256(reinterpret_cast<const V*>(p + ss));
    const V t = _mm256_and_si256(_mm256_xor_si256(a, _mm256_srli_epi16(b, 4)), _mm256_set1_epi8(0x0F));
    hi = _mm256_xor_si256(a, t);
    lo = _mm256_xor_si256(b, _mm256_slli_epi16(t, 4));
  }
  __attribute__((target("avx2"))) static void Put(uint8_t* d, size_t lane, const V& v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + lane), _mm256_extracti128_si256(v, 1));
  }
};

// Two of the four interleaving rounds of a 16 x 16 byte transposition (see Transpose16x16), on
// the four vectors a0..a3 that only mix with each other in those two rounds: vectors m, m + 4,
// m + 8 and m + 12 become vectors 4m .. 4m + 3. Eight registers are enough, where the rounds over
// all sixteen vectors at once leave the compiler spilling half of them.
template <class Vx>
inline void TwoRounds(const typename Vx::V& a0, const typename Vx::V& a1, const typename Vx::V& a2,
                      const typename Vx::V& a3, typename Vx::V* out) {
  typename Vx::V b0, b1, b2, b3;
  Vx::Unpack(a0, a2, b0, b1);
  Vx::Unpack(a1, a3, b2, b3);
  Vx::Unpack(b0, b2, out[0], out[1]);
  Vx::Unpack(b1, b3, out[2], out[3]);
}

// Source bytes [0, iEnd) (a multiple of the vector size) of rows [0, y32) (a multiple of 32)
// into the transposed 4-bit picture, in bands and columns as the turns. A block is a vector's
// width of 32 rows. Each pair of rows (a, b) becomes a vector of their high nibbles and one of
// their low nibbles by exchanging the low nibbles of a with the high nibbles of b; the 16
// high-nibble vectors, 16 x 16 transposed (in each 16-byte lane), give 16 bytes of each of the
// 16 even destination rows, the low ones those of the odd rows. The transposition goes in two
// halves of two rounds through a buffer in the first-level cache.
template <class Vx>
inline void Transpose4Blocks(int iEnd, int y32, const uint8_t* src, size_t ss, uint8_t* dst,
                             size_t ds) {
  using V = typename Vx::V;
  V half[2][16];  // after two rounds: high-nibble and low-nibble vectors
  const size_t lane = 32 * ds;  // from destination row 2i to that of the second lane, 2(i + 16)
  for (int y0 = 0; y0 < y32; y0 += kBand) {
    const int y1 = y0 + kBand < y32 ? y0 + kBand : y32;
    for (int i = 0; i < iEnd; i += Vx::kBytes)
      for (int y = y0; y < y1; y += 32) {
        if (y + kAhead < y1) FetchRows(src + (size_t)(y + kAhead) * ss + i, ss, 32);
        const uint8_t* s = src + (size_t)y * ss + i;
        for (int m = 0; m < 4; ++m) {
          // Row pairs m, m + 4, m + 8, m + 12: rows 2m + 8n and the ones after them.
          V hi[4], lo[4];
          TOVIX_UNROLL
          for (int n = 0; n < 4; ++n) Vx::Exchange(s + (size_t)(2 * m + 8 * n) * ss, ss, hi[n], lo[n]);
          TwoRounds<Vx>(hi[0], hi[1], hi[2], hi[3], half[0] + 4 * m);
          TwoRounds<Vx>(lo[0], lo[1], lo[2], lo[3], half[1] + 4 * m);
        }
        for (int odd = 0; odd < 2; ++odd) {
          const V* u = half[odd];
          for (int m = 0; m < 4; ++m) {
            V f[4];
            TwoRounds<Vx>(u[m], u[m + 4], u[m + 8], u[m + 12], f);
            // Vector c is destination row 2(i + c) + odd, from byte y / 2 on.
            uint8_t* d = dst + (size_t)(2 * (i + 4 * m) + odd) * ds + (y >> 1);
            TOVIX_UNROLL
            for (int k = 0; k < 4; ++k) Vx::Put(d + (size_t)(2 * k) * ds, lane, f[k]);
          }
        }
      }
  }
}

void Transpose4Blocked(int i16, int y32, const uint8_t* src, size_t ss, uint8_t* dst, size_t ds) {
  Transpose4Blocks<Vec16>(i16, y32, src, ss, dst, ds);
}

// The same 32 bytes a block: the whole of it compiled for AVX2, the template's steps inlined.
__attribute__((target("avx2"), flatten)) void Transpose4Blocked32(int i32, int y32,
                                                                   const uint8_t* src, size_t ss,
                                                                   uint8_t* dst, size_t ds) {
  Transpose4Blocks<Vec32>(i32, y32, src, ss, dst, ds);
}

inline uint8_t SwapNibbles(uint8_t v) { return (uint8_t)((v << 4) | (v >> 4)); }
inline uint64_t SwapNibbles64(uint64_t v) {
  return ((v & 0x0F0F0F0F0F0F0F0Full) << 4) | ((v >> 4) & 0x0F0F0F0F0F0F0F0Full);
}

}  // namespace

bool RotateCCW(int bpp, int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr) {
  return bpp == 1 ? Rotate<1, false>(w, h, src, dst, pr) : Rotate<3, false>(w, h, src, dst, pr);
}

bool RotateCW(int bpp, int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr) {
  return bpp == 1 ? Rotate<1, true>(w, h, src, dst, pr) : Rotate<3, true>(w, h, src, dst, pr);
}

bool Transpose4Bits(int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr) {
  pr.Report(0, w);
  bool stopped = false;
  if (w > 0 && h > 0) {
    const size_t ss = (size_t)DibStride(w, 4), ds = (size_t)DibStride(h, 4);
    const int pairsX = w >> 1, pairsY = h >> 1;
    // One destination row from source byte column i: high nibbles (hi = true) or low nibbles;
    // from destination byte j0 on.
    auto row = [&](int i, uint8_t* d, bool hi, int j0 = 0) {
      const uint8_t* s = src + i + (size_t)(2 * j0) * ss;
      for (int j = j0; j < pairsY; ++j, s += 2 * ss) {
        const uint8_t a = s[0], b = s[ss];
        d[j] = hi ? (uint8_t)((a & 0xF0) | (b >> 4)) : (uint8_t)((a << 4) | (b & 0x0F));
      }
      if (h & 1) d[pairsY] = hi ? (uint8_t)(s[0] & 0xF0) : (uint8_t)(s[0] << 4);
    };
    int i = 0;
    if (!pr.proc) {
      // The whole picture in blocks of 32 rows and 16 bytes; the rest byte by byte.
      const int i16 = pairsX & ~15, y32 = h & ~31;
      // With AVX2, 32 bytes a block, the last 16 (when there are) as without it.
      const int i32 = g_avx2 ? pairsX & ~31 : 0;
      if (i32) Transpose4Blocked32(i32, y32, src, ss, dst, ds);
      Transpose4Blocked(i16 - i32, y32, src + i32, ss, dst + (size_t)(2 * i32) * ds, ds);
      for (int k = 0; k < i16; ++k) {
        row(k, dst + (size_t)(2 * k) * ds, true, y32 >> 1);
        row(k, dst + (size_t)(2 * k + 1) * ds, false, y32 >> 1);
      }
      i = i16;
    }
    for (; i < pairsX; ++i) {
      row(i, dst + (size_t)(2 * i) * ds, true);
      row(i, dst + (size_t)(2 * i + 1) * ds, false);
      if ((i & 15) == 0 && pr.Report(i, w)) {
        stopped = true;
        break;
      }
    }
    if (!stopped && (w & 1)) row(pairsX, dst + (size_t)(w - 1) * ds, true);
  }
  pr.Report(w, w);
  return stopped;
}

namespace {
// Exchanges n bytes of a and b (rows that do not overlap), 32 bytes at a time.
void SwapRowBytes(uint8_t* a, uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m128i* pa = reinterpret_cast<__m128i*>(a + i);
    __m128i* pb = reinterpret_cast<__m128i*>(b + i);
    const __m128i a0 = _mm_loadu_si128(pa), a1 = _mm_loadu_si128(pa + 1);
    const __m128i b0 = _mm_loadu_si128(pb), b1 = _mm_loadu_si128(pb + 1);
    _mm_storeu_si128(pa, b0);
    _mm_storeu_si128(pa + 1, b1);
    _mm_storeu_si128(pb, a0);
    _mm_storeu_si128(pb + 1, a1);
  }
  for (; i + 8 <= n; i += 8) {
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    std::memcpy(a + i, &y, 8);
    std::memcpy(b + i, &x, 8);
  }
  for (; i < n; ++i) {
    const uint8_t t = a[i];
    a[i] = b[i];
    b[i] = t;
  }
}
}  // namespace

void FlipRows(int rowBytes, int h, uint8_t* bits, const Progress& pr) {
  const int pairs = h >> 1;
  pr.Report(0, pairs);
  if (rowBytes > 0) {
    const size_t stride = ((size_t)rowBytes + 3) & ~(size_t)3;
    for (int y = 0; y < pairs; ++y) {
      SwapRowBytes(bits + (size_t)y * stride, bits + (size_t)(h - 1 - y) * stride, (size_t)rowBytes);
      if ((y & 15) == 0) pr.Report(y, pairs);
    }
  } else {
    for (int y = 0; y < pairs; ++y)
      if ((y & 15) == 0) pr.Report(y, pairs);
  }
  pr.Report(pairs, pairs);
}

namespace {
// While a row is worked, the row this many bytes further on is fetched into the cache. Each row
// is worked from both ends at once, a pattern the processor's own prefetch does not follow, and
// rows of a few thousand bytes end before it would catch up: without this, a picture that is
// not in the cache is mirrored at the memory's latency rather than at its bandwidth.
constexpr size_t kRowsAhead = 8192;

template <class RowOp>
void EachRow(int h, size_t stride, uint8_t* bits, const Progress& pr, RowOp op) {
  pr.Report(0, h);
  const size_t total = (size_t)h * stride;
  for (int y = 0; y < h; ++y) {
    const size_t ahead = (size_t)y * stride + kRowsAhead;
    if (ahead < total) {
      const size_t end = ahead + stride < total ? ahead + stride : total;
      for (size_t o = ahead; o < end; o += 64) _mm_prefetch(reinterpret_cast<const char*>(bits + o), _MM_HINT_T0);
    }
    op(bits + (size_t)y * stride);
    if ((y & 15) == 0) pr.Report(y, h);
  }
  pr.Report(h, h);
}
}  // namespace

namespace {
// 16 bytes of 4-bit pixels in reverse pixel order: the bytes reversed, each one's nibbles swapped.
__attribute__((target("ssse3"))) inline __m128i Reverse32Nibbles(__m128i v, __m128i rev, __m128i lo) {
  v = _mm_shuffle_epi8(v, rev);
  return _mm_or_si128(_mm_slli_epi16(_mm_and_si128(v, lo), 4), _mm_and_si128(_mm_srli_epi16(v, 4), lo));
}

// Bytes [i, j) of a 4-bit row reversed 16 bytes from each end at a time, leaving (i, j) at the
// middle that is left (fewer than 32 bytes).
__attribute__((target("ssse3"))) void Mirror4Groups(uint8_t* row, int& iRef, int& jRef) {
  // The ends in locals: stores through row could otherwise alias them, and the compiler would
  // keep them in memory.
  int i = iRef, j = jRef;
  const __m128i rev = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m128i lo = _mm_set1_epi8(0x0F);
  for (; j - i >= 32; i += 16, j -= 16) {
    __m128i* l = reinterpret_cast<__m128i*>(row + i);
    __m128i* r = reinterpret_cast<__m128i*>(row + j - 16);
    const __m128i a = _mm_loadu_si128(l), b = _mm_loadu_si128(r);
    _mm_storeu_si128(l, Reverse32Nibbles(b, rev, lo));
    _mm_storeu_si128(r, Reverse32Nibbles(a, rev, lo));
  }
  iRef = i;
  jRef = j;
}

// 32 bytes of 4-bit pixels in reverse pixel order: bytes reversed within each 128-bit lane, the
// lanes exchanged, each byte's nibbles swapped.
__attribute__((target("avx2"))) inline __m256i Reverse64Nibbles(__m256i v, __m256i rev, __m256i lo) {
  v = _mm256_permute4x64_epi64(_mm256_shuffle_epi8(v, rev), 0x4E);
  return _mm256_or_si256(_mm256_slli_epi16(_mm256_and_si256(v, lo), 4),
                         _mm256_and_si256(_mm256_srli_epi16(v, 4), lo));
}

// The same as Mirror4Groups 32 bytes from each end at a time, leaving fewer than 64 bytes.
__attribute__((target("avx2"))) void Mirror4Groups32(uint8_t* row, int& iRef, int& jRef) {
  int i = iRef, j = jRef;
  const __m256i rev = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                       15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  const __m256i lo = _mm256_set1_epi8(0x0F);
  for (; j - i >= 64; i += 32, j -= 32) {
    __m256i* l = reinterpret_cast<__m256i*>(row + i);
    __m256i* r = reinterpret_cast<__m256i*>(row + j - 32);
    const __m256i a = _mm256_loadu_si256(l), b = _mm256_loadu_si256(r);
    _mm256_storeu_si256(l, Reverse64Nibbles(b, rev, lo));
    _mm256_storeu_si256(r, Reverse64Nibbles(a, rev, lo));
  }
  iRef = i;
  jRef = j;
}

// Moves the n bytes of a row one nibble towards its start, 0 entering at the end. Each step
// reads its bytes before the step writes them, and only bytes at or after its own place.
void ShiftNibbleLeft(uint8_t* row, int n) {
  int i = 0;
  const __m128i hi = _mm_set1_epi8((char)0xF0), lo = _mm_set1_epi8(0x0F);
  for (; i + 17 <= n; i += 16) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i + 1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i),
                     _mm_or_si128(_mm_and_si128(_mm_slli_epi16(x, 4), hi),
                                  _mm_and_si128(_mm_srli_epi16(y, 4), lo)));
  }
  for (; i < n - 1; ++i) row[i] = (uint8_t)((row[i] << 4) | (row[i + 1] >> 4));
  row[n - 1] = (uint8_t)(row[n - 1] << 4);
}
}  // namespace

void MirrorRows4(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)DibStride(w, 4);
  const bool groups = g_ssse3, groups32 = g_avx2;
  EachRow(h, stride, bits, pr, [w, groups, groups32](uint8_t* row) {
    if (w <= 1) {
      if (w == 1) row[0] &= 0xF0;  // one pixel: only the fill nibble changes
      return;
    }
    // Reverse the bytes that hold pixels, swapping each one's nibbles.
    const int n = (w + 1) >> 1;
    int i0 = 0, j0 = n;  // bytes [i0, j0) are left to do
    if (groups32) Mirror4Groups32(row, i0, j0);
    if (groups) Mirror4Groups(row, i0, j0);
    for (; j0 - i0 >= 16; i0 += 8, j0 -= 8) {
      uint64_t a, b;
      std::memcpy(&a, row + i0, 8);
      std::memcpy(&b, row + j0 - 8, 8);
      a = SwapNibbles64(__builtin_bswap64(a));
      b = SwapNibbles64(__builtin_bswap64(b));
      std::memcpy(row + i0, &b, 8);
      std::memcpy(row + j0 - 8, &a, 8);
    }
    for (int i = i0, j = j0 - 1; i < j; ++i, --j) {
      const uint8_t t = SwapNibbles(row[i]);
      row[i] = SwapNibbles(row[j]);
      row[j] = t;
    }
    if ((j0 - i0) & 1) row[(i0 + j0) >> 1] = SwapNibbles(row[(i0 + j0) >> 1]);
    // With an odd width the fill nibble now leads: move everything one nibble to the left.
    if (w & 1) ShiftNibbleLeft(row, n);
  });
}

namespace {
// Bytes [i, j) of an 8-bit row reversed 16 bytes from each end at a time, leaving (i, j) at the
// middle that is left (fewer than 32 bytes).
__attribute__((target("ssse3"))) void Mirror8Groups(uint8_t* row, int& iRef, int& jRef) {
  int i = iRef, j = jRef;
  const __m128i rev = _mm_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (; j - i >= 32; i += 16, j -= 16) {
    __m128i* l = reinterpret_cast<__m128i*>(row + i);
    __m128i* r = reinterpret_cast<__m128i*>(row + j - 16);
    const __m128i a = _mm_loadu_si128(l), b = _mm_loadu_si128(r);
    _mm_storeu_si128(l, _mm_shuffle_epi8(b, rev));
    _mm_storeu_si128(r, _mm_shuffle_epi8(a, rev));
  }
  iRef = i;
  jRef = j;
}

// The same 32 bytes from each end at a time (bytes reversed in each lane, the lanes exchanged),
// leaving fewer than 64 bytes.
__attribute__((target("avx2"))) void Mirror8Groups32(uint8_t* row, int& iRef, int& jRef) {
  int i = iRef, j = jRef;
  const __m256i rev = _mm256_setr_epi8(15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0,
                                       15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0);
  for (; j - i >= 64; i += 32, j -= 32) {
    __m256i* l = reinterpret_cast<__m256i*>(row + i);
    __m256i* r = reinterpret_cast<__m256i*>(row + j - 32);
    const __m256i a = _mm256_loadu_si256(l), b = _mm256_loadu_si256(r);
    _mm256_storeu_si256(l, _mm256_permute4x64_epi64(_mm256_shuffle_epi8(b, rev), 0x4E));
    _mm256_storeu_si256(r, _mm256_permute4x64_epi64(_mm256_shuffle_epi8(a, rev), 0x4E));
  }
  iRef = i;
  jRef = j;
}
}  // namespace

void MirrorRows8(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)DibStride(w, 8);
  const bool groups = g_ssse3, groups32 = g_avx2;
  EachRow(h, stride, bits, pr, [w, groups, groups32](uint8_t* row) {
    int i = 0, j = w;  // bytes [i, j) are left to do
    if (groups32) Mirror8Groups32(row, i, j);
    if (groups) Mirror8Groups(row, i, j);
    // Eight bytes from each end at a time, each group reversed by a byte swap.
    for (; j - i >= 16; i += 8, j -= 8) {
      uint64_t a, b;
      std::memcpy(&a, row + i, 8);
      std::memcpy(&b, row + j - 8, 8);
      a = __builtin_bswap64(a);
      b = __builtin_bswap64(b);
      std::memcpy(row + i, &b, 8);
      std::memcpy(row + j - 8, &a, 8);
    }
    for (--j; i < j; ++i, --j) {
      const uint8_t t = row[i];
      row[i] = row[j];
      row[j] = t;
    }
  });
}

namespace {
// Shuffle masks that reverse the order of 16 3-byte pixels held in three vectors: output vector
// o takes from input vector i through kMirrorMask[o][i] (-1 where the byte comes from another).
struct MirrorMasks {
  int8_t m[3][3][16];
  constexpr MirrorMasks() : m() {
    for (int o = 0; o < 3; ++o)
      for (int b = 0; b < 16; ++b) {
        const int j = 16 * o + b, from = 3 * (15 - j / 3) + j % 3;
        for (int i = 0; i < 3; ++i) m[o][i][b] = (int8_t)(from / 16 == i ? from % 16 : -1);
      }
  }
};
constexpr MirrorMasks kMirrorMask;

// Reverses pixels [i, j) of a 24-bit row 16 pixels from each end at a time, returning the
// pixels (i, j) that are left in the middle (fewer than 32).
__attribute__((target("ssse3"))) inline void Reverse16Pixels(const __m128i (*m)[3],
                                                             const __m128i* v, __m128i* out) {
  out[0] = _mm_or_si128(_mm_shuffle_epi8(v[1], m[0][1]), _mm_shuffle_epi8(v[2], m[0][2]));
  out[1] = _mm_or_si128(
      _mm_or_si128(_mm_shuffle_epi8(v[0], m[1][0]), _mm_shuffle_epi8(v[1], m[1][1])),
      _mm_shuffle_epi8(v[2], m[1][2]));
  out[2] = _mm_or_si128(_mm_shuffle_epi8(v[0], m[2][0]), _mm_shuffle_epi8(v[1], m[2][1]));
}

constexpr int kMirrorAhead = 2048;

__attribute__((target("ssse3"))) void Mirror24Groups(uint8_t* row, int& iRef, int& jRef) {
  int i = iRef, j = jRef;
  if (j - i < 32) return;
  __m128i m[3][3];
  for (int o = 0; o < 3; ++o)
    for (int k = 0; k < 3; ++k)
      m[o][k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kMirrorMask.m[o][k]));
  for (; j - i >= 32; i += 16, j -= 16) {
    // Both ends a few cache lines ahead: the descending stream is one the hardware prefetchers
    // pick up late.
    _mm_prefetch(reinterpret_cast<const char*>(row + 3 * i + kMirrorAhead), _MM_HINT_T0);
    _mm_prefetch(reinterpret_cast<const char*>(row + 3 * j - kMirrorAhead), _MM_HINT_T0);
    __m128i* l = reinterpret_cast<__m128i*>(row + 3 * i);
    __m128i* r = reinterpret_cast<__m128i*>(row + 3 * (j - 16));
    __m128i a[3], b[3], ra[3], rb[3];
    TOVIX_UNROLL
    for (int k = 0; k < 3; ++k) a[k] = _mm_loadu_si128(l + k), b[k] = _mm_loadu_si128(r + k);
    Reverse16Pixels(m, a, ra);
    Reverse16Pixels(m, b, rb);
    TOVIX_UNROLL
    for (int k = 0; k < 3; ++k) _mm_storeu_si128(l + k, rb[k]), _mm_storeu_si128(r + k, ra[k]);
  }
  iRef = i;
  jRef = j;
}
}  // namespace

void MirrorRows24(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)DibStride(w, 24);
  const bool groups = g_ssse3;
  EachRow(h, stride, bits, pr, [w, groups](uint8_t* row) {
    int i = 0, j = w;
    if (groups) Mirror24Groups(row, i, j);
    --j;
    // Four pixels from each end at a time: 12 bytes moved as a 64- and a 32-bit piece.
    for (; j - i >= 7; i += 4, j -= 4) {
      uint8_t a[12], b[12];
      std::memcpy(a, row + 3 * i, 12);
      std::memcpy(b, row + 3 * (j - 3), 12);
      uint8_t ra[12], rb[12];
      TOVIX_UNROLL
      for (int k = 0; k < 4; ++k) {
        std::memcpy(ra + 3 * k, a + 3 * (3 - k), 3);
        std::memcpy(rb + 3 * k, b + 3 * (3 - k), 3);
      }
      std::memcpy(row + 3 * i, rb, 12);
      std::memcpy(row + 3 * (j - 3), ra, 12);
    }
    for (; i < j; ++i, --j) {
      uint8_t t[3];
      std::memcpy(t, row + 3 * i, 3);
      std::memcpy(row + 3 * i, row + 3 * j, 3);
      std::memcpy(row + 3 * j, t, 3);
    }
  });
}

}  // namespace tovixutl

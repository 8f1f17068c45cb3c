// The two-way box-filter rescale into a 24-bit picture (size_conv): a line of 16-bit column sums
// collects the source rows in 256ths of an output row; each finished output row is then
// resampled across in 256ths of an output pixel.
//
// 8-bit rows that lie wholly inside one output row (all but the first and the last of each
// output row's rows when shrinking) take a faster way: their colours are added up unweighted,
// four rows at a time, and the total, times the factor, joins the column sums before the output
// row is made. The sums wrap in 16 bits, so fy * (a + b + ...) is the same value as
// fy * a + fy * b + ..., and the result is the same to the bit. With AVX-512 byte permutes the
// colours of 64 pixels are looked up at once, a channel at a time, into three planes of 16-bit
// sums; otherwise a pixel's three channels are looked up and added as 16-bit fields of one 64-bit
// value.
#include <emmintrin.h>
#include <immintrin.h>

#include <cstring>

#include "kernels.h"

namespace tovixutl {

bool PlanSizeConv(int w, int h, int depth, unsigned wantW, unsigned wantH, SizeConvPlan* p) {
  *p = SizeConvPlan{};
  p->depth = depth;
  p->total = h;
  if (w <= 0 || h <= 0) {
    // No pixels to read: a black 1 x 1 result.
    p->w = p->h = 0;
  } else {
    p->w = w;
    p->h = h;
    // Factors in 256ths, held in 16 signed bits: a factor that would not fit stays at 32767.
    int64_t fx = ((int64_t)wantW * 256) / w, fy = ((int64_t)wantH * 256) / h;
    if (fx > 32767) fx = 32767;
    if (fy > 32767) fy = 32767;
    p->fx = fx <= 0 ? 1 : (int)fx;
    p->fy = fy <= 0 ? 1 : (int)fy;
    const int64_t ow = ((int64_t)w * p->fx) >> 8, oh = ((int64_t)h * p->fy) >> 8;
    if (ow > kMaxSide || oh > kMaxSide) return false;
    p->ow = ow == 0 ? 1 : (int)ow;
    p->oh = oh == 0 ? 1 : (int)oh;
    p->srcStride = (size_t)DibStride(w, depth);
    switch (depth) {
      case 24:
      case 8: p->rowCols = w; break;
      case 4: p->rowCols = 2 * ((w + 1) >> 1); break;  // whole bytes
      case 1: p->rowCols = 8 * ((w + 7) >> 3); break;
      default: p->rowCols = 0; break;  // not read: the result is black
    }
    // Rows inside an output row (see below): w 64-bit sums and the 256 colours, which also hold
    // the permute path's planes and channel tables (6 * (w + 63) + 768 bytes).
    if (depth == 8 && p->fy < 128) p->rawBytes = 8 * ((size_t)w + 256);
  }
  p->dstStride = (size_t)DibStride(p->ow, 24);
  // A 1-pixel-wide result whose factor is too small reads up to 257 columns; those beyond the
  // source are 0.
  p->cols = (p->rowCols > 257 ? p->rowCols : 257) + 1;
  return true;
}

namespace {

// The column-sum line, n values, in 16-bit arithmetic that wraps as the sums are specified to:
// sums = sums + v * f (Add), sums = (sums + v * f) >> 8 (AddAndShift), sums = v * f (Set).
enum class SumOp { Add, AddAndShift, Set };
template <SumOp Op>
void UpdateSums(uint16_t* sums, const uint8_t* v, int n, uint16_t f) {
  int i = 0;
  const __m128i fv = _mm_set1_epi16((short)f), zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + i));
    __m128i lo = _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), fv);
    __m128i hi = _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), fv);
    __m128i* s = reinterpret_cast<__m128i*>(sums + i);
    if (Op != SumOp::Set) {
      lo = _mm_add_epi16(lo, _mm_loadu_si128(s));
      hi = _mm_add_epi16(hi, _mm_loadu_si128(s + 1));
    }
    if (Op == SumOp::AddAndShift) {
      lo = _mm_srli_epi16(lo, 8);
      hi = _mm_srli_epi16(hi, 8);
    }
    _mm_storeu_si128(s, lo);
    _mm_storeu_si128(s + 1, hi);
  }
  for (; i < n; ++i) {
    uint16_t t = (uint16_t)(v[i] * f);
    if (Op != SumOp::Set) t = (uint16_t)(t + sums[i]);
    if (Op == SumOp::AddAndShift) t = (uint16_t)(t >> 8);
    sums[i] = t;
  }
}

// One output row from the column sums.
void HorizontalPass(const uint16_t* sum, int fx, int ow, uint8_t* out) {
  int f = 0;
  uint16_t s0 = 0, s1 = 0, s2 = 0;
  int n = ow;
  const uint16_t* c = sum;
  for (;;) {
    f += fx;
    while (f < 256) {
      s0 = (uint16_t)(s0 + c[0] * fx);
      s1 = (uint16_t)(s1 + c[1] * fx);
      s2 = (uint16_t)(s2 + c[2] * fx);
      c += 3;
      f += fx;
    }
    f -= 256;
    const int t = fx - f;
    s0 = (uint16_t)(s0 + c[0] * t);
    s1 = (uint16_t)(s1 + c[1] * t);
    s2 = (uint16_t)(s2 + c[2] * t);
    out[0] = (uint8_t)(s0 >> 8);
    out[1] = (uint8_t)(s1 >> 8);
    out[2] = (uint8_t)(s2 >> 8);
    out += 3;
    if (--n == 0) return;
    const uint16_t v0 = c[0], v1 = c[1], v2 = c[2];
    c += 3;
    while (f >= 256) {
      f -= 256;
      out[0] = (uint8_t)v0;
      out[1] = (uint8_t)v1;
      out[2] = (uint8_t)v2;
      out += 3;
      if (--n == 0) return;
    }
    s0 = (uint16_t)(v0 * f);
    s1 = (uint16_t)(v1 * f);
    s2 = (uint16_t)(v2 * f);
  }
}

// The channel values (blue, green, red) of one source row, or the row itself for 24 bits. Each
// colour is copied as 4 bytes, the fourth overwritten by the next pixel's (or landing in the
// buffer's slack after the last).
const uint8_t* SourceValues(const SizeConvPlan& p, const uint8_t* row, const uint8_t* quads,
                            uint8_t* buf) {
  switch (p.depth) {
    case 24: return row;
    case 8: {
      uint8_t* b = buf;
#pragma GCC unroll 4
      for (int x = 0; x < p.w; ++x, b += 3) std::memcpy(b, quads + 4 * (size_t)row[x], 4);
      return buf;
    }
    case 4:
      for (int i = 0, n = (p.w + 1) >> 1; i < n; ++i) {
        std::memcpy(buf + 6 * i, quads + 4 * (row[i] >> 4), 4);
        std::memcpy(buf + 6 * i + 3, quads + 4 * (row[i] & 15), 4);
      }
      return buf;
    default:  // 1
      for (int i = 0, n = (p.w + 7) >> 3; i < n; ++i)
        for (int b = 0; b < 8; ++b)
          std::memcpy(buf + 3 * (8 * i + b), quads + ((row[i] >> (7 - b)) & 1) * 4, 4);
      return buf;
  }
}

// The n rows from `row` on are read side by side, which the processor does not foresee as it does
// one row: their bytes from x on are fetched ahead.
inline void Prefetch(const uint8_t* row, size_t stride, int n, int x) {
  for (int k = 0; k < n; ++k)
    _mm_prefetch(reinterpret_cast<const char*>(row + k * stride + x), _MM_HINT_T0);
}

// wide[i]: colour i's blue, green and red in the low three 16-bit fields of 64 bits.
void WideColours(const uint8_t* quads, uint64_t* wide) {
  for (int i = 0; i < 256; ++i, quads += 4)
    wide[i] = quads[0] | (uint64_t)quads[1] << 16 | (uint64_t)quads[2] << 32;
}

// raw[x] += the wide colours of pixel x of N rows from `row` on. No field can carry into the
// next: raw holds fewer than 256 rows of values up to 255.
template <int N>
void AddRows(uint64_t* raw, const uint64_t* wide, const uint8_t* row, size_t stride, int w) {
  int x = 0;
  // Eight pixels of each row in one load, taken apart in registers: the table look-ups alone
  // keep the load ports busy.
  for (; x + 8 <= w; x += 8) {
    if ((x & 63) == 0) Prefetch(row, stride, N, x + 1024);
    uint64_t i0, i1 = 0, i2 = 0, i3 = 0;
    std::memcpy(&i0, row + x, 8);
    if (N > 1) std::memcpy(&i1, row + x + stride, 8);
    if (N > 2) std::memcpy(&i2, row + x + 2 * stride, 8);
    if (N > 3) std::memcpy(&i3, row + x + 3 * stride, 8);
#pragma GCC unroll 8
    for (int j = 0; j < 64; j += 8) {
      uint64_t t = wide[(i0 >> j) & 255];
      if (N > 1) t += wide[(i1 >> j) & 255];
      if (N > 2) t += wide[(i2 >> j) & 255];
      if (N > 3) t += wide[(i3 >> j) & 255];
      raw[x + j / 8] += t;
    }
  }
  for (; x < w; ++x) {
    uint64_t t = wide[row[x]];
    if (N > 1) t += wide[row[x + stride]];
    if (N > 2) t += wide[row[x + 2 * stride]];
    if (N > 3) t += wide[row[x + 3 * stride]];
    raw[x] += t;
  }
}

// sums[3x + c] += f * field c of raw[x], and raw back to 0.
void FoldColours(uint16_t* sums, uint64_t* raw, int w, uint16_t f) {
  for (int x = 0; x < w; ++x, sums += 3) {
    for (int c = 0; c < 3; ++c) sums[c] = (uint16_t)(sums[c] + (uint16_t)(raw[x] >> 16 * c) * f);
    raw[x] = 0;
  }
}

// The planes of the permute path: planes[c * plane + x] for channel c of column x, each plane
// padded to whole steps of 64 columns.
inline size_t PlaneColumns(int w) { return ((size_t)w + 63) & ~(size_t)63; }

// chan[256 * c + i]: channel c of colour i.
void ChannelTables(const uint8_t* quads, uint8_t* chan) {
  for (int i = 0; i < 256; ++i)
    for (int c = 0; c < 3; ++c) chan[256 * c + i] = quads[4 * i + c];
}

// planes[c * plane + x] += channel c of the colours of pixel x of n rows from `row` on.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void AddRowsPermuted(
    uint16_t* planes, const uint8_t* chan, const uint8_t* row, size_t stride, int n, int w) {
  const size_t plane = PlaneColumns(w);
  __m512i t[12];  // channel c of colours 64k to 64k + 63 in t[4c + k]
#pragma GCC unroll 12
  for (int i = 0; i < 12; ++i) t[i] = _mm512_loadu_si512(chan + 64 * i);
  for (int x = 0; x < w; x += 64) {
    const __mmask64 in = w - x >= 64 ? ~(__mmask64)0 : ((__mmask64)1 << (w - x)) - 1;
    Prefetch(row, stride, n, x + 1024);
    __m512i acc[6];
#pragma GCC unroll 6
    for (int i = 0; i < 6; ++i) acc[i] = _mm512_setzero_si512();
    for (int k = 0; k < n; ++k) {
      const uint8_t* q = row + k * stride + x;
      const __m512i idx = w - x >= 64 ? _mm512_loadu_si512(q) : _mm512_maskz_loadu_epi8(in, q);
      const __mmask64 high = _mm512_movepi8_mask(idx);  // colours 128 to 255
#pragma GCC unroll 3
      for (int c = 0; c < 3; ++c) {
        const __m512i lo = _mm512_permutex2var_epi8(t[4 * c], idx, t[4 * c + 1]);
        const __m512i hi = _mm512_permutex2var_epi8(t[4 * c + 2], idx, t[4 * c + 3]);
        const __m512i v = _mm512_mask_blend_epi8(high, lo, hi);
        acc[2 * c] = _mm512_add_epi16(acc[2 * c], _mm512_cvtepu8_epi16(_mm512_castsi512_si256(v)));
        acc[2 * c + 1] =
            _mm512_add_epi16(acc[2 * c + 1], _mm512_cvtepu8_epi16(_mm512_extracti64x4_epi64(v, 1)));
      }
    }
#pragma GCC unroll 3
    for (int c = 0; c < 3; ++c) {
      uint16_t* r = planes + c * plane + x;
      _mm512_storeu_si512(r, _mm512_add_epi16(_mm512_loadu_si512(r), acc[2 * c]));
      _mm512_storeu_si512(r + 32, _mm512_add_epi16(_mm512_loadu_si512(r + 32), acc[2 * c + 1]));
    }
  }
}

// sums[3x + c] += f * planes[c * plane + x], and the planes back to 0.
void FoldPlanes(uint16_t* sums, uint16_t* planes, int w, uint16_t f) {
  const size_t plane = PlaneColumns(w);
  for (int x = 0; x < w; ++x, sums += 3)
    for (int c = 0; c < 3; ++c) sums[c] = (uint16_t)(sums[c] + planes[c * plane + x] * f);
  std::memset(planes, 0, 3 * plane * sizeof *planes);
}

}  // namespace

bool SizeConvRun(const SizeConvPlan& p, const uint8_t* src, const uint8_t* quads, uint8_t* dst,
                 uint16_t* sums, uint64_t* raw, uint8_t* rowBuf, const Progress& pr) {
  pr.Report(0, p.total);
  bool stopped = false;
  int cur = 0;  // output rows done
  const size_t rowBytes = (size_t)p.ow * 3;
  auto emitRow = [&](bool again) {
    uint8_t* out = dst + (size_t)cur * p.dstStride;
    if (again)  // the same sums as the row before
      std::memcpy(out, out - p.dstStride, rowBytes);
    else
      HorizontalPass(sums, p.fx, p.ow, out);
    std::memset(out + rowBytes, 0, p.dstStride - rowBytes);
    ++cur;
    return cur == p.oh;
  };
  if (p.rowCols > 0) {
    const int n3 = 3 * p.rowCols;
    const uint16_t fy = (uint16_t)p.fy;
    const bool unweighted = p.rawBytes > 0, permuted = unweighted && Avx512On();
    uint64_t* wide = raw + p.w;
    uint16_t* planes = reinterpret_cast<uint16_t*>(raw);
    uint8_t* chan = permuted ? reinterpret_cast<uint8_t*>(planes + 3 * PlaneColumns(p.w)) : nullptr;
    if (permuted)
      ChannelTables(quads, chan);
    else if (unweighted)
      WideColours(quads, wide);
    bool rawHeld = false;  // raw holds rows not yet in the sums
    int f = 0;
    for (int r = 0; r < p.h; ++r) {
      const uint8_t* row = src + (size_t)r * p.srcStride;
      if (unweighted && f + p.fy < 256) {
        // Rows wholly inside the output row, up to four at a time, the last of them the only
        // one that may be reported.
        int n = 1;
        while (n < 4 && r + n < p.h && f + (n + 1) * p.fy < 256 && ((r + n - 1) & 15) != 0) ++n;
        if (permuted) {
          AddRowsPermuted(planes, chan, row, p.srcStride, n, p.w);
        } else {
          switch (n) {
            case 1: AddRows<1>(raw, wide, row, p.srcStride, p.w); break;
            case 2: AddRows<2>(raw, wide, row, p.srcStride, p.w); break;
            case 3: AddRows<3>(raw, wide, row, p.srcStride, p.w); break;
            default: AddRows<4>(raw, wide, row, p.srcStride, p.w); break;
          }
        }
        f += n * p.fy;
        r += n - 1;
        rawHeld = true;
      } else if ((f += p.fy) < 256) {
        UpdateSums<SumOp::Add>(sums, SourceValues(p, row, quads, rowBuf), n3, fy);
      } else {
        if (rawHeld && permuted)
          FoldPlanes(sums, planes, p.w, fy);
        else if (rawHeld)
          FoldColours(sums, raw, p.w, fy);
        rawHeld = false;
        const uint8_t* v = SourceValues(p, row, quads, rowBuf);
        f -= 256;
        UpdateSums<SumOp::AddAndShift>(sums, v, n3, (uint16_t)(p.fy - f));
        if (emitRow(false)) break;
        if (f >= 256) {
          UpdateSums<SumOp::Set>(sums, v, n3, 1);
          bool again = false, over = false;
          while (f >= 256) {
            f -= 256;
            if (emitRow(again)) {
              over = true;
              break;
            }
            again = true;
          }
          if (over) break;
        }
        UpdateSums<SumOp::Set>(sums, v, n3, (uint16_t)f);
      }
      if ((r & 15) == 0 && pr.Report(r, p.total)) {
        stopped = true;
        break;
      }
    }
  }
  if (cur < p.oh) std::memset(dst + (size_t)cur * p.dstStride, 0, (size_t)(p.oh - cur) * p.dstStride);
  pr.Report(p.total, p.total);
  return stopped;
}

}  // namespace tovixutl

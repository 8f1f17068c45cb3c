// The two-way box-filter rescale into a 24-bit picture (size_conv): a line of 16-bit column sums
// collects the source rows in 256ths of an output row; each finished output row is then
// resampled across in 256ths of an output pixel.
#include <emmintrin.h>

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
    if (ow > 32767 || oh > 32767) return false;
    p->ow = ow == 0 ? 1 : (int)ow;
    p->oh = oh == 0 ? 1 : (int)oh;
    p->srcStride = (size_t)StrideBytes(w, depth);
    switch (depth) {
      case 24:
      case 8: p->rowCols = w; break;
      case 4: p->rowCols = 2 * ((w + 1) >> 1); break;  // whole bytes
      case 1: p->rowCols = 8 * ((w + 7) >> 3); break;
      default: p->rowCols = 0; break;  // not read: the result is black
    }
  }
  p->dstStride = (size_t)StrideBytes(p->ow, 24);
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

}  // namespace

bool SizeConvRun(const SizeConvPlan& p, const uint8_t* src, const uint8_t* quads, uint8_t* dst,
                 uint16_t* sums, uint8_t* rowBuf, const Progress& pr) {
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
    int f = 0;
    for (int r = 0; r < p.h; ++r) {
      const uint8_t* v = SourceValues(p, src + (size_t)r * p.srcStride, quads, rowBuf);
      f += p.fy;
      if (f < 256) {
        UpdateSums<SumOp::Add>(sums, v, n3, fy);
      } else {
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

// Pixel kernels of TOVIXUTL on plain pointers and strides (no memory blocks, no locking). The
// exports in tovixutl.cpp lock the blocks and call these. Portable: builds on the host too.
#pragma once

#include <cstddef>
#include <cstdint>

#include "DibLayout.h"
#include "tovixutl.h"

namespace tovixutl {

struct Progress {
  ProgressProc proc = nullptr;
  LONG_PTR data = 0;
  int Report(int done, int total) const { return proc ? proc(done, total, data) : 0; }
};

// Horizontal resampling step in 128ths of an output pixel (at least 1).
inline int32_t ResampleStep(int inW, int outW) {
  int32_t step = (int32_t)(((int64_t)outW * 128 + (inW >> 1)) / inW);
  return step < 1 ? 1 : step;
}

// Resamples one row of inW 3-byte pixels to outW pixels, calling emit(c0, c1, c2) for each output
// pixel in order. Weights are counted in 128ths; every output pixel's weights add up to 128, so
// the sums stay below 32768. Positions beyond the row's last pixel read the last pixel.
// inW >= 1, outW >= 1.
template <class Emit>
inline void ResampleRow(const uint8_t* row, int inW, int outW, int32_t step, Emit&& emit) {
  const int last = inW - 1;
  int i = 0;
  int32_t acc = 0;
  uint32_t s0 = 0, s1 = 0, s2 = 0;
  int remaining = outW;
  for (;;) {
    acc += step;
    while (acc < 128) {
      const uint8_t* q = row + 3 * (i < last ? i : last);
      s0 += q[0] * (uint32_t)step;
      s1 += q[1] * (uint32_t)step;
      s2 += q[2] * (uint32_t)step;
      ++i;
      acc += step;
    }
    acc -= 128;
    const uint8_t* q = row + 3 * (i < last ? i : last);
    const uint32_t w = (uint32_t)(step - acc);
    s0 += q[0] * w;
    s1 += q[1] * w;
    s2 += q[2] * w;
    emit((uint8_t)(s0 >> 7), (uint8_t)(s1 >> 7), (uint8_t)(s2 >> 7));
    if (--remaining == 0) return;
    const uint8_t v0 = q[0], v1 = q[1], v2 = q[2];
    ++i;
    while (acc >= 128) {
      acc -= 128;
      emit(v0, v1, v2);
      if (--remaining == 0) return;
    }
    s0 = v0 * (uint32_t)acc;
    s1 = v1 * (uint32_t)acc;
    s2 = v2 * (uint32_t)acc;
  }
}

// Whether the SSSE3 paths may be taken (they are when the processor has SSSE3). Returns the
// previous setting; for tests of the other paths.
bool UseSsse3(bool on);
// Likewise for the AVX2 paths (taken when the processor and the system support AVX2).
bool UseAvx2(bool on);
// Whether the AVX2 paths are taken now.
bool Avx2On();
// Likewise for the AVX-512 byte-permute paths, and whether they are taken now.
bool UseAvx512(bool on);
bool Avx512On();

// --- Colour reduction ------------------------------------------------------------------------

// The 256 colours of the fixed palette as RGBQUAD entries (blue, green, red, 0).
void FixedPaletteQuads(uint8_t* quads);

// Ordered dither of h rows of 24-bit pixels (inW wide) into 8-bit rows (outW wide). Returns true
// when the progress procedure stopped it (after the final report).
bool DitherRows(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                size_t dstStride, int h, const Progress& pr);

// Inverse colour map of 8192 cells from n RGBQUAD entries.
void BuildInverseMap(const uint8_t* quads, int n, uint8_t* map);

// Error diffusion to the colours `quads` through `map`; errRow holds 3 * outW zeroed values.
bool DiffuseRows(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                 size_t dstStride, int h, const uint8_t* quads, const uint8_t* map,
                 int16_t* errRow, const Progress& pr);

// Row resampling of 24-bit pixels (aspect_conv).
bool ResampleRows24(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                    size_t dstStride, int h, const Progress& pr);

// Colour box of the optimised palette: inclusive 5-bit level ranges, red, green, blue.
struct ColourBox {
  int lo[3];
  int hi[3];
  uint32_t count;
};
constexpr int kMaxBoxes = 256;
constexpr int kHistCells = 32768;

// Histogram and box phases of mkOptPalette. hist has kHistCells zeroed cells, boxes kMaxBoxes.
// Returns the number of boxes.
int OptPaletteBoxes(const uint8_t* src, int w, int h, size_t stride, int nWanted, uint32_t* hist,
                    ColourBox* boxes, const Progress& pr);
// Writes the 9 + count RGB triples of the palette.
void OptPaletteColours(const uint32_t* hist, const ColourBox* boxes, int count, uint8_t* rgb);

// --- Scaling ---------------------------------------------------------------------------------

struct SizeConvPlan {
  int w = 0, h = 0, depth = 0;  // source (0 x 0 when it has no pixels)
  int total = 0;                // source height, for the progress reports
  int fx = 1, fy = 1;           // factors in 256ths
  int ow = 1, oh = 1;           // result
  size_t srcStride = 0, dstStride = 0;
  int cols = 0;                 // columns the column-sum line holds (zero tail included)
  int rowCols = 0;              // columns a source row expands to
  size_t rawBytes = 0;          // the line of unweighted colour sums (8 bits only), or 0
};
// Factors, result size and line sizes for a wanted size. False when the result cannot be
// described (more than 32767 pixels a side).
bool PlanSizeConv(int w, int h, int depth, unsigned wantW, unsigned wantH, SizeConvPlan* plan);
// sums: 3 * plan.cols zeroed values; raw: plan.rawBytes zeroed bytes; rowBuf:
// 3 * plan.rowCols + 4 bytes; quads: 256 RGBQUAD entries.
// Returns true when stopped. Rows that were not produced are zero.
bool SizeConvRun(const SizeConvPlan& plan, const uint8_t* src, const uint8_t* quads, uint8_t* dst,
                 uint16_t* sums, uint64_t* raw, uint8_t* rowBuf, const Progress& pr);

// --- Geometric transforms ----------------------------------------------------------------------

// bpp is 1 or 3 bytes a pixel. Return true when stopped.
bool RotateCCW(int bpp, int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr);
bool RotateCW(int bpp, int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr);
bool Transpose4Bits(int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr);
void FlipRows(int rowBytes, int h, uint8_t* bits, const Progress& pr);
void MirrorRows4(int w, int h, uint8_t* bits, const Progress& pr);
void MirrorRows8(int w, int h, uint8_t* bits, const Progress& pr);
void MirrorRows24(int w, int h, uint8_t* bits, const Progress& pr);

// --- Bit-addressed copies ----------------------------------------------------------------------

// Row strides in 32-bit words; rows as in memory (row 0 = bottom).
void MoveBits(uint8_t* bits, int64_t words, int rows, int64_t dx, int64_t dy);
void CompoBits(uint8_t* dst, int64_t dstWords, int dstRows, const uint8_t* src, int64_t srcWords,
               int64_t srcRowBits, int srcRows, int64_t x, int64_t y);
void PickupBits(const uint8_t* src, int64_t srcWords, int srcRows, int64_t x, int64_t y,
                uint8_t* dst, int64_t cutWords, int cutRows);

}  // namespace tovixutl

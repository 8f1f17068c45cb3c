// Geometric transform kernels: quarter turns of 8- and 24-bit pictures, the 4-bit transposition,
// flipping and mirroring.
#include <cstring>

#include "kernels.h"

namespace tovixutl {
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

template <int B, bool CW>
bool Rotate(int w, int h, const uint8_t* src, uint8_t* dst, const Progress& pr) {
  const size_t ss = (size_t)StrideBytes(w, 8 * B), ds = (size_t)StrideBytes(h, 8 * B);
  pr.Report(0, w);
  bool stopped = false;
  if (w > 0 && h > 0) {
    if (!pr.proc) {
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
    const size_t ss = (size_t)StrideBytes(w, 4), ds = (size_t)StrideBytes(h, 4);
    const int pairsX = w >> 1, pairsY = h >> 1;
    // One destination row from source byte column i: high nibbles (hi = true) or low nibbles.
    auto row = [&](int i, uint8_t* d, bool hi) {
      const uint8_t* s = src + i;
      for (int j = 0; j < pairsY; ++j, s += 2 * ss) {
        const uint8_t a = s[0], b = s[ss];
        d[j] = hi ? (uint8_t)((a & 0xF0) | (b >> 4)) : (uint8_t)((a << 4) | (b & 0x0F));
      }
      if (h & 1) d[pairsY] = hi ? (uint8_t)(s[0] & 0xF0) : (uint8_t)(s[0] << 4);
    };
    int i = 0;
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

void FlipRows(int rowBytes, int h, uint8_t* bits, const Progress& pr) {
  const int pairs = h >> 1;
  pr.Report(0, pairs);
  if (rowBytes > 0) {
    const size_t stride = ((size_t)rowBytes + 3) & ~(size_t)3;
    for (int y = 0; y < pairs; ++y) {
      uint8_t* a = bits + (size_t)y * stride;
      uint8_t* b = bits + (size_t)(h - 1 - y) * stride;
      for (int i = 0; i < rowBytes; ++i) {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
      }
      if ((y & 15) == 0) pr.Report(y, pairs);
    }
  } else {
    for (int y = 0; y < pairs; ++y)
      if ((y & 15) == 0) pr.Report(y, pairs);
  }
  pr.Report(pairs, pairs);
}

namespace {
template <class RowOp>
void EachRow(int h, size_t stride, uint8_t* bits, const Progress& pr, RowOp op) {
  pr.Report(0, h);
  for (int y = 0; y < h; ++y) {
    op(bits + (size_t)y * stride);
    if ((y & 15) == 0) pr.Report(y, h);
  }
  pr.Report(h, h);
}
}  // namespace

void MirrorRows4(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)StrideBytes(w, 4);
  EachRow(h, stride, bits, pr, [w](uint8_t* row) {
    if (w <= 1) {
      if (w == 1) row[0] &= 0xF0;  // one pixel: only the fill nibble changes
      return;
    }
    // Reverse the bytes that hold pixels, swapping each one's nibbles.
    const int n = (w + 1) >> 1;
    int i0 = 0, j0 = n;  // bytes [i0, j0) are left to do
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
    if (w & 1) {
      // The fill nibble now leads: move everything one nibble to the left, 0 entering at the end.
      for (int i = 0; i < n - 1; ++i) row[i] = (uint8_t)((row[i] << 4) | (row[i + 1] >> 4));
      row[n - 1] = (uint8_t)(row[n - 1] << 4);
    }
  });
}

void MirrorRows8(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)StrideBytes(w, 8);
  EachRow(h, stride, bits, pr, [w](uint8_t* row) {
    // Eight bytes from each end at a time, each group reversed by a byte swap.
    int i = 0, j = w;  // bytes [i, j) are left to do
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

void MirrorRows24(int w, int h, uint8_t* bits, const Progress& pr) {
  const size_t stride = (size_t)StrideBytes(w, 24);
  EachRow(h, stride, bits, pr, [w](uint8_t* row) {
    int i = 0, j = w - 1;
    // Four pixels from each end at a time: 12 bytes moved as a 64- and a 32-bit piece.
    for (; j - i >= 7; i += 4, j -= 4) {
      uint8_t a[12], b[12];
      std::memcpy(a, row + 3 * i, 12);
      std::memcpy(b, row + 3 * (j - 3), 12);
      uint8_t ra[12], rb[12];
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

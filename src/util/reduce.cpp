// Colour reduction kernels: ordered dither and error diffusion to 8 bits, row resampling, and the
// histogram and boxes of the optimised palette.
#include <cstring>

#include "kernels.h"

namespace tovixutl {
namespace {

// Turns rows of blue, green, red pixels into 8-bit palette indexes or into rows of another width,
// and derives a palette from an image. Dithering needs no colour search, because the bits it
// produces are the level numbers of the fixed palette. Diffusion looks each wanted colour up in a
// cell map, which has to be built from the same quads beforehand. The palette work takes two
// calls: the first fills the histogram and the boxes, the second averages the colours in them.
// Callers own the buffers, and nothing but constant tables outlives a call.
constexpr uint8_t kLevels8[8] = {0, 40, 80, 120, 160, 192, 224, 255};
constexpr uint8_t kLevels4[4] = {0, 96, 176, 255};

// 2 x Bayer - 15, indexed [memory row mod 4][pixels left in the row mod 4].
constexpr int kDither[4][4] = {
    {-15, 1, -11, 5},
    {9, -7, 13, -3},
    {-9, 7, -13, 3},
    {15, -1, 11, -5},
};

constexpr int Clamp255(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

// Per matrix cell, per channel, the bits that a channel value contributes to the palette index:
// green's top three bits in 7..5, red's in 4..2, blue's top two in 1..0.
struct DitherTables {
  uint8_t t[4][4][3][256];  // [row][column][blue, green, red][value]
};

constexpr DitherTables MakeDitherTables() {
  DitherTables d{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Grey 100 in cell [0][0], where k is -15: blue 70 >> 6 = 1, green 115 & 0xE0 = 96, red (85
      // & 0xE0) >> 3 = 8. The index is 105, which the fixed palette shows as blue 96, green 120,
      // red 80.
      const int k = kDither[r][c];
      for (int v = 0; v < 256; ++v) {
        // Blue has steps of 64 where the others have 32, so its offset is doubled. Green takes the
        // offset with the opposite sign: a cell that raises red and blue lowers green.
        d.t[r][c][0][v] = (uint8_t)(Clamp255(v + 2 * k) >> 6);
        d.t[r][c][1][v] = (uint8_t)(Clamp255(v - k) & 0xE0);
        d.t[r][c][2][v] = (uint8_t)((Clamp255(v + k) & 0xE0) >> 3);
      }
    }
  return d;
}

constexpr DitherTables kDitherTables = MakeDitherTables();

inline uint8_t DitherPixel(const uint8_t (*lut)[3][256], int phase, uint8_t b, uint8_t g,
                           uint8_t r) {
  // The three table values occupy separate bits, so OR joins them without carries.
  return lut[phase][0][b] | lut[phase][1][g] | lut[phase][2][r];
}

// Same-width dither of one row: the matrix column depends on the distance from the row's end.
void DitherRowSameWidth(const uint8_t* s, uint8_t* d, int outW, int inW,
                        const uint8_t (*lut)[3][256]) {
  // The widths may differ a little here, since a step of 128 is a rounded ratio: 1000 to 1003
  // pixels still gives (128384 + 500) / 1000 = 128.
  const int direct = outW < inW ? outW : inW;
  int x = 0;
  // Phases run (outW - x) & 3: after the first pixel that brings them into step, four at a time.
  const int head = (outW & 3) == 0 ? 0 : (outW & 3);
  // With outW = 10 the two head pixels have phases 2 and 1, and the groups of four start at phase
  // 0. A short input row can end the loop early; the last loops then work out the phase for each
  // pixel.
  for (; x < head && x < direct; ++x, s += 3) d[x] = DitherPixel(lut, (outW - x) & 3, s[0], s[1], s[2]);
  // Here (outW - x) % 4 == 0, so the next four pixels have phases 0, 3, 2, 1.
  for (; x + 4 <= direct; x += 4, s += 12) {
    d[x] = DitherPixel(lut, 0, s[0], s[1], s[2]);
    d[x + 1] = DitherPixel(lut, 3, s[3], s[4], s[5]);
    d[x + 2] = DitherPixel(lut, 2, s[6], s[7], s[8]);
    d[x + 3] = DitherPixel(lut, 1, s[9], s[10], s[11]);
  }
  for (; x < direct; ++x, s += 3) d[x] = DitherPixel(lut, (outW - x) & 3, s[0], s[1], s[2]);
  // Output pixels beyond the input row repeat its last pixel.
  if (x < outW) {
    // s stands just past the last input pixel, and inW is at least 1 here, so s - 3 is inside the
    // row. The colour repeats but the phase goes on, so the indexes may still vary.
    const uint8_t* l = s - 3;
    for (; x < outW; ++x) d[x] = DitherPixel(lut, (outW - x) & 3, l[0], l[1], l[2]);
  }
}

}  // namespace

void FixedPaletteQuads(uint8_t* q) {
  for (int i = 0; i < 256; ++i, q += 4) {
    q[0] = kLevels4[i & 3];
    // Undoes the index layout of the dither tables: green in the top three bits, red in the middle
    // three, blue in the low two.
    q[1] = kLevels8[i >> 5];
    q[2] = kLevels8[(i >> 2) & 7];
    q[3] = 0;
  }
}

bool DitherRows(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                size_t dstStride, int h, const Progress& pr) {
  pr.Report(0, h);
  bool stopped = false;
  if (inW > 0 && outW > 0) {
    const int32_t step = ResampleStep(inW, outW);
    for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride) {
      const uint8_t(*lut)[3][256] = kDitherTables.t[y & 3];
      if (step == 128) {
        DitherRowSameWidth(src, dst, outW, inW, lut);
      } else {
        uint8_t* d = dst;
        // Counts down with the emitted pixels, so remaining & 3 is the same distance from the
        // row's end that the same-width path uses.
        int remaining = outW;
        ResampleRow(src, inW, outW, step, [&](uint8_t b, uint8_t g, uint8_t r) {
          *d++ = DitherPixel(lut, remaining & 3, b, g, r);
          --remaining;
        });
      }
      // Asked after every 16th row, starting with row 0, once that row is written. A nonzero
      // answer leaves the later rows untouched.
      if ((y & 15) == 0 && pr.Report(y, h)) {
        stopped = true;
        break;
      }
    }
  } else {
    // Without pixels there is nothing to write, but the procedure gets the same sequence of
    // reports and can still stop it.
    for (int y = 0; y < h; ++y)
      if ((y & 15) == 0 && pr.Report(y, h)) {
        stopped = true;
        break;
      }
  }
  pr.Report(h, h);
  return stopped;
}

void BuildInverseMap(const uint8_t* quads, int n, uint8_t* map) {
  // At least one entry is read even for n = 0, and more than 256 would overrun the local tables.
  if (n < 1) n = 1;
  if (n > 256) n = 256;
  // Squared quarter-differences per entry for one channel and one cell level.
  uint16_t dr[256], dg[256], db[16][256], drg[256], dist[256];
  for (int b = 0; b < 16; ++b)
    for (int k = 0; k < n; ++k) {
      // Quartering keeps a difference within -64 to 63, so a square is at most 4096 and the sum of
      // three at most 12288, which fits 16 bits. The factor 17 spreads the levels 0 to 15 over 0
      // to 255.
      const int v = (quads[4 * k + 0] - 17 * b) >> 2;
      db[b][k] = (uint16_t)(v * v);
    }
  for (int r = 0; r < 16; ++r) {
    for (int k = 0; k < n; ++k) {
      const int v = (quads[4 * k + 2] - 17 * r) >> 2;
      dr[k] = (uint16_t)(v * v);
    }
    for (int g = 0; g < 32; ++g) {
      // Spreads the 32 green levels over the full range: level 31 gives 1023 / 4 = 255.
      const int G = 33 * g / 4;
      for (int k = 0; k < n; ++k) {
        const int v = (quads[4 * k + 1] - G) >> 2;
        dg[k] = (uint16_t)(v * v);
        drg[k] = (uint16_t)(dr[k] + dg[k]);
      }
      // Each run of blue cells starts from entry 0, so ties at its first cell go to that entry.
      int best = 0;
      for (int b = 0; b < 16; ++b) {
        uint16_t m = 0xFFFF;
        for (int k = 0; k < n; ++k) {
          dist[k] = (uint16_t)(drg[k] + db[b][k]);
          m = dist[k] < m ? dist[k] : m;
        }
        // Scanning upward and taking strictly smaller distances keeps the previous cell's choice
        // on a tie with it, and otherwise finds the lowest index at the minimum.
        if (m < dist[best]) {
          int k = 0;
          while (dist[k] != m) ++k;
          best = k;
        }
        map[r * 512 + g * 16 + b] = (uint8_t)best;
      }
    }
  }
}

bool DiffuseRows(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                 size_t dstStride, int h, const uint8_t* quads, const uint8_t* map,
                 int16_t* errRow, const Progress& pr) {
  pr.Report(0, h);
  bool stopped = false;
  // ResampleStep divides by inW, so it is not called for empty rows; the 128 is then not used.
  const int32_t step = (inW > 0 && outW > 0) ? ResampleStep(inW, outW) : 128;
  // The error passed to the right is not reset between rows: what the last pixel leaves enters the
  // first pixel of the next row.
  int16_t eB = 0, eG = 0, eR = 0;
  for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride) {
    if (inW > 0 && outW > 0) {
      uint8_t* d = dst;
      int16_t* q = errRow;
      auto pixel = [&](uint8_t b, uint8_t g, uint8_t r) {
        // q still holds what the pixel above left in this column; it is read here before the new
        // share for the row below replaces it.
        const int wantB = (int16_t)(eB + b + q[0]);
        const int wantG = (int16_t)(eG + g + q[1]);
        const int wantR = (int16_t)(eR + r + q[2]);
        const int cB = Clamp255(wantB), cG = Clamp255(wantG), cR = Clamp255(wantR);
        // The same cell layout as BuildInverseMap: 4 bits of red, 5 of green, 4 of blue. White
        // gives 15 * 512 + 31 * 16 + 15 = 8191, the last cell.
        const uint8_t k = map[(cR >> 4) * 512 + (cG >> 3) * 16 + (cB >> 4)];
        *d++ = k;
        const uint8_t* p = quads + 4 * k;
        // The error is taken from the unclamped value. Half goes right and a quarter down: wanting
        // 100 and getting 80 passes on 10 and 5, and the rest is dropped.
        eB = (int16_t)((wantB - p[0]) >> 1);
        eG = (int16_t)((wantG - p[1]) >> 1);
        eR = (int16_t)((wantR - p[2]) >> 1);
        q[0] = (int16_t)(eB >> 1);
        q[1] = (int16_t)(eG >> 1);
        q[2] = (int16_t)(eR >> 1);
        q += 3;
      };
      if (step == 128) {
        const int direct = outW < inW ? outW : inW;
        const uint8_t* s = src;
        for (int x = 0; x < direct; ++x, s += 3) pixel(s[0], s[1], s[2]);
        // The last input pixel is repeated, but each copy takes part in the diffusion and may get
        // another index.
        for (int x = direct; x < outW; ++x) pixel(s[-3], s[-2], s[-1]);
      } else {
        ResampleRow(src, inW, outW, step, pixel);
      }
    }
    if ((y & 15) == 0 && pr.Report(y, h)) {
      stopped = true;
      break;
    }
  }
  pr.Report(h, h);
  return stopped;
}

bool ResampleRows24(const uint8_t* src, int inW, size_t srcStride, uint8_t* dst, int outW,
                    size_t dstStride, int h, const Progress& pr) {
  pr.Report(0, h);
  bool stopped = false;
  const int32_t step = (inW > 0 && outW > 0) ? ResampleStep(inW, outW) : 128;
  for (int y = 0; y < h; ++y, src += srcStride, dst += dstStride) {
    if (inW > 0 && outW > 0) {
      if (step == 128) {
        const int direct = outW < inW ? outW : inW;
        std::memcpy(dst, src, (size_t)direct * 3);
        for (int x = direct; x < outW; ++x) std::memcpy(dst + 3 * x, src + 3 * (inW - 1), 3);
      } else {
        uint8_t* d = dst;
        ResampleRow(src, inW, outW, step, [&](uint8_t a, uint8_t b, uint8_t c) {
          d[0] = a;
          d[1] = b;
          d[2] = c;
          d += 3;
        });
      }
    }
    if ((y & 15) == 0 && pr.Report(y, h)) {
      stopped = true;
      break;
    }
  }
  pr.Report(h, h);
  return stopped;
}

// --- Optimised palette ---------------------------------------------------------------------

namespace {
enum { kRed = 0, kGreen = 1, kBlue = 2 };
// Histogram cell = blue * 1024 + green * 32 + red, 5-bit levels.
constexpr int kCellStride[3] = {1, 32, 1024};

// Counts the pixels of one slice of the box: channel ch fixed at level, the other two channels
// over their full ranges in the box.
uint32_t PlaneSum(const uint32_t* hist, const ColourBox& b, int ch, int level) {
  const int c1 = (ch + 1) % 3, c2 = (ch + 2) % 3;
  const uint32_t* base = hist + level * kCellStride[ch];
  uint32_t s = 0;
  for (int u = b.lo[c1]; u <= b.hi[c1]; ++u)
    for (int v = b.lo[c2]; v <= b.hi[c2]; ++v) s += base[u * kCellStride[c1] + v * kCellStride[c2]];
  return s;
}

// Cuts box i before level c. The lower part stays at i, trimmed to its occupied levels, and the
// upper part is appended untrimmed. An empty lower part keeps its range with a count of 0.
void GridSplit(const uint32_t* hist, ColourBox* boxes, int& count, int i, int ch, int c) {
  ColourBox& b = boxes[i];
  uint32_t running = 0;
  int first = -1, last = -1;
  for (int level = b.lo[ch]; level < c; ++level) {
    const uint32_t s = PlaneSum(hist, b, ch, level);
    running += s;
    if (s) {
      if (first < 0) first = level;
      last = level;
    }
  }
  // Copied while b still has its old upper end, which the new box needs.
  ColourBox n = b;
  n.lo[ch] = c;
  n.count = b.count - running;
  if (running) {
    b.count = running;
    b.lo[ch] = first;
    b.hi[ch] = last;
  } else {
    b.hi[ch] = c - 1;
    b.count = 0;
  }
  boxes[count++] = n;
}

// Moves whole levels into the lower part until it holds at least half the pixels, dropping empty
// levels at the bottom. The caller passes boxes of 2 or more pixels, so half is at least 1 and the
// loop runs.
void MedianSplit(const uint32_t* hist, ColourBox* boxes, int& count, int i, int ch) {
  ColourBox& b = boxes[i];
  const uint32_t half = b.count >> 1;
  uint32_t running = 0, s = 0;
  int level = b.lo[ch];
  while (running < half && level <= b.hi[ch]) {
    s = PlaneSum(hist, b, ch, level);
    running += s;
    if (running == 0) b.lo[ch] = level + 1;
    ++level;
  }
  int c = level;
  // The walk used up the box, so the last level goes back to keep a range for the upper part.
  // Counts 1, 1, 8 on levels 0 to 2 have half = 5: the walk ends at 3, and the cut becomes 2 with
  // 2 pixels below and 8 above.
  if (c > b.hi[ch]) {
    --c;
    running -= s;
  }
  ColourBox n = b;
  n.lo[ch] = c;
  n.count = b.count - running;
  b.hi[ch] = c - 1;
  b.count = running;
  boxes[count++] = n;
}
}  // namespace

int OptPaletteBoxes(const uint8_t* src, int w, int h, size_t stride, int nWanted, uint32_t* hist,
                    ColourBox* boxes, const Progress& pr) {
  const int total = 2 * h;
  pr.Report(0, total);
  for (int y = 0; y < h; ++y, src += stride) {
    const uint8_t* p = src;
    for (int x = 0; x < w; ++x, p += 3)
      ++hist[((p[0] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[2] >> 3)];
    if ((y & 15) == 0) pr.Report(y, total);
  }
  // A counter stops at 65535 and the pixels beyond are not counted; that is the same as capping
  // the full counts afterwards.
  uint32_t counted = 0;
  // With the cap the total is at most 32768 * 65535 = 2147450880, so 32 bits hold it.
  for (int i = 0; i < kHistCells; ++i) {
    if (hist[i] > 65535) hist[i] = 65535;
    counted += hist[i];
  }

  const int div = nWanted > 0 ? nWanted : 1;
  // The histogram fills the first half of the progress range and the boxes the second. Answers are
  // ignored, so this work cannot be stopped.
  auto report = [&](int count) {
    if (count % 4 == 0) pr.Report(h + (int)((int64_t)h * count / div), total);
  };

  boxes[0] = ColourBox{{0, 0, 0}, {31, 31, 31}, counted};
  int count = 1;
  // A box is looked at again until no channel spans more than 9 levels, and appended boxes get
  // their turn as count grows. Each channel is cut at 8, 16 and 24, so this ends with 4 * 4 * 4 =
  // 64 boxes, empty ones included, however small nWanted is.
  for (int i = 0; i < count;) {
    report(count);
    const ColourBox& b = boxes[i];
    if (b.hi[kGreen] - b.lo[kGreen] > 8)
      GridSplit(hist, boxes, count, i, kGreen, b.lo[kGreen] + 8);
    else if (b.hi[kRed] - b.lo[kRed] > 8)
      GridSplit(hist, boxes, count, i, kRed, b.lo[kRed] + 8);
    else if (b.hi[kBlue] - b.lo[kBlue] > 8)
      GridSplit(hist, boxes, count, i, kBlue, b.lo[kBlue] + 8);
    else
      ++i;
  }

  // With nWanted up to 74 the limit is at most 64, which the grid has already reached, so no
  // median split follows.
  int64_t limit = (int64_t)nWanted - 10;
  if (limit > kMaxBoxes) limit = kMaxBoxes;
  // Marks boxes too narrow to split. A marked box is never changed again, so the mark stays right,
  // and without it the same box would be picked forever.
  bool excluded[kMaxBoxes] = {};
  while (count < limit) {
    report(count);
    int best = -1;
    for (int i = 0; i < count; ++i)
      if (!excluded[i] && (best < 0 || boxes[i].count > boxes[best].count)) best = i;
    // The fullest candidate has at most one pixel, so no other is worth splitting either.
    if (best < 0 || boxes[best].count <= 1) break;
    const ColourBox& b = boxes[best];
    const int dr = b.hi[kRed] - b.lo[kRed];
    const int dg = b.hi[kGreen] - b.lo[kGreen];
    const int db = b.hi[kBlue] - b.lo[kBlue];
    int ch;
    bool splittable;
    // The widest channel is cut, with green winning ties and then red. Green may be cut between
    // two levels, while red and blue need at least three.
    if (dg >= dr && dg >= db) {
      ch = kGreen;
      splittable = dg != 0;
    } else if (dr >= db) {
      ch = kRed;
      splittable = dr >= 2;
    } else {
      ch = kBlue;
      splittable = db >= 2;
    }
    if (!splittable) {
      excluded[best] = true;
      continue;
    }
    MedianSplit(hist, boxes, count, best, ch);
  }
  pr.Report(total, total);
  return count;
}

void OptPaletteColours(const uint32_t* hist, const ColourBox* boxes, int count, uint8_t* rgb) {
  // Eight corners of the colour cube come first, with bit 0 of k for red, bit 1 for green and bit
  // 2 for blue, then a mid grey.
  for (int k = 0; k < 8; ++k, rgb += 3) {
    rgb[0] = (k & 1) ? 255 : 0;
    rgb[1] = (k & 2) ? 255 : 0;
    rgb[2] = (k & 4) ? 255 : 0;
  }
  rgb[0] = rgb[1] = rgb[2] = 127;
  rgb += 3;
  for (int i = 0; i < count; ++i, rgb += 3) {
    const ColourBox& b = boxes[i];
    if (b.count > 0) {
      uint64_t s[3] = {0, 0, 0};
      for (int bl = b.lo[kBlue]; bl <= b.hi[kBlue]; ++bl)
        for (int g = b.lo[kGreen]; g <= b.hi[kGreen]; ++g)
          for (int r = b.lo[kRed]; r <= b.hi[kRed]; ++r) {
            const uint64_t c = hist[bl * 1024 + g * 32 + r];
            s[kRed] += c * r;
            s[kGreen] += c * g;
            s[kBlue] += c * bl;
          }
      // The mean level is scaled by 8.25, so that level 31 gives 255 and still fits a byte. Four
      // pixels at level 10 give (320 + 10) / 4 = 82.
      for (int ch = 0; ch < 3; ++ch) rgb[ch] = (uint8_t)((8 * s[ch] + (s[ch] >> 2)) / b.count);
    } else {
      for (int ch = 0; ch < 3; ++ch) {
        // An empty box has no mean and takes the middle of its range on the same scale: levels 8
        // to 15 give m = 23 and 92 + 2 = 94.
        const int m = b.lo[ch] + b.hi[ch];
        rgb[ch] = (uint8_t)(m * 4 + (m >> 3));
      }
    }
  }
}

}  // namespace tovixutl

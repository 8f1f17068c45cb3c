// The exports of TOVIXUTL: a thin layer that locks the caller's blocks, allocates the results,
// calls the kernels and reports the status (see tovixutl.h for the rules).
#include "tovixutl.h"

#include <cstring>

#include "GlobalMemory.h"
#include "kernels.h"

using namespace tovixutl;

namespace {

// kNoLock also stands for a block that locks but is smaller than its picture needs. mkOptPalette
// and the Turn functions use -1 for their own purposes.
enum { kDone = 0, kStopped = 1, kNoMemory = 4, kNoLock = 5 };
constexpr size_t kInfo8Bytes = 40 + 256 * 4;

// A lock held for the scope of a call. The blocks the library allocates are TGlobalBlocks, freed
// at the end of their scope unless handed to the caller, and declared before the locks on them.
using Lock = TGlobalLock<uint8_t>;

// A picture without rows needs 0 bytes and so passes with a block of any size.
bool Holds(HGLOBAL h, int64_t bytes) { return bytes <= 0 || (int64_t)GlobalSize(h) >= bytes; }

// A negative height counts as no rows, so the sizes computed from it become 0 instead of negative.
int Rows(int h) { return h > 0 ? h : 0; }

// The blocks are moveable, so the handle has to be locked before its bytes can be reached. A
// negative size is refused here because the cast to SIZE_T would turn it into a huge one.
HGLOBAL Alloc(int64_t bytes, bool zero) {
  if (bytes < 0) return nullptr;
  return GlobalAlloc(GMEM_MOVEABLE | (zero ? GMEM_ZEROINIT : 0), (SIZE_T)bytes);
}

// What the library reads from a caller's header. Fields beyond the block read as 0.
struct Header {
  int w = 0, h = 0, depth = 0;
  int32_t xPels = 0, yPels = 0;
  uint8_t quads[256 * 4] = {};  // colour table; entries beyond the block are black
};

// Returns false when the block cannot be locked; a short block is still accepted. The colours are
// copied on request, for callers that look pixels up in them.
bool ReadHeader(HGLOBAL info, Header* hd, bool withColours) {
  Lock l(info);
  if (!l) return false;
  uint8_t raw[40] = {};
  const size_t size = GlobalSize(info);
  std::memcpy(raw, l.get(), size < 40 ? size : 40);
  BITMAPINFOHEADER bi;
  std::memcpy(&bi, raw, 40);
  // Width and height are the low 16 bits read as signed: 65537 becomes 1 and 40000 becomes -25536.
  // A negative height then counts as no rows in Rows.
  hd->w = (int16_t)(bi.biWidth & 0xFFFF);
  hd->h = (int16_t)(bi.biHeight & 0xFFFF);
  hd->depth = bi.biBitCount;
  hd->xPels = bi.biXPelsPerMeter;
  hd->yPels = bi.biYPelsPerMeter;
  // The colour table is taken to start right after the 40 bytes; biSize is not consulted.
  if (withColours && size > 40) {
    const size_t n = size - 40 < sizeof hd->quads ? size - 40 : sizeof hd->quads;
    std::memcpy(hd->quads, l.get() + 40, n);
  }
  return true;
}

// Writes 40 bytes at p; pels is the resolution for both axes. With 8 bits, a clrUsed of 0 means
// all 256 colours.
void FillInfoHeader(uint8_t* p, int w, int h, int depth, DWORD clrUsed, LONG pels) {
  BITMAPINFOHEADER bi = DibHeader(w, h, depth);
  bi.biXPelsPerMeter = pels;
  bi.biYPelsPerMeter = pels;
  bi.biClrUsed = clrUsed;
  bi.biClrImportant = clrUsed;
  std::memcpy(p, &bi, 40);
}

// The 1064-byte header of an 8-bit result: the fixed palette (palette 0) or the first n RGB
// triples of the palette array.
int Make8bitInfo(int w, int h, HGLOBAL palette, int n, HGLOBAL* out) {
  *out = nullptr;
  // Zeroed, so palette entries that are not filled below stay black and the fourth byte of each
  // entry is 0.
  TGlobalBlock hdr(Alloc(kInfo8Bytes, true));
  if (!hdr) return kNoMemory;
  Lock l(hdr.get());
  if (!l) return kNoLock;
  uint8_t* q = l.get() + 40;
  DWORD used = 0;
  if (palette) {
    Lock pl(palette);
    if (!pl) return kNoLock;
    const int64_t avail = (int64_t)GlobalSize(palette) / 3;
    // The count is held to 0 to 256 and then to the whole triples in the block: n = 16 with a
    // 30-byte block gives 10 colours.
    int64_t count = n < 0 ? 0 : (n > 256 ? 256 : n);
    if (count > avail) count = avail;
    for (int64_t i = 0; i < count; ++i) {
      // The palette array holds red, green, blue; an RGBQUAD starts with blue, so the ends are
      // swapped.
      q[4 * i + 0] = pl.get()[3 * i + 2];
      q[4 * i + 1] = pl.get()[3 * i + 1];
      q[4 * i + 2] = pl.get()[3 * i + 0];
    }
    used = (DWORD)count;
  } else {
    FixedPaletteQuads(q);
  }
  FillInfoHeader(l.get(), w, h, 8, used, 0);
  // Unlocked before the release, so the caller receives a block without a lock count left on it.
  l.Unlock();
  *out = hdr.Release();
  return kDone;
}

// Ordinals 1 and 2: header first, then the bits; dither (palette unused) or diffusion.
int Reduce(bool diffuse, HGLOBAL bits24, HGLOBAL info, int outWidth, HGLOBAL* outBits,
           HGLOBAL* outInfo, HGLOBAL palette, int nColours, ProgressProc proc, LONG_PTR data) {
  *outBits = nullptr;
  *outInfo = nullptr;
  // The header is made and handed over before the bits are allocated, so *outInfo is already set
  // when a later step returns kNoMemory or kNoLock.
  Header hd;
  if (!ReadHeader(info, &hd, false)) return kNoLock;
  HGLOBAL hdr;
  // The header starts with the source width; the output width is written into it after the kernel
  // has run.
  const int st = Make8bitInfo(hd.w, hd.h, diffuse ? palette : nullptr, nColours, &hdr);
  if (st) return st;
  *outInfo = hdr;
  const int rows = Rows(hd.h);
  const int64_t srcStride = DibStride(hd.w, 24), dstStride = DibStride(outWidth, 8);
  // The 4 extra bytes keep the request above 0 when there are no rows, since a moveable block of
  // size 0 has no memory to lock.
  TGlobalBlock bits(Alloc(dstStride * rows + 4, false));
  if (!bits) return kNoMemory;
  TGlobalBlock map(diffuse ? Alloc(8192, false) : nullptr);
  // Three 16-bit errors for each output pixel, zeroed as DiffuseRows requires: a width of 100 asks
  // for 606 bytes, the last 6 being spare.
  TGlobalBlock err(diffuse ? Alloc(6 * (int64_t)(outWidth > 0 ? outWidth : 0) + 6, true) : nullptr);
  if (diffuse && (!map || !err)) return kNoMemory;
  bool stopped;
  {
    // Declared after the blocks and in an inner scope, so the locks are gone before a block is
    // freed or released. ml and el stay empty when dithering.
    Lock s(bits24), d(bits.get()), hl(hdr), ml, el;
    // The map and error locks are taken inside the condition, so the dither path, which has no
    // such blocks, does not fail on them.
    if (!s || !d || !hl || (diffuse && (!(ml = Lock(map.get())) || !(el = Lock(err.get())))) ||
        !Holds(bits24, srcStride * rows))
      return kNoLock;
    const Progress pr{proc, data};
    if (diffuse) {
      BITMAPINFOHEADER bi;
      std::memcpy(&bi, hl.get(), 40);
      const uint8_t* quads = hl.get() + 40;
      // The number of colours comes back from the header, where Make8bitInfo stored the clamped
      // count; 0 stands for the full 256.
      BuildInverseMap(quads, bi.biClrUsed ? (int)bi.biClrUsed : 256, ml.get());
      stopped = DiffuseRows(s.get(), hd.w, (size_t)srcStride, d.get(), outWidth, (size_t)dstStride,
                            hd.h, quads, ml.get(), reinterpret_cast<int16_t*>(el.get()), pr);
    } else {
      stopped = DitherRows(s.get(), hd.w, (size_t)srcStride, d.get(), outWidth, (size_t)dstStride,
                           hd.h, pr);
    }
    // After a stop the header is left with the source width.
    if (!stopped && outWidth != hd.w) {
      BITMAPINFOHEADER bi;
      std::memcpy(&bi, hl.get(), 40);
      bi.biWidth = outWidth;
      bi.biSizeImage = (DWORD)(dstStride * rows);
      std::memcpy(hl.get(), &bi, 40);
    }
  }
  *outBits = bits.Release();
  // A stopped run still hands its bits to the caller, along with the header.
  return stopped ? kStopped : kDone;
}

// Rotations and transposition: both blocks locked and large enough, or status 5.
template <class Kernel>
int Turn(int w, int h, int depth, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data,
         Kernel kernel) {
  // The result has the sides swapped, so its size uses h as the width: 100 x 50 at 24 bits needs
  // 300 * 50 = 15000 bytes, its result 152 * 100 = 15200.
  Lock s(src), d(dst);
  if (!s || !d || !Holds(src, DibStride(w, depth) * Rows(h)) ||
      !Holds(dst, DibStride(h, depth) * Rows(w)))
    return kNoLock;
  // A stop is reported as -1 here, not as kStopped.
  return kernel(s.get(), d.get(), Progress{proc, data}) ? -1 : 0;
}

// The kernel's outcome is not passed on: once the block is locked and large enough, the result is
// kDone.
template <class Kernel>
int InPlace(int64_t stride, int h, HGLOBAL bits, Kernel kernel) {
  Lock l(bits);
  if (!l || !Holds(bits, stride * Rows(h))) return kNoLock;
  kernel(l.get());
  return kDone;
}

// 32-bit words of a row of rowBits bits.
int64_t Words(int64_t rowBits) { return DibStride(rowBits, 1) / 4; }

// A copy of a block's first `bytes` bytes, for copies of a block into itself.
HGLOBAL Snapshot(const uint8_t* p, int64_t bytes) {
  // At least 1 byte, so that an empty source still gives a handle; LockSource takes a null one as
  // lack of memory.
  TGlobalBlock h(Alloc(bytes > 0 ? bytes : 1, false));
  if (!h) return nullptr;
  {
    Lock l(h.get());
    if (!l) return nullptr;
    if (bytes > 0) std::memcpy(l.get(), p, (size_t)bytes);
  }
  // The handle now belongs to the caller, which puts it in a TGlobalBlock to have it freed.
  return h.Release();
}

}  // namespace

extern "C" {

int __cdecl c24bto8b(HGLOBAL bits24, HGLOBAL info, int outWidth, HGLOBAL* outBits,
                     HGLOBAL* outInfo, ProgressProc proc, LONG_PTR data) {
  return Reduce(false, bits24, info, outWidth, outBits, outInfo, nullptr, 0, proc, data);
}

int __cdecl c24bto8b_e(HGLOBAL bits24, HGLOBAL info, int outWidth, HGLOBAL* outBits,
                       HGLOBAL* outInfo, HGLOBAL palette, int nColours, ProgressProc proc,
                       LONG_PTR data) {
  return Reduce(true, bits24, info, outWidth, outBits, outInfo, palette, nColours, proc, data);
}

// Returns the number of palette entries, or -1 for any failure.
int __cdecl mkOptPalette(int w, int h, HGLOBAL bits24, HGLOBAL* palette, int nWanted,
                         ProgressProc proc, LONG_PTR data) {
  // OptPaletteBoxes counts into the histogram and so needs it zeroed; the boxes below need no such
  // start.
  TGlobalBlock hist(Alloc(kHistCells * sizeof(uint32_t), true));
  if (!hist) return -1;
  TGlobalBlock boxes(Alloc(kMaxBoxes * sizeof(ColourBox), false));
  if (!boxes) return -1;
  Lock s(bits24), hl(hist.get()), bl(boxes.get());
  const int64_t stride = DibStride(w, 24);
  if (!s || !hl || !bl || !Holds(bits24, stride * Rows(h))) return -1;
  uint32_t* cells = reinterpret_cast<uint32_t*>(hl.get());
  ColourBox* b = reinterpret_cast<ColourBox*>(bl.get());
  const int count = OptPaletteBoxes(s.get(), w, h, (size_t)stride, nWanted, cells, b, Progress{proc, data});
  // The caller's old palette is freed once the boxes are known. Failures before this point leave
  // it untouched; those after it leave *palette null. On entry *palette must therefore be null or
  // a global handle that may be freed.
  if (*palette) GlobalFree(*palette);
  *palette = nullptr;
  // OptPaletteColours writes 9 + count triples, 3 * count + 27 bytes; 3 bytes are spare.
  TGlobalBlock out(Alloc((int64_t)count * 3 + 30, false));
  if (!out) return -1;
  {
    Lock ol(out.get());
    if (!ol) return -1;
    OptPaletteColours(cells, b, count, ol.get());
  }
  *palette = out.Release();
  return count + 9;
}

int __cdecl aspect_conv(int width, int height, int outWidth, HGLOBAL bits24, HGLOBAL* outBits,
                        ProgressProc proc, LONG_PTR data) {
  *outBits = nullptr;
  const int rows = Rows(height);
  const int64_t srcStride = DibStride(width, 24), dstStride = DibStride(outWidth, 24);
  TGlobalBlock bits(Alloc(dstStride * rows + 4, false));
  if (!bits) return kNoMemory;
  bool stopped;
  {
    Lock s(bits24), d(bits.get());
    if (!s || !d || !Holds(bits24, srcStride * rows)) return kNoLock;
    stopped = ResampleRows24(s.get(), width, (size_t)srcStride, d.get(), outWidth,
                             (size_t)dstStride, height, Progress{proc, data});
  }
  *outBits = bits.Release();
  // As in Reduce, the bits go to the caller even when the run was stopped.
  return stopped ? kStopped : kDone;
}

int __cdecl size_conv(unsigned short wantW, unsigned short wantH, HGLOBAL* outBits,
                      HGLOBAL* outInfo, HGLOBAL bits, HGLOBAL info, ProgressProc proc,
                      LONG_PTR data) {
  *outBits = nullptr;
  Header hd;
  // The colour table is needed here, because sources of 8 bits or fewer are expanded through it.
  if (!ReadHeader(info, &hd, true)) return kNoLock;
  SizeConvPlan plan;
  // A result with a side too long to describe is reported with the same status as lack of memory.
  if (!PlanSizeConv(hd.w, hd.h, hd.depth, wantW, wantH, &plan)) return kNoMemory;
  const int64_t rawBytes = (int64_t)plan.rawBytes, sumBytes = 6 * (int64_t)plan.cols,
                bufBytes = 3 * (int64_t)plan.rowCols;
  // One zeroed block holds three buffers: the 64-bit raw sums first, for their alignment, then the
  // 16-bit column sums, then the row buffer. The last 8 bytes include the slack SourceValues
  // writes into. An 8-bit source 100 wide with fy = 64 takes 2848 + 1548 + 300 + 8 = 4704 bytes.
  TGlobalBlock line(Alloc(rawBytes + sumBytes + bufBytes + 8, true));
  if (!line) return kNoMemory;
  // Not zeroed: SizeConvRun clears the row padding and the rows it did not produce.
  TGlobalBlock out(Alloc((int64_t)plan.dstStride * plan.oh + 4, false));
  if (!out) return kNoMemory;
  {
    Lock s(bits), d(out.get()), ll(line.get());
    // With rowCols 0 no source row is read, so the size of the source block does not matter,
    // though it must still lock.
    if (!s || !d || !ll || (plan.rowCols > 0 && !Holds(bits, (int64_t)plan.srcStride * plan.h)))
      return kNoLock;
    uint64_t* raw = reinterpret_cast<uint64_t*>(ll.get());
    uint16_t* sums = reinterpret_cast<uint16_t*>(ll.get() + rawBytes);
    // Unlike Reduce and aspect_conv, a stop gives no picture: out is freed, *outBits stays null
    // and *outInfo is not written.
    if (SizeConvRun(plan, s.get(), hd.quads, d.get(), sums, raw, ll.get() + rawBytes + sumBytes,
                    Progress{proc, data}))
      return kStopped;
  }
  TGlobalBlock hdr(Alloc(40, true));
  if (!hdr) return kNoMemory;
  {
    Lock hl(hdr.get());
    if (!hl) return kNoLock;
    FillInfoHeader(hl.get(), plan.ow, plan.oh, 24, 0, 3800);
  }
  *outBits = out.Release();
  *outInfo = hdr.Release();
  return kDone;
}

// Fits the picture into the box with its proportions kept, and replaces both handles. The input
// blocks are consumed whatever the outcome; on failure both handles come back null.
int __cdecl adjustPreview(int boxW, int boxH, HGLOBAL* bits, HGLOBAL* info) {
  Header hd;
  const bool read = ReadHeader(*info, &hd, false);
  int st = kNoLock;
  HGLOBAL nb = nullptr, nh = nullptr;
  if (read) {
    // A pixel is 1/xPels wide and 1/yPels high, so the true proportions are w / xPels to h /
    // yPels, which equals w * yPels to h * xPels.
    int32_t a = hd.yPels, b = hd.xPels;  // a weights the width, b the height
    // Two zeros would keep the doubling below running forever. The loops bring the larger weight
    // into 128 to 256 and roughly keep the ratio, so the products fit in 32 bits: 3800 and 1900
    // become 237 and 118.
    if (a < 0 || b < 0 || (a == 0 && b == 0)) a = b = 1;
    while (a < 128 && b < 128) a *= 2, b *= 2;
    while (a > 256 || b > 256) a >>= 1, b >>= 1;
    if (boxW <= 0) boxW = 1;
    if (boxH <= 0) boxH = 1;
    // The side with the larger ratio fills the box and the other is shortened. For 400 x 200 with
    // weights 128 in a 100 x 100 box, rw = 512 and rh = 256, so boxH becomes 200 * 128 / 512 = 50.
    int32_t rw = hd.w * a / boxW;
    const int32_t rh = hd.h * b / boxH;
    // This one clamp covers both divisions: the first divides by rw, the second is reached when rh
    // is at least rw.
    if (rw <= 0) rw = 1;
    if (rw > rh)
      boxH = hd.h * b / rw;
    else
      boxW = hd.w * a / rh;
    // A very long or flat picture, or a negative side, can bring the computed length to 0 or
    // below.
    if (boxW <= 0) boxW = 1;
    if (boxH <= 0) boxH = 1;
    // Without a progress procedure Report returns 0, so this conversion cannot be stopped.
    st = size_conv((unsigned short)boxW, (unsigned short)boxH, &nb, &nh, *bits, *info, nullptr, 0);
  }
  // Freed after the conversion, which still reads them.
  GlobalFree(*bits);
  GlobalFree(*info);
  *bits = nullptr;
  *info = nullptr;
  if (st == kDone) {
    *bits = nb;
    *info = nh;
  }
  return st;
}

int __cdecl b8_resizeHeight(LONG rowBytes, int rows, int newRows, HGLOBAL* bits) {
  const int64_t stride = DibStride(rowBytes, 8);
  const int64_t nr = Rows(newRows);
  // On failure the old block stays valid and *bits keeps its handle.
  HGLOBAL h = GlobalReAlloc(*bits, (SIZE_T)(nr * stride + 4), GMEM_MOVEABLE);
  if (!h) return kNoMemory;
  *bits = h;
  if (newRows > rows) {
    Lock l(h);
    if (!l) return kNoLock;
    // The added rows lie at the end of the block: going from 10 to 12 rows of 16 bytes clears 32
    // bytes from offset 160.
    const int64_t from = Rows(rows) * stride;
    std::memset(l.get() + from, 0, (size_t)(nr * stride - from));
  }
  return kDone;
}

int __cdecl b8_resizeWidth(int rowBytes, int rows, int newRowBytes, HGLOBAL* bits) {
  // Strides in 32-bit words. Widths that round to the same stride, such as 5 and 7 bytes, leave
  // the block as it is.
  const int64_t n = DibStride(rowBytes, 8) / 4, m = DibStride(newRowBytes, 8) / 4;
  int64_t r = Rows(rows);
  if (m > n) {
    HGLOBAL h = GlobalReAlloc(*bits, (SIZE_T)(4 * m * r + 4), GMEM_MOVEABLE);
    if (!h) return kNoMemory;
    *bits = h;
    Lock l(h);
    if (!l) return kNoLock;
    uint32_t* w = reinterpret_cast<uint32_t*>(l.get());
    // The last row moves first, since each row moves up in memory and would otherwise overwrite
    // rows not yet moved. With n = 2 and m = 3, row 1 goes from word 2 to word 3, into the old row
    // 2.
    for (int64_t row = r - 1; row >= 0; --row) {
      std::memmove(w + row * m, w + row * n, (size_t)(4 * n));
      std::memset(w + row * m + n, 0, (size_t)(4 * (m - n)));
    }
  } else if (m < n) {
    {
      Lock l(*bits);
      if (!l) return kNoLock;
      // Limits the packing to the rows the block really holds.
      const int64_t fit = (int64_t)GlobalSize(*bits) / (4 * n);
      if (r > fit) r = fit;
      uint32_t* w = reinterpret_cast<uint32_t*>(l.get());
      // Packing runs upwards, as each row moves down in memory; row 0 is already in place.
      for (int64_t row = 1; row < r; ++row)
        std::memmove(w + row * m, w + row * n, (size_t)(4 * m));
    }
    // A failed shrink keeps the larger block; the rows are packed already.
    HGLOBAL h = GlobalReAlloc(*bits, (SIZE_T)(4 * m * Rows(rows) + 4), GMEM_MOVEABLE);
    if (h) *bits = h;
  }
  return kDone;
}

int __cdecl b1_movepic(LONG rowBits, int rows, LONG dxBits, int dyRows, HGLOBAL bits) {
  const int64_t words = Words(rowBits);
  return InPlace(4 * words, rows, bits,
                 [&](uint8_t* p) { MoveBits(p, words, Rows(rows), dxBits, dyRows); });
}

namespace {
// Locks the source of a bit copy. A source that is the destination itself is read from a
// snapshot of its rows (snap), so the copy sees the picture as it was.
int LockSource(HGLOBAL src, HGLOBAL dst, const Lock& d, int64_t srcBytes, Lock& s, TGlobalBlock& snap) {
  // The size is checked before the copy, because Snapshot reads srcBytes bytes from the locked
  // destination.
  if (src == dst) {
    if (!Holds(src, srcBytes)) return kNoLock;
    snap.Reset(Snapshot(d.get(), srcBytes));
    if (!snap) return kNoMemory;
    s = Lock(snap.get());
    return kDone;
  }
  s = Lock(src);
  return s && Holds(src, srcBytes) ? kDone : kNoLock;
}
}  // namespace

int __cdecl b1_compopic(LONG dstRowBits, int dstRows, LONG srcRowBits, int srcRows, LONG x, int y,
                        HGLOBAL dst, HGLOBAL src) {
  // Whole words: a row of 100 bits takes 4 words, or 128 bits. That is why the source's width in
  // bits is passed to CompoBits as well.
  const int64_t dw = Words(dstRowBits), sw = Words(srcRowBits);
  const int64_t srcBytes = 4 * sw * Rows(srcRows);
  Lock d(dst);
  if (!d || !Holds(dst, 4 * dw * Rows(dstRows))) return kNoLock;
  // Declared before s, so the lock on the snapshot ends before the snapshot is freed.
  TGlobalBlock snap;
  Lock s;
  if (int rc = LockSource(src, dst, d, srcBytes, s, snap)) return rc;
  if (s) CompoBits(d.get(), dw, Rows(dstRows), s.get(), sw, srcRowBits, Rows(srcRows), x, y);
  return kDone;
}

int __cdecl b1_pickuppic(LONG srcRowBits, int srcRows, LONG x, int y, LONG cutRowBits, int cutRows,
                         HGLOBAL src, HGLOBAL dst) {
  const int64_t sw = Words(srcRowBits), cw = Words(cutRowBits);
  const int64_t srcBytes = 4 * sw * Rows(srcRows);
  Lock d(dst);
  // The destination must already hold the whole cut; it is not allocated here.
  if (!d || !Holds(dst, 4 * cw * Rows(cutRows))) return kNoLock;
  TGlobalBlock snap;
  Lock s;
  if (int rc = LockSource(src, dst, d, srcBytes, s, snap)) return rc;
  if (s) PickupBits(s.get(), sw, Rows(srcRows), x, y, d.get(), cw, Rows(cutRows));
  return kDone;
}

int __cdecl rotateCCW8(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data) {
  // Turn takes the depth in bits, 8, while the kernel takes bytes a pixel, 1.
  return Turn(w, h, 8, src, dst, proc, data, [&](const uint8_t* s, uint8_t* d, const Progress& p) {
    return RotateCCW(1, w, h, s, d, p);
  });
}

int __cdecl rotateCCW24(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data) {
  return Turn(w, h, 24, src, dst, proc, data, [&](const uint8_t* s, uint8_t* d, const Progress& p) {
    return RotateCCW(3, w, h, s, d, p);
  });
}

int __cdecl transpose4(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data) {
  return Turn(w, h, 4, src, dst, proc, data, [&](const uint8_t* s, uint8_t* d, const Progress& p) {
    return Transpose4Bits(w, h, s, d, p);
  });
}

int __cdecl rotateCW8(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data) {
  return Turn(w, h, 8, src, dst, proc, data, [&](const uint8_t* s, uint8_t* d, const Progress& p) {
    return RotateCW(1, w, h, s, d, p);
  });
}

int __cdecl rotateCW24(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data) {
  return Turn(w, h, 24, src, dst, proc, data, [&](const uint8_t* s, uint8_t* d, const Progress& p) {
    return RotateCW(3, w, h, s, d, p);
  });
}

int __cdecl Flip8(int rowBytes, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data) {
  // rowBytes is passed as the width of an 8-bit row, which rounds it up to the stride: 150 becomes
  // 152.
  const int64_t stride = DibStride(rowBytes, 8);
  return InPlace(stride, h, bits, [&](uint8_t* p) { FlipRows(rowBytes, h, p, Progress{proc, data}); });
}

int __cdecl Mirror4(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data) {
  return InPlace(DibStride(w, 4), h, bits,
                 [&](uint8_t* p) { MirrorRows4(w, h, p, Progress{proc, data}); });
}

int __cdecl Mirror8(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data) {
  return InPlace(DibStride(w, 8), h, bits,
                 [&](uint8_t* p) { MirrorRows8(w, h, p, Progress{proc, data}); });
}

int __cdecl Mirror24(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data) {
  return InPlace(DibStride(w, 24), h, bits,
                 [&](uint8_t* p) { MirrorRows24(w, h, p, Progress{proc, data}); });
}

}  // extern "C"

// The variant without a change of width. It is outside the extern "C" block because two overloads
// of one name cannot both have C linkage.
int __cdecl c24bto8b(HGLOBAL* outBits, HGLOBAL* outInfo, HGLOBAL bits24, HGLOBAL info,
                     ProgressProc proc, LONG_PTR data) {
  *outBits = nullptr;
  Header hd;
  if (!ReadHeader(info, &hd, false)) return kNoLock;
  const int rows = Rows(hd.h);
  const int64_t srcStride = DibStride(hd.w, 24), dstStride = DibStride(hd.w, 8);
  TGlobalBlock bits(Alloc(dstStride * rows + 4, false));
  if (!bits) return kNoMemory;
  bool stopped;
  {
    Lock s(bits24), d(bits.get());
    if (!s || !d || !Holds(bits24, srcStride * rows)) return kNoLock;
    stopped = DitherRows(s.get(), hd.w, (size_t)srcStride, d.get(), hd.w, (size_t)dstStride, hd.h,
                         Progress{proc, data});
  }
  // A stopped run hands over the bits but makes no header, and *outInfo is not written.
  if (stopped) {
    *outBits = bits.Release();
    return kStopped;
  }
  HGLOBAL hdr;
  // If the header fails, the bits are freed on return and *outBits stays null.
  if (const int st = Make8bitInfo(hd.w, hd.h, nullptr, 0, &hdr)) return st;
  *outBits = bits.Release();
  *outInfo = hdr;
  return kDone;
}

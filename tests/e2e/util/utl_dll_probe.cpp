// Loads tovixutl.dll, binds all 21 exports by ordinal and runs one known case through each:
// the library's interface end to end, with real global memory. Exit code = failed checks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "cpufeat.h"
#include "tovixutl.h"

namespace {
// Both CHECK and Bind add to this count, and main returns it as the exit code, so 0 means that
// every case passed.
int failures = 0;
// A failed check is printed and counted but does not stop the run, so one run can report several
// failures. The do-while wrapper turns the macro into a single statement that needs its semicolon.
#define CHECK(cond)                                                  \
  do {                                                               \
    if (!(cond)) {                                                   \
      std::printf("FAILED line %d: %s\n", __LINE__, #cond);          \
      ++failures;                                                    \
    }                                                                \
  } while (0)

// Set once in main before the first case; Bind reads it on every call, so it has to be loaded
// before any Bind and stay loaded until the last one has been used.
HMODULE lib;
template <class F>
F Bind(int ordinal) {
  // MAKEINTRESOURCEA puts the number where a name pointer would go, which makes GetProcAddress
  // look the export up by ordinal. The cases thus depend on the numbering of the exports, not on
  // their names.
  FARPROC p = GetProcAddress(lib, MAKEINTRESOURCEA(ordinal));
  if (!p) {
    std::printf("FAILED: ordinal %d not found\n", ordinal);
    ++failures;
  }
  // F is the function type the caller expects; nothing checks it against the export, so the type
  // and the ordinal must be changed together. The step through void* avoids a direct cast between
  // unrelated function types.
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// Copies n bytes into a new movable global block. The caller owns it and frees it with GlobalFree;
// the source array stays untouched, so cases can compare results with it afterwards.
HGLOBAL Block(const void* data, size_t n) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  std::memcpy(GlobalLock(h), data, n);
  GlobalUnlock(h);
  return h;
}

// Makes a bare 40-byte header without a colour table. The fields not set here, compression and
// image size among them, stay 0 through the braces. The 8-bit size_conv cases copy this header and
// append their own table.
HGLOBAL Info(int w, int h, int depth, LONG xPels = 0, LONG yPels = 0) {
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = (WORD)depth;
  bi.biXPelsPerMeter = xPels;
  bi.biYPelsPerMeter = yPels;
  return Block(&bi, 40);
}

// Keeps a block locked as long as the View lives. Used as a temporary, as in View(ob).p[0], it
// holds the lock until the end of the whole expression, so the byte is read while the pointer is
// valid.
struct View {
  HGLOBAL h;
  BYTE* p;
  explicit View(HGLOBAL hh) : h(hh), p(static_cast<BYTE*>(GlobalLock(hh))) {}
  ~View() { GlobalUnlock(h); }
};

LONG Width(HGLOBAL info) {
  View v(info);
  return reinterpret_cast<BITMAPINFOHEADER*>(v.p)->biWidth;
}
LONG Height(HGLOBAL info) {
  View v(info);
  return reinterpret_cast<BITMAPINFOHEADER*>(v.p)->biHeight;
}

// The last values start at -1, so a callback that did not run can be told from one that reported
// 0.
struct Counter {
  int calls = 0, lastDone = -1, lastTotal = -1;
};
// Records the latest progress report. LONG_PTR is as wide as a pointer, so the address of the
// caller's Counter survives the trip through the library in 64-bit builds too.
int CALLBACK Count(int done, int total, LONG_PTR data) {
  Counter* c = reinterpret_cast<Counter*>(data);  // a pointer passes through the data value
  ++c->calls;
  c->lastDone = done;
  c->lastTotal = total;
  return 0;
}

void CheckVersion(const char* path) {
  DWORD dummy;
  const DWORD n = GetFileVersionInfoSizeA(path, &dummy);
  CHECK(n > 0);
  if (!n) return;
  // desc will point into this buffer, not at a copy, so the comparison has to come before the
  // delete.
  char* buf = new char[n];
  char* desc = nullptr;
  UINT len = 0;
  CHECK(GetFileVersionInfoA(path, 0, n, buf));
  CHECK(VerQueryValueA(buf, "\\StringFileInfo\\040904E4\\FileDescription",
                       reinterpret_cast<void**>(&desc), &len));
  CHECK(desc && std::strcmp(desc, "Tovix utility library") == 0);
  delete[] buf;
}
}  // namespace

int main(int argc, char** argv) {
  // 100 and 101 mark runs that ended before any check: no library path given, or the library did
  // not load.
  if (argc < 2) return 100;
  lib = LoadLibraryA(argv[1]);
  if (!lib) {
    std::printf("cannot load %s (%lu)\n", argv[1], GetLastError());
    return 101;
  }
  CheckVersion(argv[1]);
  // One row of four 24-bit pixels. 4 x 3 = 12 bytes is already a multiple of 4, so the row needs
  // no fill bytes.
  const BYTE grey4[12] = {128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128, 128};

  {  // 1: ordered dither with resampling; the grey pixel at the matrix corner is 141
    HGLOBAL b = Block(grey4, 12), i = Info(4, 1, 24), ob = nullptr, oi = nullptr;
    Counter c;
    CHECK(Bind<C24bto8bResampleFn>(1)(b, i, 4, &ob, &oi, Count, reinterpret_cast<LONG_PTR>(&c)) == 0);
    CHECK(View(ob).p[0] == 141);
    // 1064 is the 40-byte header plus 256 colours of 4 bytes. The test is for at least that much
    // because GlobalSize may report more than was asked for.
    CHECK(GlobalSize(oi) >= 1064 && Width(oi) == 4);
    // The picture has a single row, so the final report must be 1 of 1, although the callback runs
    // three times.
    CHECK(c.calls == 3 && c.lastDone == 1 && c.lastTotal == 1);
    GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
  }
  {  // 2: error diffusion, fixed palette: white stays white
    const BYTE white[4] = {255, 255, 255, 0};
    HGLOBAL b = Block(white, 4), i = Info(1, 1, 24), ob = nullptr, oi = nullptr;
    CHECK(Bind<C24bto8bEFn>(2)(b, i, 1, &ob, &oi, nullptr, 0, nullptr, 0) == 0);
    CHECK(View(ob).p[0] == 255);
    GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
  }
  {  // 3: aspect_conv, 4 pixels to 2: means rounded down
    const BYTE px[16] = {10, 20, 30, 11, 21, 31, 0, 255, 7, 1, 0, 9};
    HGLOBAL b = Block(px, 16), ob = nullptr;
    CHECK(Bind<AspectConvFn>(3)(4, 1, 2, b, &ob, nullptr, 0) == 0);
    // Each result byte is the mean of the same channel in two neighbouring pixels: 10 and 11 give
    // 10, 255 and 0 give 127, 7 and 9 give 8.
    const BYTE want[6] = {10, 20, 30, 0, 127, 8};
    CHECK(std::memcmp(View(ob).p, want, 6) == 0);
    GlobalFree(ob), GlobalFree(b);
  }
  {  // 4: size_conv 2 x 2 to 4 x 4: blocks of 2 x 2
    const BYTE px[16] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12};
    HGLOBAL b = Block(px, 16), i = Info(2, 2, 24), ob = nullptr, oi = nullptr;
    CHECK(Bind<SizeConvFn>(4)(4, 4, &ob, &oi, b, i, nullptr, 0) == 0);
    CHECK(Width(oi) == 4 && Height(oi) == 4 && GlobalSize(oi) == 40);
    View v(ob);
    // Result rows are 12 bytes long. Offsets 3 and 6 are pixels 1 and 2 of row 0, so the step from
    // 1 to 4 falls between them; 12 + 9 is the last pixel of row 1, still from source row 0, and
    // 36 + 9 the last of row 3, from source row 1.
    CHECK(v.p[3] == 1 && v.p[6] == 4 && v.p[12 + 9] == 4 && v.p[36 + 9] == 10);
    GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
  }
  {  // 5: same-width dither
    HGLOBAL b = Block(grey4, 12), i = Info(4, 1, 24), ob = nullptr, oi = nullptr;
    CHECK(Bind<C24bto8bFn>(5)(&ob, &oi, b, i, nullptr, 0) == 0);
    CHECK(View(ob).p[0] == 141 && Width(oi) == 4);
    GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
  }
  {  // 6: adjustPreview 640 x 480 into 64 x 64 gives 62 x 46 and replaces both blocks
    HGLOBAL b = GlobalAlloc(GHND, 1920 * 480), i = Info(640, 480, 24);
    CHECK(Bind<AdjustPreviewFn>(6)(64, 64, &b, &i) == 0);
    // At a width of 62 the proportions 640 to 480 give a height of 46.5, which must come out as
    // 46. Since b and i are passed by address, the handles tested and freed here are the new ones.
    CHECK(b && i && Width(i) == 62 && Height(i) == 46);
    GlobalFree(b), GlobalFree(i);
  }
  {  // 7: b8_resizeHeight adds zero rows
    BYTE px[12];
    std::memset(px, 7, 12);
    HGLOBAL b = Block(px, 12);
    CHECK(Bind<B8ResizeHeightFn>(7)(4, 2, 4, &b) == 0);
    {
      View v(b);
      // Two rows of 4 bytes become four. The old block had 12 bytes, so bytes 8 to 11 held 7
      // before the call; the zero at byte 8 shows that such leftovers are cleared too, not just
      // newly added memory.
      CHECK(GlobalSize(b) >= 20 && v.p[7] == 7 && v.p[8] == 0 && v.p[15] == 0);
    }
    GlobalFree(b);
  }
  {  // 8: b8_resizeWidth 100 to 104 bytes on 30 rows
    static BYTE px[3000];
    // The values run from 1 to 100 and are not 0, so the zero bytes added to each row cannot be
    // mistaken for data.
    for (int k = 0; k < 3000; ++k) px[k] = (BYTE)(k % 100 + 1);
    HGLOBAL b = Block(px, 3000);
    CHECK(Bind<B8ResizeWidthFn>(8)(100, 30, 104, &b) == 0);
    {
      View v(b);
      bool ok = true;
      for (int r = 0; r < 30; ++r)
        for (int k = 0; k < 104; ++k) ok = ok && v.p[r * 104 + k] == (k < 100 ? k + 1 : 0);
      CHECK(ok);
    }
    GlobalFree(b);
  }
  {  // 9: b1_movepic by 8 bits: every row one byte to the right
    const BYTE px[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HGLOBAL b = Block(px, 8);
    CHECK(Bind<B1MovepicFn>(9)(32, 2, 8, 0, b) == 0);
    // Rows are 32 bits, 4 bytes, wide. Each row gets a zero byte on the left and loses its last
    // one; 4 must not run over into the second row.
    const BYTE want[8] = {0, 1, 2, 3, 0, 5, 6, 7};
    CHECK(std::memcmp(View(b).p, want, 8) == 0);
    GlobalFree(b);
  }
  {  // 10: b1_compopic, 24-bit pixel beside a 24-bit pixel at x = 24
    const BYTE d[8] = {1, 2, 3, 4, 5, 6, 7, 8}, s[4] = {9, 10, 11, 12};
    HGLOBAL hd = Block(d, 8), hs = Block(s, 4);
    // Widths and positions count bits, so a 24-bit pixel is 24 wide. The target's 48 bits fill 6
    // of its 8 bytes: bytes 3 to 5 are replaced, while 7 and 8 are fill and stay, and the source's
    // fill byte 12 must not be copied.
    CHECK(Bind<B1CompopicFn>(10)(48, 1, 24, 1, 24, 0, hd, hs) == 0);
    const BYTE want[8] = {1, 2, 3, 9, 10, 11, 7, 8};
    CHECK(std::memcmp(View(hd).p, want, 8) == 0);
    GlobalFree(hd), GlobalFree(hs);
  }
  {  // 11: b1_pickuppic at x = 8, 32 bits: source bytes 1 to 4
    const BYTE s[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    HGLOBAL hs = Block(s, 8), hd = GlobalAlloc(GHND, 4);
    // The source block comes before the target here, the reverse of b1_compopic.
    CHECK(Bind<B1PickuppicFn>(11)(64, 1, 8, 0, 32, 1, hs, hd) == 0);
    const BYTE want[4] = {2, 3, 4, 5};
    CHECK(std::memcmp(View(hd).p, want, 4) == 0);
    GlobalFree(hd), GlobalFree(hs);
  }
  {  // 12, 15: the 3 x 2 rotations; 13, 16: the same in 24 bits
    const BYTE p8[8] = {1, 2, 3, 0, 4, 5, 6, 0};
    // The turned picture is 2 wide and 3 high, and its rows are filled up to 4 bytes, which makes
    // 12.
    HGLOBAL s = Block(p8, 8), d = GlobalAlloc(GHND, 12);
    CHECK(Bind<RotateFn>(12)(3, 2, s, d, nullptr, 0) == 0);
    {
      View v(d);
      // In memory the rows 1 2 3 and 4 5 6 become 4 1, 5 2 and 6 3: source column x turns into
      // result row x, with the source rows taken from last to first.
      CHECK(v.p[0] == 4 && v.p[1] == 1 && v.p[4] == 5 && v.p[5] == 2 && v.p[8] == 6 && v.p[9] == 3);
    }
    CHECK(Bind<RotateFn>(15)(3, 2, s, d, nullptr, 0) == 0);
    {
      View v(d);
      CHECK(v.p[0] == 3 && v.p[1] == 6 && v.p[4] == 2 && v.p[5] == 5 && v.p[8] == 1 && v.p[9] == 4);
    }
    GlobalFree(s), GlobalFree(d);
    BYTE p24[24] = {};
    // Numbers the first byte of each pixel and leaves the other two at 0. Source rows are 9 bytes
    // filled up to 12, result rows 6 filled up to 8, hence the offsets 0, 3, 8, 11, 16 and 19
    // below.
    for (int k = 0; k < 3; ++k) p24[3 * k] = (BYTE)(k + 1), p24[12 + 3 * k] = (BYTE)(k + 4);
    s = Block(p24, 24), d = GlobalAlloc(GHND, 24);
    CHECK(Bind<RotateFn>(13)(3, 2, s, d, nullptr, 0) == 0);
    {
      View v(d);
      CHECK(v.p[0] == 4 && v.p[3] == 1 && v.p[8] == 5 && v.p[11] == 2 && v.p[16] == 6 && v.p[19] == 3);
    }
    Counter c;
    CHECK(Bind<RotateFn>(16)(3, 2, s, d, Count, reinterpret_cast<LONG_PTR>(&c)) == 0);
    {
      View v(d);
      CHECK(v.p[0] == 3 && v.p[3] == 6 && v.p[8] == 2 && v.p[11] == 5 && v.p[16] == 1 && v.p[19] == 4);
    }
    // The total is 3, the source width and so the number of result rows, not the source height of
    // 2.
    CHECK(c.calls == 3 && c.lastDone == 3 && c.lastTotal == 3);
    GlobalFree(s), GlobalFree(d);
  }
  {  // 13, 16: 24-bit turns of 47 x 37 (pairs of blocks with AVX2, a single block, the columns
     // and rows beyond the blocks), pixel by pixel against the mapping
    const int w = 47, h = 37, ss = (w * 3 + 3) & ~3, ds = (h * 3 + 3) & ~3;
    BYTE* p = new BYTE[ss * h];
    // i * 53 alone would repeat every 256 bytes and hide a read that is off by such a distance;
    // the shifted term changes the pattern every 512 bytes.
    for (int i = 0; i < ss * h; ++i) p[i] = (BYTE)(i * 53 + (i >> 9));
    HGLOBAL s = Block(p, ss * h);
    // 0 runs ordinal 13 and 1 runs ordinal 16. Bitmap rows are stored from the bottom up, so a
    // turn that looks counter-clockwise in memory order is clockwise in the picture as shown.
    for (int cw : {0, 1}) {
      HGLOBAL d = GlobalAlloc(GHND, ds * w);
      CHECK(Bind<RotateFn>(cw ? 16 : 13)(w, h, s, d, nullptr, 0) == 0);
      View v(d);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Clockwise: destination row w - 1 - x, column y; counter-clockwise: row x, h - 1 - y.
          const BYTE* q = cw ? v.p + (w - 1 - x) * ds + 3 * y : v.p + x * ds + 3 * (h - 1 - y);
          wrong += std::memcmp(q, p + y * ss + 3 * x, 3) != 0;
        }
      if (wrong) std::printf("rotate 24-bit %s: %d pixels wrong\n", cw ? "cw" : "ccw", wrong);
      CHECK(wrong == 0);
      GlobalFree(d);
    }
    delete[] p;
    GlobalFree(s);
  }
  {  // 14: transpose4 of 2 x 2
    const BYTE p4[8] = {0x12, 0, 0, 0, 0x34, 0, 0, 0};
    HGLOBAL s = Block(p4, 8), d = GlobalAlloc(GHND, 8);
    CHECK(Bind<RotateFn>(14)(2, 2, s, d, nullptr, 0) == 0);
    {
      View v(d);
      // The left pixel of a pair sits in the high four bits. Rows 1 2 and 3 4 become 1 3 and 2 4,
      // that is 0x13 and 0x24 at the start of the two 4-byte rows.
      CHECK(v.p[0] == 0x13 && v.p[4] == 0x24);
    }
    GlobalFree(s), GlobalFree(d);
  }
  {  // 14: transpose4 of 161 x 131 (whole blocks, the 64-row ones with AVX2, and leftovers),
     // nibble by nibble against the mapping
    const int w = 161, h = 131, ss = ((w * 4 + 31) >> 5) * 4, ds = ((h * 4 + 31) >> 5) * 4;
    BYTE* p = new BYTE[ss * h];
    for (int i = 0; i < ss * h; ++i) p[i] = (BYTE)(i * 37 + (i >> 7));
    HGLOBAL s = Block(p, ss * h), d = GlobalAlloc(GHND, ds * w);
    CHECK(Bind<RotateFn>(14)(w, h, s, d, nullptr, 0) == 0);
    {
      View v(d);
      int wrong = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          // Pixel x of row y must turn up as pixel y of row x. Byte x >> 1 holds it, in the low
          // half when x is odd; the result is read the same way with y.
          const BYTE a = p[y * ss + (x >> 1)], b = v.p[x * ds + (y >> 1)];
          wrong += ((x & 1) ? a & 15 : a >> 4) != ((y & 1) ? b & 15 : b >> 4);
        }
      CHECK(wrong == 0);
    }
    // Not a check: it tells the reader of the log whether this processor could run the AVX2 code,
    // as the comparisons above pass on either path.
    std::printf("AVX2 paths %s\n", tovixutl::CpuHasAvx2() ? "taken" : "not available");
    delete[] p;
    GlobalFree(s), GlobalFree(d);
  }
  {  // 17: Flip8 of 3 rows; 18: Mirror4 of 5 pixels; 19: Mirror8; 20: Mirror24
    const BYTE rows[12] = {1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3};
    HGLOBAL b = Block(rows, 12);
    CHECK(Bind<InPlaceFn>(17)(4, 3, b, nullptr, 0) == 0);
    {
      View v(b);
      CHECK(v.p[0] == 3 && v.p[4] == 2 && v.p[8] == 1);
    }
    GlobalFree(b);
    // Five pixels 0 1 2 3 4, then an unused half byte F and a fill byte. Mirrored they are 4 3 2 1
    // 0; the unused half must become 0, while the fill byte 0x77 stays.
    const BYTE five[4] = {0x01, 0x23, 0x4F, 0x77};
    b = Block(five, 4);
    CHECK(Bind<InPlaceFn>(18)(5, 1, b, nullptr, 0) == 0);
    {
      View v(b);
      CHECK(v.p[0] == 0x43 && v.p[1] == 0x21 && v.p[2] == 0x00 && v.p[3] == 0x77);
    }
    GlobalFree(b);
    const BYTE three[4] = {1, 2, 3, 9};
    b = Block(three, 4);
    CHECK(Bind<InPlaceFn>(19)(3, 1, b, nullptr, 0) == 0);
    {
      View v(b);
      CHECK(v.p[0] == 3 && v.p[1] == 2 && v.p[2] == 1 && v.p[3] == 9);
    }
    GlobalFree(b);
    const BYTE two[8] = {1, 2, 3, 4, 5, 6, 9, 9};
    b = Block(two, 8);
    CHECK(Bind<InPlaceFn>(20)(2, 1, b, nullptr, 0) == 0);
    {
      View v(b);
      // The pixels change places but the three bytes inside each keep their order, giving 4 5 6 1
      // 2 3; the fill bytes stay.
      CHECK(v.p[0] == 4 && v.p[2] == 6 && v.p[3] == 1 && v.p[5] == 3 && v.p[6] == 9);
    }
    GlobalFree(b);
  }
  {  // 17, 19, 20 on rows wide enough for their vector steps, every byte against the mapping
    BYTE* p = new BYTE[3000];
    for (int i = 0; i < 3000; ++i) p[i] = (BYTE)(i * 29 + (i >> 8));
    // arg is the first parameter of the call: bytes per row for ordinal 17 (43 x 3 = 129, in rows
    // of 132), pixels per row for 19 and 20. The largest picture, 300 x 3 bytes, fits into the
    // 3000 bytes of p.
    struct {
      int ord, arg, depth, w, h;
    } cases[] = {{17, 129, 24, 43, 5}, {19, 200, 8, 200, 3}, {20, 100, 24, 100, 3}};
    for (const auto& c : cases) {
      const int bpp = c.depth / 8, stride = ((c.w * c.depth + 31) >> 5) * 4;
      HGLOBAL b = Block(p, stride * c.h);
      CHECK(Bind<InPlaceFn>(c.ord)(c.arg, c.h, b, nullptr, 0) == 0);
      View v(b);
      int wrong = 0;
      for (int y = 0; y < c.h; ++y)
        for (int i = 0; i < stride; ++i) {
          // from is the offset in the source of the byte expected here. When mirroring, the pixel
          // changes but the byte within it does not: for ordinal 20, byte 4 is byte 1 of pixel 1
          // and comes from pixel 98, offset 295.
          int from = y * stride + i;  // fill bytes stay
          if (i < c.w * bpp)
            from = c.ord == 17 ? (c.h - 1 - y) * stride + i
                               : y * stride + (c.w - 1 - i / bpp) * bpp + i % bpp;
          wrong += v.p[y * stride + i] != p[from];
        }
      if (wrong) std::printf("ordinal %d: %d bytes wrong\n", c.ord, wrong);
      CHECK(wrong == 0);
      GlobalFree(b);
    }
    delete[] p;
  }
  {  // 10: b1_compopic of 3 rows of 100 bytes at bit 12 of rows of 200 bytes (the long shifting
     // steps), bit for bit against the mapping
    BYTE src[300], dst[600];
    for (int i = 0; i < 300; ++i) src[i] = (BYTE)(i * 41 + 9);
    for (int i = 0; i < 600; ++i) dst[i] = (BYTE)(i * 23 + 1);
    HGLOBAL hs = Block(src, sizeof src), hd = Block(dst, sizeof dst);
    // Bit 12 is one byte and four bits into the row, so each source byte is split over two target
    // bytes.
    CHECK(Bind<B1CompopicFn>(10)(1600, 3, 800, 3, 12, 0, hd, hs) == 0);
    {
      View v(hd);
      // Bit 0 is the leftmost pixel, the highest bit of the first byte.
      auto bit = [](const BYTE* row, int k) { return (row[k >> 3] >> (7 - (k & 7))) & 1; };
      int wrong = 0;
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 1600; ++k) {
          // Source bits 0 to 799 land on target bits 12 to 811; the bits on both sides, including
          // those sharing a byte with the edges, must keep their old value.
          const int want = k >= 12 && k < 812 ? bit(src + 100 * r, k - 12) : bit(dst + 200 * r, k);
          wrong += bit(v.p + 200 * r, k) != want;
        }
      if (wrong) std::printf("b1_compopic: %d bits wrong\n", wrong);
      CHECK(wrong == 0);
    }
    GlobalFree(hs), GlobalFree(hd);
  }
  {  // 4: size_conv of 43 x 4 to 43 x 2, 24-bit and 8-bit: each result row the mean of two
    // source rows (the full width of the column sums, their vector steps and tail)
    const int w = 43, stride24 = 132, stride8 = 44;
    BYTE src24[stride24 * 4], src8[stride8 * 4];
    for (int i = 0; i < stride24 * 4; ++i) src24[i] = (BYTE)(i * 53 + 7);
    for (int i = 0; i < stride8 * 4; ++i) src8[i] = (BYTE)(i * 97 + 3);
    BYTE info8[40 + 1024];
    HGLOBAL header = Info(w, 4, 8);
    // The temporary View unlocks the header block at the end of this statement, before it is
    // freed.
    std::memcpy(info8, View(header).p, 40);
    GlobalFree(header);
    for (int i = 0; i < 1024; ++i) info8[40 + i] = (BYTE)(i * 11 + 5);
    for (int depth : {24, 8}) {
      HGLOBAL b = depth == 24 ? Block(src24, sizeof src24) : Block(src8, sizeof src8);
      HGLOBAL i = depth == 24 ? Info(w, 4, 24) : Block(info8, sizeof info8);
      HGLOBAL ob = nullptr, oi = nullptr;
      CHECK(Bind<SizeConvFn>(4)(w, 2, &ob, &oi, b, i, nullptr, 0) == 0);
      if (ob && oi) {
        CHECK(Width(oi) == w && Height(oi) == 2);
        View v(ob);
        int wrong = 0;
        for (int y = 0; y < 2; ++y)
          for (int x = 0; x < w; ++x)
            for (int ch = 0; ch < 3; ++ch) {
              // Gives the colour value a source row contributes: directly for 24 bits, through the
              // colour table for 8 bits. The result is 24-bit in both cases, so one comparison
              // serves both.
              auto value = [&](int row) {
                return depth == 24 ? src24[row * stride24 + 3 * x + ch]
                                   : info8[40 + 4 * src8[row * stride8 + x] + ch];
              };
              // The two bytes are added as int, so 255 + 255 does not wrap, and the mean is
              // rounded down. For 24 bits, the first bytes of rows 0 and 1 are 7 and 91, which
              // gives 49.
              wrong += v.p[y * stride24 + 3 * x + ch] != ((value(2 * y) + value(2 * y + 1)) >> 1);
            }
        if (wrong) std::printf("size_conv %d-bit: %d values wrong\n", depth, wrong);
        CHECK(wrong == 0);
      }
      GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
    }
  }
  {  // 4: size_conv of an 8-bit 150 x 64 to 150 x 4: each result row the mean of sixteen source
     // rows, fourteen of them wholly inside it (the rows added up unweighted, 64 and 8 pixels at
     // a time and in the tail)
    const int w = 150, h = 64, stride = 152;
    BYTE* src = new BYTE[stride * h];
    for (int i = 0; i < stride * h; ++i) src[i] = (BYTE)(i * 97 + (i >> 8) + 3);
    // In the table filled below, i * 37 alone would repeat every 64 colours. The second term sets
    // the quarters apart: colour 0 starts with 5, colour 64 with 213, so an index looked up in the
    // wrong quarter shows.
    BYTE info[40 + 1024];
    HGLOBAL header = Info(w, h, 8);
    std::memcpy(info, View(header).p, 40);
    GlobalFree(header);
    // Colours that differ between the table's four quarters.
    for (int i = 0; i < 1024; ++i) info[40 + i] = (BYTE)(i * 37 + (i >> 4) * 13 + 5);
    HGLOBAL b = Block(src, stride * h), i = Block(info, sizeof info), ob = nullptr, oi = nullptr;
    CHECK(Bind<SizeConvFn>(4)(w, 4, &ob, &oi, b, i, nullptr, 0) == 0);
    if (ob && oi) {
      CHECK(Width(oi) == w && Height(oi) == 4);
      View v(ob);
      const int os = (w * 3 + 3) & ~3;
      int wrong = 0;
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < w; ++x)
          for (int ch = 0; ch < 3; ++ch) {
            int sum = 0;
            // 64 rows shrink to 4, so result row y covers source rows 16y to 16y + 15. Colours are
            // looked up before summing, as averaging the indices would mean nothing; dividing by
            // 16 rounds down.
            for (int r = 16 * y; r < 16 * y + 16; ++r) sum += info[40 + 4 * src[r * stride + x] + ch];
            wrong += v.p[y * os + 3 * x + ch] != (sum >> 4);
          }
      if (wrong) std::printf("size_conv 8-bit, 16 rows: %d values wrong\n", wrong);
      CHECK(wrong == 0);
    }
    std::printf("AVX-512 paths %s\n", tovixutl::CpuHasAvx512Vbmi() ? "taken" : "not available");
    GlobalFree(ob), GlobalFree(oi), GlobalFree(b), GlobalFree(i);
    delete[] src;
  }
  {  // 21: mkOptPalette of a black picture: 73 colours, the tenth black
    HGLOBAL b = GlobalAlloc(GHND, 12 * 4), pal = nullptr;
    // Unlike the other entry points here, which return 0 on success, this one returns the number
    // of colours it made.
    CHECK(Bind<MkOptPaletteFn>(21)(4, 4, b, &pal, 256, nullptr, 0) == 73);
    {
      View v(pal);
      // Colours take 3 bytes each, so the tenth starts at byte 27. The 222 bytes asked for hold
      // all 73 colours, which need 219.
      CHECK(GlobalSize(pal) >= 64 * 3 + 30 && v.p[27] == 0 && v.p[28] == 0 && v.p[29] == 0 &&
            v.p[24] == 127 && v.p[3] == 255);
    }
    GlobalFree(pal), GlobalFree(b);
  }
  // Function pointers from Bind are invalid from here on, so new cases belong above this line.
  FreeLibrary(lib);
  std::printf("%s: %d failed checks\n", failures ? "FAILED" : "ok", failures);
  return failures;
}

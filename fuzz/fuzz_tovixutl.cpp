// Fuzzes every export of TOVIXUTL with random sizes, offsets, contents, progress answers and
// injected memory failures. Blocks are made as large as the sizes need, or sometimes shorter;
// the sanitizers catch any access outside them, and every call must leave no lock open and no
// block behind but those it handed back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tovixutl.h"

namespace {

// Once the bytes run out, each read gives 0, so a short input still drives a complete and
// repeatable run.
class Input {
 public:
  Input(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  // Takes four bytes, high byte first, modulo max + 1: bytes 0 0 1 2 make 258, and U(7) returns
  // 258 % 8 = 2. The full 32-bit range is returned as it is, since max + 1 would wrap to 0 and
  // divide by zero.
  uint32_t U(uint32_t max) {  // 0..max
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
    return max == 0xFFFFFFFFu ? v : v % (max + 1);
  }
  // Both ends are included and lo must not exceed hi: I(-2, 300) draws 0..302 and shifts it down
  // by 2.
  int I(int lo, int hi) { return lo + (int)U((uint32_t)(hi - lo)); }
  uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
  // A small size, now and then 0 or negative, rarely large.
  int Size() {
    // Bytes 0 to 7 give 0 to -3, 8 to 15 give 0, 251 to 255 reach up to 600, and the rest stay
    // within 40. An exhausted input therefore gives 0.
    const uint8_t k = Byte();
    if (k < 8) return -(int)(k & 3);
    if (k < 16) return 0;
    if (k > 250) return I(1, 600);
    return I(1, 40);
  }

 private:
  const uint8_t* d_;
  size_t n_, i_ = 0;
};

void Check(bool ok) {
  if (!ok) std::abort();
}

// Holds the handles the harness must free. A handle passed by address is taken off the list before
// the call and whatever comes back is added again, so a replaced block is neither freed twice nor
// lost.
struct World {
  Input& in;
  std::vector<HGLOBAL> owned;
  HGLOBAL Block(int64_t want) {
    if (want < 0) want = 0;
    // Now and then a block shorter than the sizes say.
    if (in.Byte() < 20 && want > 0) want = in.U((uint32_t)want - 1);
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (SIZE_T)want);
    uint8_t* p = static_cast<uint8_t*>(GlobalLock(h));
    const uint8_t fill = in.Byte();
    // The ramp fill * i keeps a block varied after the input has run out, provided fill is not 0:
    // a fill of 3 gives 0, 3, 6 and so on.
    for (int64_t i = 0; i < want; ++i) p[i] = (uint8_t)(in.Byte() ^ (fill * i));
    GlobalUnlock(h);
    owned.push_back(h);
    return h;
  }
  HGLOBAL Header(int w, int h, int depth, int colours) {
    HGLOBAL b = Block(40 + 4 * colours);
    // Block may have cut the size below 40 bytes; then the header stays as random bytes, because
    // copying it would overrun the block.
    if (GlobalSize(b) >= 40) {
      BITMAPINFOHEADER bi{};
      bi.biSize = 40;
      // A few headers carry a width unrelated to the one that sized the pixel block, so the two
      // disagree.
      bi.biWidth = in.Byte() < 10 ? (LONG)in.U(0xFFFFFFFFu) : w;
      bi.biHeight = h;
      bi.biBitCount = (WORD)depth;
      bi.biXPelsPerMeter = (LONG)in.I(-300, 5000);
      bi.biYPelsPerMeter = (LONG)in.I(-300, 5000);
      bi.biClrUsed = in.U(300);
      std::memcpy(GlobalLock(b), &bi, 40);
      GlobalUnlock(b);
    }
    return b;
  }
  // Null is ignored, so an output that the call never set can be passed in directly.
  void Own(HGLOBAL h) {
    if (h) owned.push_back(h);
  }
  ~World() {
    for (HGLOBAL h : owned) GlobalFree(h);
  }
};

int stopAt = -1, calls = 0;
// Answers 1 once, on the call numbered stopAt counting from 0. With stopAt at -1 it answers 0
// throughout.
int CALLBACK Progress(int, int, LONG_PTR) { return calls++ == stopAt ? 1 : 0; }

// Bytes in a DIB row, padded to four: width 3 at 24 bits is (72 + 31) >> 5 = 3 words, or 12 bytes.
// The 64-bit product avoids overflow, and a width of 0 or less gives 0.
int64_t Stride(int w, int depth) { return w > 0 ? (((int64_t)w * depth + 31) >> 5) * 4 : 0; }
int Rows(int h) { return h > 0 ? h : 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  hostmem::Reset();
  const int live = hostmem::LiveBlocks();
  {
    // Lives in an inner scope so that its destructor has freed everything before the final block
    // count.
    World w{in, {}};
    const int fn = in.I(1, 21);
    const int a = w.in.Size(), b = w.in.Size(), c = w.in.Size();
    ProgressProc proc = in.Byte() & 1 ? Progress : nullptr;
    stopAt = in.I(-1, 6);
    calls = 0;
    const int failAlloc = in.Byte() < 40 ? in.I(1, 4) : 0;
    const int failLock = in.Byte() < 40 ? in.I(1, 6) : 0;
    HGLOBAL ob = nullptr, oi = nullptr;
    const int depths[] = {1, 4, 8, 24, 16, 32, 0, 2};
    // Called just before the export under test, after the blocks are built. Arming earlier would
    // make the harness's own allocations and locks fail, and Block writes through its pointer
    // without a check.
    auto arm = [&] {
      hostmem::FailAllocAt(failAlloc);
      hostmem::FailLockAt(failLock);
    };
    switch (fn) {
      case 1:
      case 2:
      case 5: {
        HGLOBAL bits = w.Block(Stride(a, 24) * Rows(b)), info = w.Header(a, b, 24, 0);
        HGLOBAL pal = nullptr;
        const int n = in.I(-2, 300);
        // Three bytes per palette entry, with a negative count treated as none. The deciding byte
        // is consumed only for function 2.
        if (fn == 2 && in.Byte() & 1) pal = w.Block(3 * (int64_t)(n > 0 ? n : 0));
        arm();
        if (fn == 1) c24bto8b(bits, info, c, &ob, &oi, proc, 0);
        if (fn == 2) c24bto8b_e(bits, info, c, &ob, &oi, pal, n, proc, 0);
        if (fn == 5) c24bto8b(&ob, &oi, bits, info, proc, 0);
        break;
      }
      case 3: {
        HGLOBAL bits = w.Block(Stride(a, 24) * Rows(b));
        arm();
        aspect_conv(a, b, c, bits, &ob, proc, 0);
        break;
      }
      case 4:
      case 6: {
        // The table also holds 0 and 2, so unusual depths are tried. Depth 0 gives a stride of 0
        // and hence an empty pixel block.
        const int depth = depths[in.U(7)];
        HGLOBAL bits = w.Block(Stride(a, depth) * Rows(b));
        HGLOBAL info = w.Header(a, b, depth, depth <= 8 ? in.I(0, 256) : 0);
        const int ww = in.Byte() < 30 ? in.I(0, 65535) : in.I(0, 100);
        const int wh = in.Byte() < 30 ? in.I(0, 65535) : in.I(0, 100);
        // Results are bounded so that a run stays within memory: the viewer asks for previews.
        if ((int64_t)ww * wh > 4000000) break;
        arm();
        if (fn == 4) {
          size_conv((unsigned short)ww, (unsigned short)wh, &ob, &oi, bits, info, proc, 0);
        } else {
          // The last two entries are bits and info, pushed in that order above. Both go by
          // address, so they leave the list until the call has returned.
          w.owned.pop_back();
          w.owned.pop_back();
          adjustPreview(in.I(-2, 130), in.I(-2, 130), &bits, &info);
          w.Own(bits);
          w.Own(info);
        }
        break;
      }
      case 7:
      case 8: {
        const int rowBytes = in.I(-3, 120), rows = in.I(-2, 30), nw = in.I(-3, 120);
        // Rows are rounded up to four bytes and the block gets four spare: 5 bytes by 3 rows makes
        // 8 * 3 + 4 = 28.
        HGLOBAL bits = w.Block(((rowBytes > 0 ? rowBytes : 0) + 3) / 4 * 4 * (int64_t)Rows(rows) + 4);
        w.owned.pop_back();
        arm();
        if (fn == 7)
          b8_resizeHeight(rowBytes, rows, in.I(-2, 40), &bits);
        else
          b8_resizeWidth(rowBytes, rows, nw, &bits);
        w.Own(bits);
        break;
      }
      case 9:
      case 10:
      case 11: {
        const LONG rb1 = in.I(-5, 300), rb2 = in.I(-5, 300);
        const int r1 = in.I(-2, 12), r2 = in.I(-2, 12);
        const LONG x = in.I(-400, 400);
        const int y = in.I(-15, 15);
        // Row lengths are counted in bits here, unlike the resize cases: 33 bits need two 32-bit
        // words, 8 bytes.
        HGLOBAL b1 = w.Block(((rb1 > 0 ? rb1 : 0) + 31) / 32 * 4 * (int64_t)Rows(r1));
        // Sometimes both arguments are the same block, to try overlapping use. Only Block adds to
        // the list, so the shared handle is still freed once.
        HGLOBAL b2 = in.Byte() < 30 ? b1 : w.Block(((rb2 > 0 ? rb2 : 0) + 31) / 32 * 4 * (int64_t)Rows(r2));
        arm();
        if (fn == 9) b1_movepic(rb1, r1, x, y, b1);
        if (fn == 10) b1_compopic(rb1, r1, rb2, r2, x, y, b1, b2);
        if (fn == 11) b1_pickuppic(rb1, r1, x, y, rb2, r2, b1, b2);
        break;
      }
      case 12:
      case 13:
      case 14:
      case 15:
      case 16: {
        const int depth = fn == 13 || fn == 16 ? 24 : fn == 14 ? 4 : 8;
        // The result swaps the sides, so its stride comes from b and its row count from a: 3 by 2
        // at 24 bits needs 12 * 2 bytes in and 8 * 3 out.
        HGLOBAL s = w.Block(Stride(a, depth) * Rows(b)), d = w.Block(Stride(b, depth) * Rows(a));
        arm();
        RotateFn f = fn == 12 ? rotateCCW8 : fn == 13 ? rotateCCW24 : fn == 14 ? transpose4
                   : fn == 15 ? rotateCW8 : rotateCW24;
        f(a, b, s, d, proc, 0);
        break;
      }
      case 17:
      case 18:
      case 19:
      case 20: {
        const int depth = fn == 18 ? 4 : fn == 20 ? 24 : 8;
        HGLOBAL bits = w.Block(fn == 17 ? ((int64_t)(a > 0 ? a : 0) + 3) / 4 * 4 * Rows(b)
                                        : Stride(a, depth) * Rows(b));
        arm();
        InPlaceFn f = fn == 17 ? Flip8 : fn == 18 ? Mirror4 : fn == 19 ? Mirror8 : Mirror24;
        f(a, b, bits, proc, 0);
        break;
      }
      case 21: {
        HGLOBAL bits = w.Block(Stride(a, 24) * Rows(b));
        HGLOBAL pal = in.Byte() & 1 ? w.Block(in.I(0, 40)) : nullptr;
        // Only a palette that was really made is on the list; popping without this test would drop
        // bits and leak it.
        if (pal) w.owned.pop_back();
        arm();
        mkOptPalette(a, b, bits, &pal, in.I(-5, 400), proc, 0);
        w.Own(pal);
        break;
      }
    }
    hostmem::Reset();
    Check(hostmem::OpenLocks() == 0);
    // Results are adopted whether or not the call succeeded, as its return value is not looked at.
    w.Own(ob);
    w.Own(oi);
  }
  // World is gone by now, so a higher count means a call lost a block.
  Check(hostmem::LiveBlocks() == live);
  return 0;
}

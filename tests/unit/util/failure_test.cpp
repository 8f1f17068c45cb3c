// Allocation and lock failures, injected through the host memory blocks, and blocks smaller than
// their sizes say.
#include "support.h"

using namespace utltest;

namespace {
// A marker, not a real block: outputs start with it, so a test can tell a handle the call left
// alone from one it set to null.
const HGLOBAL kUntouched = reinterpret_cast<HGLOBAL>(0x5A5A);

struct Pic24 {
  int w = 13, h = 7;
  HGLOBAL bits = Block(Random((size_t)Stride(13, 24) * 7, 1));
  HGLOBAL info = Info(13, 7, 24);
  ~Pic24() {
    Free(bits);
    Free(info);
  }
};

// Clears earlier settings, then makes the nth allocation or lock from here on fail. Blocks a test
// builds itself must therefore be made before this call, or they would be counted.
void Arm(bool alloc, int n) {
  hostmem::Reset();
  if (alloc)
    hostmem::FailAllocAt(n);
  else
    hostmem::FailLockAt(n);
}
}  // namespace

TEST(Failures, ReductionsHandTheHeaderBackWhenTheBitsFail) {
  NoLeaks nl;
  Pic24 p;
  for (bool diffuse : {false, true}) {
    auto run = [&](HGLOBAL* ob, HGLOBAL* oi) {
      return diffuse ? c24bto8b_e(p.bits, p.info, 9, ob, oi, nullptr, 0, nullptr, 0)
                     : c24bto8b(p.bits, p.info, 9, ob, oi, nullptr, 0);
    };
    // Allocation 1 is the header, 2 the bits, then the diffusion's map and error row.
    for (int n = 1; n <= (diffuse ? 4 : 2); ++n) {
      HGLOBAL ob = kUntouched, oi = kUntouched;
      Arm(true, n);
      EXPECT_EQ(run(&ob, &oi), 4) << n;
      EXPECT_EQ(ob, nullptr);
      // With n = 1 no header exists yet; from n = 2 on the finished header is handed back and the
      // caller has to free it, though the status is 4.
      if (n == 1) {
        EXPECT_EQ(oi, nullptr);
      } else {
        ASSERT_NE(oi, nullptr);
        EXPECT_EQ(HeaderOf(oi).biWidth, 13);
        Free(oi);
      }
    }
    // n rises until the run needs fewer than n locks and succeeds. Success no earlier than n = 4
    // means that at least three locks were made to fail first, and the bound of 10 ends a loop
    // that never succeeds.
    for (int n = 1;; ++n) {
      HGLOBAL ob = kUntouched, oi = kUntouched;
      Arm(false, n);
      const int st = run(&ob, &oi);
      if (st == 0) {
        Free(ob);
        Free(oi);
        EXPECT_GE(n, 4);
        break;
      }
      EXPECT_EQ(st, 5) << n;
      EXPECT_EQ(ob, nullptr);
      Free(oi);
      ASSERT_LT(n, 10);
    }
  }
}

// This overload, with the outputs first, stores null in ob on failure but does not touch oi, even
// when the new header is what fails.
TEST(Failures, SameWidthDitherMakesNothingOnFailure) {
  NoLeaks nl;
  Pic24 p;
  for (int n = 1; n <= 2; ++n) {  // bits, then the header after the run
    HGLOBAL ob = kUntouched, oi = kUntouched;
    Arm(true, n);
    EXPECT_EQ(c24bto8b(&ob, &oi, p.bits, p.info, nullptr, 0), 4);
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(oi, kUntouched);
  }
  for (int n = 1; n <= 4; ++n) {  // caller's header, source, bits, new header
    HGLOBAL ob = kUntouched, oi = kUntouched;
    Arm(false, n);
    EXPECT_EQ(c24bto8b(&ob, &oi, p.bits, p.info, nullptr, 0), 5) << n;
    EXPECT_EQ(ob, nullptr);
    EXPECT_EQ(oi, kUntouched);
  }
}

TEST(Failures, ScalingReportsFourAndFive) {
  NoLeaks nl;
  Pic24 p;
  // n climbs to the first call with no failure, one past the last counted step: three allocations
  // give 4, five locks give 6.
  for (bool alloc : {true, false})
    for (int n = 1;; ++n) {
      HGLOBAL ob = kUntouched, oi = kUntouched;
      Arm(alloc, n);
      const int st = size_conv(6, 3, &ob, &oi, p.bits, p.info, nullptr, 0);
      if (st == 0) {
        Free(ob);
        Free(oi);
        EXPECT_EQ(n, alloc ? 4 : 6);  // sums, bits, header | header, source, bits, sums, header
        break;
      }
      EXPECT_EQ(st, alloc ? 4 : 5) << n;
      EXPECT_EQ(ob, nullptr);
      EXPECT_EQ(oi, kUntouched);
    }
  for (bool alloc : {true, false}) {
    HGLOBAL ob = kUntouched;
    Arm(alloc, 1);
    EXPECT_EQ(aspect_conv(13, 7, 5, p.bits, &ob, nullptr, 0), alloc ? 4 : 5);
    EXPECT_EQ(ob, nullptr);
  }
}

TEST(Failures, OptPaletteKeepsTheOldPaletteUntilItIsReplaced) {
  NoLeaks nl;
  Pic24 p;
  for (int n = 1; n <= 3; ++n) {  // histogram, boxes, the new palette
    // Made before Arm, so that its allocation is not counted among the three.
    HGLOBAL pal = Block(Bytes(30, 1));
    Arm(true, n);
    EXPECT_EQ(mkOptPalette(13, 7, p.bits, &pal, 256, nullptr, 0), -1);
    if (n < 3)
      EXPECT_EQ(Read(pal), Bytes(30, 1));
    else
      EXPECT_EQ(pal, nullptr);  // the old one was freed before the new one failed
    Free(pal);
  }
  for (int n = 1; n <= 4; ++n) {
    // pal starts null, so a handle found afterwards would be a palette left over from the failed
    // call.
    HGLOBAL pal = nullptr;
    Arm(false, n);
    EXPECT_EQ(mkOptPalette(13, 7, p.bits, &pal, 256, nullptr, 0), -1) << n;
    EXPECT_EQ(pal, nullptr);
  }
}

TEST(Failures, LockFailuresAndShortBlocksLeavePicturesAlone) {
  NoLeaks nl;
  const Bytes src = Random(16 * 4, 3), dst = Random(16 * 4, 4);
  struct Case {
    const char* name;
    int (*call)(HGLOBAL, HGLOBAL);
  } cases[] = {
      {"rotateCCW8", [](HGLOBAL s, HGLOBAL d) { return rotateCCW8(4, 4, s, d, nullptr, 0); }},
      {"rotateCW24", [](HGLOBAL s, HGLOBAL d) { return rotateCW24(4, 4, s, d, nullptr, 0); }},
      {"transpose4", [](HGLOBAL s, HGLOBAL d) { return transpose4(8, 4, s, d, nullptr, 0); }},
      {"Mirror24", [](HGLOBAL s, HGLOBAL) { return Mirror24(5, 4, s, nullptr, 0); }},
      {"Flip8", [](HGLOBAL s, HGLOBAL) { return Flip8(16, 4, s, nullptr, 0); }},
      {"b1_compopic", [](HGLOBAL s, HGLOBAL d) { return b1_compopic(32, 4, 128, 4, 0, 0, d, s); }},
      {"b1_pickuppic", [](HGLOBAL s, HGLOBAL d) { return b1_pickuppic(128, 4, 0, 0, 32, 4, s, d); }},
      {"b1_movepic", [](HGLOBAL s, HGLOBAL) { return b1_movepic(128, 4, 3, 1, s); }},
  };
  for (const Case& c : cases) {
    for (int n = 1; n <= 2; ++n) {
      HGLOBAL s = Block(src), d = Block(dst);
      Arm(false, n);
      const int st = c.call(s, d);
      // Disarms a failure that has not fired, as with one-block calls at n = 2, before the blocks
      // are read back.
      hostmem::Reset();
      if (st == 5) {
        EXPECT_EQ(Read(s), src) << c.name;
        EXPECT_EQ(Read(d), dst) << c.name;
      } else {
        EXPECT_EQ(n, 2) << c.name << " has a second lock only with two blocks";
      }
      Free(s);
      Free(d);
    }
    // Blocks shorter than the sizes need.
    HGLOBAL s = Block(Bytes(4, 1)), d = Block(Bytes(4, 2));
    // No failure is armed here: 4 bytes are less than the 16 or more that the sizes in each case
    // call for, which reports 5 like a failed lock and leaves both blocks unchanged.
    EXPECT_EQ(c.call(s, d), 5) << c.name;
    EXPECT_EQ(Read(s), Bytes(4, 1)) << c.name;
    EXPECT_EQ(Read(d), Bytes(4, 2)) << c.name;
    Free(s);
    Free(d);
  }
}

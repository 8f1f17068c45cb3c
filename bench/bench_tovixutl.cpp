// Timings of every TOVIXUTL export on a 4000 x 3000 picture, in ns per pixel, beside a memory
// copy of the same bytes. "warm" cases reuse result blocks allocated once (pages already
// touched); "first touch" cases let the library allocate, as every real call does; "cold" cases
// and the in-place kernels start each call with the caches emptied (bench::Evict).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "BenchPicture.h"
#include "kernels.h"
#include "tovixutl.h"

namespace {
using bench::H;
using bench::Info;
using bench::Photo;
using bench::Stride;
using bench::W;
// 12 million. Each case is divided by this count of source pixels, even where the result has
// another size, as in aspect_conv_to8000.
constexpr int64_t kPixels = (int64_t)W * H;

// The sources and the result blocks that the cases share. The result blocks are sized for a turned
// picture, H pixels wide and W rows high: at 24 bits 9000 x 4000 + 4 bytes. They are kept until
// the process ends.
struct Pictures {
  HGLOBAL p24 = Photo(24), p8 = Photo(8), p4 = Photo(4), i24 = Info(W, H, 24), i8 = Info(W, H, 8);
  HGLOBAL d24 = GlobalAlloc(GMEM_MOVEABLE, Stride(H, 24) * W + 4);
  HGLOBAL d8 = GlobalAlloc(GMEM_MOVEABLE, Stride(H, 8) * W + 4);
  HGLOBAL d4 = GlobalAlloc(GMEM_MOVEABLE, Stride(H, 4) * W + 4);
  Pictures() {
    for (HGLOBAL h : {d24, d8, d4}) {
      // Writing the whole block makes the system supply its pages now, so that the warm cases do
      // not pay for first touches.
      std::memset(GlobalLock(h), 1, GlobalSize(h));
      GlobalUnlock(h);
    }
  }
};
// Built on the first call and shared from then on. The in-place cases write into these same
// pictures, so a later case reads the pixels an earlier one left.
Pictures& P() {
  static Pictures p;
  return p;
}

// To be called after the timing loop, when iterations() has its final count.
void SetNs(benchmark::State& s) {
  P();
  // kIsRate|kInvert gives seconds per pixel; scale to ns.
  s.counters["ns/px"] = benchmark::Counter((double)kPixels * (double)s.iterations() / 1e9,
                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Fresh: into a block allocated for the call; cold: with the caches emptied before each call.
enum class Start { kWarm, kFresh, kCold };

void Memcpy(benchmark::State& s, int depth, Start start) {
  // The bytes of the picture's rows without the 4 of slack: 36 million at 24 bits, 12 million at 8
  // and 6 million at 4.
  const size_t n = Stride(W, depth) * H;
  // Filling both vectors also touches their pages, so the warm and cold copies meet no new memory.
  std::vector<uint8_t> src(n, 3), dst(n, 1);
  for (auto _ : s) {
    if (start == Start::kCold) {
      s.PauseTiming();
      bench::Evict();
      s.ResumeTiming();
    }
    if (start == Start::kFresh) {
      // Allocation, copy and release are all timed, as they are in RotateFresh. DoNotOptimize
      // keeps the compiler from dropping a copy into a block that is freed unread.
      uint8_t* d = static_cast<uint8_t*>(std::malloc(n));
      std::memcpy(d, src.data(), n);
      benchmark::DoNotOptimize(d);
      std::free(d);
    } else {
      std::memcpy(dst.data(), src.data(), n);
      benchmark::DoNotOptimize(dst.data());
    }
  }
  SetNs(s);
}

void Dither(benchmark::State& s, int ord, int outW) {
  for (auto _ : s) {
    HGLOBAL ob = nullptr, oi = nullptr;
    // ord picks the export: 5 and 1 are two overloads of c24bto8b, told apart by their argument
    // order, and any other value takes c24bto8b_e. With 5, outW is not used.
    if (ord == 5)
      c24bto8b(&ob, &oi, P().p24, P().i24, nullptr, 0);
    else if (ord == 1)
      c24bto8b(P().p24, P().i24, outW, &ob, &oi, nullptr, 0);
    else
      c24bto8b_e(P().p24, P().i24, outW, &ob, &oi, nullptr, 0, nullptr, 0);
    // The results belong to the caller. Freeing them is part of the timed round, and without it
    // each round would leak a picture.
    GlobalFree(ob);
    GlobalFree(oi);
  }
  SetNs(s);
}

void OptPalette(benchmark::State& s) {
  for (auto _ : s) {
    HGLOBAL pal = nullptr;
    benchmark::DoNotOptimize(mkOptPalette(W, H, P().p24, &pal, 256, nullptr, 0));
    GlobalFree(pal);
  }
  SetNs(s);
}

void Rotate(benchmark::State& s, RotateFn f, int depth) {
  // The kernel gets only handles and sizes in pixels, so depth has to be the one f works on; a
  // wrong one would give it blocks of the wrong size. Any depth but 24 and 8 selects the 4-bit
  // pair.
  HGLOBAL src = depth == 24 ? P().p24 : depth == 8 ? P().p8 : P().p4;
  HGLOBAL dst = depth == 24 ? P().d24 : depth == 8 ? P().d8 : P().d4;
  for (auto _ : s) f(W, H, src, dst, nullptr, 0);
  SetNs(s);
}

void RotateFresh(benchmark::State& s, RotateFn f, int depth) {
  // There is no 4-bit choice here: depth has to be 24 or 8.
  HGLOBAL src = depth == 24 ? P().p24 : P().p8;
  for (auto _ : s) {
    // Width and height change places in the result, so a row is H pixels long and there are W of
    // them.
    HGLOBAL dst = GlobalAlloc(GMEM_MOVEABLE, Stride(H, depth) * W + 4);
    f(W, H, src, dst, nullptr, 0);
    GlobalFree(dst);
  }
  SetNs(s);
}

void InPlace(benchmark::State& s, InPlaceFn f, int depth) {
  HGLOBAL bits = depth == 24 ? P().p24 : depth == 8 ? P().p8 : P().p4;
  // Flip8 takes the row length in bytes, the mirrors take it in pixels. At 24 bits that is (4000 *
  // 24 + 7) / 8 = 12000; passing 4000 would flip only a third of each row.
  const int a = f == Flip8 ? (int)((W * depth + 7) / 8) : W;
  // From memory, as its memcpy baseline (bytesN_cold).
  for (auto _ : s) {
    s.PauseTiming();
    bench::Evict();
    s.ResumeTiming();
    f(a, H, bits, nullptr, 0);
  }
  SetNs(s);
}

// outW is the width of the result: narrower than the picture, wider, or the same. The library
// allocates the block and the round frees it.
void Aspect(benchmark::State& s, int outW) {
  for (auto _ : s) {
    HGLOBAL ob = nullptr;
    aspect_conv(W, H, outW, P().p24, &ob, nullptr, 0);
    GlobalFree(ob);
  }
  SetNs(s);
}

void SizeConv(benchmark::State& s, int depth, int ww, int wh) {
  // Bits and info block have to describe the same depth, so both are chosen by the same test.
  HGLOBAL bits = depth == 24 ? P().p24 : P().p8, info = depth == 24 ? P().i24 : P().i8;
  for (auto _ : s) {
    HGLOBAL ob = nullptr, oi = nullptr;
    size_conv((unsigned short)ww, (unsigned short)wh, &ob, &oi, bits, info, nullptr, 0);
    GlobalFree(ob);
    GlobalFree(oi);
  }
  SetNs(s);
}

void AdjustPreview(benchmark::State& s) {
  for (auto _ : s) {
    s.PauseTiming();
    // adjustPreview consumes the blocks it is given, so each round needs its own copy of the
    // picture and its own info block, made while the clock is stopped.
    HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, GlobalSize(P().p24)), i = Info(W, H, 24);
    std::memcpy(GlobalLock(b), GlobalLock(P().p24), GlobalSize(b));
    GlobalUnlock(b);
    GlobalUnlock(P().p24);
    s.ResumeTiming();
    adjustPreview(64, 64, &b, &i);
    // The call took the handles by address, so b and i now name its results, and these are what is
    // freed.
    GlobalFree(b);
    GlobalFree(i);
  }
  SetNs(s);
}

void ResizeWidth(benchmark::State& s) {
  // 8-bit rows grown by 40 bytes and back: moves every row twice.
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, Stride(W + 40, 8) * H + 4);
  for (auto _ : s) {
    // 40 is a multiple of 4, so the stride grows by exactly 40: the last row moves from byte 11
    // 996 000 to 12 115 960. The second call has to name W + 40 as the present width, and it
    // restores the layout for the next round.
    b8_resizeWidth(W, H, W + 40, &b);
    b8_resizeWidth(W + 40, H, W, &b);
  }
  GlobalFree(b);
  SetNs(s);
}

void Compo(benchmark::State& s, int x) {
  // An 8-bit 4000 x 3000 picture placed into an 8000 x 3000 one at bit x.
  HGLOBAL d = GlobalAlloc(GHND, Stride(2 * W, 8) * H + 4);
  // Widths and x are in bits: 64 000 for the target, 32 000 for the source. At x = 0 the rows
  // start on a byte; x = 12 is one byte and 4 bits, so every row has to be shifted by half a byte
  // as it is written.
  for (auto _ : s) b1_compopic(2 * W * 8, H, W * 8, H, x, 0, d, P().p8);
  GlobalFree(d);
  SetNs(s);
}

// The baseline of the composition: the same rows copied with memcpy into the same wider
// picture, so both touch the same bytes at the same strides.
void CompoRowsMemcpy(benchmark::State& s) {
  const size_t dstStride = Stride(2 * W, 8), srcStride = Stride(W, 8);
  HGLOBAL d = GlobalAlloc(GHND, dstStride * H + 4);
  // Both blocks stay locked for the whole loop, so that only the copying is timed.
  uint8_t* dp = static_cast<uint8_t*>(GlobalLock(d));
  const uint8_t* sp = static_cast<const uint8_t*>(GlobalLock(P().p8));
  for (auto _ : s) {
    for (int y = 0; y < H; ++y) std::memcpy(dp + y * dstStride, sp + y * srcStride, srcStride);
    benchmark::DoNotOptimize(dp);
  }
  GlobalUnlock(P().p8);
  GlobalUnlock(d);
  GlobalFree(d);
  SetNs(s);
}

void ResizeHeight(benchmark::State& s) {
  // 40 rows more and back: the reallocation and the zeroed rows.
  HGLOBAL b = GlobalAlloc(GMEM_MOVEABLE, Stride(W, 8) * H + 4);
  for (auto _ : s) {
    // Growing adds 40 * 4000 = 160 000 bytes. The handle goes in by address because the block may
    // be replaced, so the free after the loop releases whichever block is current.
    b8_resizeHeight(W, H, H + 40, &b);
    b8_resizeHeight(W, H + 40, H, &b);
  }
  GlobalFree(b);
  SetNs(s);
}

void Pickup(benchmark::State& s, int x) {
  HGLOBAL d = GlobalAlloc(GHND, Stride(W - 8, 8) * H + 4);
  // The cut is 3992 * 8 = 31 936 bits wide; starting at bit 12 it ends at 31 948, inside the row's
  // 32 000.
  for (auto _ : s) b1_pickuppic(W * 8, H, x, 0, (W - 8) * 8, H, P().p8, d);
  GlobalFree(d);
  SetNs(s);
}

// The same with the AVX2 paths off: the kernels for plain x86-64 (and SSSE3).
void RotateNoAvx2(benchmark::State& s, RotateFn f, int depth) {
  // UseAvx2 hands back the setting it replaces. Restoring it matters because the switch outlives
  // this case, and the rotations registered after it would otherwise run without AVX2 too.
  const bool was = tovixutl::UseAvx2(false);
  Rotate(s, f, depth);
  tovixutl::UseAvx2(was);
}

void Move(benchmark::State& s) {
  // Works within the shared 8-bit picture, with the width in bits. The case is registered last,
  // after the others that read this picture.
  for (auto _ : s) b1_movepic(W * 8, H, 12, 1, P().p8);
  SetNs(s);
}
}  // namespace

// Function and case name together form the printed name, as in Memcpy/bytes24_warm. bench_shipped
// uses the same names, so a case renamed here no longer lines up with its row there.
BENCHMARK_CAPTURE(Memcpy, bytes24_warm, 24, Start::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes24_first_touch, 24, Start::kFresh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes8_warm, 8, Start::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes8_first_touch, 8, Start::kFresh)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes4_warm, 4, Start::kWarm)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes24_cold, 24, Start::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes8_cold, 8, Start::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Memcpy, bytes4_cold, 4, Start::kCold)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dither, c24bto8b_ord5, 5, W)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dither, c24bto8b_ord1_same, 1, W)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Dither, c24bto8b_ord1_to3000, 1, 3000)->Unit(benchmark::kMillisecond);
// The 2 only has to differ from 5 and 1 to reach c24bto8b_e.
BENCHMARK_CAPTURE(Dither, c24bto8b_e_fixed, 2, W)->Unit(benchmark::kMillisecond);
BENCHMARK(OptPalette)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rotate, rotateCCW8_warm, rotateCCW8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rotate, rotateCW8_warm, rotateCW8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rotate, rotateCCW24_warm, rotateCCW24, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rotate, rotateCW24_warm, rotateCW24, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Rotate, transpose4_warm, transpose4, 4)->Unit(benchmark::kMillisecond);
// The same kernel and picture as the line above, so the two results show what the AVX2 path gains.
BENCHMARK_CAPTURE(RotateNoAvx2, transpose4_warm, transpose4, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RotateFresh, rotateCW24_first_touch, rotateCW24, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RotateFresh, rotateCW8_first_touch, rotateCW8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InPlace, Flip8_24bit, Flip8, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InPlace, Mirror24, Mirror24, 24)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InPlace, Mirror8, Mirror8, 8)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(InPlace, Mirror4, Mirror4, 4)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Aspect, aspect_conv_to3000, 3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Aspect, aspect_conv_to8000, 8000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Aspect, aspect_conv_same, W)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SizeConv, size_conv24_64x48, 24, 64, 48)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SizeConv, size_conv24_64x64, 24, 64, 64)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(SizeConv, size_conv8_64x48, 8, 64, 48)->Unit(benchmark::kMillisecond);
BENCHMARK(AdjustPreview)->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeWidth)->Unit(benchmark::kMillisecond);
BENCHMARK(ResizeHeight)->Unit(benchmark::kMillisecond);
BENCHMARK(CompoRowsMemcpy)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compo, b1_compopic_x0, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Compo, b1_compopic_x12, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Pickup, b1_pickuppic_x12, 12)->Unit(benchmark::kMillisecond);
BENCHMARK(Move)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  // This call is why the file has its own main: filling 54 MB of pictures byte by byte would
  // otherwise fall into the first case that uses them.
  P();  // the pictures are made before any timing
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}

// Timings of the shipped tovixutl.dll: loads the DLL, binds every export by ordinal as the viewer
// does, and times each one on GlobalAlloc'd 4000 x 3000 pictures, beside memcpy of the same
// bytes in the same process. Prints one line a case: name, ns per pixel (best of 5 x N calls),
// the memcpy case it is set against, that memcpy's best of its 5 x N calls in turn with the
// case's, and the ratio of the two.
//
//   bench_shipped.exe PATH\tovixutl.dll [N] [NAME-PREFIX]
//
// The case names are those of the host benchmark (bench_tovixutl), so that the two tables can be
// put side by side (bench/run_shipped does that, with the peers).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BenchPicture.h"
#include "tovixutl.h"

namespace {
using bench::Alloc;
using bench::H;
using bench::Info;
using bench::Now;
using bench::Photo;
using bench::Stride;
using bench::W;
constexpr double kPixels = (double)W * H;
// Runs of N calls of a case and of its baseline, in turn.
constexpr int kRounds = 5;

HMODULE lib;
template <class F>
F Bind(int ordinal) {
  FARPROC p = GetProcAddress(lib, MAKEINTRESOURCEA(ordinal));
  if (!p) {
    std::fprintf(stderr, "ordinal %d not found\n", ordinal);
    std::exit(2);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}

// A block of n bytes with every page touched.
HGLOBAL Touched(size_t n) {
  HGLOBAL h = Alloc(n);
  std::memset(GlobalLock(h), 1, n);
  GlobalUnlock(h);
  return h;
}

struct Case {
  std::string name, baseline;
  std::function<void()> run;             // one timed call
  std::function<void()> prepare = [] {};  // untimed, before each call
};

volatile uint8_t sink;
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_shipped PATH\\tovixutl.dll [N] [NAME-PREFIX]\n");
    return 1;
  }
  lib = LoadLibraryA(argv[1]);
  if (!lib) {
    std::fprintf(stderr, "cannot load %s (%lu)\n", argv[1], GetLastError());
    return 1;
  }
  const int reps = argc > 2 ? std::atoi(argv[2]) : 7;
  const std::string only = argc > 3 ? argv[3] : "";

  const auto ditherResample = Bind<C24bto8bResampleFn>(kOrdC24bto8bResample);
  const auto diffuse = Bind<C24bto8bEFn>(kOrdC24bto8bE);
  const auto aspect = Bind<AspectConvFn>(kOrdAspectConv);
  const auto sizeConv = Bind<SizeConvFn>(kOrdSizeConv);
  const auto dither = Bind<C24bto8bFn>(kOrdC24bto8b);
  const auto adjust = Bind<AdjustPreviewFn>(kOrdAdjustPreview);
  const auto resizeHeight = Bind<B8ResizeHeightFn>(kOrdB8ResizeHeight);
  const auto resizeWidth = Bind<B8ResizeWidthFn>(kOrdB8ResizeWidth);
  const auto move = Bind<B1MovepicFn>(kOrdB1Movepic);
  const auto compo = Bind<B1CompopicFn>(kOrdB1Compopic);
  const auto pickup = Bind<B1PickuppicFn>(kOrdB1Pickuppic);
  const auto ccw8 = Bind<RotateFn>(kOrdRotateCCW8), ccw24 = Bind<RotateFn>(kOrdRotateCCW24);
  const auto cw8 = Bind<RotateFn>(kOrdRotateCW8), cw24 = Bind<RotateFn>(kOrdRotateCW24);
  const auto t4 = Bind<RotateFn>(kOrdTranspose4);
  const auto flip = Bind<InPlaceFn>(kOrdFlip8);
  const auto mirror4 = Bind<InPlaceFn>(kOrdMirror4), mirror8 = Bind<InPlaceFn>(kOrdMirror8);
  const auto mirror24 = Bind<InPlaceFn>(kOrdMirror24);
  const auto optPalette = Bind<MkOptPaletteFn>(kOrdMkOptPalette);

  HGLOBAL p24 = Photo(24), p8 = Photo(8), p4 = Photo(4), i24 = Info(W, H, 24), i8 = Info(W, H, 8);
  HGLOBAL d24 = Touched(Stride(H, 24) * W + 4), d8 = Touched(Stride(H, 8) * W + 4);
  HGLOBAL d4 = Touched(Stride(H, 4) * W + 4);
  const size_t n24 = Stride(W, 24) * H, n8 = Stride(W, 8) * H, n4 = Stride(W, 4) * H;
  auto lock = [](HGLOBAL h) { return static_cast<uint8_t*>(GlobalLock(h)); };

  std::vector<Case> cases;
  auto add = [&](const char* name, const char* base, std::function<void()> run) {
    cases.push_back(Case{name, base, std::move(run)});
  };
  auto warmCopy = [&](size_t n) {
    HGLOBAL s = Touched(n), d = Touched(n);
    uint8_t *sp = lock(s), *dp = lock(d);
    return [=] {
      std::memcpy(dp, sp, n);
      sink = dp[n / 2];
    };
  };
  // Into a block allocated for the call, as the library's results are.
  auto freshCopy = [&](size_t n) {
    HGLOBAL s = Touched(n);
    uint8_t* sp = lock(s);
    return [=] {
      HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, n);
      uint8_t* dp = static_cast<uint8_t*>(GlobalLock(d));
      std::memcpy(dp, sp, n);
      sink = dp[n / 2];
      GlobalUnlock(d);
      GlobalFree(d);
    };
  };
  add("Memcpy/bytes24_warm", "", warmCopy(n24));
  add("Memcpy/bytes24_first_touch", "", freshCopy(n24));
  add("Memcpy/bytes8_warm", "", warmCopy(n8));
  add("Memcpy/bytes8_first_touch", "", freshCopy(n8));
  add("Memcpy/bytes4_warm", "", warmCopy(n4));
  for (auto [name, n] : {std::pair<const char*, size_t>{"Memcpy/bytes24_cold", n24},
                         {"Memcpy/bytes8_cold", n8}, {"Memcpy/bytes4_cold", n4}}) {
    add(name, "", warmCopy(n));
    cases.back().prepare = bench::Evict;
  }

  auto freeBoth = [](HGLOBAL a, HGLOBAL b) {
    if (a) GlobalFree(a);
    if (b) GlobalFree(b);
  };
  add("Dither/c24bto8b_ord5", "Memcpy/bytes24_warm", [&] {
    HGLOBAL ob = nullptr, oi = nullptr;
    dither(&ob, &oi, p24, i24, nullptr, 0);
    freeBoth(ob, oi);
  });
  add("Dither/c24bto8b_ord1_same", "Memcpy/bytes24_warm", [&] {
    HGLOBAL ob = nullptr, oi = nullptr;
    ditherResample(p24, i24, W, &ob, &oi, nullptr, 0);
    freeBoth(ob, oi);
  });
  add("Dither/c24bto8b_ord1_to3000", "Memcpy/bytes24_warm", [&] {
    HGLOBAL ob = nullptr, oi = nullptr;
    ditherResample(p24, i24, 3000, &ob, &oi, nullptr, 0);
    freeBoth(ob, oi);
  });
  add("Dither/c24bto8b_e_fixed", "Memcpy/bytes24_warm", [&] {
    HGLOBAL ob = nullptr, oi = nullptr;
    diffuse(p24, i24, W, &ob, &oi, nullptr, 0, nullptr, 0);
    freeBoth(ob, oi);
  });
  add("OptPalette", "Memcpy/bytes24_warm", [&] {
    HGLOBAL pal = nullptr;
    optPalette(W, H, p24, &pal, 256, nullptr, 0);
    freeBoth(pal, nullptr);
  });
  add("Rotate/rotateCCW8_warm", "Memcpy/bytes8_warm", [&] { ccw8(W, H, p8, d8, nullptr, 0); });
  add("Rotate/rotateCW8_warm", "Memcpy/bytes8_warm", [&] { cw8(W, H, p8, d8, nullptr, 0); });
  add("Rotate/rotateCCW24_warm", "Memcpy/bytes24_warm", [&] { ccw24(W, H, p24, d24, nullptr, 0); });
  add("Rotate/rotateCW24_warm", "Memcpy/bytes24_warm", [&] { cw24(W, H, p24, d24, nullptr, 0); });
  add("Rotate/transpose4_warm", "Memcpy/bytes4_warm", [&] { t4(W, H, p4, d4, nullptr, 0); });
  auto fresh = [&](RotateFn f, HGLOBAL src, int depth) {
    return [=] {
      HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, Stride(H, depth) * W + 4);
      f(W, H, src, d, nullptr, 0);
      GlobalFree(d);
    };
  };
  add("RotateFresh/rotateCW24_first_touch", "Memcpy/bytes24_first_touch", fresh(cw24, p24, 24));
  add("RotateFresh/rotateCW8_first_touch", "Memcpy/bytes8_first_touch", fresh(cw8, p8, 8));
  // The in-place kernels and their baselines from memory: caches emptied before each call.
  auto cold = [&](const char* name, const char* base, std::function<void()> run) {
    add(name, base, std::move(run));
    cases.back().prepare = bench::Evict;
  };
  cold("InPlace/Flip8_24bit", "Memcpy/bytes24_cold", [&] { flip(W * 3, H, p24, nullptr, 0); });
  cold("InPlace/Mirror24", "Memcpy/bytes24_cold", [&] { mirror24(W, H, p24, nullptr, 0); });
  cold("InPlace/Mirror8", "Memcpy/bytes8_cold", [&] { mirror8(W, H, p8, nullptr, 0); });
  cold("InPlace/Mirror4", "Memcpy/bytes4_cold", [&] { mirror4(W, H, p4, nullptr, 0); });
  auto aspectTo = [&](int outW) {
    return [=] {
      HGLOBAL ob = nullptr;
      aspect(W, H, outW, p24, &ob, nullptr, 0);
      freeBoth(ob, nullptr);
    };
  };
  add("Aspect/aspect_conv_to3000", "Memcpy/bytes24_warm", aspectTo(3000));
  add("Aspect/aspect_conv_to8000", "Memcpy/bytes24_warm", aspectTo(8000));
  add("Aspect/aspect_conv_same", "Memcpy/bytes24_warm", aspectTo(W));
  auto sizeTo = [&](HGLOBAL bits, HGLOBAL info, int ww, int wh) {
    return [=] {
      HGLOBAL ob = nullptr, oi = nullptr;
      sizeConv((unsigned short)ww, (unsigned short)wh, &ob, &oi, bits, info, nullptr, 0);
      freeBoth(ob, oi);
    };
  };
  add("SizeConv/size_conv24_64x48", "Memcpy/bytes24_warm", sizeTo(p24, i24, 64, 48));
  add("SizeConv/size_conv24_64x64", "Memcpy/bytes24_warm", sizeTo(p24, i24, 64, 64));
  add("SizeConv/size_conv8_64x48", "Memcpy/bytes8_warm", sizeTo(p8, i8, 64, 48));
  {
    // adjustPreview frees the blocks it is given: each call gets a fresh copy, made untimed.
    static HGLOBAL b, i;
    add("AdjustPreview", "Memcpy/bytes24_warm", [&] {
      adjust(64, 64, &b, &i);
      freeBoth(b, i);
    });
    cases.back().prepare = [&] {
      b = Alloc(GlobalSize(p24));
      std::memcpy(lock(b), lock(p24), GlobalSize(b));
      GlobalUnlock(b);
      GlobalUnlock(p24);
      i = Info(W, H, 24);
    };
  }
  {
    // 8-bit rows grown by 40 bytes and back: every row moved twice.
    static HGLOBAL b = Touched(Stride(W + 40, 8) * H + 4);
    add("ResizeWidth", "Memcpy/bytes8_warm", [&] {
      resizeWidth(W, H, W + 40, &b);
      resizeWidth(W + 40, H, W, &b);
    });
    // 40 rows more and back: the reallocation and the zeroed rows.
    static HGLOBAL r = Touched(n8 + 4);
    add("ResizeHeight", "Memcpy/bytes8_warm", [&] {
      resizeHeight(W, H, H + 40, &r);
      resizeHeight(W, H + 40, H, &r);
    });
  }
  {
    // The 8-bit picture into one twice as wide at bit x; its baseline is memcpy of the same rows
    // into the same wider picture.
    static HGLOBAL d = GlobalAlloc(GHND, Stride(2 * W, 8) * H + 4);
    static uint8_t* dp = lock(d);
    static const uint8_t* sp = lock(p8);
    add("CompoRowsMemcpy", "", [&] {
      const size_t ds = Stride(2 * W, 8), ss = Stride(W, 8);
      for (int y = 0; y < H; ++y) std::memcpy(dp + y * ds, sp + y * ss, ss);
      sink = dp[ds];
    });
    add("Compo/b1_compopic_x0", "CompoRowsMemcpy", [&] { compo(2 * W * 8, H, W * 8, H, 0, 0, d, p8); });
    add("Compo/b1_compopic_x12", "CompoRowsMemcpy", [&] { compo(2 * W * 8, H, W * 8, H, 12, 0, d, p8); });
    static HGLOBAL cut = Touched(Stride(W - 8, 8) * H + 4);
    add("Pickup/b1_pickuppic_x12", "Memcpy/bytes8_warm",
        [&] { pickup(W * 8, H, 12, 0, (W - 8) * 8, H, p8, cut); });
    add("Move", "Memcpy/bytes8_warm", [&] { move(W * 8, H, 12, 1, p8); });
  }

  // Each case's calls and those of its memcpy baseline are timed in turn, in the same stretch of
  // time on this shared machine; the ratio is that of the two bests.
  auto timeOnce = [](Case& c) {
    c.prepare();
    const double t0 = Now();
    c.run();
    return Now() - t0;
  };
  auto find = [&](const std::string& name) -> Case* {
    for (Case& b : cases)
      if (b.name == name) return &b;
    return nullptr;
  };
  std::printf("%-36s %10s  %-28s %10s %8s\n", "case", "ns/px", "against", "its ns/px", "ratio");
  for (Case& c : cases) {
    if (!only.empty() && c.name.compare(0, only.size(), only) != 0) continue;
    Case* base = c.baseline.empty() ? nullptr : find(c.baseline);
    c.prepare();
    c.run();  // once untimed: code and tables in the cache, first-use costs paid
    double best = 1e30, baseBest = 1e30;
    // Runs of N calls each, in turn: back-to-back calls keep what a picture leaves in the caches
    // for the next call alike for both.
    for (int round = 0; round < kRounds; ++round) {
      for (int k = 0; k < reps; ++k) {
        const double t = timeOnce(c);
        if (t < best) best = t;
      }
      if (base) {
        base->prepare();
        base->run();
        for (int k = 0; k < reps; ++k) {
          const double b = timeOnce(*base);
          if (b < baseBest) baseBest = b;
        }
        c.prepare();
        c.run();
      }
    }
    best *= 1e9 / kPixels;
    baseBest *= 1e9 / kPixels;
    if (base)
      std::printf("%-36s %10.4f  %-28s %10.4f %7.2fx\n", c.name.c_str(), best, c.baseline.c_str(),
                  baseBest, best / baseBest);
    else
      std::printf("%-36s %10.4f\n", c.name.c_str(), best);
    std::fflush(stdout);
  }
  return 0;
}

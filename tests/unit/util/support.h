// Helpers for the TOVIXUTL tests: blocks from byte vectors, headers, progress recorders, and
// pixel access for the straightforward reference versions the tests compare against.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <random>
#include <utility>
#include <vector>

#include "cpufeat.h"
#include "kernels.h"
#include "tovixutl.h"
#include "winport.h"

namespace utltest {

// Which vector paths the checks of this run took, by switch: [0] with the path off, [1] on.
struct PathsRun {
  const char* name;
  bool (*has)();  // whether this processor (and system) has the instructions
  bool ran[2];
};
inline PathsRun g_paths[] = {{"SSSE3", tovixutl::CpuHasSsse3, {false, false}},
                             {"AVX2", tovixutl::CpuHasAvx2, {false, false}},
                             {"AVX-512 VBMI", tovixutl::CpuHasAvx512Vbmi, {false, false}}};

// At the end of the run: prints which paths ran, and fails when a switch that was used did not
// run its plain path, or did not run its vector path although the processor has it. On a
// processor without a set the line says so: its "with" half then compared plain with plain.
class PathsReport : public ::testing::Environment {
 public:
  void TearDown() override {
    std::string line;
    for (const PathsRun& p : g_paths) {
      if (!p.ran[0] && !p.ran[1]) continue;
      line += std::string(line.empty() ? "" : ", ") + p.name + (p.ran[1] ? " on and off" : " off only");
      if (!p.has()) line += " (this processor lacks it)";
      EXPECT_TRUE(p.ran[0]) << p.name << ": the plain path did not run";
      EXPECT_EQ(p.ran[1], p.has()) << p.name << ": the vector path " << (p.ran[1] ? "ran" : "did not run");
    }
    if (!line.empty()) std::printf("[ vector paths ] %s\n", line.c_str());
  }
};
inline ::testing::Environment* const g_pathsReport = ::testing::AddGlobalTestEnvironment(new PathsReport);

// Runs a check with a processor's paths allowed (where the processor has them) and with them
// off: use is tovixutl::UseSsse3, UseAvx2 or UseAvx512. F gets whether the path is taken.
template <class F>
void WithAndWithout(bool (*use)(bool), PathsRun& paths, F f) {
  for (bool on : {true, false}) {
    const bool was = use(on);
    const bool taken = use(on);  // what the first call set: on only where the processor has it
    paths.ran[taken] = true;
    f(taken);
    use(was);
  }
}
template <class F>
void WithAndWithoutSsse3(F f) {
  WithAndWithout(tovixutl::UseSsse3, g_paths[0], f);
}
template <class F>
void WithAndWithoutAvx2(F f) {
  WithAndWithout(tovixutl::UseAvx2, g_paths[1], f);
}
template <class F>
void WithAndWithoutAvx512(F f) {
  WithAndWithout(tovixutl::UseAvx512, g_paths[2], f);
}

using Bytes = std::vector<uint8_t>;

inline HGLOBAL Block(const Bytes& b) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, b.size());
  void* p = GlobalLock(h);
  if (!b.empty()) std::memcpy(p, b.data(), b.size());
  GlobalUnlock(h);
  return h;
}

inline Bytes Read(HGLOBAL h) {
  Bytes b(GlobalSize(h));
  void* p = GlobalLock(h);
  if (!b.empty()) std::memcpy(b.data(), p, b.size());
  GlobalUnlock(h);
  return b;
}

inline int Stride(int w, int depth) { return w > 0 ? ((w * depth + 31) >> 5) * 4 : 0; }

inline Bytes Random(size_t n, uint32_t seed) {
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = (uint8_t)rng();
  return b;
}

// A header block: BITMAPINFOHEADER and `quads` (RGBQUAD bytes) after it.
inline HGLOBAL Info(int w, int h, int depth, LONG xPels = 0, LONG yPels = 0,
                    const Bytes& quads = {}) {
  Bytes b(40 + quads.size());
  BITMAPINFOHEADER bi{};
  bi.biSize = 40;
  bi.biWidth = w;
  bi.biHeight = h;
  bi.biPlanes = 1;
  bi.biBitCount = (WORD)depth;
  bi.biXPelsPerMeter = xPels;
  bi.biYPelsPerMeter = yPels;
  bi.biClrUsed = (DWORD)(quads.size() / 4);
  std::memcpy(b.data(), &bi, 40);
  if (!quads.empty()) std::memcpy(b.data() + 40, quads.data(), quads.size());
  return Block(b);
}

inline BITMAPINFOHEADER HeaderOf(HGLOBAL h) {
  BITMAPINFOHEADER bi;
  Bytes b = Read(h);
  std::memcpy(&bi, b.data(), 40);
  return bi;
}

// Records every report; answers `stopAnswer` at call number `stopAt` (0 = the first call).
struct Recorder {
  std::vector<std::pair<int, int>> calls;
  int stopAt = -1;
  static int CALLBACK Proc(int done, int total, LONG_PTR data) {
    Recorder* r = reinterpret_cast<Recorder*>(data);
    r->calls.emplace_back(done, total);
    return (int)r->calls.size() - 1 == r->stopAt ? 1 : 0;
  }
  LONG_PTR Data() { return reinterpret_cast<LONG_PTR>(this); }
};

inline int CALLBACK AlwaysZero(int, int, LONG_PTR) { return 0; }

using Calls = std::vector<std::pair<int, int>>;

// The reports for `units` units of total `total` when nothing stops.
inline Calls Expected(int units, int total) {
  Calls c{{0, total}};
  for (int k = 0; k < units; k += 16) c.emplace_back(k, total);
  c.emplace_back(total, total);
  return c;
}

// Checks that nothing is left locked and no block leaked since construction.
struct NoLeaks {
  int live = hostmem::LiveBlocks();
  ~NoLeaks() {
    EXPECT_EQ(hostmem::OpenLocks(), 0);
    EXPECT_EQ(hostmem::LiveBlocks(), live);
    hostmem::Reset();
  }
};

inline void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}

// Overlap of [a0, a1) and [b0, b1).
inline int64_t Overlap(int64_t a0, int64_t a1, int64_t b0, int64_t b1) {
  const int64_t lo = a0 > b0 ? a0 : b0, hi = a1 < b1 ? a1 : b1;
  return hi > lo ? hi - lo : 0;
}

// Reference horizontal resampling in 128ths: output pixel o is the mean of the input pixels
// weighted by how much of [o*128, (o+1)*128) each input pixel [i*step, (i+1)*step) covers;
// positions beyond the row take its last pixel.
inline Bytes RefResample(const uint8_t* row, int inW, int outW) {
  int64_t step = ((int64_t)outW * 128 + (inW >> 1)) / inW;
  if (step < 1) step = 1;
  Bytes out(3 * (size_t)outW);
  for (int o = 0; o < outW; ++o) {
    uint32_t s[3] = {0, 0, 0};
    const int64_t i0 = (int64_t)o * 128 / step, i1 = ((int64_t)o + 1) * 128 / step + 1;
    for (int64_t i = i0; i <= i1; ++i) {
      const int64_t w = Overlap(i * step, (i + 1) * step, o * 128, (o + 1) * 128);
      const uint8_t* p = row + 3 * (i < inW ? i : inW - 1);
      for (int c = 0; c < 3; ++c) s[c] += p[c] * (uint32_t)w;
    }
    for (int c = 0; c < 3; ++c) out[3 * o + c] = (uint8_t)(s[c] >> 7);
  }
  return out;
}

}  // namespace utltest

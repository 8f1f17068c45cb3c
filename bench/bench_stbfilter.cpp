// The stb_image filter's decode against the library's own decode of the same file, in one
// process, best of N: what the plug-in adds (reading the file, the DIB conversion, the copies)
// beyond stb_image itself. (JPEG, GIF and WebP go through their own libraries in the filter; for
// them the first column is stb_image's decode as it was.)
//
//   Windows (run under Wine): bench_stbfilter.exe PLUGIN FILE REPS   times the shipped .plg
//   host:                     bench_stbfilter FILE REPS              times the portable half
//
// The cases run in turn in each round. Prints "case<TAB>milliseconds" lines: library (stbi_load_from_memory of the file's bytes, built
// with the plug-in's own flags), plugin_memory (GetPicture on the bytes in memory), plugin_file
// (GetPicture on the path: what the viewer calls).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "stb_image.h"
#ifdef _WIN32
#include <windows.h>

#include "tovixplg.h"
#else
#include "StbFilter.h"
#endif

namespace {
// The cases run in turn, round after round, so that a machine whose speed drifts slows them
// alike; the best round of each counts.
std::vector<double> BestMs(int rounds, const std::vector<std::function<bool()>>& cases) {
  std::vector<double> best(cases.size(), 1e30);
  for (int r = 0; r < rounds; ++r) {
    for (size_t i = 0; i < cases.size(); ++i) {
      auto t0 = std::chrono::steady_clock::now();
      if (!cases[i]()) {
        std::fprintf(stderr, "decode failed\n");
        std::exit(1);
      }
      std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
      if (d.count() < best[i]) best[i] = d.count();
    }
  }
  return best;
}

std::vector<unsigned char> ReadFile(const char* path) {
  std::vector<unsigned char> data;
  if (std::FILE* f = std::fopen(path, "rb")) {
    unsigned char buf[1 << 16];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
  }
  return data;
}

bool Library(const std::vector<unsigned char>& data) {
  int w, h, c;
  stbi_uc* px = stbi_load_from_memory(data.data(), static_cast<int>(data.size()), &w, &h, &c, 0);
  if (!px) return false;
  stbi_image_free(px);
  return true;
}

void Free(HGLOBAL info, HGLOBAL bits) {
  GlobalFree(info);
  GlobalFree(bits);
}
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc < 4) return 2;
  const char* file = argv[2];
  const int reps = std::atoi(argv[3]);
  HMODULE plugin = LoadLibraryA(argv[1]);
  auto getPicture = plugin ? reinterpret_cast<GetPictureProc>(reinterpret_cast<void*>(GetProcAddress(plugin, "GetPicture"))) : nullptr;
  if (!getPicture) return 2;
  auto decode = [&](const char* buf, LONG len, UINT flag) {
    HGLOBAL info = nullptr, bits = nullptr;
    if (getPicture(buf, len, flag, &info, &bits, nullptr, 0) != 0) return false;
    Free(info, bits);
    return true;
  };
#else
  if (argc < 3) return 2;
  const char* file = argv[1];
  const int reps = std::atoi(argv[2]);
#endif
  std::vector<unsigned char> data = ReadFile(file);
  if (data.empty()) return 2;
  // stb_image's own decode only for what it reads (not WebP): otherwise the first column is 0.
  int sw, sh, sc;
  const bool stbReads = stbi_info_from_memory(data.data(), static_cast<int>(data.size()), &sw, &sh, &sc);
  std::vector<std::function<bool()>> cases{[&] { return !stbReads || Library(data); }};
#ifdef _WIN32
  cases.push_back([&] {
    return decode(reinterpret_cast<const char*>(data.data()), static_cast<LONG>(data.size()), TOVIX_FROM_MEMORY);
  });
  cases.push_back([&] { return decode(file, 0, TOVIX_FROM_FILE); });
#else
  cases.push_back([&] {
    HGLOBAL info = nullptr, bits = nullptr;
    if (StbDecode(data.data(), data.size(), nullptr, &info, &bits) != 0) return false;
    Free(info, bits);
    return true;
  });
  cases.push_back([&] {
    std::vector<unsigned char> copy = ReadFile(file);  // as the plug-in reads a file first
    HGLOBAL info = nullptr, bits = nullptr;
    if (StbDecode(copy.data(), copy.size(), nullptr, &info, &bits) != 0) return false;
    Free(info, bits);
    return true;
  });
#endif
  std::vector<double> ms = BestMs(reps, cases);
  std::printf("library\t%.2f\nplugin_memory\t%.2f\nplugin_file\t%.2f\n", ms[0], ms[1], ms[2]);
  std::fflush(stdout);
  return 0;
}

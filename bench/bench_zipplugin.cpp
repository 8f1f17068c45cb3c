// The ZIP extractor in one process, best of N: listing an archive, and listing it and unpacking
// every member (what "unzip -l" and "unzip -p" do).
//
//   Windows (run under Wine): bench_zipplugin.exe PLUGIN ARCHIVE REPS   times the shipped .plg
//   host:                     bench_zipplugin ARCHIVE REPS              times the portable half
//
// Prints "case<TAB>milliseconds" lines: list, extract.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "tovixplg.h"
#else
#include "ZipArchive.h"
#endif

namespace {
double BestMs(int reps, const std::function<bool()>& run) {
  double best = 1e30;
  for (int i = 0; i < reps; ++i) {
    auto t0 = std::chrono::steady_clock::now();
    if (!run()) {
      std::fprintf(stderr, "bench_zipplugin: the archive failed\n");
      std::exit(1);
    }
    std::chrono::duration<double, std::milli> d = std::chrono::steady_clock::now() - t0;
    if (d.count() < best) best = d.count();
  }
  return best;
}

#ifndef _WIN32
class FileReader : public ZipReader {
 public:
  explicit FileReader(const char* path) : f_(std::fopen(path, "rb")) {
    if (f_ && std::fseek(f_, 0, SEEK_END) == 0) size_ = static_cast<uint64_t>(std::ftell(f_));
  }
  ~FileReader() override {
    if (f_) std::fclose(f_);
  }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t n) override {
    return f_ && offset <= size_ && n <= size_ - offset && std::fseek(f_, static_cast<long>(offset), SEEK_SET) == 0 &&
           std::fread(out, 1, n, f_) == n;
  }

 private:
  FILE* f_;
  uint64_t size_ = 0;
};
#endif
}  // namespace

int main(int argc, char** argv) {
#ifdef _WIN32
  if (argc < 4) return 2;
  HMODULE lib = LoadLibraryA(argv[1]);
  auto list = lib ? reinterpret_cast<GetArchiveInfoProc>(reinterpret_cast<void*>(GetProcAddress(lib, "GetArchiveInfo"))) : nullptr;
  auto get = lib ? reinterpret_cast<GetFileProc>(reinterpret_cast<void*>(GetProcAddress(lib, "GetFile"))) : nullptr;
  if (!list || !get) return 2;
  const char* path = argv[2];
  const int reps = std::atoi(argv[3]);
  auto run = [&](bool extract) {
    HGLOBAL h = nullptr;
    if (list(path, 0, TOVIX_FROM_FILE, &h) || !h) return false;
    bool ok = true;
    if (extract) {
      for (const ArchiveEntry* e = static_cast<const ArchiveEntry*>(GlobalLock(h)); ok && e->method[0]; ++e) {
        HGLOBAL data = nullptr;
        ok = get(path, static_cast<LONG>(e->position), &data, TOVIX_GETFILE_FILE, nullptr, 0) == 0;
        if (data) GlobalFree(data);
      }
      GlobalUnlock(h);
    }
    GlobalFree(h);
    return ok;
  };
#else
  if (argc < 3) return 2;
  const char* path = argv[1];
  const int reps = std::atoi(argv[2]);
  auto run = [&](bool extract) {
    FileReader in(path);
    std::vector<ZipMember> members;
    if (ZipList(in, nullptr, &members)) return false;
    for (const ZipMember& m : members) {
      if (!extract) break;
      FileReader again(path);  // each member on its own, as the entry point opens the file
      HGLOBAL data = nullptr;
      if (ZipExtract(again, m.position, nullptr, &data)) return false;
      GlobalFree(data);
    }
    return true;
  };
#endif
  std::printf("list\t%.3f\n", BestMs(reps, [&] { return run(false); }));
  std::printf("extract\t%.3f\n", BestMs(reps, [&] { return run(true); }));
  return 0;
}

// The catalog's scan of a folder as the catalog window runs it, without the window: the listing,
// the thumbnails made by the preview loader, the merge with the old items and the sort; beside
// the plain decode of the same pictures (the preview loader alone). Run under Wine with the
// shipped tovixutl.dll beside it (bench/run_catalog does):
//
//   bench_catalogscan.exe FOLDER [N]
//
// Prints one line of "key value" pairs, times in milliseconds: entries, decode (the preview
// loader over every file, best of N), first (a scan with no catalog, best of N), save (writing
// the catalog file), reopen (reading the catalog file and scanning again, best of N), rescan (scanning again with
// the items in memory, best of N).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "BenchPicture.h"
#include "CatalogFile.h"
#include "CatalogScan.h"
#include "CatalogScanWin.h"
#include "PreviewCore.h"

namespace {
double Now() { return 1000.0 * bench::Now(); }  // ms

class THeadlessScan : public CatalogScanHost {
 public:
  void Begin(size_t) override {}
  int Preview(const std::string& path, TDib* preview) override {
    return LoadPreview(path.c_str(), 64, 64, preview, nullptr);
  }
  void PictureMade(const catalogitem&) override {}
  void Advance(size_t, size_t) override {}
  bool StopRequested() override { return false; }
  void End() override {}
};

int CaseBlind(const char* a, const char* b) { return lstrcmpiA(a, b); }
int CaseSensitive(const char* a, const char* b) { return lstrcmpA(a, b); }

CatalogOptions Options() {
  CatalogOptions o;
  o.thumbnailColor = 16;
  o.displayBits = 24;
  return o;
}

// A scan as the window runs it: listing, merge with the old items, sort by name.
CatalogList Scan(CatalogList old, const std::string& folder, size_t* previews) {
  THeadlessScan host;
  CatalogScanResult r = ScanCatalog(std::move(old), ListCatalogDirectory((folder + "*.*").c_str()), folder, host,
                                    Options());
  SortCatalog(r.items, 3, kSortName, {CaseBlind, CaseSensitive, SystemLeadByte});
  *previews = r.previews;
  return std::move(r.items);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_catalogscan FOLDER [N]\n");
    return 2;
  }
  std::string folder = argv[1];
  if (folder.empty() || folder.back() != '\\') folder += '\\';
  const int reps = argc > 2 ? std::atoi(argv[2]) : 5;
  const std::string catalog = CatalogPath((folder + "*.*").c_str());
  DeleteFileA(catalog.c_str());

  std::vector<CatalogEntry> entries = ListCatalogDirectory((folder + "*.*").c_str());
  // Best of N of each, so that the files are in the system's cache for all but the first pass.
  double decode = 1e300, first = 1e300;
  CatalogList items;
  size_t previews = 0;
  for (int i = 0; i < reps; ++i) {
    double t0 = Now();
    for (const CatalogEntry& e : entries) {
      TDib preview;
      LoadPreview((folder + e.name).c_str(), 64, 64, &preview, nullptr);
    }
    const double d = Now() - t0;
    if (d < decode) decode = d;
    items.clear();
    t0 = Now();
    items = Scan({}, folder, &previews);
    const double f = Now() - t0;
    if (f < first) first = f;
    if (previews != entries.size()) std::fprintf(stderr, "a first scan made %zu previews\n", previews);
  }

  double t0 = Now();
  if (SaveCatalog(catalog.c_str(), nullptr, items, Options()) != kCatalogSaved) {
    std::fprintf(stderr, "cannot save %s\n", catalog.c_str());
    return 1;
  }
  const double save = Now() - t0;

  double reopen = 1e300, rescan = 1e300;
  for (int i = 0; i < reps; ++i) {
    t0 = Now();
    CatalogContents c = LoadCatalog(catalog.c_str(), Options());
    CatalogList again = Scan(std::move(c.items), folder, &previews);
    const double t = Now() - t0;
    if (previews != 0) std::fprintf(stderr, "a reopen made %zu previews\n", previews);
    if (t < reopen) reopen = t;
    t0 = Now();
    items = Scan(std::move(items), folder, &previews);
    const double r = Now() - t0;
    if (previews != 0) std::fprintf(stderr, "a rescan made %zu previews\n", previews);
    if (r < rescan) rescan = r;
  }
  DeleteFileA(catalog.c_str());
  std::printf("entries %zu decode %.1f first %.1f save %.1f reopen %.1f rescan %.2f\n", entries.size(), decode,
              first, save, reopen, rescan);
  return 0;
}

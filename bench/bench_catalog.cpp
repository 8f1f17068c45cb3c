// The catalog's rescan bookkeeping (merging a listing with the old items) and its sort, at
// 1 000 and 10 000 files, beside the plain algorithms they replace: a linear look-up of each
// entry in the old list, and insertion into a sorted list.
#include <benchmark/benchmark.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <list>
#include <random>

#include "CatalogScan.h"

namespace {
// Answers no for every byte, which holds for the names made here: they are plain ASCII, with no
// double-byte characters.
bool NoLead(unsigned char) { return false; }
// The same strcasecmp that the two plain algorithms call, so that both sides of each comparison
// order and match names alike.
int CaseBlind(const char* a, const char* b) { return strcasecmp(a, b); }
int Exact(const char* a, const char* b) { return std::strcmp(a, b); }

std::vector<std::string> Names(int n) {
  std::vector<std::string> v;
  static const char* ext[] = {"jpg", "BMP", "png", "gif", "lzh"};
  for (int i = 0; i < n; ++i) {
    char b[32];
    // 7919 shares no factor with 100000, so the numbers are scattered but do not repeat below 100
    // 000 files: i = 13 gives 102947 % 100000 = 2947 and the name IMG_02947.gif. At 10 000 files
    // the product stays near 79 million, well within an int.
    std::snprintf(b, sizeof b, "IMG_%05d.%s", (i * 7919) % 100000, ext[i % 5]);
    v.push_back(b);
  }
  return v;
}

CatalogList Items(const std::vector<std::string>& names) {
  CatalogList l;
  for (size_t i = 0; i < names.size(); ++i) {
    auto p = std::make_unique<pictureitem>();
    p->name = names[i];
    // The same time that BM_Rescan passes to TakeUnchanged, so that an entry counts as unchanged.
    p->time = 0;
    l.push_back(std::move(p));
  }
  return l;
}

// The directory's listing order differs from the catalog's (which is sorted for display).
std::vector<std::string> Listing(std::vector<std::string> names) {
  // The fixed seed gives the same listing order in every run, for both rescan benchmarks.
  std::mt19937 rng(3);
  std::shuffle(names.begin(), names.end(), rng);
  return names;
}

// A rescan with nothing changed: every entry finds its item.
void BM_Rescan(benchmark::State& state) {
  auto names = Names(static_cast<int>(state.range(0)));
  CatalogList list = Items(names);
  names = Listing(names);
  for (auto _ : state) {
    // The items move into the merge and come back from Finish, so a round copies no items and the
    // next round has a full list to start from.
    CatalogMerge merge(std::move(list), NoLead);
    for (const std::string& n : names) merge.Append(merge.TakeUnchanged(n.c_str(), 0));
    list = merge.Finish(false);
    benchmark::DoNotOptimize(list.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_RescanLinear(benchmark::State& state) {
  auto names = Names(static_cast<int>(state.range(0)));
  CatalogList list = Items(names);
  // Bare pointers only: list keeps owning the items and has to outlive old and fresh.
  std::list<catalogitem*> old;
  for (auto& i : list) old.push_back(i.get());
  names = Listing(names);
  for (auto _ : state) {
    std::list<catalogitem*> fresh;
    for (const std::string& n : names) {
      // The result is used without a test for end(), which holds because names is a permutation of
      // the items' names. Each hit is erased, so the search shortens as it goes: about n * n / 4
      // comparisons a round, 25 million for 10 000 files.
      auto at = std::find_if(old.begin(), old.end(),
                             [&](catalogitem* i) { return strcasecmp(i->name.c_str(), n.c_str()) == 0; });
      fresh.push_back(*at);
      old.erase(at);
    }
    // The next round looks up in the catalog's order again.
    for (auto& i : list) old.push_back(i.get());
    benchmark::DoNotOptimize(old.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_Sort(benchmark::State& state) {
  CatalogList list = Items(Names(static_cast<int>(state.range(0))));
  // Times repeat every 97 items, so among 1000 files each value is shared by 10 or 11. The cast
  // holds because Items makes nothing but pictureitem.
  for (size_t i = 0; i < list.size(); ++i) static_cast<pictureitem&>(*list[i]).time = static_cast<int32_t>(i % 97);
  const CatalogCompare compare{CaseBlind, Exact, NoLead};
  std::mt19937 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    // Sorting leaves the list in order, so it is shuffled again, untimed, before each round;
    // otherwise later rounds would sort a sorted list.
    std::shuffle(list.begin(), list.end(), rng);
    state.ResumeTiming();
    benchmark::DoNotOptimize(SortCatalog(list, 3, static_cast<CatalogSortMode>(state.range(1)), compare));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_SortInsertion(benchmark::State& state) {
  CatalogList list = Items(Names(static_cast<int>(state.range(0))));
  std::vector<catalogitem*> items;
  for (auto& i : list) items.push_back(i.get());
  std::mt19937 rng(1);
  for (auto _ : state) {
    state.PauseTiming();
    std::shuffle(items.begin(), items.end(), rng);
    state.ResumeTiming();
    std::list<catalogitem*> sorted;
    for (catalogitem* p : items) {
      // The scan steps past equal names, so a new item lands behind its equals, and on average it
      // walks half of the sorted part.
      auto at = sorted.begin();
      while (at != sorted.end() && strcasecmp((*at)->name.c_str(), p->name.c_str()) <= 0) ++at;
      sorted.insert(at, p);
    }
    benchmark::DoNotOptimize(sorted.size());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
}  // namespace

BENCHMARK(BM_Rescan)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RescanLinear)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
// The first argument is the number of files, the second the sort mode that BM_Sort reads as
// range(1).
BENCHMARK(BM_Sort)->Args({1000, 0})->Args({10000, 0})->Args({1000, 1})->Args({10000, 1})
    ->Args({1000, 2})->Args({10000, 2})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortInsertion)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();

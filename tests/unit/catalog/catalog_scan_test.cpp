// The scan's merge of a directory listing with the old items, and the sort and filter, against
// the plain algorithms they replace (a linear look-up per entry, insertion into a list).
#include <gtest/gtest.h>

#include <strings.h>

#include <cstring>
#include <list>
#include <map>
#include <random>

#include "CatalogScan.h"
#include "LoadError.h"

namespace {
bool NoLead(unsigned char) { return false; }
// The ranges 0x81 to 0x9F and 0xE0 to 0xFC start a two-byte character; the byte after one belongs
// to it even when it looks like an ASCII letter.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
int AsciiCaseBlind(const char* a, const char* b) { return strcasecmp(a, b); }
int Exact(const char* a, const char* b) { return std::strcmp(a, b); }
// SortCatalog gets the same two comparisons that PlainSort applies directly, so both sides of the
// random test rank names alike.
const CatalogCompare kCompare{AsciiCaseBlind, Exact, NoLead};

// The flags only choose the class here and are not written to the item, so whatever a test later
// reads from the item's own flags was set by the class. The picture bit is tested first and wins
// if both bits are given.
std::unique_ptr<catalogitem> Item(const std::string& name, int32_t time, WORD flags) {
  std::unique_ptr<fileitem> i;
  if (flags & kItemPicture)
    i = std::make_unique<pictureitem>();
  else if (flags & kItemArchive)
    i = std::make_unique<archiveitem>();
  else
    i = std::make_unique<fileitem>();
  i->name = name;
  i->time = time;
  return i;
}

struct Entry {
  std::string name;
  int32_t time;
};

// The scan as a list walk: each entry looks for the first old item of its name and takes it
// out; an unchanged one is kept, a changed one destroyed; a new item is made for the rest.
// Answers the new list as (item, kept) pairs.
std::vector<std::pair<catalogitem*, bool>> PlainScan(std::vector<catalogitem*> old,
                                                     const std::vector<Entry>& entries,
                                                     size_t stopAfter, bool* modified) {
  // A null pointer with false stands for an item still to be made; the caller pairs those places
  // with its own new items.
  std::vector<std::pair<catalogitem*, bool>> out;
  *modified = false;
  size_t done = 0;
  for (const Entry& e : entries) {
    if (done == stopAfter) break;
    // Counted before the name test, so the catalog file uses up one step of stopAfter although it
    // adds nothing to the result.
    ++done;
    if (IsCatalogFileName(e.name.c_str())) continue;
    catalogitem* kept = nullptr;
    for (size_t i = 0; i < old.size(); ++i)
      if (strcasecmp(old[i]->name.c_str(), e.name.c_str()) == 0) {
        // A match is taken out of the old list whether or not the times agree. With a differing
        // time it counts as a modification and the entry gets a new item instead.
        if (old[i]->FileTime() == e.time)
          kept = old[i];
        else
          *modified = true;
        // Erasing keeps the others in order, which the tail after a stop relies on. It also means
        // that a second entry of the same name finds the next old duplicate, not the same item
        // again.
        old.erase(old.begin() + static_cast<long>(i));
        break;
      }
    out.push_back({kept, kept != nullptr});
  }
  // Reaching stopAfter with no entry left is a complete scan: with 3 entries and stopAfter 3 the
  // leftover old items are dropped and count as modified, while with stopAfter 2 they are appended
  // and do not.
  if (done == stopAfter && stopAfter < entries.size())
    for (catalogitem* i : old) out.push_back({i, true});
  else if (!old.empty())
    *modified = true;
  return out;
}

// The sort as insertion into a list: before the first item that compares greater.
size_t PlainSort(std::vector<catalogitem*>& items, int mask, CatalogSortMode mode) {
  // A name without a dot and a name ending in one both give the empty extension, so "a" and "a."
  // tie here and are ordered by name.
  auto ext = [](const catalogitem* i) {
    const char* dot = std::strrchr(i->name.c_str(), '.');
    return dot ? dot + 1 : "";
  };
  // The exact comparison decides between names differing only in case, so "A.jpg" comes before
  // "a.jpg" whatever their input order. Only identical names compare equal.
  auto names = [](const catalogitem* s, const catalogitem* p) {
    int r = strcasecmp(s->name.c_str(), p->name.c_str());
    return r ? r : std::strcmp(s->name.c_str(), p->name.c_str());
  };
  // True when s belongs after p. By date that means p is newer, so the newest comes first; equal
  // dates answer false in both directions and are not settled by name.
  auto greater = [&](const catalogitem* s, const catalogitem* p) {
    if (mode == kSortDate) return p->FileTime() > s->FileTime();
    if (mode == kSortExtension) {
      int r = strcasecmp(ext(s), ext(p));
      if (r) return r > 0;
    }
    return names(s, p) > 0;
  };
  std::list<catalogitem*> sorted, rest;
  for (catalogitem* p : items) {
    // Items sharing no bit with the mask keep their input order behind the sorted ones. A mask of
    // 0 therefore leaves the whole list as it was and answers 0.
    if (!(p->flags & mask)) {
      rest.push_back(p);
      continue;
    }
    // Passing over equal items makes the sort stable. Dates 5, 8, 5 build up as [5], then [8, 5],
    // then [8, 5, 5] with the later 5 last.
    auto at = sorted.begin();
    while (at != sorted.end() && !greater(*at, p)) ++at;
    sorted.insert(at, p);
  }
  size_t visible = sorted.size();
  items.assign(sorted.begin(), sorted.end());
  items.insert(items.end(), rest.begin(), rest.end());
  return visible;
}

// The pointers do not own anything. They let a test recognise the same object after the list that
// owns it has been moved or reordered.
std::vector<catalogitem*> Pointers(const CatalogList& l) {
  std::vector<catalogitem*> v;
  for (auto& i : l) v.push_back(i.get());
  return v;
}

// The small choice of stems and extensions makes duplicates and case variants frequent, and also
// yields the empty name, names without an extension and the catalog file's own name.
std::string RandomName(std::mt19937& rng) {
  static const char* stems[] = {"a", "A", "b", "B", "ab", "Ab", "x.y", "X.Y", "", "_thumbnl"};
  static const char* exts[] = {"", ".jpg", ".JPG", ".bmp", ".Bmp", ".tvx", ".", ".z"};
  return std::string(stems[rng() % 10]) + exts[rng() % 8];
}
}  // namespace

TEST(CatalogMerge, KeepsUnchangedItemsAndDropsTheRest) {
  struct Case {
    const char* what;
    std::vector<Entry> entries;
    bool stopped;
    std::vector<const char*> want;  // names, in order; "*" marks a kept old item
    bool modified;
  } cases[] = {
      {"unchanged", {{"a.jpg", 1}, {"b.jpg", 2}}, false, {"*a.jpg", "*b.jpg"}, true /* c vanished */},
      {"case-blind", {{"A.JPG", 1}, {"B.jpg", 2}, {"c.JPG", 3}}, false, {"*a.jpg", "*b.jpg", "*c.jpg"}, false},
      {"changed", {{"a.jpg", 1}, {"b.jpg", 9}, {"c.jpg", 3}}, false, {"*a.jpg", "new", "*c.jpg"}, true},
      {"directory order", {{"c.jpg", 3}, {"a.jpg", 1}, {"b.jpg", 2}}, false, {"*c.jpg", "*a.jpg", "*b.jpg"}, false},
      {"new files", {{"a.jpg", 1}, {"b.jpg", 2}, {"c.jpg", 3}, {"d.jpg", 4}}, false,
       {"*a.jpg", "*b.jpg", "*c.jpg", "new"}, false},
      {"stopped keeps the rest in order", {{"b.jpg", 2}}, true, {"*b.jpg", "*a.jpg", "*c.jpg"}, false},
      {"empty directory", {}, false, {}, true},
  };
  for (const Case& c : cases) {
    CatalogList old;
    old.push_back(Item("a.jpg", 1, kItemPicture));
    old.push_back(Item("b.jpg", 2, kItemPicture));
    old.push_back(Item("c.jpg", 3, kItemArchive));
    CatalogMerge merge(std::move(old), NoLead);
    for (const Entry& e : c.entries) {
      // Null means that no old item has this name and time, and the loop then makes one called
      // "new". Since that name is in no old list, comparing names below is enough to tell kept
      // from made.
      auto kept = merge.TakeUnchanged(e.name.c_str(), e.time);
      merge.Append(kept ? std::move(kept) : Item("new", e.time, kItemPicture));
    }
    // Finish decides what becomes of old items that no entry took: after a stop they follow in
    // their old order, otherwise they are dropped.
    CatalogList got = merge.Finish(c.stopped);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      std::string want = c.want[i];
      EXPECT_EQ(got[i]->name, want[0] == '*' ? want.substr(1) : want) << c.what;
    }
    // Asked after Finish, because only then is it settled that an untaken item is gone. In the
    // "unchanged" row both entries are kept, and the missing c.jpg alone makes the answer true.
    EXPECT_EQ(merge.Modified(), c.modified) << c.what;
  }
}

TEST(CatalogMerge, CaseBlindKeysLeaveTrailBytesAlone) {
  struct Case {
    const char* name;
    LeadByteTest lead;
    const char* key;
  } cases[] = {{"ABC.Jpg", NoLead, "abc.jpg"},
               {"\x83\x41.JPG", ShiftJisLead, "\x83\x41.jpg"},  // 0x83 0x41 is a katakana
               {"\x83\x41.JPG", NoLead, "\x83\x61.jpg"},
               {"Z\x83", ShiftJisLead, "z\x83"}};
  // 0x41 is also ASCII "A": behind a lead byte it must stay, while without lead bytes it becomes
  // 0x61. The last row ends in a lead byte with no trail byte, and the key must end there too.
  for (const Case& c : cases) EXPECT_EQ(CaseBlindKey(c.name, c.lead), c.key) << c.name;
  for (const char* n : {"_thumbnl.tvx", "_THUMBNL.TVX", "_Thumbnl.Tvx"}) EXPECT_TRUE(IsCatalogFileName(n));
  for (const char* n : {"_thumbnl.tv", "_thumbnl.tvxx", "thumbnl.tvx", ""}) EXPECT_FALSE(IsCatalogFileName(n));
}

TEST(CatalogMerge, SameItemsAsTheLinearLookUpOnRandomListings) {
  std::mt19937 rng(12);
  for (int round = 0; round < 300; ++round) {
    CatalogList old;
    // With just three possible times, matching names often have equal times and often differing
    // ones, so both outcomes of a match are exercised.
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i)
      old.push_back(Item(RandomName(rng), static_cast<int32_t>(rng() % 3), kItemPicture));
    std::vector<Entry> entries;
    for (int i = 0, n = static_cast<int>(rng() % 30); i < n; ++i)
      entries.push_back({RandomName(rng), static_cast<int32_t>(rng() % 3)});
    // About one round in four gets a limit. It may equal the number of entries, which is the
    // boundary where the scan counts as complete.
    size_t stopAfter = rng() % 4 == 0 ? rng() % (entries.size() + 1) : SIZE_MAX;

    bool plainModified = false;
    // This has to run before the list is moved into the merge. PlainScan works on its own copy of
    // the pointers and changes no item.
    auto want = PlainScan(Pointers(old), entries, stopAfter, &plainModified);
    CatalogMerge merge(std::move(old), NoLead);
    size_t done = 0;
    bool stopped = false;
    std::vector<catalogitem*> made;
    for (const Entry& e : entries) {
      if (done == stopAfter) {
        stopped = true;
        break;
      }
      ++done;
      if (IsCatalogFileName(e.name.c_str())) continue;
      auto kept = merge.TakeUnchanged(e.name.c_str(), e.time);
      // The address is noted before Append takes ownership, so made lists the new items in the
      // order of their entries.
      if (!kept) kept = Item(e.name, e.time, kItemPicture), made.push_back(kept.get());
      merge.Append(std::move(kept));
    }
    CatalogList got = merge.Finish(stopped);
    ASSERT_EQ(got.size(), want.size()) << round;
    size_t m = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      // A kept place must hold the very same object, and every other place the next item from
      // made. Equal names alone would not reveal two swapped duplicates.
      if (want[i].second)
        EXPECT_EQ(got[i].get(), want[i].first) << round << " " << i;
      else
        EXPECT_EQ(got[i].get(), made[m++]) << round << " " << i;
    }
    EXPECT_EQ(merge.Modified(), plainModified) << round;
  }
}

TEST(CatalogSort, SameOrderAsInsertionOnRandomLists) {
  std::mt19937 rng(7);
  for (int round = 0; round < 600; ++round) {
    CatalogList items;
    // Times run from -2 to 2, so negative ones and many ties occur; the flags give other files,
    // pictures and archives.
    for (int i = 0, n = static_cast<int>(rng() % 40); i < n; ++i)
      items.push_back(Item(RandomName(rng), static_cast<int32_t>(rng() % 5) - 2,
                           static_cast<WORD>(rng() % 3)));
    int mask = static_cast<int>(rng() % 4);
    auto mode = static_cast<CatalogSortMode>(rng() % 3);
    std::vector<catalogitem*> want = Pointers(items);
    size_t wantVisible = PlainSort(want, mask, mode);
    size_t visible = SortCatalog(items, mask, mode, kCompare);
    EXPECT_EQ(visible, wantVisible) << round;
    // Comparing addresses also checks the order of items that are equal in name and date, and of
    // the hidden ones.
    EXPECT_EQ(Pointers(items), want) << round << " mode " << mode << " mask " << mask;
  }
}

TEST(CatalogSort, NewestFirstWithTiesInDirectoryOrder) {
  CatalogList items;
  const char* names[] = {"old.jpg", "tie1.jpg", "hidden.txt", "new.jpg", "tie2.jpg", "arc.zip"};
  int32_t times[] = {1, 5, 9, 8, 5, 5};
  WORD flags[] = {kItemPicture, kItemPicture, 0, kItemPicture, kItemPicture, kItemArchive};
  for (int i = 0; i < 6; ++i) items.push_back(Item(names[i], times[i], flags[i]));
  struct Case {
    int mask;
    CatalogSortMode mode;
    std::vector<const char*> want;
    size_t visible;
  } cases[] = {
      {3, kSortDate, {"new.jpg", "tie1.jpg", "tie2.jpg", "arc.zip", "old.jpg", "hidden.txt"}, 5},
      {1, kSortDate, {"new.jpg", "tie1.jpg", "tie2.jpg", "old.jpg", "hidden.txt", "arc.zip"}, 4},
      {2, kSortName, {"arc.zip", "old.jpg", "tie1.jpg", "hidden.txt", "new.jpg", "tie2.jpg"}, 1},
      {3, kSortExtension, {"new.jpg", "old.jpg", "tie1.jpg", "tie2.jpg", "arc.zip", "hidden.txt"}, 5},
      {0, kSortName, {"old.jpg", "tie1.jpg", "hidden.txt", "new.jpg", "tie2.jpg", "arc.zip"}, 0},
  };
  for (const Case& c : cases) {
    CatalogList l;
    // The sort reorders the list in place, so each case starts from a fresh one in directory
    // order. hidden.txt has the latest time, 9, yet stays behind the visible items because no mask
    // selects it.
    for (int i = 0; i < 6; ++i) l.push_back(Item(names[i], times[i], flags[i]));
    EXPECT_EQ(SortCatalog(l, c.mask, c.mode, kCompare), c.visible);
    for (size_t i = 0; i < l.size(); ++i) EXPECT_EQ(l[i]->name, c.want[i]) << c.mask << " " << c.mode;
  }
}

namespace {
// The window side of a scan: answers each preview by the file's name, records what the scan
// asked, and stops on request.
class FakeScanHost : public CatalogScanHost {
 public:
  std::map<std::string, int> codes;  // by name; LoadOk when not listed
  size_t abortPreview = SIZE_MAX;    // this preview (0-based) answers UserAborted
  size_t stopAfter = SIZE_MAX;       // StopRequested after this many entries through
  std::vector<std::string> previewed;
  std::vector<std::pair<size_t, size_t>> advances;
  std::vector<std::string> shown;
  int begun = 0, ended = 0;
  size_t total = 0;

  void Begin(size_t count) override { ++begun, total = count; }
  int Preview(const std::string& path, TDib* preview) override {
    // Recorded before the abort test, so a preview that is aborted still appears in the list.
    previewed.push_back(path);
    if (previewed.size() - 1 == abortPreview) return UserAborted;
    const std::string name = path.substr(path.rfind('\\') + 1);
    auto it = codes.find(name);
    const int code = it == codes.end() ? LoadOk : it->second;
    if (code == LoadOk) {
      // GHND memory is zeroed, so the header fields not set below are 0. The picture is 3 x 2 at
      // 24 bits: 9 bytes a row, padded to 12 in a DIB, 24 in all.
      preview->hInfo = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER));
      auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(preview->hInfo));
      h->biSize = sizeof *h;
      h->biWidth = 3;
      h->biHeight = 2;
      h->biPlanes = 1;
      h->biBitCount = 24;
      GlobalUnlock(preview->hInfo);
      preview->hBits = GlobalAlloc(GHND, DibStride(3, 24) * 2);
    }
    return code;
  }
  void PictureMade(const catalogitem& item) override { shown.push_back(item.name); }
  void Advance(size_t done, size_t count) override { advances.push_back({done, count}); }
  // Counts finished entries through Advance, so stopAfter = 1 turns true after the first one and
  // stays true.
  bool StopRequested() override { return advances.size() >= stopAfter; }
  void End() override { ++ended; }
};

CatalogOptions ScanOptions() {
  CatalogOptions o;
  o.lead = NoLead;
  return o;
}

std::vector<std::string> Names(const CatalogList& l) {
  std::vector<std::string> out;
  for (const auto& i : l) out.push_back(i->name);
  return out;
}
}  // namespace

TEST(CatalogScanRun, EmptyDirectoryShowsNoProgressAndDropsTheOldItems) {
  for (bool withOld : {false, true}) {
    FakeScanHost host;
    CatalogList old;
    if (withOld) old.push_back(Item("gone.bmp", 1, kItemPicture));
    CatalogScanResult r = ScanCatalog(std::move(old), {}, "C:\\P\\", host, ScanOptions());
    // Neither Begin nor End may be called when there are no entries; the sum is 0 only if both
    // counts are.
    EXPECT_EQ(host.begun + host.ended, 0);
    EXPECT_TRUE(r.items.empty());
    EXPECT_EQ(r.modified, withOld);
  }
}

TEST(CatalogScanRun, EachEntryGetsItsKindAndTheCatalogFileIsCountedButNotDone) {
  FakeScanHost host;
  host.codes = {{"arc.zip", kArchiveCode}, {"notes.txt", UnknownType}, {"bad.bmp", BrokenFile}};
  CatalogList old;
  old.push_back(Item("kept.bmp", 7, kItemPicture));
  old.push_back(Item("changed.bmp", 7, kItemPicture));
  catalogitem* kept = old[0].get();
  const std::vector<CatalogEntry> entries = {{"pic.bmp", 1},   {"_THUMBNL.TVX", 2}, {"arc.zip", 3},
                                             {"notes.txt", 4}, {"KEPT.BMP", 7},     {"changed.bmp", 8},
                                             {"bad.bmp", 5}};
  CatalogScanResult r = ScanCatalog(std::move(old), entries, "C:\\P\\", host, ScanOptions());
  EXPECT_EQ(host.begun, 1);
  EXPECT_EQ(host.ended, 1);
  EXPECT_EQ(host.total, entries.size());
  // Every entry but the catalog file is done; the unchanged one makes no preview.
  ASSERT_EQ(host.advances.size(), entries.size() - 1);
  // The last report is 6 of 7: the catalog file is part of the total but gets no Advance, so the
  // count done stays one short.
  EXPECT_EQ(host.advances.back(), std::make_pair(entries.size() - 1, entries.size()));
  EXPECT_EQ(host.previewed, (std::vector<std::string>{"C:\\P\\pic.bmp", "C:\\P\\arc.zip", "C:\\P\\notes.txt",
                                                      "C:\\P\\changed.bmp", "C:\\P\\bad.bmp"}));
  // Counts the previews asked for, including those answered with an archive, an unknown type or a
  // broken file. Of 7 entries only the catalog file and the unchanged picture need none.
  EXPECT_EQ(r.previews, 5u);
  EXPECT_EQ(Names(r.items),
            (std::vector<std::string>{"pic.bmp", "arc.zip", "notes.txt", "kept.bmp", "changed.bmp", "bad.bmp"}));
  // The entry is spelled KEPT.BMP, but the old object stays, with its own spelling of the name.
  EXPECT_EQ(r.items[3].get(), kept);
  const WORD flags[] = {kItemPicture, kItemArchive, 0, kItemPicture, kItemPicture, 0};
  const int32_t times[] = {1, 3, 4, 7, 8, 5};
  for (size_t i = 0; i < r.items.size(); ++i) {
    EXPECT_EQ(r.items[i]->flags, flags[i]) << i;
    EXPECT_EQ(r.items[i]->FileTime(), times[i]) << i;
  }
  // Only pictures made in this scan are announced; the kept one is not, nor are the archive and
  // the files that gave no picture.
  EXPECT_EQ(host.shown, (std::vector<std::string>{"pic.bmp", "changed.bmp"}));
  EXPECT_EQ(dynamic_cast<pictureitem&>(*r.items[0]).width, 3);
  EXPECT_TRUE(r.modified);
  EXPECT_FALSE(r.stopped);
}

TEST(CatalogScanRun, NewArchivesAndOtherFilesDoNotModifyTheCatalog) {
  FakeScanHost host;
  host.codes = {{"a.zip", kArchiveCode}, {"b.txt", UnknownType}};
  CatalogScanResult r = ScanCatalog({}, {{"a.zip", 1}, {"b.txt", 2}}, "D:\\", host, ScanOptions());
  EXPECT_EQ(r.items.size(), 2u);
  EXPECT_FALSE(r.modified);
}

TEST(CatalogScanRun, RemoteFilesAreNeverReadAndArePreviewedOnceTheyAreHere) {
  FakeScanHost host;
  CatalogList old;
  old.push_back(Item("known.bmp", 4, kItemPicture));  // previewed before it went online-only
  catalogitem* known = old[0].get();
  std::vector<CatalogEntry> entries = {{"known.bmp", 4, true}, {"cloud.bmp", 5, true}, {"here.bmp", 6}};
  // The third field of an entry marks it as remote. known.bmp is remote as well but keeps its
  // picture, since its name and time still match.
  CatalogScanResult r = ScanCatalog(std::move(old), entries, "C:\\S\\", host, ScanOptions());
  EXPECT_EQ(host.previewed, std::vector<std::string>{"C:\\S\\here.bmp"});
  ASSERT_EQ(Names(r.items), (std::vector<std::string>{"known.bmp", "cloud.bmp", "here.bmp"}));
  EXPECT_EQ(r.items[0].get(), known);
  EXPECT_EQ(r.items[1]->flags, 0) << "shown as a file that is not a picture";
  EXPECT_EQ(r.items[1]->FileTime(), 5);
  EXPECT_TRUE(r.items[1]->Placeholder());
  // The placeholder is not stored, so a catalog read back asks again.
  struct Sink : CatalogSink {
    size_t bytes = 0;
    bool Put(const void*, size_t n) override { return bytes += n, true; }
  } sink;
  EXPECT_EQ(r.items[1]->Write(sink, ScanOptions()), 0);
  EXPECT_EQ(sink.bytes, 0u);

  // Still remote at the next scan: still not read. Downloaded since: previewed.
  for (bool remote : {true, false}) {
    // A new host for each pass makes previewed count that scan alone. The order matters: the
    // second pass starts from the placeholder left by the first. Its time is 5 throughout, so the
    // placeholder must give way to a preview although nothing but the remote mark has changed.
    FakeScanHost again;
    CatalogScanResult next = ScanCatalog(std::move(r.items), {{"cloud.bmp", 5, remote}}, "C:\\S\\", again,
                                         ScanOptions());
    EXPECT_EQ(again.previewed.size(), remote ? 0u : 1u);
    ASSERT_EQ(next.items.size(), 1u);
    EXPECT_EQ(next.items[0]->flags, remote ? 0 : kItemPicture);
    r.items = std::move(next.items);
  }
}

TEST(CatalogScanRun, StopKeepsTheOldItemsNotReachedInTheirOrder) {
  // Old: a b c d (all stale); the scan makes a new one for "a" and stops at "b" (during its
  // preview) or after "a" (between files): c and d keep their old items, in their order.
  for (bool duringPreview : {true, false}) {
    FakeScanHost host;
    if (duringPreview)
      host.abortPreview = 1;
    else
      host.stopAfter = 1;
    CatalogList old;
    // This order differs from both the alphabet and the entries, so the expected tails can only
    // come from the old list. In before, d is 0, a is 1, c is 2 and b is 3.
    for (const char* n : {"d.bmp", "a.bmp", "c.bmp", "b.bmp"}) old.push_back(Item(n, 1, kItemPicture));
    std::vector<catalogitem*> before = Pointers(old);
    std::vector<CatalogEntry> entries = {{"a.bmp", 2}, {"b.bmp", 2}, {"c.bmp", 2}, {"d.bmp", 2}};
    CatalogScanResult r = ScanCatalog(std::move(old), entries, "C:\\", host, ScanOptions());
    EXPECT_TRUE(r.stopped);
    // End must be called once even when the scan is cut short.
    EXPECT_EQ(host.ended, 1);
    if (duringPreview) {
      // b's stale item went when its new preview began; it gets one at the next scan.
      EXPECT_EQ(Names(r.items), (std::vector<std::string>{"a.bmp", "d.bmp", "c.bmp"}));
      EXPECT_EQ(r.items[1].get(), before[0]);
      EXPECT_EQ(r.items[2].get(), before[2]);
    } else {
      // Stopped between files, the scan has not yet touched b, so its stale item survives at its
      // old place behind c, still with time 1.
      EXPECT_EQ(Names(r.items), (std::vector<std::string>{"a.bmp", "d.bmp", "c.bmp", "b.bmp"}));
      EXPECT_EQ(r.items[1].get(), before[0]);
      EXPECT_EQ(r.items[3].get(), before[3]);
      EXPECT_EQ(r.items[3]->FileTime(), 1);
    }
    EXPECT_EQ(r.items[0]->FileTime(), 2);
  }
}

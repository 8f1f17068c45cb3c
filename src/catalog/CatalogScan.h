// The bookkeeping of a directory scan and of sorting a catalog, in time linear (the merge) and
// n log n (the sort) in the number of files.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalogitem.h"

// Names as the directory compares them for this purpose: ASCII letters without case, the bytes
// of double-byte characters as they are.
std::string CaseBlindKey(const char* name, LeadByteTest lead);
// True for the catalog file's own name, which a scan skips.
bool IsCatalogFileName(const char* name);

// Merges a directory listing with the items a catalog had before. For each entry, in directory
// order: TakeUnchanged finds the first old item of the entry's name (case-blind) and takes it
// out; it answers the item when its file time is the entry's, and destroys it (setting modified)
// when not. The caller makes new items for the rest and appends every item. Finish ends the
// scan: after a stop the old items not reached follow unchanged in their order; otherwise they
// are destroyed, which sets modified.
class CatalogMerge {
 public:
  CatalogMerge(CatalogList old, LeadByteTest lead);
  std::unique_ptr<catalogitem> TakeUnchanged(const char* name, int32_t time);
  void Append(std::unique_ptr<catalogitem> item) { items.push_back(std::move(item)); }
  void SetModified() { modified = true; }
  CatalogList Finish(bool stopped);
  bool Modified() const { return modified; }

 private:
  CatalogList old;
  std::vector<size_t> next;                        // the next old item of the same key
  std::unordered_map<std::string, size_t> first;   // key -> first old item not taken
  CatalogList items;
  LeadByteTest lead;
  bool modified = false;
};

// One file of the directory as the scan sees it: its name, its file time (DosFileTime), and
// whether its data lives elsewhere (a synced folder's online-only file, which reading would
// download).
struct CatalogEntry {
  std::string name;
  int32_t time = 0;
  bool remote = false;
};

// What a scan needs of its window: the progress display, the preview loader and the Stop button.
class CatalogScanHost {
 public:
  virtual ~CatalogScanHost() = default;
  // A scan of count entries starts (only when there are entries).
  virtual void Begin(size_t count) = 0;
  // A thumbnail of the file at path for a 64 x 64 box: LoadOk with *preview set, UserAborted
  // (Stop was pressed), kArchiveCode for an archive, any other code for a file that is neither.
  virtual int Preview(const std::string& path, TDib* preview) = 0;
  // A new picture item was made (the progress window shows it).
  virtual void PictureMade(const catalogitem& item) = 0;
  // done of count entries are through.
  virtual void Advance(size_t done, size_t count) = 0;
  virtual bool StopRequested() = 0;
  // The scan is over (also after a stop); not called when there were no entries.
  virtual void End() = 0;
};

// What a preview answers for an archive.
constexpr int kArchiveCode = 1023;

struct CatalogScanResult {
  CatalogList items;      // the new list in scan order; after a stop the old items not reached follow
  bool modified = false;  // an item was replaced or dropped, or a new picture item was made
  bool stopped = false;
  size_t previews = 0;    // previews asked for
};

// Scans entries (in directory order) against the old items: an entry whose old item has the
// same file time keeps it; every other entry but the catalog file gets a new item from its
// preview (directory + name). A remote entry is never read: it keeps an unchanged old item or
// gets a placeholder (a plain file item, not stored), previewed once its data is here. A stop
// keeps every old item not reached.
CatalogScanResult ScanCatalog(CatalogList old, const std::vector<CatalogEntry>& entries,
                              const std::string& directory, CatalogScanHost& host,
                              const CatalogOptions& options);

enum CatalogSortMode { kSortName = 0, kSortExtension = 1, kSortDate = 2 };

// Name comparisons as the system makes them (lstrcmpi and lstrcmp in the program).
typedef int (*NameCompare)(const char* a, const char* b);
struct CatalogCompare {
  NameCompare caseBlind;
  NameCompare caseSensitive;
  LeadByteTest lead = SystemLeadByte;
};

// Sorts and filters: the items whose flags share a bit with viewMask come first, sorted stably
// (names ascending; extensions ascending, then names; dates newest first), followed by the
// others in their order. Answers the number of the first (the visible count).
size_t SortCatalog(CatalogList& items, int viewMask, CatalogSortMode mode, const CatalogCompare& compare);

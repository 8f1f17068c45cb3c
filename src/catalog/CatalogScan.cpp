/*
 * Brings a list of catalog items in line with a directory listing and orders it for display.
 * ScanCatalog hands the old items to a CatalogMerge, walks the entries in order, takes an item
 * over or makes one with the help of host.Preview, and appends it; Finish then settles what is
 * left of the old list. Ownership moves with the unique_ptrs, so an item belongs to the old list,
 * the loop or the new list, one at a time. SortCatalog is a separate step on the finished list.
 */
#include "CatalogScan.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "LoadError.h"

namespace {
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

// The byte after a lead byte can fall in the range of the ASCII letters, so it is skipped instead
// of lowered; otherwise two different double-byte names could share a key. A lead byte at the very
// end has no trail byte and goes through Lower like a single byte.
std::string CaseBlindKey(const char* name, LeadByteTest lead) {
  std::string key(name);
  for (size_t i = 0; i < key.size(); ++i) {
    if (lead(static_cast<unsigned char>(key[i])) && i + 1 < key.size())
      ++i;  // the trail byte stays as it is
    else
      key[i] = Lower(key[i]);
  }
  return key;
}

bool IsCatalogFileName(const char* name) {
  const char* want = kCatalogFileName;
  for (; *name && *want; ++name, ++want)
    if (Lower(*name) != *want) return false;
  // Both must end together, so neither a shorter nor a longer name matches. Only name is lowered,
  // so kCatalogFileName has to be in lower case.
  return *name == 0 && *want == 0;
}

CatalogMerge::CatalogMerge(CatalogList oldItems, LeadByteTest leadTest)
    : old(std::move(oldItems)), next(old.size(), SIZE_MAX), lead(leadTest) {
  first.reserve(old.size());
  // From the back, so that each key ends up at its first item in list order.
  for (size_t i = old.size(); i-- > 0;) {
    auto [it, added] = first.try_emplace(CaseBlindKey(old[i]->name.c_str(), lead), i);
    // Items A, b, a: index 2 enters a, index 1 enters b, index 0 finds a present, so next[0] = 2
    // and first becomes 0. The old head must be read before it is overwritten.
    if (!added) next[i] = it->second, it->second = i;
  }
}

std::unique_ptr<catalogitem> CatalogMerge::TakeUnchanged(const char* name, int32_t time) {
  auto it = first.find(CaseBlindKey(name, lead));
  if (it == first.end()) return nullptr;
  size_t i = it->second;
  if (next[i] == SIZE_MAX)
    first.erase(it);
  else
    it->second = next[i];
  // The slot is left null, which is how Finish knows that the item was reached.
  std::unique_ptr<catalogitem> item = std::move(old[i]);
  if (item->FileTime() == time) return item;
  modified = true;
  return nullptr;
}

CatalogList CatalogMerge::Finish(bool stopped) {
  for (auto& item : old) {
    if (!item) continue;
    if (stopped)
      items.push_back(std::move(item));
    else
      modified = true;
  }
  old.clear();
  first.clear();
  return std::move(items);
}

CatalogScanResult ScanCatalog(CatalogList old, const std::vector<CatalogEntry>& entries,
                              const std::string& directory, CatalogScanHost& host,
                              const CatalogOptions& options) {
  CatalogScanResult r;
  CatalogMerge merge(std::move(old), options.lead);
  const size_t count = entries.size();
  if (count) host.Begin(count);
  size_t done = 0;
  for (const CatalogEntry& e : entries) {
    if (IsCatalogFileName(e.name.c_str())) continue;
    std::unique_ptr<catalogitem> item = merge.TakeUnchanged(e.name.c_str(), e.time);
    if (item && !e.remote && item->Placeholder()) item.reset();  // its data is here now
    if (!item && e.remote) {
      auto placeholder = std::make_unique<fileitem>();
      placeholder->name = e.name;
      placeholder->time = e.time;
      placeholder->placeholder = true;
      item = std::move(placeholder);
    }
    if (!item) {
      TDib preview;
      ++r.previews;
      const int code = host.Preview(directory + e.name, &preview);
      // An abort inside the preview leaves before Append, so this entry adds no item; a stop seen
      // after Advance comes when the entry's item is already in the list.
      if (code == UserAborted) {
        r.stopped = true;
        break;
      }
      std::unique_ptr<fileitem> made;
      if (code == LoadOk) {
        auto picture = std::make_unique<pictureitem>();
        if (picture->TakePreview(std::move(preview), options)) {
          made = std::move(picture);
          merge.SetModified();
        }
      } else {
        if (code == kArchiveCode) made = std::make_unique<archiveitem>();
      }
      if (!made) made = std::make_unique<fileitem>();
      made->name = e.name;
      made->time = e.time;
      if (made->flags & kItemPicture) host.PictureMade(*made);
      item = std::move(made);
    }
    merge.Append(std::move(item));
    host.Advance(++done, count);
    if (host.StopRequested()) {
      r.stopped = true;
      break;
    }
  }
  // Finish can set modified for dropped items, so Modified is read after it.
  r.items = merge.Finish(r.stopped);
  r.modified = merge.Modified();
  if (count) host.End();
  return r;
}

namespace {
struct SortKey {
  catalogitem* item;
  const char* ext;  // after the name's last dot, or its end
};

int CompareNames(const catalogitem& s, const catalogitem& p, const CatalogCompare& c) {
  int r = c.caseBlind(s.name.c_str(), p.name.c_str());
  return r != 0 ? r : c.caseSensitive(s.name.c_str(), p.name.c_str());
}
}  // namespace

size_t SortCatalog(CatalogList& items, int viewMask, CatalogSortMode mode, const CatalogCompare& compare) {
  auto shown = [viewMask](const std::unique_ptr<catalogitem>& i) { return (i->flags & viewMask) != 0; };
  auto end = std::stable_partition(items.begin(), items.end(), shown);
  size_t visible = static_cast<size_t>(end - items.begin());

  std::vector<SortKey> keys(visible);
  for (size_t i = 0; i < visible; ++i) {
    const char* n = items[i]->name.c_str();
    size_t dot = LastDotInName(n, compare.lead);
    keys[i] = {items[i].get(), dot == std::string::npos ? n + std::strlen(n) : n + dot + 1};
  }
  // "p before s" exactly when s compares greater than p: an item equal to all before it stays
  // after them, so the sort is stable.
  auto before = [&](const SortKey& p, const SortKey& s) {
    switch (mode) {
      case kSortExtension: {
        int r = compare.caseBlind(s.ext, p.ext);
        if (r != 0) return r > 0;
        return CompareNames(*s.item, *p.item, compare) > 0;
      }
      case kSortDate: return p.item->FileTime() > s.item->FileTime();
      default: return CompareNames(*s.item, *p.item, compare) > 0;
    }
  };
  std::stable_sort(keys.begin(), keys.end(), before);
  for (size_t i = 0; i < visible; ++i) {
    // Releasing first keeps reset from destroying an item that another key still points to. The
    // keys are a permutation of the visible items, so after the loop each has one owner again.
    items[i].release();
    items[i].reset(keys[i].item);
  }
  return visible;
}

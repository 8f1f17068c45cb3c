/*
 * Places each file window by the topmost window that stands for it, then lists the entries from
 * the bottom of the Z order up.
 */
#include "WindowList.h"

#include <algorithm>
#include <map>

std::vector<TListEntry> WindowListEntries(const std::vector<TTopWindow>& topDown, bool withMenuBar) {
  // The place of each file window: the first of its own windows or of itself, from the top.
  std::map<const void*, size_t> place;
  for (size_t i = 0; i < topDown.size(); ++i) {
    const TTopWindow& w = topDown[i];
    const void* stands = w.kind == TListKind::Member ? w.file : w.handle;
    // emplace keeps the first index stored, so the topmost window wins: a hidden file window at 5
    // with a member at 1 gets place 1.
    if (stands) place.emplace(stands, i);
  }
  std::vector<std::pair<size_t, TListEntry>> ranked;
  for (const TTopWindow& w : topDown) {
    if (w.kind == TListKind::MenuBar && withMenuBar)
      ranked.push_back({place[w.handle], {w.handle, kMenuBarEntry}});
    else if (w.kind == TListKind::File && !w.title.empty())
      ranked.push_back({place[w.handle], {w.handle, w.title}});
  }
  // The largest place comes first, so the limit below cuts off the topmost windows.
  std::stable_sort(ranked.begin(), ranked.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<TListEntry> out;
  for (auto& r : ranked) {
    if (out.size() == kMaxListEntries) break;
    out.push_back(std::move(r.second));
  }
  return out;
}

// The Window popup's list of what the user has open: the common menu bar ("=MENU=") and every
// picture file window (picture, archive, catalog) by its title.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// File: a picture file window (mostly hidden); Member: a window such a file window owns (its
// picture window, its documents' windows, an archive's dialog).
enum class TListKind { Other, MenuBar, File, Member };

// One of the program's top-level windows as the list sees it; handles are the caller's.
struct TTopWindow {
  const void* handle;
  TListKind kind;
  std::string title;          // of a file window
  const void* file = nullptr; // of a member: the file window that owns it
};

struct TListEntry {
  const void* handle;
  std::string text;
};

constexpr size_t kMaxListEntries = 256;
constexpr char kMenuBarEntry[] = "=MENU=";

// The entries of the list from the program's top-level windows given top of the Z order first.
// A file window stands where the topmost of its own windows stands (the one the user saw last),
// whatever place the hidden window itself has. Entry n (command base + n) counts from the
// bottom: entry 0 is the one nearest the main window. At most kMaxListEntries, the lowest ones.
// A file window without a title and every other window give none; the menu bar only with
// withMenuBar (the toolbar's close list leaves it out).
std::vector<TListEntry> WindowListEntries(const std::vector<TTopWindow>& topDown, bool withMenuBar);

/*
 * Reads, checks and writes what the program keeps between runs. ReadStartSettings fills the
 * settings from the profile: numbers pass through ParseLeadingNumber, after which ReadProfileInt
 * saturates them, while ReadProfileChoice replaces one out of range by the default. Placements are
 * read key by key and then moved into the work area. The recent-file list is loaded by Read,
 * changed by Add and emptied by Write, so Write belongs at the end of its use.
 */
#include "Settings.h"

#include <cstdio>

#include "PathName.h"

TSettings Settings;
TRecentFiles RecentFiles;

namespace {
// The leading number of s (an optional minus sign, then digits), held to +-32768 so that a
// number past 16 bits stays told apart from 32767; false when s starts with no number.
bool ParseLeadingNumber(const char* s, long* out) {
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  if (*s < '0' || *s > '9') return false;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    // Held down after each digit, so the next step reaches at most 32768 * 10 + 9 and a long run
    // of digits cannot overflow.
    if (value > 32768) value = 32768;
  }
  *out = negative ? -value : value;
  return true;
}
}  // namespace

int ParseProfileInt(const char* s, int defaultValue) {
  long value;
  if (!ParseLeadingNumber(s, &value)) return defaultValue;
  // The negative end needs no such step: -32768 fits in 16 bits, and the parser goes no lower.
  if (value > 32767) value = 32767;
  return static_cast<int>(value);
}

int ReadProfileInt(const TProfile& p, const char* section, const char* key, int defaultValue) {
  std::string v;
  if (!p.Read(section, key, v)) return defaultValue;
  return ParseProfileInt(v.c_str(), defaultValue);
}

int ReadProfileChoice(const TProfile& p, const char* section, const char* key, int defaultValue, int lo, int hi) {
  std::string v;
  long value;
  if (!p.Read(section, key, v) || !ParseLeadingNumber(v.c_str(), &value)) return defaultValue;
  // Tested on the parsed value before any saturation to 32767. A PulldownDelay of "40000" arrives
  // as 32768, lies above 32767 and gives the default 750.
  return value < lo || value > hi ? defaultValue : static_cast<int>(value);
}

std::string ReadProfileString(const TProfile& p, const char* section, const char* key, const char* def,
                              size_t size, LeadByteTest lead) {
  std::string v;
  if (!p.Read(section, key, v)) v = def ? def : "";
  // One byte of size is left for a terminator, as in a character buffer; a size of 0 means no
  // limit. The default text is cut in the same way.
  if (size) v = CutWhole(v, size - 1, lead);
  return v;
}

void WriteProfileInt(TProfile& p, const char* section, const char* key, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  p.Write(section, key, buf);
}

int NormalizeThumbnailColor(int value) {
  // Adding 7 before the division rounds up: 9 gives 16 / 8 * 8 = 16, and 25 gives 32, which is
  // then held to 24.
  int rounded = value <= 0 ? 0 : (value + 7) / 8 * 8;
  if (rounded < 8) return 8;
  if (rounded > 24) return 24;
  return rounded;
}

void ReadStartSettings(const TProfile& p, bool dbcsEnabled, const char* defaultExtension,
                       const char* defaultEditor, TSettings& s) {
  // Modes and flags outside what they can be (a file edited by hand, or damaged) start with the
  // default, as a missing key does.
  s.DisplayMode = ReadProfileChoice(p, "Display", "Mode", 0, 0, 2);
  s.DisplayMenuBar = ReadProfileChoice(p, "Display", "MenuBar", 1, 0, 3);
  s.DisplayUpdate = ReadProfileChoice(p, "Display", "Update", 1, 0, 2);
  s.DisplayRedraw = ReadProfileChoice(p, "Display", "Redraw", 1, 0, 2);
  s.ToolBarMode = ReadProfileChoice(p, "ToolBar", "Mode", 2, 0, 2);
  s.ToolBarType = ReadProfileChoice(p, "ToolBar", "Type", 1, 0, 1);
  s.PulldownDelay = ReadProfileChoice(p, "ToolBar", "PulldownDelay", 750, 0, 32767);
  s.MenuBarMode = ReadProfileChoice(p, "MenuBar", "Mode", 0, 0, 1);
  s.DDConcate = ReadProfileChoice(p, "DragAndDrop", "Concate", 0, 0, 1);
  s.DDArchive = ReadProfileChoice(p, "DragAndDrop", "Archive", 1, 0, 1);
  s.DDRiseToFG = ReadProfileChoice(p, "DragAndDrop", "RisetoFGonDD", 1, 0, 1);
  s.BrowserDocList = ReadProfileChoice(p, "Browser", "DocList", 1, 0, 1);
  s.BrowserOpenAll = ReadProfileChoice(p, "Browser", "OpenAll", 0, 0, 1);
  s.BrowserHideInactiveDoc = ReadProfileChoice(p, "Browser", "HideInactiveDoc", 0, 0, 1);
  s.BrowserColumn = ReadProfileChoice(p, "Browser", "Column", 80, 1, 32767);
  s.BrowserFontName = ReadProfileString(p, "Browser", "FontName", "FixedSys", 32);
  s.BrowserFontSize = ReadProfileInt(p, "Browser", "FontSize", 0);
  s.BrowserFontStyle = ReadProfileInt(p, "Browser", "FontStyle", 0);
  s.JapaneseRaw = ReadProfileChoice(p, "Resource", "Japanese", 1, 0, 1);
  s.Japanese = s.JapaneseRaw != 0 && dbcsEnabled;
  s.UseCtl3d = ReadProfileChoice(p, "Dialog", "UseCtl3d", 1, 0, 1);
  s.QueTopMost = ReadProfileChoice(p, "Que", "TopMost", 0, 0, 1);
  s.DocExtension = ReadProfileString(p, "Document", "Extension", defaultExtension, 128);
  s.DocEditor = ReadProfileString(p, "Document", "Editor", defaultEditor, 256);
  s.ThumbnailColor = NormalizeThumbnailColor(ReadProfileInt(p, "Catalog", "ThumbnailColor", 16));
}

// Moves the window and never changes its size. With a work area from 0 to 1024, a window at x =
// 900 and 300 wide moves to 1024 - 300 = 724.
TPlacement ClampPlacement(TPlacement p, const TWorkArea& work) {
  if (p.x < work.left)
    p.x = work.left;
  else if (p.x + p.w > work.right)
    p.x = work.right - p.w;
  if (p.y < work.top)
    p.y = work.top;
  else if (p.y + p.h > work.bottom)
    p.y = work.bottom - p.h;
  return p;
}

TPlacement ReadRawPlacement(const TProfile& p, const char* section, const TPlacement& d) {
  TPlacement r;
  // Each key falls back to its own default, so a section with some keys missing still gives a full
  // rectangle.
  r.x = ReadProfileInt(p, section, "X", d.x);
  r.y = ReadProfileInt(p, section, "Y", d.y);
  r.w = ReadProfileInt(p, section, "W", d.w);
  r.h = ReadProfileInt(p, section, "H", d.h);
  return r;
}

TPlacement ReadPlacement(const TProfile& p, const char* section, const TPlacement& d, const TWorkArea& work) {
  return ClampPlacement(ReadRawPlacement(p, section, d), work);
}

void WritePlacement(TProfile& p, const char* section, const TPlacement& r) {
  WriteProfileInt(p, section, "X", r.x);
  WriteProfileInt(p, section, "Y", r.y);
  WriteProfileInt(p, section, "W", r.w);
  WriteProfileInt(p, section, "H", r.h);
}

namespace {
void HistoryKey(int i, char (&key)[4]) { std::snprintf(key, sizeof key, "%02d", i); }
}  // namespace

void TRecentFiles::Read(const TProfile& p, LeadByteTest lead) {
  int i = 0;
  for (; i < kSlots; ++i) {
    char key[4];
    HistoryKey(i, key);
    std::string v = ReadProfileString(p, "History", key, "", kPathBytes, lead);
    if (v.empty()) break;
    Slots[i] = v;
  }
  // Clears what lies behind the first empty value, so that a repeated Read leaves no older entries
  // and the list has no gaps.
  for (; i < kSlots; ++i) Slots[i].clear();
}

void TRecentFiles::Add(const char* path) {
  if (!path || !*path) return;
  std::string carried = path;
  // Each slot takes the carried path and hands its old one on. The walk ends at an empty slot or
  // where the path stood before, which closes the gap: adding C to A, B, C gives C, A, B. With
  // neither, the path carried out of the last slot is dropped.
  for (int i = 0; i < kSlots; ++i) {
    std::string old = std::move(Slots[i]);
    Slots[i] = std::move(carried);
    if (old.empty() || old == path) return;
    carried = std::move(old);
  }
}

// Since the slots are emptied on the way, a second call with no Read or Add between would delete
// the keys just written.
void TRecentFiles::Write(TProfile& p) {
  for (int i = 0; i < kSlots; ++i) {
    char key[4];
    HistoryKey(i, key);
    p.Write("History", key, Slots[i].empty() ? nullptr : Slots[i].c_str());
    Slots[i].clear();
  }
}

int TRecentFiles::Count() const {
  int n = 0;
  while (n < kSlots && !Slots[n].empty()) ++n;
  return n;
}

void ReadHistory(const TProfile& p) { RecentFiles.Read(p); }
void AddHistory(const char* path) { RecentFiles.Add(path); }
void WriteHistory(TProfile& p) { RecentFiles.Write(p); }

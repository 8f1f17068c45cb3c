#include "Settings.h"

#include <cstdio>

#include "PathName.h"

TSettings Settings;
TRecentFiles RecentFiles;

int ParseProfileInt(const char* s, int defaultValue) {
  bool negative = false;
  if (*s == '-') {
    negative = true;
    ++s;
  }
  if (*s < '0' || *s > '9') return defaultValue;
  long value = 0;
  for (; *s >= '0' && *s <= '9'; ++s) {
    value = value * 10 + (*s - '0');
    if (value > 32768) value = 32768;
  }
  if (negative) value = -value;
  if (value > 32767) value = 32767;
  return static_cast<int>(value);
}

int ReadProfileInt(const TProfile& p, const char* section, const char* key, int defaultValue) {
  std::string v;
  if (!p.Read(section, key, v)) return defaultValue;
  return ParseProfileInt(v.c_str(), defaultValue);
}

std::string ReadProfileString(const TProfile& p, const char* section, const char* key, const char* def,
                              size_t size, LeadByteTest lead) {
  std::string v;
  if (!p.Read(section, key, v)) v = def ? def : "";
  if (size) v = CutWhole(v, size - 1, lead);
  return v;
}

void WriteProfileInt(TProfile& p, const char* section, const char* key, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  p.Write(section, key, buf);
}

int NormalizeThumbnailColor(int value) {
  int rounded = value <= 0 ? 0 : (value + 7) / 8 * 8;
  if (rounded < 8) return 8;
  if (rounded > 24) return 24;
  return rounded;
}

void ReadStartSettings(const TProfile& p, bool dbcsEnabled, const char* defaultExtension,
                       const char* defaultEditor, TSettings& s) {
  s.DisplayMode = ReadProfileInt(p, "Display", "Mode", 0);
  s.DisplayMenuBar = ReadProfileInt(p, "Display", "MenuBar", 1);
  s.DisplayUpdate = ReadProfileInt(p, "Display", "Update", 1);
  s.DisplayRedraw = ReadProfileInt(p, "Display", "Redraw", 1);
  s.ToolBarMode = ReadProfileInt(p, "ToolBar", "Mode", 2);
  s.ToolBarType = ReadProfileInt(p, "ToolBar", "Type", 1);
  s.PulldownDelay = ReadProfileInt(p, "ToolBar", "PulldownDelay", 750);
  s.MenuBarMode = ReadProfileInt(p, "MenuBar", "Mode", 0);
  s.DDConcate = ReadProfileInt(p, "DragAndDrop", "Concate", 0);
  s.DDArchive = ReadProfileInt(p, "DragAndDrop", "Archive", 1);
  s.DDRiseToFG = ReadProfileInt(p, "DragAndDrop", "RisetoFGonDD", 1);
  s.BrowserDocList = ReadProfileInt(p, "Browser", "DocList", 1);
  s.BrowserOpenAll = ReadProfileInt(p, "Browser", "OpenAll", 0);
  s.BrowserHideInactiveDoc = ReadProfileInt(p, "Browser", "HideInactiveDoc", 0);
  s.BrowserColumn = ReadProfileInt(p, "Browser", "Column", 80);
  s.BrowserFontName = ReadProfileString(p, "Browser", "FontName", "FixedSys", 32);
  s.BrowserFontSize = ReadProfileInt(p, "Browser", "FontSize", 0);
  s.BrowserFontStyle = ReadProfileInt(p, "Browser", "FontStyle", 0);
  s.JapaneseRaw = ReadProfileInt(p, "Resource", "Japanese", 1);
  s.Japanese = s.JapaneseRaw != 0 && dbcsEnabled;
  s.UseCtl3d = ReadProfileInt(p, "Dialog", "UseCtl3d", 1);
  s.QueTopMost = ReadProfileInt(p, "Que", "TopMost", 0);
  s.DocExtension = ReadProfileString(p, "Document", "Extension", defaultExtension, 128);
  s.DocEditor = ReadProfileString(p, "Document", "Editor", defaultEditor, 256);
  s.ThumbnailColor = NormalizeThumbnailColor(ReadProfileInt(p, "Catalog", "ThumbnailColor", 16));
}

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
  for (; i < kSlots; ++i) Slots[i].clear();
}

void TRecentFiles::Add(const char* path) {
  if (!path || !*path) return;
  std::string carried = path;
  for (int i = 0; i < kSlots; ++i) {
    std::string old = std::move(Slots[i]);
    Slots[i] = std::move(carried);
    if (old.empty() || old == path) return;
    carried = std::move(old);
  }
}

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

/*
 * Carries the setting values to the dialog and back. FillSettingBuffer turns the settings into
 * check states and texts; once the dialog is accepted, ApplySettingBuffer decodes them, a radio
 * group becoming the index of its checked button. Most values go through StoreInt or StoreText,
 * which skip an unchanged value and otherwise update the setting and then the profile; their
 * result decides whether a window is told. The three-dimensional dialogs, the toolbar and the
 * thumbnail colours have storing code of their own.
 */
#include "SettingCore.h"

#include <cstdio>
#include <cstring>

#include "PathName.h"
#include "resource.h"

const TSettingPage SettingPages[kSettingPages] = {
    {IDS_PAGE_MENU, IDC_SET_MENUGROUP},       {IDS_PAGE_TOOLBAR, IDC_SET_TBGROUP},
    {IDS_PAGE_DRAGDROP, IDC_SET_DROPGROUP},   {IDS_PAGE_BROWSER, IDC_SET_COLUMN},
    {IDS_PAGE_WINDOW, IDC_SET_REDRAWGROUP},   {IDS_PAGE_CATALOG, IDC_SET_THUMB8},
};

namespace {
uint16_t Flag(bool on) { return on ? 1 : 0; }

template <size_t N>
void CopyText(char (&out)[N], const std::string& text) {
  // Cuts the text to N - 1 bytes and terminates it, whatever its length.
  std::snprintf(out, N, "%s", text.c_str());
}

template <size_t N>
std::string TextOf(const char (&in)[N]) {
  // The length is bounded by the array, so a text that fills it to the last byte without a
  // terminator is still read correctly.
  return std::string(in, strnlen(in, N));
}

// The index of the first checked button of a group, or keep when none is.
template <size_t N>
int CheckedIndex(const uint16_t (&buttons)[N], int keep) {
  for (size_t i = 0; i < N; ++i)
    if (buttons[i]) return static_cast<int>(i);
  return keep;
}

// Stores value in the setting and writes it as a decimal number when it changed.
bool StoreInt(int& setting, int value, TProfile& p, const char* section, const char* key) {
  // The result is true just when something was stored; callers use it to notify a window of real
  // changes alone.
  if (setting == value) return false;
  setting = value;
  WriteProfileInt(p, section, key, value);
  return true;
}

bool StoreText(std::string& setting, const std::string& value, TProfile& p, const char* section,
               const char* key) {
  if (setting == value) return false;
  setting = value;
  p.Write(section, key, value.c_str());
  return true;
}
}  // namespace

SettingTrBuf FillSettingBuffer(const TSettings& s) {
  // Starts with every state at 0. A setting outside its range then leaves its whole group
  // unchecked, and CheckedIndex keeps the old value when the buffer comes back.
  SettingTrBuf b{};
  if (s.DisplayMenuBar >= 0 && s.DisplayMenuBar < 4) b.menuBar[s.DisplayMenuBar] = 1;
  b.commonMenu = Flag(s.MenuBarMode == 1);
  b.toolbar = Flag(s.ToolBarMode != 0);
  // With the toolbar off (mode 0) stay is checked as well, so that one button of the pair is set
  // and switching the toolbar on gives mode 1 unless homing is chosen.
  b.stay = Flag(s.ToolBarMode == 0 || s.ToolBarMode == 1);
  b.homing = Flag(!b.stay);
  b.vertical = Flag(s.ToolBarType == 0);
  b.horizontal = Flag(s.ToolBarType != 0);
  std::snprintf(b.pulldownDelay, sizeof b.pulldownDelay, "%d", s.PulldownDelay);
  b.concate[s.DDConcate ? 1 : 0] = 1;
  b.archive[s.DDArchive ? 1 : 0] = 1;
  b.riseToFG = Flag(s.DDRiseToFG != 0);
  if (s.DisplayRedraw >= 0 && s.DisplayRedraw < 3) b.redraw[s.DisplayRedraw] = 1;
  b.english = Flag(s.JapaneseRaw == 0);
  b.japanese = Flag(s.JapaneseRaw != 0);
  b.adjustColors = Flag(s.DisplayUpdate != 0);
  b.redrawUpdate = Flag(s.DisplayUpdate == 2);
  b.queTopMost = Flag(s.QueTopMost != 0);
  b.useCtl3d = Flag(s.UseCtl3d != 0);
  std::snprintf(b.column, sizeof b.column, "%d", s.BrowserColumn);
  CopyText(b.extension, s.DocExtension);
  b.docList = Flag(s.BrowserDocList != 0);
  b.openAll = Flag(s.BrowserOpenAll != 0);
  b.hideInactiveDoc = Flag(s.BrowserHideInactiveDoc != 0);
  CopyText(b.editor, s.DocEditor);
  // Up to 8 bits checks the first button, 9 to 16 the second and more than 16 the third.
  b.thumbnail[s.ThumbnailColor <= 8 ? 0 : s.ThumbnailColor > 16 ? 2 : 1] = 1;
  return b;
}

int SettingNumber(const char* text) { return ParseProfileInt(text, 0); }

void ApplySettingBuffer(const SettingTrBuf& b, TSettings& s, TProfile& p, TSettingEffects& effects) {
  // Menu mode: the picture windows put their menu bars on or off at once.
  if (StoreInt(s.DisplayMenuBar, CheckedIndex(b.menuBar, s.DisplayMenuBar), p, "Display", "MenuBar"))
    effects.MenuBarChanged();

  // A delay below 1 ms, or a text that is no number, is no delay.
  int delay = SettingNumber(b.pulldownDelay);
  StoreInt(s.PulldownDelay, delay < 1 ? 0 : delay, p, "ToolBar", "PulldownDelay");

  StoreInt(s.DDConcate, CheckedIndex(b.concate, s.DDConcate), p, "DragAndDrop", "Concate");
  StoreInt(s.DDArchive, CheckedIndex(b.archive, s.DDArchive), p, "DragAndDrop", "Archive");
  StoreInt(s.DDRiseToFG, b.riseToFG ? 1 : 0, p, "DragAndDrop", "RisetoFGonDD");

  StoreInt(s.DisplayRedraw, CheckedIndex(b.redraw, s.DisplayRedraw), p, "Display", "Redraw");

  // Only the raw language flag: the interface changes at the next start.
  if (b.english || b.japanese) StoreInt(s.JapaneseRaw, b.japanese ? 1 : 0, p, "Resource", "Japanese");

  StoreInt(s.BrowserDocList, b.docList ? 1 : 0, p, "Browser", "DocList");
  StoreInt(s.BrowserOpenAll, b.openAll ? 1 : 0, p, "Browser", "OpenAll");
  StoreInt(s.BrowserHideInactiveDoc, b.hideInactiveDoc ? 1 : 0, p, "Browser", "HideInactiveDoc");

  // An unchecked adjustColors gives 0 even if redrawUpdate is still checked; the second box just
  // tells 2 from 1.
  StoreInt(s.DisplayUpdate, !b.adjustColors ? 0 : b.redrawUpdate ? 2 : 1, p, "Display", "Update");

  if (StoreInt(s.MenuBarMode, b.commonMenu ? 1 : 0, p, "MenuBar", "Mode")) effects.CommonMenuBar(s.MenuBarMode != 0);

  if (StoreInt(s.QueTopMost, b.queTopMost ? 1 : 0, p, "Que", "TopMost")) effects.QueueTopMost(s.QueTopMost != 0);

  const int ctl3d = b.useCtl3d ? 1 : 0;
  // Here the effect runs before the value is stored, because its result decides what is stored.
  // Switching off ends at 0 whatever the call returns.
  if (ctl3d != s.UseCtl3d) {
    // Written as it turned out: a switch that failed leaves them off.
    s.UseCtl3d = effects.UseCtl3d(ctl3d != 0) ? ctl3d : 0;
    WriteProfileInt(p, "Dialog", "UseCtl3d", s.UseCtl3d);
  }

  // Columns of 10 or fewer are not taken.
  const int column = SettingNumber(b.column);
  // The limit is tested first, so a refused width such as 10 leaves the setting, the profile and
  // the windows as they were.
  if (column > 10 && StoreInt(s.BrowserColumn, column, p, "Browser", "Column")) effects.ColumnChanged();

  StoreText(s.DocExtension, TextOf(b.extension), p, "Document", "Extension");
  StoreText(s.DocEditor, TextOf(b.editor), p, "Document", "Editor");

  const int mode = !b.toolbar ? 0 : b.homing ? 2 : 1;
  // The old toolbars go before their mode and type change, and the new one is made after both are
  // set. This happens on each accept, changed or not.
  effects.DestroyToolbars();
  s.ToolBarMode = mode;
  s.ToolBarType = b.horizontal ? 1 : 0;
  if (mode != 0) effects.CreateToolbar();
  WriteProfileInt(p, "ToolBar", "Mode", s.ToolBarMode);
  WriteProfileInt(p, "ToolBar", "Type", s.ToolBarType);

  const int thumbnail = b.thumbnail[0] ? 8 : b.thumbnail[2] ? 24 : b.thumbnail[1] ? 16 : s.ThumbnailColor;
  if (thumbnail != s.ThumbnailColor) {
    s.ThumbnailColor = thumbnail;
    char two[4];
    // Two digits, so 8 is written as "08"; the profile reader takes digits as decimal and reads it
    // back as 8.
    std::snprintf(two, sizeof two, "%02d", thumbnail);
    p.Write("Catalog", "ThumbnailColor", two);
  }
}

TEditorPath SplitEditorPath(const char* text) {
  const size_t name = NamePartOffset(text);
  return {std::string(text, name), std::string(text + name)};
}

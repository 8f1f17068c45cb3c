// The setting dialog's values, portable half: the page table, the transfer buffer its controls
// fill, filling it from the settings and taking it back into them. Every value read from the
// dialog is checked before it is stored; a changed value is written to the profile under its key
// and handed to the windows it concerns through TSettingEffects, in the order below.
#pragma once

#include <cstdint>
#include <string>

#include "Settings.h"

// The dialog's pages in the order of its combo box: the text of the name (English; the Japanese
// one follows it) and the first control id. A page is the run of consecutive control ids from
// its first id up to the first id without a control.
struct TSettingPage {
  int nameText;
  int firstId;
};
constexpr int kSettingPages = 6;
extern const TSettingPage SettingPages[kSettingPages];

// The transfer buffer, in the order the dialog creates its controls: one 16-bit check state per
// check box or radio button (0 or 1), the edits' texts with their limits.
struct SettingTrBuf {
  uint16_t menuBar[4];     // 263..266: None, Only maximized Window, All Window, Smart Menu
  uint16_t commonMenu;     // 267
  uint16_t toolbar;        // 271
  uint16_t stay, homing;   // 272, 273
  uint16_t vertical, horizontal;  // 274, 275
  char pulldownDelay[16];  // 277
  uint16_t concate[2];     // 291, 292: Drop, Ctrl+Drop
  uint16_t archive[2];     // 294, 295: Drop, Ctrl+Drop
  uint16_t riseToFG;       // 296
  uint16_t redraw[3];      // 301..303: A, B, C
  uint16_t english, japanese;  // 308, 309
  uint16_t adjustColors;   // 304
  uint16_t redrawUpdate;   // 305
  uint16_t queTopMost;     // 306
  uint16_t useCtl3d;       // 310
  char column[16];         // 320
  char extension[128];     // 321
  uint16_t docList, openAll, hideInactiveDoc;  // 322, 323, 324
  char editor[256];        // 325
  uint16_t thumbnail[3];   // 340..342: 8, 16, 24 bits
};

// The buffer as the dialog opens with the settings s.
SettingTrBuf FillSettingBuffer(const TSettings& s);

// What the windows are told while the values are taken back. Each call comes after the value
// concerned is stored in the settings, except the toolbar's pair, which brackets the change of
// ToolBar/Mode and ToolBar/Type.
class TSettingEffects {
 public:
  virtual ~TSettingEffects() = default;
  virtual void MenuBarChanged() = 0;             // Display/MenuBar
  virtual void CommonMenuBar(bool on) = 0;       // MenuBar/Mode switched
  virtual void QueueTopMost(bool on) = 0;        // Que/TopMost
  // Dialog/UseCtl3d: switches three-dimensional dialogs; false when that failed.
  virtual bool UseCtl3d(bool on) = 0;
  virtual void ColumnChanged() = 0;              // Browser/Column
  virtual void DestroyToolbars() = 0;            // before the toolbar settings change
  virtual void CreateToolbar() = 0;              // after, when the toolbar is on
};

// Takes the buffer back (the dialog was accepted): each changed value is stored in s and written
// to p, then effects hears of it. ToolBar/Mode and ToolBar/Type are written every time.
void ApplySettingBuffer(const SettingTrBuf& buf, TSettings& s, TProfile& p, TSettingEffects& effects);

// A number typed into the dialog, read as the profile reader reads one (leading digits, 16-bit
// saturation); a text that is no number gives 0.
int SettingNumber(const char* text);

// The editor's text split for the file dialog: its directory (up to the last '\', '/' or ':',
// that included) and its file name.
struct TEditorPath {
  std::string directory, name;
};
TEditorPath SplitEditorPath(const char* text);

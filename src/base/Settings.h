// The program's settings: the profile file's sections and keys, their defaults, how they are
// read and written, window placements and the recent-file list. Portable: the profile file is
// reached through TProfile, which the Windows shell implements over the profile functions.
#pragma once

#include <string>

#include "LeadByte.h"

// One profile file: sections of key=value lines.
class TProfile {
 public:
  virtual ~TProfile() = default;
  // The value of section/key, or false when it is missing.
  virtual bool Read(const char* section, const char* key, std::string& value) const = 0;
  // Writes section/key; a null value deletes the key.
  virtual void Write(const char* section, const char* key, const char* value) = 0;
};

// The integer profile reader: an optional minus sign and at least one decimal digit at the start
// of the value (leading digits only); anything else, or a missing key, gives the default. Values
// beyond 16 bits saturate at -32768 / 32767.
int ReadProfileInt(const TProfile& p, const char* section, const char* key, int defaultValue);
// The same reading of a text.
int ParseProfileInt(const char* text, int defaultValue);
// An integer setting that holds one of the values lo..hi: anything outside them (a number no
// version of the program writes, or no number) gives the default.
int ReadProfileChoice(const TProfile& p, const char* section, const char* key, int defaultValue, int lo, int hi);
// A string value of at most size - 1 bytes, or the default when the key is missing. A longer
// value is cut between characters, never inside a double-byte one.
std::string ReadProfileString(const TProfile& p, const char* section, const char* key, const char* def,
                              size_t size, LeadByteTest lead = SystemLeadByte);
// Writes a decimal number ("%d"): flags and small modes come out as one digit.
void WriteProfileInt(TProfile& p, const char* section, const char* key, int value);

// Settings read at start, kept in memory for the whole run.
struct TSettings {
  int DisplayMode = 0;        // Display/Mode: 0 Standard, 1 ErrorDispersion, 2 Optimize
  int DisplayMenuBar = 1;     // Display/MenuBar: 0 none, 1 maximised only, 2 all, 3 smart
  int DisplayUpdate = 1;      // Display/Update: 0 nothing, 1 adjust colours, 2 redraw
  int DisplayRedraw = 1;      // Display/Redraw: painting method 0, 1, 2
  int ToolBarMode = 2;        // ToolBar/Mode
  int ToolBarType = 1;        // ToolBar/Type: 1 horizontal, 0 vertical
  int PulldownDelay = 750;    // ToolBar/PulldownDelay, ms
  int MenuBarMode = 0;        // MenuBar/Mode: 1 shows the common menu bar
  int DDConcate = 0;          // DragAndDrop/Concate
  int DDArchive = 1;          // DragAndDrop/Archive
  int DDRiseToFG = 1;         // DragAndDrop/RisetoFGonDD
  int BrowserDocList = 1;     // Browser/DocList
  int BrowserOpenAll = 0;     // Browser/OpenAll
  int BrowserHideInactiveDoc = 0;  // Browser/HideInactiveDoc
  int BrowserColumn = 80;     // Browser/Column
  std::string BrowserFontName = "FixedSys";  // Browser/FontName, at most 31 characters
  int BrowserFontSize = 0;    // Browser/FontSize, points (0: the face's own height)
  int BrowserFontStyle = 0;   // Browser/FontStyle: bit 0 bold, bit 1 italic
  int JapaneseRaw = 1;        // Resource/Japanese as written in the file
  bool Japanese = false;      // the effective flag: raw value and double-byte support
  int UseCtl3d = 1;           // Dialog/UseCtl3d
  int QueTopMost = 0;         // Que/TopMost: the load queue stays above every window
  std::string DocExtension;   // Document/Extension, at most 127 characters
  std::string DocEditor;      // Document/Editor, at most 255 characters
  int ThumbnailColor = 16;    // Catalog/ThumbnailColor: 8, 16 or 24
};

extern TSettings Settings;

// Reads every setting of TSettings. dbcsEnabled is the system's double-byte support;
// defaultExtension and defaultEditor are texts 1162 and 1164.
void ReadStartSettings(const TProfile& p, bool dbcsEnabled, const char* defaultExtension,
                       const char* defaultEditor, TSettings& out = Settings);

// Catalog/ThumbnailColor as read: rounded up to a multiple of 8 and clamped to 8..24.
int NormalizeThumbnailColor(int value);

// The usable part of the screen (left, top, right, bottom).
struct TWorkArea {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// A saved window rectangle (left, top, width, height).
struct TPlacement {
  int x = 0, y = 0, w = 0, h = 0;
};

// Keeps a saved window inside the work area: a left edge left of the area moves to its left
// edge, else a right edge beyond it moves the window to right - w; the same for top and bottom.
TPlacement ClampPlacement(TPlacement p, const TWorkArea& work);

// Section/X, Y, W, H with the given defaults, as stored.
TPlacement ReadRawPlacement(const TProfile& p, const char* section, const TPlacement& defaults);
// The same, clamped to the work area.
TPlacement ReadPlacement(const TProfile& p, const char* section, const TPlacement& defaults,
                         const TWorkArea& work);
void WritePlacement(TProfile& p, const char* section, const TPlacement& placement);

// The recent-file list: ten paths, slot 0 the most recent.
class TRecentFiles {
 public:
  static constexpr int kSlots = 10;
  // Reads History/00..09 up to the first empty value, each a whole path (kPathBytes).
  void Read(const TProfile& p, LeadByteTest lead = SystemLeadByte);
  // Puts path at the front; an equal entry (case-sensitive) moves to the front, the oldest of
  // ten falls off.
  void Add(const char* path);
  // Writes every slot back (an empty slot deletes its key) and empties the list.
  void Write(TProfile& p);
  const std::string& operator[](int i) const { return Slots[i]; }
  int Count() const;

 private:
  std::string Slots[kSlots];
};

extern TRecentFiles RecentFiles;

void ReadHistory(const TProfile& p);
void AddHistory(const char* path);
void WriteHistory(TProfile& p);

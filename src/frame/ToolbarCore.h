// The toolbar's arithmetic, without windows: its buttons and their cells, where it goes against
// a corner of the work area or of its owner window, how it hides behind a screen edge leaving a
// 2-pixel strip and pops out again, which corner a drag anchors it to, the placement values kept
// in the settings file, where a pull-down menu opens and how a button face is drawn. Also where
// the common menu bar window goes and when a move snaps it back.
#pragma once

#include <cstdint>
#include <string>

#include "ScreenMetrics.h"

struct TPoint16 {
  int x = 0, y = 0;
  bool operator==(const TPoint16& o) const { return x == o.x && y == o.y; }
};

// What a button's pull-down menu shows.
enum class TPulldown { None, RecentFiles, CloseList, Zoom, OwnerMenu };

struct TToolbarButtonSpec {
  int command;
  const char* bitmap;  // bitmap resource
  TPulldown pulldown;
  bool needsPicture;   // no pull-down while the main window owns the toolbar
  bool narrow;         // half a cell
};

constexpr int kToolbarButtonCount = 7;
extern const TToolbarButtonSpec ToolbarButtons[kToolbarButtonCount];

// Commands from this id up (the menu button) are not handed to the owner.
constexpr int kFirstPrivateCommand = 4096;
// Timer that hides a popped-out toolbar again, and its period.
constexpr unsigned kPopTimerId = 0x8000;
constexpr unsigned kPopTimerMs = 1000;

// Bits of the toolbar's edge state.
enum : uint16_t {
  EdgeOutside = 0x01,   // partly outside the work area
  EdgeLeft = 0x02,      // beyond the left edge
  EdgeRight = 0x04,
  EdgeTop = 0x08,
  EdgeBottom = 0x10,
  EdgeHidden = 0x20,    // pushed so that only 2 pixels remain inside
  EdgePoppedOut = 0x40,
  EdgeMenuOpen = 0x80,  // a pull-down menu is open
};

// Client size of the toolbar and each button's cell in client coordinates.
TPoint16 ToolbarClientSize(bool horizontal);
TRect16 ToolbarButtonCell(int index, bool horizontal);
// The grip, where a drag starts (the class background shows there).
TRect16 ToolbarGrip(bool horizontal);
// The button index of a command, or -1.
int ToolbarButtonOf(int command);

// Where the toolbar goes and what it is; toolbar values shared by every toolbar of a run.
struct TToolbarPlacement {
  TPoint16 absolutePos{24, 0};  // from a corner of the work area ("Stay", or a minimised owner)
  TPoint16 relativePos{24, 0};  // from a corner of the owner window ("Homing")
  int absoluteOrigin = 0;       // bit 0: the right edge, bit 1: the bottom edge
  int relativeOrigin = 0;
  bool loaded = false;          // read or reset; only then written back at exit
};

// The values of this run (kept from the first toolbar made, or a reset, to the end).
extern TToolbarPlacement ToolbarPlacement;
// ToolBar/apos, rpos (up to 32 bytes, "24,0" when missing), rorigin and aorigin (0); marks the
// values loaded.
void LoadToolbarPlacement(const TProfile& p, TToolbarPlacement& v);
// Writes the four keys back, only when the values were loaded or reset.
void SaveToolbarPlacement(TProfile& p, const TToolbarPlacement& v);
// The places of a fresh start: 16,0 from the owner's corner, 24,0 from the work area's, both
// from the top left; marks the values loaded.
void ResetToolbarPlacement(TToolbarPlacement& v);

// The corner of r that origin names.
TPoint16 AnchorOf(const TRect16& r, int origin);

struct TToolbarPlace {
  int x, y;
  uint16_t edges;  // Edge... bits
};

// The toolbar of outer size w x h wanted at (x, y), kept so that at least 2 pixels of it stay
// inside the work area, and the edges it crosses.
TToolbarPlace ClampToolbar(int x, int y, int w, int h, const TWorkArea& work);

// The place a toolbar with these edges pops out to when the cursor touches a screen edge; false
// when it stays (not outside, popped out already, or the cursor 3 pixels or more inside every
// edge of the work area).
bool PopOutPlace(uint16_t edges, TPoint16 cursor, int w, int h, const TWorkArea& work, int& x, int& y);
// Whether a popped-out toolbar at window rectangle r stays out: the cursor strictly inside r
// widened by 3 pixels on the left and top and 2 on the right and bottom.
bool StaysPoppedOut(TPoint16 cursor, const TRect16& r);

// Dragging: the anchor corner (bits as AnchorOf) for a tentative top-left corner q of the
// toolbar against reference rectangle ref, starting from anchor. The nearest other corner takes
// over when its squared distance to q is less than a quarter of the anchor's; the first of equals.
int NearerAnchor(const TRect16& ref, int anchor, TPoint16 q);

// "x,y" as kept in the settings file: x from the start, y after the first comma when there is
// one (else p.y stays); each held to 16 bits.
void ParseToolbarPos(const char* text, TPoint16& p);
std::string FormatToolbarPos(TPoint16 p);

// The place of the pull-down menu of button row index for a toolbar at window rectangle r:
// below the button (horizontal), beside it (vertical).
TPoint16 PulldownPlace(const TRect16& r, int index, bool horizontal);

// A button face of w x h with a bitmap of bw x bh: the bitmap's place, the two gray shadow bars
// and, released, the two white highlight lines (each a polyline of three points).
struct TButtonFace {
  TPoint16 bitmap;
  TRect16 shadow[2];
  bool highlight;
  TPoint16 light[2][3];
};
TButtonFace ButtonFace(int w, int h, int bw, int bh, bool pressed);

// The common menu bar window: stretched over the top of the screen less the taskbar, if any
// (bar: its rectangle, null without one), and whether a move to (x, y) snaps back to area's
// top-left corner (both less than 32 pixels away).
TWorkArea MenuBarAreaFor(int screenWidth, int screenHeight, const TRect16* bar);
bool SnapsBackTo(const TWorkArea& area, int x, int y);

// Process-wide screen metrics, refreshed together by MeasureScreen (Windows shell).
#pragma once

#include <vector>

#include "Settings.h"

struct TScreenMetrics {
  int DisplayBits = 0;  // bits per pixel times planes
  int RasterCaps = 0;
  int VScrollWidth = 0, HScrollHeight = 0;
  int CaptionHeight = 0;
  int MenuBarHeight = 0;  // what a one-line menu bar takes from a window's height
  int MinWidth = 0, MinHeight = 0;
  int FrameWidth = 0, FrameHeight = 0;
};

extern TWorkArea WorkArea;
extern TScreenMetrics Screen;

struct TRect16 {
  int left, top, right, bottom;
};

// The screen (0, 0, width, height) less a top-most taskbar, cut on one side only: a taskbar
// below the top cuts the bottom, else one above the bottom cuts the top, else one right of the
// left edge cuts the right, else one left of the right edge cuts the left.
TWorkArea CutWorkArea(int screenWidth, int screenHeight, const TRect16* topmostTaskbar);

// One display of the system: its whole rectangle and its work area, in screen coordinates.
struct TMonitorArea {
  TWorkArea screen;
  TWorkArea work;
  bool primary = false;
};

// The work area a window at p belongs to: that of the display p overlaps most, where the primary
// display's is primaryWork (the program's own cut of it, WorkArea); when p overlaps none (a place
// saved on a display that is gone), the primary's.
TWorkArea WorkAreaForPlacement(const TPlacement& p, const std::vector<TMonitorArea>& monitors,
                               const TWorkArea& primaryWork);

// The program needs a display of at least 256 colours.
inline bool DisplayIsUsable(int displayBits) { return displayBits >= 8; }

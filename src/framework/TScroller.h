// Scrolling of a window's client area in units, with the window's scroll bars.
//
// The window owns its scroller and forwards WM_HSCROLL and WM_VSCROLL to HScroll/VScroll.
// Positions and ranges are in units (the program uses one pixel a unit); the range is the
// largest position, 0 meaning no scroll bar in that direction.
#pragma once

#include <windows.h>

class TScroller {
 public:
  explicit TScroller(HWND window, int xUnit = 1, int yUnit = 1) : Window(window), XUnit(xUnit), YUnit(yUnit) {}

  void SetWindow(HWND w) { Window = w; }
  // Pixels per unit on each axis.
  void SetUnits(int xUnit, int yUnit) {
    XUnit = xUnit > 0 ? xUnit : 1;
    YUnit = yUnit > 0 ? yUnit : 1;
  }
  // Sets both ranges; positions beyond them are pulled back. Shows or hides the bars.
  void SetRange(long xRange, long yRange);
  void SetPageSize(long xPage, long yPage) {
    XPage = xPage;
    YPage = yPage;
    SetBars();
  }
  // Scrolls the client area so that (x, y), clamped to the ranges, is the top left.
  void ScrollTo(long x, long y);
  void ScrollBy(long dx, long dy) { ScrollTo(XPos + dx, YPos + dy); }
  // Sets the positions without scrolling the client area (the caller repaints).
  void SetPosition(long x, long y);
  void SetBars();

  void HScroll(UINT code, int thumb);
  void VScroll(UINT code, int thumb);

  bool HasHScrollBar() const { return XRange > 0; }
  bool HasVScrollBar() const { return YRange > 0; }

  long XPos = 0, YPos = 0;
  long XRange = 0, YRange = 0;
  long XLine = 1, YLine = 1;
  long XPage = 1, YPage = 1;

 private:
  long Scrolled(UINT code, int thumb, long pos, long line, long page, long range) const;
  HWND Window;
  int XUnit, YUnit;
};

// Device contexts and the objects selected into them, for the length of a scope: each type takes
// its resource in the constructor and gives it back in the destructor, so no way out of a scope
// leaves a DC taken or a selection made. Declared in the order they are taken, they are given
// back in the reverse order: a selection is undone before the DC it was made in goes.
// Each converts to its HDC (null when it could not be had) so that it is passed as one.
#pragma once

#include <windows.h>

// A window's device context (GetDC, ReleaseDC); the screen's for a null window.
class TWindowDC {
 public:
  [[nodiscard]] explicit TWindowDC(HWND window) : Window(window), Dc(GetDC(window)) {}
  ~TWindowDC() {
    if (Dc) ReleaseDC(Window, Dc);
  }
  TWindowDC(const TWindowDC&) = delete;
  TWindowDC& operator=(const TWindowDC&) = delete;

  operator HDC() const { return Dc; }

 private:
  HWND Window;
  HDC Dc;
};

// A memory device context compatible with dc, with the screen for a null one (CreateCompatibleDC,
// DeleteDC).
class TMemoryDC {
 public:
  [[nodiscard]] explicit TMemoryDC(HDC dc) : Dc(CreateCompatibleDC(dc)) {}
  ~TMemoryDC() {
    if (Dc) DeleteDC(Dc);
  }
  TMemoryDC(const TMemoryDC&) = delete;
  TMemoryDC& operator=(const TMemoryDC&) = delete;

  operator HDC() const { return Dc; }

 private:
  HDC Dc;
};

// The painting a WM_PAINT asks of a window (BeginPaint, EndPaint).
class TPaintDC {
 public:
  [[nodiscard]] explicit TPaintDC(HWND window) : Window(window), Dc(BeginPaint(window, &Paint)) {}
  ~TPaintDC() { EndPaint(Window, &Paint); }
  TPaintDC(const TPaintDC&) = delete;
  TPaintDC& operator=(const TPaintDC&) = delete;

  operator HDC() const { return Dc; }
  // The part of the client area to paint.
  const RECT& PaintRect() const { return Paint.rcPaint; }

 private:
  HWND Window;
  PAINTSTRUCT Paint;
  HDC Dc;
};

// A pen, brush, font or bitmap selected into dc (SelectObject); the object it replaced is
// selected again at the end. A null object selects nothing. Selecting others into the same DC
// meanwhile is fine: the end still brings back the one that was there first.
class TSelectedObject {
 public:
  [[nodiscard]] TSelectedObject(HDC dc, HGDIOBJ object)
      : Dc(dc), Old(object ? SelectObject(dc, object) : nullptr) {}
  ~TSelectedObject() {
    if (Old) SelectObject(Dc, Old);
  }
  TSelectedObject(const TSelectedObject&) = delete;
  TSelectedObject& operator=(const TSelectedObject&) = delete;

 private:
  HDC Dc;
  HGDIOBJ Old;
};

// A logical palette selected into dc (SelectPalette, not forced into the background); the palette
// it replaced is selected again at the end, the same way. A null palette selects nothing.
// Realising it is the caller's.
class TSelectedPalette {
 public:
  [[nodiscard]] TSelectedPalette(HDC dc, HPALETTE palette)
      : Dc(dc), Old(palette ? SelectPalette(dc, palette, FALSE) : nullptr) {}
  ~TSelectedPalette() {
    if (Old) SelectPalette(Dc, Old, FALSE);
  }
  TSelectedPalette(const TSelectedPalette&) = delete;
  TSelectedPalette& operator=(const TSelectedPalette&) = delete;

 private:
  HDC Dc;
  HPALETTE Old;
};

// The arithmetic of picture windows: placement, magnification, scroll ranges, captions, keyboard
// scrolling and the part of the picture a repaint needs. Portable; the window code applies it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Settings.h"

// Magnification in half steps: 1 = x0.5, 2 = x1.0, ... 16 = x8.0. Below x0.5 each step halves
// the size: 0 = x0.25, -1 = x0.125, so that a large photograph can be seen whole.
constexpr int kZoomActual = 2;
constexpr int kZoomSmallest = -1;

// A magnification as the fraction numerator / denominator of the picture's size.
struct TZoomScale {
  int numerator, denominator;
};
inline TZoomScale ZoomScale(int zoom) {
  return zoom >= 1 ? TZoomScale{zoom, 2} : TZoomScale{1, 2 << (1 - zoom)};
}

// The displayed size of one picture side: the 16-bit product shifted right by one; below x0.5
// the side divided by 4 or 8.
inline int DisplaySize(int pictureSize, int zoom) {
  if (zoom < 1) return pictureSize / ZoomScale(zoom).denominator;
  return static_cast<int16_t>(static_cast<int16_t>(pictureSize * zoom)) >> 1;
}

// The magnification SetZoom ends with: below kZoomSmallest becomes kZoomSmallest, raised until
// neither displayed side is below one pixel, then at most the largest that keeps both displayed
// sides within 32767 pixels; a result that is not positive because of that limit, or that equals
// current, keeps current.
int LimitZoom(int requested, int current, int pictureWidth, int pictureHeight);

// The magnification a command id names (the Magnific popup's ids, CM_ZOOMBASE + n, and the
// smaller ones added after them), and the id that names a magnification; 0 for none.
int ZoomOfCommand(unsigned id);
unsigned CommandOfZoom(int zoom);

// The magnification a new window starts with: x1.0, or x0.5 for pictures wider or higher than
// 16383 pixels (whose x1.0 display would not fit the 16-bit display size).
int InitialZoom(int pictureWidth, int pictureHeight);

// The place of the n-th window of the cascade (n = 0..31), step s = CascadeStep.
void CascadePosition(int n, int step, const TWorkArea& work, int& x, int& y);

struct TFrameMetrics {
  int frameWidth, frameHeight;  // sizing frame
  int vScrollWidth, hScrollHeight;
  int captionHeight;
  int menuHeight;  // a one-line menu bar, its lower border line included (SM_CYMENU)
  int minWidth, minHeight;
};

// The outer size of a window showing displayW x displayH client pixels.
void OuterSize(int displayW, int displayH, bool withMenu, const TFrameMetrics& m, int& w, int& h);

// Keeps a picture window inside the work area (its frame may lie just outside), growing it by
// a scroll bar where one will appear, then raises it to the system minimum size.
void ClampPictureWindow(int& x, int& y, int& w, int& h, const TWorkArea& work, const TFrameMetrics& m);

struct TScrollRanges {
  long x, y;
};

// The scroll ranges for a display size in a client area that currently has scroll bars where
// the current ranges are positive. Non-positive ranges come back as 0.
TScrollRanges ComputeScrollRanges(int displayW, int displayH, int clientW, int clientH, long curXRange,
                                  long curYRange, int vScrollWidth, int hScrollHeight);

// "name (WxHxD)" at x1.0, else "name (WxHxD)xZ" or "...xZ.5" (x0.25, x0.125 below x0.5).
std::string PictureCaption(const char* name, int width, int height, int depth, int zoom);

// Where a key moves the view (before the scroller clamps it); false for keys that do not scroll.
// An arrow moves by unit (8 pixels in a picture, a line in the text browser).
enum TScrollKey { KeyPageUp, KeyPageDown, KeyHome, KeyEnd, KeyLeft, KeyRight, KeyUp, KeyDown };
bool KeyScrollTarget(TScrollKey key, bool shift, bool ctrl, long xPos, long yPos, long xRange, long yRange,
                     long xPage, long yPage, long& x, long& y, long unit = 8);

// The offset that centres a display side smaller than the client side (else 0).
inline int CentringOffset(int displaySize, int clientSize) {
  return displaySize < clientSize ? (clientSize - displaySize + 1) >> 1 : 0;
}

// Picture pixels [x0, x1) x [y0, y1) (top-down) a repaint of the display area (l, t, r, b)
// needs, widened by one pixel and cut to the picture.
struct TSourceRect {
  int x0, y0, x1, y1;
};
TSourceRect RepaintSource(int l, int t, int r, int b, int zoom, int displayW, int displayH, int pictureW,
                          int pictureH);

// One band of rows for banded painting: bottom-up first row, row count, destination y.
struct TBand {
  int firstRow, rows, destY;
};
// Bands of at most 48 KB for the source rows of a repaint, bottom band first.
std::vector<TBand> PaintBands(int bitCount, int pictureW, int pictureH, int y0, int y1);

/*
 * Works out the numbers by which a picture is zoomed, placed, scrolled and repainted, without
 * touching a window. A zoom of 1 or more counts half sizes, so 3 means 1.5 times, while 0 and -1
 * stand for 0.25 and 0.125. The functions share no state: results are returned or written through
 * reference parameters, and the caller applies them.
 */
#include "PictureGeometry.h"

#include <algorithm>
#include <cstdio>

#include "DibLayout.h"
#include "resource.h"

int LimitZoom(int z, int current, int pictureWidth, int pictureHeight) {
  if (z < kZoomSmallest) z = kZoomSmallest;
  // A reduction that would leave a side with no pixel at all is raised step by step, at most to 1.
  while (z < 1 && ((pictureWidth > 0 && DisplaySize(pictureWidth, z) < 1) ||
                   (pictureHeight > 0 && DisplaySize(pictureHeight, z) < 1)))
    ++z;
  // Side times zoom must stay within 32767: a width of 10000 at zoom 4 drops to 3. A side above
  // 32767 gives 0 here, and the current zoom is kept.
  if (z >= 1) {
    if (pictureWidth > 0 && static_cast<long>(pictureWidth) * z > 32767) z = 32767 / pictureWidth;
    if (pictureHeight > 0 && static_cast<long>(pictureHeight) * z > 32767) z = 32767 / pictureHeight;
    if (z <= 0) return current;
  }
  return z;
}

int ZoomOfCommand(unsigned id) {
  if (id == CM_ZOOM_X025) return 0;
  if (id == CM_ZOOM_X0125) return -1;
  if (id > CM_ZOOMBASE && id <= CM_ZOOMLAST) return static_cast<int>(id - CM_ZOOMBASE);
  // An unknown command yields the same zoom as CM_ZOOM_X025.
  return 0;
}

unsigned CommandOfZoom(int zoom) {
  if (zoom == 0) return CM_ZOOM_X025;
  if (zoom == -1) return CM_ZOOM_X0125;
  return zoom > 0 && zoom <= static_cast<int>(CM_ZOOMLAST - CM_ZOOMBASE) ? CM_ZOOMBASE + zoom : 0;
}

int InitialZoom(int pictureWidth, int pictureHeight) {
  // From 16384 pixels on, twice the side would pass the 32767 that LimitZoom allows.
  return (pictureWidth > 16383 || pictureHeight > 16383) ? 1 : kZoomActual;
}

// Windows go half a step right and down within a run of eight; the next run starts at the top
// again, one step further right. With step 20 and a work area at 0,0, n = 0 gives 20,40 and n = 9
// gives 50,50.
void CascadePosition(int n, int step, const TWorkArea& work, int& x, int& y) {
  int16_t s = static_cast<int16_t>(step);
  int16_t k = static_cast<int16_t>(n & 7);
  x = static_cast<int16_t>(k * s / 2 + ((n >> 3) + 1) * s + work.left);
  y = static_cast<int16_t>(k * s / 2 + 2 * s + work.top);
}

void OuterSize(int displayW, int displayH, bool withMenu, const TFrameMetrics& m, int& w, int& h) {
  h = displayH + m.captionHeight + 2 * m.frameHeight;
  w = displayW + 2 * m.frameWidth;
  if (withMenu) h += m.menuHeight;
}

void ClampPictureWindow(int& x, int& y, int& w, int& h, const TWorkArea& work, const TFrameMetrics& m) {
  const int fx = m.frameWidth, fy = m.frameHeight;
  const int aw = work.right - work.left, ah = work.bottom - work.top;
  if (w > aw + 2 * fx) {
    x = work.left - fx;
    w = aw + 2 * fx;
    // The capped width brings a horizontal scroll bar, whose height must be added before the
    // height is tested.
    h += m.hScrollHeight;
  } else if (x + w > work.right + fx) {
    x = std::max(work.right - w, work.left - fx);
  }
  if (h > ah + 2 * fy) {
    y = work.top - fy;
    h = ah + 2 * fy;
    w += m.vScrollWidth;
    // The vertical bar's width may push the window over the limit again, so the width is tested a
    // second time.
    if (w > aw + 2 * fx) {
      x = work.left - fx;
      w = aw + 2 * fx;
    } else if (x + w > work.right) {
      x = std::max(work.right - w, work.left - fx);
    }
  } else if (y + h > work.bottom) {
    y = std::max(work.bottom - h, work.top - fy);
  }
  // The minimum comes last and wins even over the work area.
  w = std::max(w, m.minWidth);
  h = std::max(h, m.minHeight);
}

TScrollRanges ComputeScrollRanges(int displayW, int displayH, int clientW, int clientH, long curXRange,
                                  long curYRange, int vs, int hs) {
  // Bars already showing have shrunk the client area; their room is given back first.
  if (curXRange > 0) clientH += hs;
  if (curYRange > 0) clientW += vs;
  long xr = displayW - clientW, yr = displayH - clientH;
  if (xr > 0) yr += hs;
  if (yr > 0) {
    xr += vs;
    // True only if the vertical bar alone caused the horizontal overflow, so hs is not added
    // twice. Display 595x700, client 600x600 and bars of 16 give ranges 11 and 116.
    if (xr > 0 && xr <= vs) yr += hs;
  }
  return {xr > 0 ? xr : 0, yr > 0 ? yr : 0};
}

std::string PictureCaption(const char* name, int width, int height, int depth, int zoom) {
  // The name stays whole: only the sizes go through the buffer.
  char sizes[96];
  if (zoom == kZoomActual)
    std::snprintf(sizes, sizeof sizes, " (%dx%dx%d)", width, height, depth);
  else if (zoom < 1)
    std::snprintf(sizes, sizeof sizes, " (%dx%dx%d)x%s", width, height, depth, zoom == 0 ? "0.25" : "0.125");
  else
    std::snprintf(sizes, sizeof sizes, " (%dx%dx%d)x%d%s", width, height, depth, zoom >> 1, (zoom & 1) ? ".5" : "");
  return std::string(name ? name : "") + sizes;
}

// Ctrl goes before Shift, and both affect the arrow keys only. The target is not clamped to the
// range.
bool KeyScrollTarget(TScrollKey key, bool shift, bool ctrl, long xPos, long yPos, long xRange, long yRange,
                     long xPage, long yPage, long& x, long& y, long unit) {
  x = xPos;
  y = yPos;
  auto step = [&](long& pos, long sign, long page, long end) {
    if (ctrl)
      pos = sign < 0 ? 0 : end;
    else if (shift)
      pos += sign * (page / 2);
    else
      pos += sign * unit;
  };
  switch (key) {
    case KeyPageUp: y -= yPage; break;
    case KeyPageDown: y += yPage; break;
    case KeyHome: x = y = 0; break;
    case KeyEnd: x = xRange; y = yRange; break;
    case KeyLeft: step(x, -1, xPage, xRange); break;
    case KeyRight: step(x, 1, xPage, xRange); break;
    case KeyUp: step(y, -1, yPage, yRange); break;
    case KeyDown: step(y, 1, yPage, yRange); break;
    default: return false;
  }
  return true;
}

TSourceRect RepaintSource(int l, int t, int r, int b, int zoom, int displayW, int displayH, int pictureW,
                          int pictureH) {
  const TZoomScale z = ZoomScale(zoom);
  TSourceRect s;
  // Division truncates, so the source is widened to cover partly shown pixels, then clipped to the
  // picture.
  s.x0 = std::max(l * z.denominator / z.numerator - 1, 0);
  s.x1 = std::min(std::min(r, displayW) * z.denominator / z.numerator + z.denominator / 2, pictureW);
  s.y0 = std::max(t * z.denominator / z.numerator - 1, 0);
  s.y1 = std::min(std::min(b, displayH) * z.denominator / z.numerator + z.denominator / 2, pictureH);
  return s;
}

std::vector<TBand> PaintBands(int bitCount, int pictureW, int pictureH, int y0, int y1) {
  std::vector<TBand> bands;
  long rowBytes = static_cast<long>(DibStride(pictureW, bitCount));
  int perBand = rowBytes > 0 ? static_cast<int>(std::max(0xC000L / rowBytes, 1L)) : 1;
  // Rows count from the bottom here, y0 and y1 from the top. With height 100, y0 = 10, y1 = 30 and
  // 16 rows per band, the bands are {70, 16, 14} and {86, 4, 10}.
  int row = pictureH - y1, end = pictureH - y0;
  while (row < end) {
    int n = std::min(perBand, end - row);
    bands.push_back({row, n, pictureH - row - n});
    row += n;
  }
  return bands;
}

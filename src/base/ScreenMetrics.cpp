/*
 * Works out the rectangle windows may use, by cutting a taskbar off the screen or by picking the
 * display that a placement covers with the largest area.
 */
#include "ScreenMetrics.h"

#include <algorithm>

TWorkArea WorkArea;
TScreenMetrics Screen;

TWorkArea CutWorkArea(int screenWidth, int screenHeight, const TRect16* bar) {
  TWorkArea w{0, 0, screenWidth, screenHeight};
  if (!bar) return w;
  if (bar->top > 0)
    w.bottom = bar->top;
  else if (bar->bottom < screenHeight)
    w.top = bar->bottom;
  else if (bar->left > 0)
    w.right = bar->left;
  else if (bar->right < screenWidth)
    w.left = bar->right;
  return w;
}

TWorkArea WorkAreaForPlacement(const TPlacement& p, const std::vector<TMonitorArea>& monitors,
                               const TWorkArea& primaryWork) {
  long long best = 0;
  const TMonitorArea* on = nullptr;
  for (const TMonitorArea& m : monitors) {
    // Both extents must be positive before they are multiplied: a display diagonal to the window
    // gives two negative ones, whose product would pass for an overlap. On equal areas the display
    // listed first wins.
    const long long w = std::min<long long>(p.x + p.w, m.screen.right) - std::max<long long>(p.x, m.screen.left);
    const long long h = std::min<long long>(p.y + p.h, m.screen.bottom) - std::max<long long>(p.y, m.screen.top);
    if (w > 0 && h > 0 && w * h > best) best = w * h, on = &m;
  }
  if (!on || on->primary) return primaryWork;
  return on->work;
}

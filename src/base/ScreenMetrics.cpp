#include "ScreenMetrics.h"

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

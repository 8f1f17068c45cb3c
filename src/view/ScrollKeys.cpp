#include "ScrollKeys.h"

#include "PictureGeometry.h"

namespace {
// Shift and Ctrl as they were when the key being handled was pressed, not as they are now:
// keys typed ahead while the window is busy keep their own modifiers.
bool IsKeyDown(int vk) { return GetKeyState(vk) < 0; }
}  // namespace

bool ScrollByKey(TScroller& scroller, WPARAM key, long unit) {
  TScrollKey k;
  switch (key) {
    case VK_PRIOR: k = KeyPageUp; break;
    case VK_NEXT: k = KeyPageDown; break;
    case VK_HOME: k = KeyHome; break;
    case VK_END: k = KeyEnd; break;
    case VK_LEFT: k = KeyLeft; break;
    case VK_RIGHT: k = KeyRight; break;
    case VK_UP: k = KeyUp; break;
    case VK_DOWN: k = TScrollKey::KeyDown; break;
    default: return false;
  }
  long x, y;
  KeyScrollTarget(k, IsKeyDown(VK_SHIFT), IsKeyDown(VK_CONTROL), scroller.XPos, scroller.YPos, scroller.XRange,
                  scroller.YRange, scroller.XPage, scroller.YPage, x, y, unit);
  scroller.ScrollTo(x, y);
  return true;
}

/*
 * Keeps a scroll position per axis and matches the window's bars and contents to it. HScroll and
 * VScroll turn a scroll code into a target through Scrolled, and ScrollTo clamps it, shifts the
 * pixels and updates the bars. SetPosition stores its values unclamped, so SetRange clamps them
 * first.
 */
#include "TScroller.h"

namespace {
long Clamp(long v, long hi) { return v < 0 ? 0 : (v > hi ? hi : v); }
}  // namespace

void TScroller::SetBars() {
  if (!Window) return;
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_RANGE | SIF_POS | SIF_PAGE;
  // The bar's maximum is range + page - 1 so that the thumb can reach the range exactly.
  si.nMin = 0;
  si.nPage = XRange > 0 ? (UINT)XPage : 0;
  // With range 100 and page 20, nMax is 119 and the thumb stops at 119 - 20 + 1 = 100. A range of
  // 0 makes nMin and nMax equal, which hides the bar.
  si.nMax = XRange > 0 ? (int)(XRange + XPage - 1) : 0;
  si.nPos = (int)XPos;
  SetScrollInfo(Window, SB_HORZ, &si, TRUE);
  si.nPage = YRange > 0 ? (UINT)YPage : 0;
  si.nMax = YRange > 0 ? (int)(YRange + YPage - 1) : 0;
  si.nPos = (int)YPos;
  SetScrollInfo(Window, SB_VERT, &si, TRUE);
}

void TScroller::SetRange(long xRange, long yRange) {
  XRange = xRange < 0 ? 0 : xRange;
  YRange = yRange < 0 ? 0 : yRange;
  SetPosition(Clamp(XPos, XRange), Clamp(YPos, YRange));
  SetBars();
}

void TScroller::SetPosition(long x, long y) {
  XPos = x;
  YPos = y;
}

void TScroller::ScrollTo(long x, long y) {
  x = Clamp(x, XRange);
  y = Clamp(y, YRange);
  if (x == XPos && y == YPos) return;
  // Contents move against the position: going from 10 to 15 with 8 pixels a unit gives -40, a
  // shift to the left.
  long dx = (XPos - x) * XUnit, dy = (YPos - y) * YUnit;
  XPos = x;
  YPos = y;
  if (Window) {
    ScrollWindowEx(Window, (int)dx, (int)dy, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
    SetBars();
    UpdateWindow(Window);
  }
}

// The result may lie outside the range; ScrollTo clamps it.
long TScroller::Scrolled(UINT code, int thumb, long pos, long line, long page, long range) const {
  switch (code) {
    case SB_LINEUP: return pos - line;
    case SB_LINEDOWN: return pos + line;
    case SB_PAGEUP: return pos - page;
    case SB_PAGEDOWN: return pos + page;
    case SB_TOP: return 0;
    case SB_BOTTOM: return range;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumb;
    default: return pos;
  }
}

void TScroller::HScroll(UINT code, int thumb) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  // The scroll message carries only 16 bits of thumb position, so the full value is fetched; if
  // that fails, the passed one is used.
  if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && GetScrollInfo(Window, SB_HORZ, &si)) thumb = si.nTrackPos;
  ScrollTo(Scrolled(code, thumb, XPos, XLine, XPage, XRange), YPos);
}

void TScroller::VScroll(UINT code, int thumb) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_TRACKPOS;
  if ((code == SB_THUMBTRACK || code == SB_THUMBPOSITION) && GetScrollInfo(Window, SB_VERT, &si)) thumb = si.nTrackPos;
  ScrollTo(XPos, Scrolled(code, thumb, YPos, YLine, YPage, YRange));
}

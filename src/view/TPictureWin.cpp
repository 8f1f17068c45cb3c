/*
 * Shows one picture in a scrollable, zoomable window and keeps the window's outer size, scroll
 * ranges and title in step with it. Zoom and the picture's dimensions give DisplayWidth and
 * DisplayHeight; from these FitWindowToPicture derives the window size, UpdateScrollRanges the
 * scrolling, and Paint the part of the bitmap to draw. Size changes come back through EvSize,
 * which uses LastWidth and LastHeight to tell the program's own sizing from the user's and clears
 * AutoResize for the latter. Closing is passed to the parent window when there is one.
 */
#include "TPictureWin.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "GdiScope.h"
#include "Messages.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "PictureGeometry.h"
#include "ScrollKeys.h"
#include "Settings.h"
#include "Toolbar.h"
#include "PathName.h"
#include "resource.h"
#include "TOXFile.h"
#include "WindowClasses.h"

// Zero until ComputeCascadeStep has run, so that call belongs before the first picture window is
// built.
int CascadeStep = 0;
int CascadeIndex = 0;

void ComputeCascadeStep() {
  // The rectangle has no height, so what AdjustWindowRect adds is exactly the frame, caption and
  // one menu line.
  RECT r{100, 100, 500, 100};
  AdjustWindowRect(&r, 0x10CA0000, TRUE);
  CascadeStep = r.bottom - r.top;
}

namespace {
TFrameMetrics Metrics() {
  // The values are matched to the fields of TFrameMetrics by position, so the order must follow
  // that type.
  return {Screen.FrameWidth, Screen.FrameHeight, Screen.VScrollWidth, Screen.HScrollHeight,
          Screen.CaptionHeight, Screen.MenuBarHeight, Screen.MinWidth, Screen.MinHeight};
}


// Moves or sizes a window without changing its place in the stacking order or activating it.
void SetPos(HWND h, int x, int y, int w, int hgt, UINT flags) {
  SetWindowPos(h, nullptr, x, y, w, hgt, flags | SWP_NOZORDER | SWP_NOACTIVATE);
}
}  // namespace

DEFINE_RESPONSE_TABLE(TPictureWin, TSmartMenuWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_ERASEBKGND, EvEraseBkgnd),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_ENTERIDLE, EvEnterIdle),
  EV_MESSAGE(UM_SETTINGSCHANGED, EvSettingsChanged),
  EV_MESSAGE(UM_ACTIVATED, EvActivated),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_MESSAGE(UM_OPENBYTITLE, EvOpenByTitle),
  // The commands of the picture shown, by menu (the program-wide ones are TProgramWin's). The
  // main window, which shows none, hands the same groups on (TOXMainWin's table).
  EV_COMMAND(CM_FILECLOSE, CmClose),
  EV_COMMAND(CM_FILESAVEAS, CmSaveAs),
  EV_COMMAND(CM_UNDO, CmUndo),
  EV_COMMAND(CM_REDO, CmRedo),
  EV_COMMAND(CM_COPY, CmCopy),
  EV_COMMAND(CM_REALSIZE, CmRealSize),
  EV_COMMAND(CM_ZOOMIN, CmZoomIn),
  EV_COMMAND(CM_ZOOMOUT, CmZoomOut),
  EV_COMMAND(CM_ASPECT, CmAspect),
  EV_COMMAND_RANGE(CM_ZOOMBASE, CM_ZOOMLAST, CmZoomTo),
  EV_COMMAND_RANGE(CM_ZOOM_X025, CM_ZOOM_X0125, CmZoomTo),
  EV_COMMAND(CM_FLIP, CmFlip),
  EV_COMMAND(CM_MIRROR, CmMirror),
  EV_COMMAND(CM_ROTATECCW, CmRotateLeft),
  EV_COMMAND(CM_ROTATECW, CmRotateRight),
  EV_COMMAND(CM_CONCATE, CmConcate),
  EV_COMMAND(CM_INCLUDEDDOC, CmIncludedDoc),
  EV_COMMAND_RANGE(CM_DOCFIRST, CM_DOCLAST, CmDocument),
  EV_COMMAND(CM_AUTORESIZE, CmAutoResize),
  EV_COMMAND_RANGE(CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST, CmOwnWindow),
END_RESPONSE_TABLE;

TPictureWin::TPictureWin(TOXFile* picture, TWindow* parent, const char* caption)
    : TSmartMenuWin(parent, caption), Picture(picture) {
  int n = CascadeIndex;
  int x, y;
  CascadePosition(n, CascadeStep, WorkArea, x, y);
  // The index runs from 0 to 31 and then starts again, so the cascade repeats after 32 windows.
  CascadeIndex = (n + 1) & 31;
  // A window without a parent uses up a cascade place too, but takes no style, menu, flags or size
  // from the code below.
  if (!parent) return;

  Attr.Style = 0x10FF0000;  // visible overlapped window with both scroll bars
  WindowFlags |= AutoResize | WantsToolbar;
  if (Settings.DisplayMenuBar == 2) {
    WindowFlags |= MenuShown;
    AssignMenu(MenuResourceName());
    // The size below allows for a menu bar of one line; this flag has EvSize correct it once the
    // real bar can be measured.
    WindowFlags |= FitPending;
  }
  int w = 320, h = 240;
  if (Picture) {
    Zoom = InitialZoom(Picture->dib.width, Picture->dib.height);
    ComputeDisplaySize();
    OuterSize(DisplayWidth, DisplayHeight, (WindowFlags & MenuShown) != 0, Metrics(), w, h);
  }
  ClampPictureWindow(x, y, w, h, WorkArea, Metrics());
  Attr.X = x;
  Attr.Y = y;
  // The size asked for is recorded so that EvSize does not take the first sizing for one by hand.
  Attr.W = LastWidth = w;
  Attr.H = LastHeight = h;
}

TPictureWin::~TPictureWin() {
  if (Thumbnail) DestroyIcon(Thumbnail);
}

void TPictureWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TSmartMenuWin::GetWindowClass(wc);
  wc.hCursor = LoadCursorA(GetModuleHandleA(nullptr), "HandCursor");
  wc.hIcon = nullptr;
  // No background brush: Paint fills the surround of the picture itself.
  wc.hbrBackground = nullptr;
}

void TPictureWin::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  // Scrolling starts empty, and UpdateScrollRanges then works from the client area the created
  // window really has.
  Scroller.SetRange(0, 0);
  if (Picture) {
    UpdateScrollRanges();
    UpdateTitle();  // a picture too large for x1.0 starts at another magnification
  }
}

const char* TPictureWin::MenuResourceName() { return Settings.Japanese ? "MENU_1J" : "MENU_1"; }

void TPictureWin::ComputeDisplaySize() {
  if (!Picture) return;
  DisplayWidth = DisplaySize(Picture->dib.width, Zoom);
  DisplayHeight = DisplaySize(Picture->dib.height, Zoom);
}

int TPictureWin::SetZoom(int z) {
  if (!Picture) return 0;
  // The limit may turn the request down or reduce it, so callers must go by the returned value,
  // not by what they asked for.
  z = LimitZoom(z, Zoom, Picture->dib.width, Picture->dib.height);
  if (z == Zoom) {
    UpdateTitle();
    return Zoom;
  }
  Zoom = z;
  ComputeDisplaySize();
  // A minimised window only stores the new magnification and sizes; EvSize brings the scroll
  // ranges up to date when it is restored.
  if (HWindow && !IsIconic(HWindow)) {
    if (WindowFlags & AutoResize) FitWindowToPicture();
    UpdateScrollRanges();
    InvalidateRect(HWindow, nullptr, FALSE);
  }
  UpdateTitle();
  return Zoom;
}

// On a display of another resolution one picture pixel stays one screen pixel: the window goes
// where the system suggests, its client keeps its size, and its frame takes what the new
// display's metrics need.
void TPictureWin::OnDpiChanged(const RECT& suggested) {
  RECT w, c;
  GetWindowRect(HWindow, &w);
  GetClientRect(HWindow, &c);
  const int clientW = c.right, clientH = c.bottom;
  SetPos(HWindow, suggested.left, suggested.top, w.right - w.left, w.bottom - w.top, 0);
  GetWindowRect(HWindow, &w);
  GetClientRect(HWindow, &c);
  // What the new frame took from the client is added to the window: a client that was 400 wide and
  // is now 394 gives dw = 6, and the window grows by 6.
  const int dw = clientW - c.right, dh = clientH - c.bottom;
  if (dw || dh) SetPos(HWindow, 0, 0, (w.right - w.left) + dw, (w.bottom - w.top) + dh, SWP_NOMOVE);
  GetWindowRect(HWindow, &w);
  if (WindowFlags & AutoResize) {
    LastWidth = w.right - w.left;
    LastHeight = w.bottom - w.top;
  }
}

void TPictureWin::FitWindowToPicture() {
  if (!Picture || !HWindow) return;
  // A minimised or maximised window has no free size of its own, so it is restored before being
  // measured and set.
  if (IsIconic(HWindow) || IsZoomed(HWindow)) ShowWindow(HWindow, SW_RESTORE);
  Scroller.SetPosition(0, 0);
  // Taking the ranges away removes the scroll bars, which the size computed below does not count
  // on.
  Scroller.SetRange(0, 0);
  // The picture may have grown (aspect, joining): the magnification must still fit 16 bits.
  Zoom = LimitZoom(Zoom, Zoom, Picture->dib.width, Picture->dib.height);
  ComputeDisplaySize();
  int w, h;
  OuterSize(DisplayWidth, DisplayHeight, (WindowFlags & MenuShown) != 0, Metrics(), w, h);
  RECT r;
  GetWindowRect(HWindow, &r);
  int x = r.left, y = r.top;
  // Inside the work area of the display the window is on, not dragged back to the primary one.
  ClampPictureWindow(x, y, w, h, WorkAreaOf(HWindow), Metrics());
  // Recorded before SetPos, whose WM_SIZE arrives during the call; otherwise EvSize would see an
  // unknown size and clear AutoResize.
  LastWidth = w;
  LastHeight = h;
  SetPos(HWindow, x, y, w, h, 0);
  WindowFlags |= AutoResize;
  if (WindowFlags & MenuShown) WindowFlags |= FitPending;
  // SetPos sends no WM_SIZE when the size stays the same, so one is posted as SIZE_RESTORED.
  // EvSize then still handles FitPending and the scroll ranges.
  PostMessageA(HWindow, WM_SIZE, 0, 0);
}

void TPictureWin::UpdateScrollRanges() {
  // Setting a range can show or hide a scroll bar, which resizes the client and leads through
  // EvSize back here; the flag stops that recursion.
  if (!HWindow || (WindowFlags & InScrollUpdate)) return;
  WindowFlags |= InScrollUpdate;
  // The line step grows with the magnification but stays at least 1 when Zoom is zero or negative.
  Scroller.XLine = Scroller.YLine = std::max(2 * Zoom, 1);
  RECT c;
  GetClientRect(HWindow, &c);
  TScrollRanges r = ComputeScrollRanges(DisplayWidth, DisplayHeight, c.right, c.bottom, Scroller.XRange,
                                        Scroller.YRange, Screen.VScrollWidth, Screen.HScrollHeight);
  Scroller.SetRange(r.x, r.y);
  GetClientRect(HWindow, &c);
  // A horizontal bar that has just appeared takes client height. With a display height of 600, a
  // client shrunk from 500 to 483 and a range of 100, the last 17 rows would be out of reach, so
  // the range becomes 117.
  if (c.bottom + Scroller.YRange < DisplayHeight) Scroller.SetRange(Scroller.XRange, DisplayHeight - c.bottom);
  GetClientRect(HWindow, &c);
  Scroller.SetPageSize(c.right, c.bottom);
  WindowFlags &= ~InScrollUpdate;
}

void TPictureWin::UpdateTitle() {
  if (!Picture || !HWindow) return;
  const char* path = Picture->Title();
  // The caption gives the size and depth of the picture as loaded, not those of the display copy.
  std::string caption = PictureCaption(path + NamePartOffset(path), Picture->origWidth(), Picture->origHeight(),
                                       Picture->origBitCount(), Zoom);
  SetCaption(caption.c_str());
}

// Calls nest: after two calls with false, the first true leaves the count at 1 and the window
// disabled, and the second enables it. A true without a matching false would make the count -1,
// which is reset to 0.
void TPictureWin::EnableBusy(bool enable) {
  if (!enable) {
    if (DisableCount == 0 && HWindow) EnableWindow(HWindow, FALSE);
    ++DisableCount;
    return;
  }
  if (--DisableCount == 0 && HWindow) EnableWindow(HWindow, TRUE);
  if (DisableCount < 0) DisableCount = 0;
}

void TPictureWin::ShowSiblings(bool show) {
  for (HWND s : Siblings()) {
    // Shown without activation, so that the picture window keeps the focus.
    if (show && !IsWindowVisible(s)) ShowWindow(s, SW_SHOWNOACTIVATE);
    if (!show) ShowWindow(s, SW_HIDE);
  }
}

LRESULT TPictureWin::EvSize(WPARAM wp, LPARAM) {
  FollowMaximizedMenu(wp);
  HideBarsWhileMinimised(wp);
  if ((WindowFlags & FitPending) && wp == SIZE_RESTORED) {
    // Cleared before any SetPos below, since each sends WM_SIZE again during the call and would
    // repeat the correction.
    WindowFlags &= ~FitPending;
    // The window was sized for a menu bar of one line; a narrow window wraps it onto more, and
    // grows by what the wrapped bar really takes beyond the one line.
    MENUBARINFO bar{};
    bar.cbSize = sizeof bar;
    // A bar 40 high against a MenuBarHeight of 20 gives 20 more pixels; if the bar cannot be
    // measured the window stays as it is.
    const int grow = GetMenuBarInfo(HWindow, OBJID_MENU, 0, &bar)
                         ? (bar.rcBar.bottom - bar.rcBar.top) - Screen.MenuBarHeight
                         : 0;
    if (grow > 0) {
      const int workHeight = WorkArea.bottom - WorkArea.top;
      RECT r;
      GetWindowRect(HWindow, &r);
      const int h = (r.bottom - r.top) + grow;
      // Three cases: a window as tall as the work area fills it, one reaching past the bottom
      // moves up just enough, and any other grows in place.
      if (h >= workHeight)
        SetPos(HWindow, r.left, WorkArea.top, r.right - r.left, workHeight, 0);
      else if (r.top + h > WorkArea.bottom)
        SetPos(HWindow, r.left, WorkArea.bottom - h, r.right - r.left, h, 0);
      else
        SetPos(HWindow, 0, 0, r.right - r.left, h, SWP_NOMOVE);
    }
    RECT r;
    GetWindowRect(HWindow, &r);
    // The resizing above may have cleared AutoResize in a nested EvSize, so the final size is
    // recorded and the flag set again.
    LastWidth = r.right - r.left;
    LastHeight = r.bottom - r.top;
    WindowFlags |= AutoResize;
  }
  if (Picture && !(WindowFlags & MenuDropped)) {
    InvalidateRect(HWindow, nullptr, FALSE);
    if (wp != SIZE_MINIMIZED) {
      UpdateScrollRanges();
      RECT r;
      GetWindowRect(HWindow, &r);
      // Outer sizes are compared. Maximising counts as a change too, so a later zoom does not
      // refit the window.
      if (LastWidth && LastHeight && (LastWidth != r.right - r.left || LastHeight != r.bottom - r.top))
        WindowFlags &= ~AutoResize;  // resized by hand
    }
  }
  if (wp == SIZE_MINIMIZED) {
    ShowSiblings(false);
    // The next picture window is raised without being activated. Only when there is none is the
    // toolbar attached anew, and then only if this window owns it.
    if (HWND next = FindOtherOwnWindow(kPictureClass, HWindow, false)) {
      SetWindowPos(next, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else if (Settings.ToolBarMode != 0 && ToolbarOwner == this) {
      DetachToolbar();
      AttachToolbar();
    }
    ShowThumbnailIcon();
  } else {
    ShowSiblings(true);
    if (Settings.ToolBarMode != 0 && ToolbarOwner == this && OwnToolbar)
      PlaceToolbar(OwnToolbar, Settings.ToolBarMode == 1);
  }
  return DefaultProcessing();
}

// A minimised window is drawn by the system: the picture's thumbnail, with a one-pixel black
// border, becomes the window's icon.
void TPictureWin::ShowThumbnailIcon() {
  if (!Picture || !Picture->dib.hBits) return;
  HBITMAP thumb = *Picture->GetIcon();
  if (!thumb) return;
  // The bitmap is two pixels larger each way: a 32 by 24 thumbnail gives 34 by 26, with the
  // picture copied to (1,1).
  int w = Picture->iconWidth + 2, h = Picture->iconHeight + 2;
  HBITMAP color, mask;
  {
    TWindowDC screen(nullptr);
    TMemoryDC src(screen), dst(screen);
    color = CreateCompatibleBitmap(screen, w, h);
    mask = CreateBitmap(w, h, 1, 1, nullptr);
    TSelectedObject dstBitmap(dst, color);
    RECT all{0, 0, w, h};
    FillRect(dst, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    TSelectedObject srcBitmap(src, thumb);
    BitBlt(dst, 1, 1, w - 2, h - 2, src, 0, 0, SRCCOPY);
    SelectObject(src, mask);
    // In an icon mask zero bits mean opaque, so the whole image hides what lies behind. The end of
    // the block releases both bitmaps from their device contexts before they are made into an
    // icon.
    PatBlt(src, 0, 0, w, h, BLACKNESS);  // opaque everywhere
  }
  // The previous icon is handed in and the new one kept in Thumbnail, which the destructor
  // destroys. The two bitmaps stay ours and are deleted here.
  Thumbnail = SetWindowIconFrom(HWindow, color, mask, Thumbnail);
  DeleteObject(color);
  DeleteObject(mask);
}

// Claims the erasing as done, so the system does not clear the client before each paint and cause
// flicker.
LRESULT TPictureWin::EvEraseBkgnd(WPARAM, LPARAM) { return 1; }

LRESULT TPictureWin::EvPaint(WPARAM, LPARAM) {
  // A drop zone's outline is taken away around the painting and drawn again after it, so that
  // it stays whole and its removal leaves no inverted pixels behind.
  const int zone = DropZone;
  DrawDropZone(zone);
  {
    TPaintDC dc(HWindow);
    if (!IsIconic(HWindow)) {
      // The view is painted in display coordinates: the client area moved by the scroll position.
      SetViewportOrgEx(dc, -(int)Scroller.XPos, -(int)Scroller.YPos, nullptr);
      RECT area = dc.PaintRect();
      // From client to display coordinates: with a scroll position of 50, client columns 0 to 100
      // become 50 to 150.
      OffsetRect(&area, (int)Scroller.XPos, (int)Scroller.YPos);
      Paint(dc, area);
    }
  }
  DrawDropZone(zone);
  return 0;
}

void TPictureWin::Paint(HDC dc, RECT area) {
  if (!Picture || Picture->dib.Empty()) return;
  // The palette must be selected and realised before any drawing, because the pixel colours are
  // mapped through it.
  TSelectedPalette palette(dc, Picture->hPalette);
  if (Picture->hPalette) RealizePalette(dc);
  TDibLock lock(Picture->dib);
  const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(lock.Info());
  const BYTE* bits = lock.Bits();
  if (lock.Ok()) {
    RECT c;
    GetClientRect(HWindow, &c);
    const int sx = (int)Scroller.XPos, sy = (int)Scroller.YPos;
    int ox = CentringOffset(DisplayWidth, c.right), oy = CentringOffset(DisplayHeight, c.bottom);
    // An offset means the picture is smaller than the client in that direction. Only the surround
    // is then painted black; filling under the picture as well would make it flicker.
    if (ox || oy) {
      // Clip regions are in device units and ignore the viewport origin, hence the scroll position
      // is taken off again.
      HRGN repaint = CreateRectRgn(area.left - sx, area.top - sy, area.right - sx, area.bottom - sy);
      HRGN picture = CreateRectRgn(ox, oy, ox + DisplayWidth, oy + DisplayHeight);
      HRGN surround = CreateRectRgn(0, 0, 0, 0);
      if (CombineRgn(surround, repaint, picture, RGN_DIFF) != NULLREGION) {
        SelectClipRgn(dc, surround);
        RECT all = c;
        OffsetRect(&all, sx, sy);
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      }
      // Replaces the clip to the surround, which would keep the picture itself from being drawn.
      // The device context holds its own copy, so the regions can be deleted at once.
      SelectClipRgn(dc, repaint);
      DeleteObject(repaint);
      DeleteObject(picture);
      DeleteObject(surround);
      SetViewportOrgEx(dc, ox - sx, oy - sy, nullptr);
      // The origin moved by the centring offset, so the area moves back by as much and again
      // counts from the picture's corner.
      OffsetRect(&area, -ox, -oy);
    }
    const int pw = Picture->dib.width, ph = Picture->dib.height;
    // Turns the area to repaint into whole picture pixels, x1 and y1 exclusive; an empty result
    // draws nothing.
    TSourceRect s = RepaintSource(area.left, area.top, area.right, area.bottom, Zoom, DisplayWidth, DisplayHeight, pw, ph);
    if (s.x1 > s.x0 && s.y1 > s.y0) {
      int mode = Settings.DisplayRedraw;
      if (mode == 0 || Zoom != kZoomActual) {
        SetStretchBltMode(dc, COLORONCOLOR);
        const TZoomScale z = ZoomScale(Zoom);
        // The product is cut to 16 bits before the division, so numerator times v must not exceed
        // 32767.
        auto shown = [&z](int v) { return (int16_t)(z.numerator * v) / z.denominator; };
        // Rows are stored bottom up, so the source is counted from the last row: rows 10 to 30 of
        // a picture 100 high start at source row 70 and are 20 high.
        StretchDIBits(dc, shown(s.x0), shown(s.y0), shown(s.x1 - s.x0), shown(s.y1 - s.y0), s.x0, ph - s.y1,
                      s.x1 - s.x0, s.y1 - s.y0, bits, info, DIB_RGB_COLORS, SRCCOPY);
      } else if (mode == 1) {
        // Only the rows in view are handed over: given every row, the system converts the whole
        // picture at each paint.
        const long rowBytes = DibStride(pw, info->bmiHeader.biBitCount);
        // The start scan, the source row and the offset into the bits must all name the same
        // stored row, here ph - s.y1, because the pointer no longer begins at the first row.
        SetDIBitsToDevice(dc, s.x0, s.y0, s.x1 - s.x0, s.y1 - s.y0, s.x0, ph - s.y1, ph - s.y1, s.y1 - s.y0,
                          bits + (ph - s.y1) * rowBytes, info, DIB_RGB_COLORS);
      } else {
        const long rowBytes = DibStride(pw, info->bmiHeader.biBitCount);
        // Each band is passed with a pointer to its own first row, so the source row and start
        // scan are 0.
        for (const TBand& b : PaintBands(info->bmiHeader.biBitCount, pw, ph, s.y0, s.y1))
          SetDIBitsToDevice(dc, s.x0, b.destY, s.x1 - s.x0, b.rows, s.x0, 0, 0, b.rows, bits + b.firstRow * rowBytes,
                            info, DIB_RGB_COLORS);
      }
    }
  }
}

LRESULT TPictureWin::EvActivate(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvActivate(wp, lp);
  if (LOWORD(wp) != WA_INACTIVE) RealizeWindowPalette(Picture ? Picture->hPalette : nullptr, true);
  return r;
}

LRESULT TPictureWin::EvPaletteChanged(WPARAM wp, LPARAM) {
  // The message also reaches the window that caused it; answering one's own change would set off
  // an endless round of palette changes.
  if (!Picture || Settings.DisplayUpdate == 0 || reinterpret_cast<HWND>(wp) == HWindow) return 0;
  RealizeWindowPalette(Picture->hPalette, false);
  return 0;
}

LRESULT TPictureWin::EvLButtonDown(WPARAM, LPARAM lp) {
  SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  // With nothing to scroll there is no dragging, and the click goes straight to default
  // processing.
  if (Scroller.HasHScrollBar() || Scroller.HasVScrollBar()) {
    HCURSOR grip = LoadCursorA(GetModuleHandleA(nullptr), "GripCursor");
    HCURSOR previous = grip ? SetCursor(grip) : nullptr;
    SetCapture(HWindow);
    // Coordinates are read as signed, since under capture the mouse can be left of or above the
    // client and give negative values.
    POINT last{(short)LOWORD(lp), (short)HIWORD(lp)};
    // A message loop of its own runs until the button is released or another window takes the
    // capture.
    for (bool done = false; !done && GetCapture() == HWindow;) {
      MSG m;
      if (!PeekMessageA(&m, HWindow, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
        WaitMessage();
        continue;
      }
      POINT p{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
      if (p.x != last.x || p.y != last.y) {
        // The picture follows the hand: moving the mouse from 100 to 90 raises the scroll position
        // by 10.
        Scroller.ScrollTo(Scroller.XPos + last.x - p.x, Scroller.YPos + last.y - p.y);
        last = p;
      }
      done = m.message == WM_LBUTTONUP;
    }
    ReleaseCapture();
    if (grip) {
      SetCursor(previous);
      DestroyCursor(grip);
    }
  }
  return DefaultProcessing();
}

LRESULT TPictureWin::EvKeyDown(WPARAM wp, LPARAM) {
  return ScrollByKey(Scroller, wp, 8) ? 0 : DefaultProcessing();
}

LRESULT TPictureWin::EvClose(WPARAM, LPARAM) {
  // The parent decides on closing, since it refuses while the picture is busy and otherwise
  // deletes picture and windows together. Posting lets this handler finish before its own window
  // goes.
  if (GetParent() && GetParent()->GetHandle()) {
    PostMessageA(GetParent()->GetHandle(), WM_CLOSE, 0, 0);
    return 0;
  }
  return DefaultProcessing();
}

LRESULT TPictureWin::EvEnterIdle(WPARAM, LPARAM) {
  if (HWND main = MainWindowHandle()) PostMessageA(main, UM_MENUIDLE, 0, 0);
  return DefaultProcessing();
}

LRESULT TPictureWin::EvSettingsChanged(WPARAM, LPARAM) {
  // A minimised window is neither given a menu nor refitted, as refitting would restore it.
  if (IsIconic(HWindow)) return 0;
  int mode = Settings.DisplayMenuBar;
  bool changed = false;
  // Mode 2 shows the menu always, mode 1 only while the window is maximised, mode 0 never; mode 3
  // leaves the menu as it is and only has the layout redone below.
  if (mode == 2 || (mode == 1 && IsZoomed(HWindow))) {
    if (!(WindowFlags & MenuShown)) {
      WindowFlags |= MenuShown;
      AssignMenu(MenuResourceName());
      changed = true;
    }
  } else if (mode == 0 || mode == 1) {
    if (WindowFlags & MenuShown) {
      WindowFlags &= ~MenuShown;
      AssignMenu("");
      changed = true;
    }
  }
  if (changed || mode == 3) {
    // Adding or removing the menu changes the client height. A window resized by hand keeps its
    // size and only has its scroll ranges adapted.
    if (WindowFlags & AutoResize) FitWindowToPicture();
    UpdateScrollRanges();
    InvalidateRect(HWindow, nullptr, FALSE);
  }
  return 0;
}


long TPictureWin::OnActivated(int wParam) {
  TSmartMenuWin::OnActivated(wParam);
  if (wParam) {
    // Minimising hid the sibling windows, so activating a window that is still minimised must not
    // bring them back.
    if (!IsIconic(HWindow)) ShowSiblings(true);
  } else if (Settings.BrowserHideInactiveDoc) {
    ShowSiblings(false);
  }
  return 0;
}

LRESULT TPictureWin::EvActivated(WPARAM wp, LPARAM) { return OnActivated((int)wp); }

// Also reached when the hidden file window forwards the message, so the menu handed in need not be
// this window's own.
LRESULT TPictureWin::EvInitMenuPopup(WPARAM wp, LPARAM) {
  InitMenuPopup(reinterpret_cast<HMENU>(wp));
  return 0;
}

/*
 * Shows a picture shaped by a mask during start-up, without waiting for a message loop. Make sizes
 * and creates the window, then has two pictures painted one after the other through the shared
 * Picture handle. EvPaint builds each frame off screen from the pixels already on the display and
 * copies it over in one step.
 */
#include "TTitleWin.h"

#include "GdiScope.h"
#include "ScreenMetrics.h"
#include "OwnWindows.h"
#include "TOmbrex.h"

DEFINE_RESPONSE_TABLE(TTitleWin, TWindow)
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_NCPAINT, EvNcPaint),
END_RESPONSE_TABLE;

TTitleWin::TTitleWin() : TWindow(nullptr, "") {
  Attr.Style = WS_POPUP | WS_VISIBLE | WS_DISABLED;
}

TTitleWin::~TTitleWin() {
  if (HWindow) DestroyWindow(HWindow);
  if (Picture) DeleteObject(Picture);
  if (Mask) DeleteObject(Mask);
}

void TTitleWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TWindow::GetWindowClass(wc);
  wc.hbrBackground = nullptr;  // the screen under the window shows through the mask
  wc.hCursor = LoadCursorA(nullptr, IDC_WAIT);
}

TTitleWin* TTitleWin::Make() {
  HINSTANCE inst = GetModuleHandleA(nullptr);
  TTitleWin* w = new TTitleWin;
  w->Picture = LoadBitmapA(inst, "bmTitle1");
  w->Mask = LoadBitmapA(inst, "bmTitleMask");
  if (!w->Picture) {
    ShowError("Cannot load bitmap.");
  } else {
    BITMAP bm;
    GetObjectA(w->Picture, sizeof bm, &bm);
    w->Attr.W = bm.bmWidth;
    w->Attr.H = bm.bmHeight;
    // A 400 pixel wide picture with WorkArea.right at 1024 gets X = 312.
    w->Attr.X = (WorkArea.right - bm.bmWidth) / 2;
    w->Attr.Y = (WorkArea.bottom - bm.bmHeight) / 2;
  }
  // The caller gets an object even on failure; it then has no painted window.
  if (!w->Picture || !w->Create()) return w;
  w->PaintNow();
  DeleteObject(w->Picture);
  w->Picture = LoadBitmapA(inst, "bmTitle");
  // Sending WM_PAINT by hand marks nothing as invalid, so the area is marked again before the
  // second picture.
  InvalidateRect(w->HWindow, nullptr, FALSE);
  w->PaintNow();
  return w;
}

void TTitleWin::PaintNow() { SendMessageA(HWindow, WM_PAINT, 0, 0); }

// Returning 0 without default handling leaves the frame undrawn.
LRESULT TTitleWin::EvNcPaint(WPARAM, LPARAM) { return 0; }

LRESULT TTitleWin::EvPaint(WPARAM, LPARAM) {
  TPaintDC dc(HWindow);
  if (Picture) {
    RECT rc;
    GetClientRect(HWindow, &rc);
    POINT origin{0, 0};
    ClientToScreen(HWindow, &origin);
    int w = rc.right, h = rc.bottom;
    TWindowDC screen(nullptr);
    TMemoryDC work(dc);
    HBITMAP canvas = CreateCompatibleBitmap(dc, w, h);
    {
      TSelectedObject workCanvas(work, canvas);
      BitBlt(work, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
      TMemoryDC src(dc);
      // The mask first when there is one, then the picture.
      TSelectedObject srcBitmap(src, Mask ? Mask : Picture);
      if (Mask) {
        BitBlt(work, 0, 0, w, h, src, 0, 0, SRCAND);
        SelectObject(src, Picture);
      }
      // Per colour byte, mask 00 gives C0 & 00 | 5A = 5A, the picture; mask FF with black picture
      // keeps the screen's C0.
      BitBlt(work, 0, 0, w, h, src, 0, 0, SRCPAINT);
      BitBlt(dc, 0, 0, w, h, work, 0, 0, SRCCOPY);
    }
    DeleteObject(canvas);
  }
  return 0;
}

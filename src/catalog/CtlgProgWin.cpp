/*
 * Shows how far a catalog scan has come and takes the user's wish to stop it. The scan calls in
 * from outside and runs on the same thread, so PumpScanMessages is what lets a click reach CmStop,
 * which sets a flag that the scan then asks for. The bars and the cell are drawn straight into the
 * window as progress is reported, and the last fills and the last item are remembered so that
 * EvPaint can draw the same picture again.
 */
#include "CtlgProgWin.h"

#include "CatalogFont.h"
#include "CatalogGrid.h"
#include "GdiScope.h"
#include "IniProfile.h"
#include "OwnWindows.h"
#include "ScreenMetrics.h"
#include "TApplication.h"
#include "Texts.h"
#include "catalogitemWin.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(CtlgProgWin, TFrameWindow)
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_COMMAND(IDC_CTLG_STOP, CmStop),
END_RESPONSE_TABLE;

namespace {
constexpr int kButtonHeight = 24;
}

CtlgProgWin::CtlgProgWin(TWindow* parent, int cellWidth, int cellHeight, int textHeight)
    : TFrameWindow(parent, ""), CellWidth(cellWidth), CellHeight(cellHeight), TextHeight(textHeight) {
  char caption[64];
  LoadText(IDS_CTLG_PROGRESS, caption, sizeof caption);
  SetCaption(caption);
  // Shown by its user without taking the activation (ShowWindow SW_SHOWNOACTIVATE).
  Attr.Style = WS_POPUP | WS_CAPTION;
  Attr.ExStyle = WS_EX_TOPMOST;
  // The client height adds up from the top: scan bar 4 to 12, cell 16 to cellHeight + 16, file bar
  // cellHeight + 20 to + 28, button cellHeight + 34 to + 58, and 6 pixels below it.
  RECT r{0, 0, cellWidth, cellHeight + 64};
  AdjustWindowRectEx(&r, Attr.Style, FALSE, Attr.ExStyle);
  TPlacement p;
  p.w = r.right - r.left;
  p.h = r.bottom - r.top;
  TIniProfile& ini = Profile();
  p.x = ReadProfileInt(ini, "Catalog", "PreviewX", WorkArea.left + (WorkArea.right - WorkArea.left - p.w) / 2);
  p.y = ReadProfileInt(ini, "Catalog", "PreviewY", WorkArea.top + (WorkArea.bottom - WorkArea.top - p.h) / 2);
  // A stored place may lie outside today's work area, so it is clamped like the default one.
  p = ClampPlacement(p, WorkAreaFor(p));
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

void CtlgProgWin::SetupWindow() {
  TFrameWindow::SetupWindow();
  char text[64];
  LoadText(IDS_CTLG_STOP, text, sizeof text);
  HWND button = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8, CellHeight + 34,
                                CellWidth - 16, kButtonHeight, HWindow,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CTLG_STOP)),
                                GetModuleHandleA(nullptr), nullptr);
  if (button && UiFont) SendMessageA(button, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
}

// Runs inside the scan's own message pump, so it must not destroy the window the scan is still
// using. The flag is not cleared again: a window serves one scan.
void CtlgProgWin::CmStop() { StopFlag = true; }

void CtlgProgWin::SavePlace() {
  if (!HWindow) return;
  RECT r;
  GetWindowRect(HWindow, &r);
  WriteProfileInt(Profile(), "Catalog", "PreviewX", r.left);
  WriteProfileInt(Profile(), "Catalog", "PreviewY", r.top);
}

void CtlgProgWin::PaintBar(HDC dc, int top, int fill, bool clear) {
  if (clear) {
    RECT all{4, top, CellWidth - 4, top + 8};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  }
  if (fill > 0) {
    RECT done{4, top, 4 + fill, top + 8};
    FillRect(dc, &done, static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH)));
  }
}

// Reports that do not move the bar by a pixel cost no drawing. A growing fill paints over the old
// one; a shrinking one, as when the next file starts, or the first one (32767 means nothing drawn
// yet) needs the white ground first.
void CtlgProgWin::DrawBar(long done, long total, int top, int* last) {
  const int fill = BarFill(done, total, CellWidth - 8);
  if (fill == *last || !HWindow) return;
  if (TWindowDC dc(HWindow); dc) PaintBar(dc, top, fill, fill < *last || *last == 32767);
  *last = fill;
}

void CtlgProgWin::PaintItem(HDC dc) {
  TSelectedPalette palette(dc, FixedPalette);
  if (FixedPalette) RealizePalette(dc);
  RECT cell{0, 16, CellWidth, CellHeight + 16};
  FillRect(dc, &cell, GetSysColorBrush(COLOR_WINDOW));
  if (Shown) {
    HFONT font = CreateCatalogFont();
    {
      TSelectedObject selected(dc, font);
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      DrawCatalogItem(dc, *Shown, 0, 16, CellWidth, CellHeight, TextHeight);
    }
    if (font) DeleteObject(font);
  }
}

// Only the pointer is kept, and a later EvPaint reads through it, so the item must outlive its
// time in the cell.
void CtlgProgWin::ShowItem(const catalogitem& item) {
  Shown = &item;
  if (!HWindow) return;
  if (TWindowDC dc(HWindow); dc) PaintItem(dc);
}

LRESULT CtlgProgWin::EvPaint(WPARAM, LPARAM) {
  TPaintDC dc(HWindow);
  PaintBar(dc, 4, LastScanFill == 32767 ? 0 : LastScanFill, true);
  PaintItem(dc);
  PaintBar(dc, CellHeight + 20, LastFileFill == 32767 ? 0 : LastFileFill, true);
  return 0;
}

void PumpScanMessages() {
  static DWORD last = 0;
  const DWORD now = GetTickCount();
  // The unsigned difference stays right when the tick count wraps: last = 4294967286 and now = 15
  // give 25, so messages are pumped.
  if (now - last < 20) return;
  last = now;
  if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
}

// A call without a total keeps the last known one, so the bar is not given a total of zero. The
// flag is read after the pump, so a click it has just delivered stops the loader at once.
int CtlgProgres::Update(int done, int total) {
  if (total > 0) Total = total;
  if (!Window) return 0;
  if (Gate.Due(done, total)) {
    PumpScanMessages();
    Window->FileBar(done, Total);
  }
  return Window->Stopped() ? 1 : 0;
}

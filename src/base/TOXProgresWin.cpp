/*
 * Shows reading progress in a modeless dialog that lives only on the Update calls a reader makes.
 * The gate picks which calls do work: a due call dispatches waiting messages, so a Cancel click
 * can reach the dialog, and then paints the bar. The dialog's flag travels back to the reader as
 * -1 from Update, and the reader must stop by itself. If the dialog can't be created, Dialog stays
 * null and the methods that use it test for that.
 */
#include "TOXProgresWin.h"

#include "GdiScope.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "TApplication.h"
#include "Texts.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(TOXProgresWin::TProgWin, TDialog)
  EV_COMMAND(IDC_PROGRESS_CANCEL, CmCancelButton),
END_RESPONSE_TABLE;

void TOXProgresWin::TProgWin::SetupWindow() {
  TDialog::SetupWindow();
  // Below the mouse pointer, centred on it, inside the work area.
  RECT r;
  GetWindowRect(HWindow, &r);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  TPlacement p;
  p.w = r.right - r.left;
  p.h = r.bottom - r.top;
  p.x = cursor.x - p.w / 2;
  p.y = cursor.y + p.h;
  p = ClampPlacement(p, WorkArea);
  SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

TOXProgresWin::TOXProgresWin(TWindow* parent, int total) : Bar(total) {
  Dialog = new TProgWin(parent);
  if (!Dialog->Create()) {
    delete Dialog;
    Dialog = nullptr;
  }
}

TOXProgresWin::~TOXProgresWin() { delete Dialog; }

int TOXProgresWin::Update(int done, int total) {
  if (!Gate.Due(done, total)) {
    // The total still reaches Bar on a call that draws nothing.
    Bar.KeepTotal(total);
    return Dialog && Dialog->Cancelled ? -1 : 0;
  }
  if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
  // Tested after the pumping, because a dispatched message may have destroyed the window.
  if (!Dialog || !Dialog->GetHandle()) {
    Bar.KeepTotal(total);
    return 0;
  }
  // Read after the pumping too, so a click handled in this same call stops the reader at once.
  if (Dialog->Cancelled) return -1;
  HWND bar = Dialog->GetItem(IDC_PROGRESS_BAR);
  RECT r{0, 0, 0, 0};
  if (bar) GetWindowRect(bar, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  TBarPaint paint = Bar.Update(done, total, w);
  if (!paint.draw || !bar) return 0;
  if (TWindowDC dc(bar); dc) {
    if (paint.clear) {
      RECT all{0, 0, w, h};
      FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    }
    TSelectedObject brush(dc, GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 0, 0, paint.position, h);
  }
  return 0;
}

void TOXProgresWin::SetText(int textId) {
  char text[128];
  LoadText(static_cast<unsigned>(textId), text, sizeof text);
  SetText(text);
}

void TOXProgresWin::SetText(const char* text) {
  if (Dialog && Dialog->GetHandle()) SetDlgItemTextA(Dialog->GetHandle(), IDC_PROGRESS_TEXT, text ? text : "");
}

void TOXProgresWin::Cancel() { cancelled = true; }

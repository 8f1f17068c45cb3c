#include "LoadErrDlg.h"

#include <new>

#include "GdiScope.h"
#include "IniProfile.h"
#include "NoticeCore.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "OwnWindows.h"
#include "Texts.h"
#include "LoadError.h"
#include "PathName.h"
#include "resource.h"

LoadErrDlg* NoticeWindow = nullptr;

DEFINE_RESPONSE_TABLE(LoadErrDlg, TListToolWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

LoadErrDlg::LoadErrDlg(TWindow* parent)
    : TListToolWin(parent, "Notice", "Notice", IDC_NOTICE_LIST, TPlacement{40, WorkArea.bottom - 200, 300, 200}) {
  Attr.Style |= WS_VISIBLE;
}

LoadErrDlg::~LoadErrDlg() {
  if (NoticeWindow == this) NoticeWindow = nullptr;
}

void LoadErrDlg::SetupWindow() {
  TListToolWin::SetupWindow();
  OkButton = AddButton(IDOK, "OK", true);
  Layout();
  if (SavedIconic() == 1) PostMessageA(HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void LoadErrDlg::Layout() {
  if (!OkButton) return;
  SIZE text{0, 0};
  if (TWindowDC dc(OkButton); dc) {
    TSelectedObject font(dc, UiFont);
    GetTextExtentPoint32A(dc, "OK", 2, &text);
  }
  int bh = text.cy * 3 / 2, bw = text.cx * 4;
  RECT c;
  GetClientRect(HWindow, &c);
  MoveWindow(List.Handle(), 0, 0, c.right, c.bottom - bh, TRUE);
  MoveWindow(OkButton, (c.right - bw) / 2, c.bottom - bh, bw, bh, TRUE);
}

LRESULT LoadErrDlg::EvSize(WPARAM wp, LPARAM lp) {
  LRESULT r = TListToolWin::EvSize(wp, lp);
  if (wp != SIZE_MINIMIZED) Layout();
  return r;
}

void LoadErrDlg::CmOk() { PostMessageA(HWindow, WM_CLOSE, 0, 0); }

void LoadErrDlg::CleanupWindow() {
  TListToolWin::CleanupWindow();
  if (NoticeWindow == this) NoticeWindow = nullptr;
}

void LoadErrDlg::Add(const char* text) { AppendNotice(List, Widest, text); }

int AddNotice(const char* text) {
  if (!NoticeWindow) {
    TWindow* owner = MainWindowObject();
    LoadErrDlg* w = new (std::nothrow) LoadErrDlg(owner);
    if (!w) return -1;
    NoticeWindow = w;
    if (!w->Create()) {
      NoticeWindow = nullptr;
      delete w;
      return -1;
    }
    // From here on the window owns the object.
    w->SetAutoDelete(true);
  }
  NoticeWindow->Add(text ? text : "");
  return 0;
}

void CloseNotice() {
  if (NoticeWindow && NoticeWindow->GetHandle()) DestroyWindow(NoticeWindow->GetHandle());
}

void ReportLoadError(int code, const char* path) {
  if (code == LoadOk) return;
  char text[64] = "";
  if (int id = LoadErrorTextId(code)) LoadText(static_cast<unsigned>(id), text, sizeof text);
  AddNotice(NoticeLine(text, path, SystemLeadByte).c_str());
}

/*
 * Collects load errors as lines in one notice window that is created when the first line arrives.
 * ReportLoadError builds the line and AddNotice appends it, making the window if NoticeWindow is
 * null. That pointer is cleared when the window goes, so a later error opens a fresh one.
 */
#include "LoadErrDlg.h"

#include <new>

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
  AddButton(IDOK, "OK", true);
  ButtonRow = {IDOK};
  Layout();
  if (SavedIconic() == 1) PostMessageA(HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

// Posting lets this handler return before the close destroys the window and its object with it.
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
    // Auto-delete is set only after Create succeeds, so on failure the object is still owned here
    // and is deleted once.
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
  AddNotice(NoticeLine(LoadErrorText(code, text).c_str(), path, SystemLeadByte).c_str());
}

/*
 * Collects load errors as lines in one resizable notice window with a list and an OK button.
 * ReportLoadError turns a code and a path into a line, and AddNotice creates the window when none
 * is open and appends to it. NoticeWindow is the shared link between them, cleared again when the
 * window goes. Placement and iconic state pass from one window to the next through the "Notice"
 * section of the profile.
 */
#include "LoadErrDlg.h"

#include <new>

#include "IniProfile.h"
#include "NoticeCore.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "OwnWindows.h"
#include "Texts.h"
#include "loaderror.h"
#include "pathname.h"
#include "resource.h"

LoadErrDlg* NoticeWindow = nullptr;

DEFINE_RESPONSE_TABLE(LoadErrDlg, TSmartMenuWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;

LoadErrDlg::LoadErrDlg(TWindow* parent) : TSmartMenuWin(parent, "Notice") {
  Attr.Style = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  TWorkArea work = WorkArea;
  // By default the window is 200 high and stands on the bottom of the work area: with work.bottom
  // 1040 its top is at 840.
  TPlacement defaults{40, work.bottom - 200, 300, 200};
  TPlacement p = ReadPlacement(Profile(), "Notice", defaults, work);
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

LoadErrDlg::~LoadErrDlg() {
  if (NoticeWindow == this) NoticeWindow = nullptr;
}

void LoadErrDlg::GetWindowClass(WNDCLASSEXA& wc) const {
  TSmartMenuWin::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX));
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
}

void LoadErrDlg::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  HINSTANCE inst = GetModuleHandleA(nullptr);
  HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY |
                                 LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                             0, 0, 0, 0, HWindow, reinterpret_cast<HMENU>(IDC_NOTICE_LIST), inst, nullptr);
  OkButton = CreateWindowExA(0, "BUTTON", "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 0, 0, 0,
                             HWindow, reinterpret_cast<HMENU>(IDOK), inst, nullptr);
  List.Attach(box, UiFont);
  if (UiFont) {
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
    SendMessageA(OkButton, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
  }
  Layout();
  // Posted rather than sent, so the window is minimised only after its setup has finished.
  if (ReadProfileInt(Profile(), "Notice", "Iconic", 0) == 1) PostMessageA(HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
}

void LoadErrDlg::Layout() {
  // WM_SIZE can arrive during creation, before SetupWindow has made the button.
  if (!OkButton) return;
  SIZE text{0, 0};
  if (HDC dc = GetDC(OkButton)) {
    HGDIOBJ old = UiFont ? SelectObject(dc, UiFont) : nullptr;
    GetTextExtentPoint32A(dc, "OK", 2, &text);
    if (old) SelectObject(dc, old);
    ReleaseDC(OkButton, dc);
  }
  // The button follows the font: "OK" measured as 20 by 16 gives a button 80 wide and 24 high, and
  // the list takes the height that remains.
  int bh = text.cy * 3 / 2, bw = text.cx * 4;
  RECT c;
  GetClientRect(HWindow, &c);
  MoveWindow(List.Handle(), 0, 0, c.right, c.bottom - bh, TRUE);
  MoveWindow(OkButton, (c.right - bw) / 2, c.bottom - bh, bw, bh, TRUE);
}

LRESULT LoadErrDlg::EvSize(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvSize(wp, lp);
  if (wp != SIZE_MINIMIZED) Layout();
  return r;
}

void LoadErrDlg::CmOk() { PostMessageA(HWindow, WM_CLOSE, 0, 0); }

// Runs while HWindow is still valid. An iconic window saves only its flag, because its rectangle
// would be the icon's; the placement stored earlier stays.
void LoadErrDlg::CleanupWindow() {
  bool iconic = IsIconic(HWindow) != 0;
  Profile().Write("Notice", "Iconic", iconic ? "1" : "0");
  if (!iconic) {
    RECT r;
    GetWindowRect(HWindow, &r);
    WritePlacement(Profile(), "Notice", TPlacement{r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  TSmartMenuWin::CleanupWindow();
  if (NoticeWindow == this) NoticeWindow = nullptr;
}

void LoadErrDlg::Add(const char* text) { AppendNotice(List, Widest, text); }

int AddNotice(const char* text) {
  if (!NoticeWindow) {
    TWindow* owner = MainWindowObject();
    LoadErrDlg* w = new (std::nothrow) LoadErrDlg(owner);
    if (!w) return -1;
    NoticeWindow = w;
    // Until Create succeeds the object belongs to this function and auto-delete is not yet set, so
    // the delete below is the only one.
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
  // A code without a text leaves text empty, and the notice is still added with the path.
  if (int id = LoadErrorTextId(code)) LoadText(static_cast<unsigned>(id), text, sizeof text);
  AddNotice(NoticeLine(text, path, SystemLeadByte).c_str());
}

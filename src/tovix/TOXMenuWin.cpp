#include "TOXMenuWin.h"

#include <cstring>

#include "Messages.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TOmbrex.h"
#include "Toolbar.h"
#include "resource.h"

TWorkArea MenuBarArea;

namespace {
constexpr DWORD kMenuBarStyle = 0x10CA0000;  // visible, caption, system menu, minimise box

bool SameArea(const TWorkArea& a, const TWorkArea& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

const char* PictureMenuName(bool pictures) {
  if (Settings.Japanese) return pictures ? "MENU_1J" : "MENU_2J";
  return pictures ? "MENU_1" : "MENU_2";
}
}  // namespace

// Every command goes to the main window, the picture commands too (which the picture window
// base would otherwise take here, where no picture is): the main window hands them to the
// picture this window serves.
DEFINE_RESPONSE_TABLE(TOXMenuWin, TPictureWin)
  EV_MESSAGE(WM_MOVE, EvMove),
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_NCACTIVATE, EvNcActivate),
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_MESSAGE(WM_COMMAND, EvCommand),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_MESSAGE(UM_SETTINGSCHANGED, EvSettingsChanged),
END_RESPONSE_TABLE;

TOXMenuWin::TOXMenuWin() : TPictureWin(nullptr, MainWindowObject(), MainWindowObject() ? MainWindowObject()->GetTitle() : "") {
  PlaceOnWorkArea();
  WindowFlags |= MenuShown;
  WindowFlags &= ~(AutoResize | FitPending);
  if (HWND main = MainWindowHandle()) {
    RECT m;
    GetWindowRect(main, &m);
    MinimizeAllowed = (m.left >= WorkArea.right && m.top >= WorkArea.bottom) ? 1 : 0;
  }
  Attr.Style = kMenuBarStyle;
  Attr.X = MenuBarArea.left;
  Attr.Y = MenuBarArea.top;
  Attr.W = MenuBarArea.right - MenuBarArea.left;
  RECT r{100, 100, 500, 100};
  AdjustWindowRect(&r, kMenuBarStyle, TRUE);
  Attr.H = CascadeStep = r.bottom - r.top;
  SetAutoDelete(true);
  CommonMenuBar = this;
}

TOXMenuWin::~TOXMenuWin() {
  if (CommonMenuBar == this) CommonMenuBar = nullptr;
}

void TOXMenuWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TPictureWin::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_MENU + 1));
}

void TOXMenuWin::SetupWindow() {
  TPictureWin::SetupWindow();
  SetMenuName(PictureMenuName(FindOwnWindow(kPictureClass) != nullptr));
}

void TOXMenuWin::CleanupWindow() {
  if (CommonMenuBar == this) CommonMenuBar = nullptr;
  TPictureWin::CleanupWindow();
}

void TOXMenuWin::SetMenuName(const char* name) {
  if (!name || (CurrentMenuName && std::strcmp(CurrentMenuName, name) == 0)) return;
  // The names are the program's own literals or menu names answered by its windows.
  if (AssignMenu(name)) CurrentMenuName = name;
}

const char* TOXMenuWin::MenuResourceName() {
  return CurrentMenuName ? CurrentMenuName : Settings.Japanese ? "MENU_2J" : "MENU_2";
}

void TOXMenuWin::PlaceOnWorkArea() {
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  TRect16 tray{};
  const TRect16* bar = nullptr;
  if (HWND t = FindWindowA("Shell_TrayWnd", nullptr)) {
    RECT r;
    GetWindowRect(t, &r);
    tray = {r.left, r.top, r.right, r.bottom};
    bar = &tray;
  }
  const TWorkArea area = MenuBarAreaFor(w, h, bar);
  if (SameArea(area, MenuBarArea)) return;
  MenuBarArea = area;
  if (!HWindow) return;
  RECT now;
  GetWindowRect(HWindow, &now);
  SetWindowPos(HWindow, nullptr, area.left, area.top, area.right - area.left, now.bottom - now.top,
               SWP_NOACTIVATE | SWP_NOZORDER);
}

long TOXMenuWin::OnActivated(int wParam) { return TSmartMenuWin::OnActivated(wParam); }

void TOXMenuWin::AttachToolbar() { AttachToolbarPlaced(true); }

// A move that ends near the place over the work area snaps back to it.
LRESULT TOXMenuWin::EvMove(WPARAM wp, LPARAM lp) {
  RECT r;
  GetWindowRect(HWindow, &r);
  if ((r.left != MenuBarArea.left || r.top != MenuBarArea.top) && SnapsBackTo(MenuBarArea, r.left, r.top))
    SetWindowPos(HWindow, nullptr, MenuBarArea.left, MenuBarArea.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  return TSmartMenuWin::EvMove(wp, lp);
}

// Minimised while the main icon lies inside the work area, the window goes away (the setting
// stays on).
LRESULT TOXMenuWin::EvSize(WPARAM wp, LPARAM) {
  if (wp == SIZE_MINIMIZED && !MinimizeAllowed) {
    CommonMenuBar = nullptr;
    TWindow::SafeDelete(this);
    return 0;
  }
  LRESULT r = DefaultProcessing();
  if (OwnToolbar) PlaceToolbar(OwnToolbar, true);
  if (wp == SIZE_RESTORED) PostMessageA(HWindow, UM_ACTIVATED, 1, 0);
  return r;
}

// While this window is active, the window it was activated from keeps its caption active.
LRESULT TOXMenuWin::EvActivate(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvActivate(wp, lp);
  HWND other = reinterpret_cast<HWND>(lp);
  if (LOWORD(wp) != WA_INACTIVE) {
    if (other && IsWindow(other) && !IsIconic(other)) {
      if (ServedWindow && IsWindow(ServedWindow)) SendMessageA(ServedWindow, WM_NCACTIVATE, FALSE, 0);
      ServedWindow = other;
      SendMessageA(other, WM_NCACTIVATE, TRUE, 0);
    }
  } else {
    if (ServedWindow && IsWindow(ServedWindow)) SendMessageA(ServedWindow, WM_NCACTIVATE, FALSE, 0);
    ServedWindow = nullptr;
  }
  return r;
}

// The caption follows the program's activation (WM_ACTIVATEAPP), not the window's.
LRESULT TOXMenuWin::EvNcActivate(WPARAM, LPARAM) { return 1; }

LRESULT TOXMenuWin::EvActivateApp(WPARAM wp, LPARAM) {
  if (wp) PlaceOnWorkArea();
  ::DefWindowProcA(HWindow, WM_NCACTIVATE, wp ? TRUE : FALSE, 0);
  return 0;
}

LRESULT TOXMenuWin::EvInitMenuPopup(WPARAM wp, LPARAM lp) {
  HWND main = MainWindowHandle();
  return main ? SendMessageA(main, WM_INITMENUPOPUP, wp, lp) : 0;
}

LRESULT TOXMenuWin::EvCommand(WPARAM wp, LPARAM) {
  const UINT id = LOWORD(wp);
  if (id == CM_CLOSETOOLBAR)
    DetachToolbar();
  else
    PostCommand(MainWindowHandle(), id);
  return 0;
}

LRESULT TOXMenuWin::EvKeyDown(WPARAM wp, LPARAM lp) {
  if (HWND pic = FindOwnWindow(kPictureClass)) {
    PostMessageA(pic, WM_KEYDOWN, wp, lp);
    return 0;
  }
  return DefaultProcessing();
}

// Closing the common menu bar ends the program.
LRESULT TOXMenuWin::EvClose(WPARAM, LPARAM) {
  CommonMenuBar = nullptr;
  HWND main = MainWindowHandle();
  DestroyWindow(HWindow);
  PostCommand(main, CM_EXIT);
  return 0;
}

LRESULT TOXMenuWin::EvWinIniChange(WPARAM, LPARAM) {
  PlaceOnWorkArea();
  return DefaultProcessing();
}

// The menu bar stays whatever the picture windows' menu mode.
LRESULT TOXMenuWin::EvSettingsChanged(WPARAM, LPARAM) { return 0; }

TOXMenuWin* MenuBarWindow() { return dynamic_cast<TOXMenuWin*>(CommonMenuBar); }

TOXMenuWin* CreateCommonMenuBar() {
  auto* w = new TOXMenuWin();
  if (w->Create()) return w;
  CommonMenuBar = nullptr;
  delete w;
  return nullptr;
}

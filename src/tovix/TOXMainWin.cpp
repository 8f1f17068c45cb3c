#include "TOXMainWin.h"

#include <shellapi.h>

#include <cstring>

#include "GdiScope.h"
#include "IniProfile.h"
#include "LoadErrDlg.h"
#include "Messages.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TOmbrex.h"
#include "TOXArcWin.h"
#include "TOXMenuWin.h"
#include "Toolbar.h"
#include "resource.h"
#include "WindowClasses.h"

DEFINE_RESPONSE_TABLE(TOXMainWin, TPictureWin)
  EV_MESSAGE(WM_QUERYOPEN, EvQueryOpen),
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_DESTROY, EvDestroy),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(WM_ACTIVATE, EvMainActivate),
  EV_MESSAGE(UM_MENUCHANGED, EvMenuChanged),
  EV_MESSAGE(WM_INITMENUPOPUP, EvMainInitMenuPopup),
  EV_MESSAGE(WM_KEYDOWN, EvMainKeyDown),
  EV_MESSAGE(WM_SIZE, EvMainSize),
  EV_MESSAGE(WM_PAINT, EvPaintIcon),
  EV_MESSAGE(UM_MENUIDLE, EvMenuIdle),
  EV_MESSAGE(UM_MAININITMENU, EvMainOwnInitMenu),
  EV_MESSAGE(UM_MAINMENUATMOUSE, EvMenuAtMouse),
  // The main window shows no picture: the commands of a picture (TPictureWin's, by menu) go to
  // the window whose menu the system menu shows, and so does every command that no table of the
  // main window takes. The program-wide commands (TProgramWin) run here.
  EV_COMMAND_RANGE(CM_FILECLOSE, CM_FILESAVEAS, RouteCommand),
  EV_COMMAND_RANGE(CM_UNDO, CM_COPY, RouteCommand),
  EV_COMMAND_RANGE(CM_REALSIZE, CM_ASPECT, RouteCommand),
  EV_COMMAND_RANGE(CM_ZOOMBASE, CM_ZOOMLAST, RouteCommand),
  EV_COMMAND_RANGE(CM_FLIP, CM_CONCATE, RouteCommand),
  EV_COMMAND_RANGE(CM_INCLUDEDDOC, CM_DOCLAST, RouteCommand),
  EV_COMMAND_RANGE(CM_AUTORESIZE, CM_AUTORESIZE, RouteCommand),
  EV_COMMAND_RANGE(CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST, RouteCommand),
  EV_COMMAND_FORWARD(RouteCommand),
END_RESPONSE_TABLE;

TOXMainWin::TOXMainWin(const char* title) : TPictureWin(nullptr, nullptr, title) {
  LoadDepth = 0;
  ComputeCascadeStep();
  // Made hidden and then minimised by the application's show command, so that the platform
  // puts the icon where minimised windows go (bottom left of the work area without a taskbar);
  // a window made with WS_MINIMIZE would sit at 0,0 over the pictures' captions.
  Attr.Style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  Attr.X = Attr.Y = 0;
  Attr.W = 160;
  Attr.H = 32;
  if (Screen.DisplayBits <= 8) MakeFixedPalette();  // without it pictures show without it
  SetAutoDelete(true);
}

namespace {
// From its close on the main window is no longer the program's: the searches for own windows
// end, and nothing is handed to it.
void ForgetMainWindow(TOXMainWin* w) {
  if (MainWindow == w) MainWindow = nullptr;
  if (TApplication* app = TApplication::Current())
    if (app->GetMainWindow() == w) app->SetMainWindow(nullptr);
}
}  // namespace

TOXMainWin::~TOXMainWin() {
  ForgetMainWindow(this);
  PendingOpens.Clear();
  WriteProfileInt(Profile(), "Display", "Mode", Settings.DisplayMode);
  SaveToolbarPlacement(Profile(), ToolbarPlacement);
  if (EyeBitmap) DeleteObject(EyeBitmap);
  EyeBitmap = nullptr;
  if (EyeSmallBitmap) DeleteObject(EyeSmallBitmap);
  EyeSmallBitmap = nullptr;
  FreeFixedPalette();
  if (EyeIcon) DestroyIcon(EyeIcon);
  if (EyeSmallIcon) DestroyIcon(EyeSmallIcon);
}

void TOXMainWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TPictureWin::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX));
  wc.hIconSm = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX), IMAGE_ICON,
                                             16, 16, LR_DEFAULTCOLOR));
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void TOXMainWin::SetupWindow() {
  TPictureWin::SetupWindow();
  CreateLoadQueue(this);
  SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetSystemMenuFrom(Settings.Japanese ? "MENU_2J" : "MENU_2");
}

void TOXMainWin::CleanupWindow() {
  ForgetMainWindow(this);
  DetachToolbar();
  DestroyLoadQueue();
  CloseNotice();
  TPictureWin::CleanupWindow();
}

// The main window stays an icon for the whole run. Where the shell parks minimised windows off
// the screen and shows taskbar buttons instead, the icon and its menu cannot be clicked: the
// button's request to restore the window shows that menu at the mouse instead.
LRESULT TOXMainWin::EvQueryOpen(WPARAM, LPARAM) {
  RECT r{};
  if (GetWindowRect(HWindow, &r) && !MonitorFromRect(&r, MONITOR_DEFAULTTONULL))
    PostMessageA(HWindow, UM_MAINMENUATMOUSE, 0, 0);
  return 0;
}

// The system menu (with the pictures' menus in it) as a popup; the chosen item takes the way an
// item chosen in the system menu takes.
LRESULT TOXMainWin::EvMenuAtMouse(WPARAM, LPARAM) {
  HMENU menu = GetSystemMenu(HWindow, FALSE);
  if (!menu) return 0;
  POINT at{};
  GetCursorPos(&at);
  SetForegroundWindow(HWindow);  // else the popup stays open when the user clicks elsewhere
  const UINT id = static_cast<UINT>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, HWindow, nullptr));
  PostMessageA(HWindow, WM_NULL, 0, 0);
  if (id) SendMessageA(HWindow, WM_SYSCOMMAND, id, 0);
  return 0;
}

LRESULT TOXMainWin::EvClose(WPARAM, LPARAM) {
  if (LoadDepth != 0) return 0;  // a load is running: Exit waits for it
  CloseAllPictures();
  if (FindOwnWindow(kFileClass)) return 0;  // a busy picture refused to close
  ForgetMainWindow(this);
  DestroyWindow(HWindow);
  return 0;
}

LRESULT TOXMainWin::EvDestroy(WPARAM, LPARAM) {
  PostQuitMessage(0);
  return 0;
}

LRESULT TOXMainWin::EvWinIniChange(WPARAM, LPARAM) {
  MeasureScreen();
  return DefaultProcessing();
}

LRESULT TOXMainWin::EvSysCommand(WPARAM wp, LPARAM) {
  // The icon does not open: with the common menu bar on, that comes up instead.
  if ((wp & 0xFFF0) == SC_RESTORE && Settings.MenuBarMode) {
    ShowCommonMenuBar();
    return 0;
  }
  if ((wp & 0xFFF0) < 0xF000) {
    LRESULT ignored;  // an item copied into the system menu: the command with that id
    Dispatch(WM_COMMAND, MAKEWPARAM(LOWORD(wp), 0), 0, ignored);
    return 0;
  }
  return DefaultProcessing();
}

// To the window whose menu the system menu shows, else to the first picture (its file window hands
// the command to its picture window); with neither, a picture's command has nothing to act on.
// An archive's hidden window hands back here what it does not take: it is passed over.
void TOXMainWin::RouteCommand(UINT id) {
  if (MenuOwner && IsWindow(MenuOwner)) {
    PostCommand(MenuOwner, id);
    return;
  }
  HWND file = FindOwnWindow(kFileClass);
  while (file && dynamic_cast<TArcWindow*>(TWindow::FromHandle(file))) file = FindNextOwnWindow(file, kFileClass);
  PostCommand(file, id);
}

LRESULT TOXMainWin::EvMainOwnInitMenu(WPARAM wp, LPARAM) {
  InitMenuPopup(reinterpret_cast<HMENU>(wp));
  return 0;
}

LRESULT TOXMainWin::EvMainInitMenuPopup(WPARAM wp, LPARAM lp) {
  if (MenuOwner && IsWindow(MenuOwner)) return SendMessageA(MenuOwner, WM_INITMENUPOPUP, wp, lp);
  InitMenuPopup(reinterpret_cast<HMENU>(wp));
  return 0;
}

LRESULT TOXMainWin::EvMainKeyDown(WPARAM wp, LPARAM lp) {
  if (HWND pic = FindOwnWindow(kPictureClass)) {
    PostMessageA(pic, WM_KEYDOWN, wp, lp);
    return 0;
  }
  return DefaultProcessing();
}

LRESULT TOXMainWin::EvMainSize(WPARAM, LPARAM) { return DefaultProcessing(); }

LRESULT TOXMainWin::EvMenuIdle(WPARAM, LPARAM) {
  AnimateEye();
  return 0;
}

LRESULT TOXMainWin::EvPaintIcon(WPARAM, LPARAM) { return DefaultProcessing(); }

LRESULT TOXMainWin::EvMainActivate(WPARAM wp, LPARAM lp) {
  LRESULT r = DefaultProcessing();
  HWND other = reinterpret_cast<HWND>(lp);
  if (LOWORD(wp) != WA_INACTIVE) {
    if (other && !IsIconic(other)) {
      if (LastActivated && IsWindow(LastActivated)) SendMessageA(LastActivated, WM_NCACTIVATE, 0, 0);
      LastActivated = other;
      SendMessageA(other, WM_NCACTIVATE, 1, 0);
      HWND queue = FindOwnWindow(kQueueClass);
      if (queue && !Settings.QueTopMost)
        SetWindowPos(queue, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }
  } else {
    if (LastActivated && IsWindow(LastActivated)) SendMessageA(LastActivated, WM_NCACTIVATE, 0, 0);
    LastActivated = nullptr;
  }
  return r;
}

long TOXMainWin::OnActivated(int wParam) {
  if (CommonMenuBar && CommonMenuBar->GetHandle()) {
    SendMessageA(CommonMenuBar->GetHandle(), UM_ACTIVATED, wParam, 0);
  } else if (wParam == 1 && Settings.ToolBarMode != 0) {
    AttachToolbarPlaced(true);
  }
  return TSmartMenuWin::OnActivated(wParam);
}

const char* TOXMainWin::QueryMenuName() {
  if (CurrentMenuName) return CurrentMenuName;
  bool pictures = FindOwnWindow(kPictureClass) != nullptr;
  if (Settings.Japanese) return pictures ? "MENU_1J" : "MENU_2J";
  return pictures ? "MENU_1" : "MENU_2";
}

void TOXMainWin::SetSystemMenuFrom(const char* name) {
  if (!name || (CurrentMenuName && std::strcmp(CurrentMenuName, name) == 0)) return;
  HMENU res = LoadMenuA(GetModuleHandleA(nullptr), name);
  if (!res) return;
  GetSystemMenu(HWindow, TRUE);  // back to the system's own
  HMENU sys = GetSystemMenu(HWindow, FALSE);
  AppendMenuA(sys, MF_SEPARATOR, 0, nullptr);
  AppendMenuCopy(sys, res);
  DestroyMenu(res);
  // The names are the program's own literals or menu names answered by its windows.
  CurrentMenuName = name;
}

namespace {
// The menu resource name that h answers when it is one of this program's "Tovix" windows.
const char* MenuNameOf(HWND h, HWND self) {
  if (!h || h == self || !IsOwnWindow(h, kOwnClassPrefix)) return nullptr;
  return reinterpret_cast<const char*>(SendMessageA(h, UM_GETMENUNAME, 0, 0));
}
}  // namespace

LRESULT TOXMainWin::EvMenuChanged(WPARAM, LPARAM) {
  // The active window is the top of the Z order once activation is complete; Wine raises a
  // newly activated window only after its activation messages have been handled, so it is
  // asked first and the Z order walked after it.
  HWND active = GetActiveWindow();
  const char* name = MenuNameOf(active, HWindow);
  HWND owner = name ? active : nullptr;
  for (HWND h = FindOwnWindow(kOwnClassPrefix); h && !name; h = FindNextOwnWindow(h, kOwnClassPrefix))
    if ((name = MenuNameOf(h, HWindow)) != nullptr) owner = h;
  MenuOwner = owner;
  SetSystemMenuFrom(name ? name : Settings.Japanese ? "MENU_2J" : "MENU_2");
  TOXMenuWin* bar = MenuBarWindow();
  if (!bar) return 0;
  if (name) {
    bar->SetMenuName(name);
    return 0;
  }
  // No picture left: the common menu bar takes the short menu and the toolbar.
  bar->SetMenuName(Settings.Japanese ? "MENU_2J" : "MENU_2");
  if (Settings.ToolBarMode != 0 && ToolbarOwner != bar) {
    ToolbarOwner = bar;
    bar->AttachToolbar();
  }
  return 0;
}

void ShowCommonMenuBar() {
  SwitchCommonMenuBar(true);
  if (!CommonMenuBar) return;
  HWND h = CommonMenuBar->GetHandle();
  if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
  SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

DWORD TOXMainWin::EyeWait(uint32_t now) const {
  // Without the strip, or while the window is not an icon, the eye waits for nothing.
  if (!HWindow || !IsIconic(HWindow) || !EyeBitmap) return INFINITE;
  return Eye.WaitFrom(now);
}

bool TOXMainWin::AnimateEye() {
  if (!HWindow || !IsIconic(HWindow) || !EyeBitmap) return false;
  int frame = Eye.Tick(GetTickCount());
  if (frame >= 0) DrawEyeFrame(frame);
  return Eye.Busy();
}

namespace {
// The program's icon drawn at SIZE with frame FRAME of STRIP (frames of w x h side by side)
// put at (x, y), opaque; the color bitmap and the mask go to the caller (both null on failure).
bool ComposeEyeIcon(int size, HBITMAP strip, int w, int h, int frame, int x, int y, HBITMAP& color,
                    HBITMAP& mask) {
  color = mask = nullptr;
  HICON base = static_cast<HICON>(LoadImageA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX), IMAGE_ICON,
                                             size, size, LR_DEFAULTCOLOR));
  if (!base) return false;
  ICONINFO ii;
  if (!GetIconInfo(base, &ii)) {
    DestroyIcon(base);
    return false;
  }
  {
    TWindowDC screen(nullptr);
    TMemoryDC dst(screen), src(screen);
    color = CreateCompatibleBitmap(screen, size, size);
    TSelectedObject dstBitmap(dst, color);
    TSelectedObject srcBitmap(src, ii.hbmColor);
    BitBlt(dst, 0, 0, size, size, src, 0, 0, SRCCOPY);
    SelectObject(src, strip);
    BitBlt(dst, x, y, w, h, src, frame * w, 0, SRCCOPY);
    SelectObject(src, ii.hbmMask);
    PatBlt(src, x, y, w, h, BLACKNESS);  // the eye is opaque
  }
  mask = ii.hbmMask;
  if (ii.hbmColor) DeleteObject(ii.hbmColor);
  DestroyIcon(base);
  return true;
}
}  // namespace

// The platform draws minimised windows itself: the eye goes into the window's icons, at (15, 5)
// of the 32 x 32 one and, in frames drawn for that size, at (5, 3) of the 16 x 16 one that the
// caption and the task bar show. X is the frame's place in the 16-pixel strip.
void TOXMainWin::DrawEyeFrame(int x) {
  const int frame = x / 16;
  HBITMAP color, mask;
  if (ComposeEyeIcon(32, EyeBitmap, 16, 16, frame, 15, 5, color, mask))
    EyeIcon = SetWindowIconFrom(HWindow, color, mask, EyeIcon, EyeSmallBitmap ? IconSlot::Big : IconSlot::Both);
  if (color) DeleteObject(color);
  if (mask) DeleteObject(mask);
  if (EyeSmallBitmap && ComposeEyeIcon(16, EyeSmallBitmap, 10, 6, frame, 5, 3, color, mask))
    EyeSmallIcon = SetWindowIconFrom(HWindow, color, mask, EyeSmallIcon, IconSlot::Small);
  if (color) DeleteObject(color);
  if (mask) DeleteObject(mask);
}

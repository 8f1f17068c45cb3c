/*
 * Gives a window its share of the toolbar, a menu that drops down on demand, file drops, wheel
 * scrolling and screen changes. Activation goes through a posted UM_ACTIVATED to OnActivated,
 * which shows a hidden family, attaches the toolbar and moves ToolbarOwner to this window. OLE
 * drops wait in a queue for a posted message, while WM_DROPFILES is handled at once; both end in
 * HandleDrop, which passes them to the main window by default. WindowFlags and MenuTimer carry the
 * menu's state between the mouse, key, size and timer handlers.
 */
#include "TSmartMenuWin.h"

#include <shellapi.h>

#include "GdiScope.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "TDropTarget.h"
#include "Toolbar.h"
#include "WindowClasses.h"

// The window that last took over in OnActivated, whether or not it has a toolbar. CleanupWindow
// and the destructor both clear it, so that it does not point to a window that is gone.
TSmartMenuWin* ToolbarOwner = nullptr;

DEFINE_RESPONSE_TABLE(TSmartMenuWin, TProgramWin)
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_NCMOUSEMOVE, EvNcMouseMove),
  EV_MESSAGE(WM_TIMER, EvTimer),
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(WM_NCRBUTTONDOWN, EvNcRButtonDown),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_MOVE, EvMove),
  EV_MESSAGE(UM_ACTIVATED, EvActivated),
  EV_MESSAGE(UM_GETMENUNAME, EvGetMenuName),
  EV_MESSAGE(UM_DROPSWAITING, EvDropsWaiting),
  EV_MESSAGE(WM_HSCROLL, EvHScroll),
  EV_MESSAGE(WM_VSCROLL, EvVScroll),
  EV_MESSAGE(WM_WINDOWPOSCHANGED, EvWindowPosChanged),
  EV_MESSAGE(WM_DISPLAYCHANGE, EvDisplayChange),
  EV_MESSAGE(WM_DPICHANGED, EvDpiChanged),
  EV_MESSAGE(WM_MOUSEWHEEL, EvMouseWheel),
  EV_MESSAGE(WM_MOUSEHWHEEL, EvMouseHWheel),
  EV_COMMAND(CM_CLOSETOOLBAR, CmCloseToolbar),
END_RESPONSE_TABLE;

TSmartMenuWin::TSmartMenuWin(TWindow* parent, const char* title) : TProgramWin(parent, title) {}

TSmartMenuWin::~TSmartMenuWin() {
  if (ToolbarOwner == this) ToolbarOwner = nullptr;
}

namespace {
bool HasClass(HWND h, const char* name) {
  char cls[256];
  return GetClassNameA(h, cls, sizeof cls) && lstrcmpA(cls, name) == 0;
}

HWND OwnerOf(HWND h) { return GetWindow(h, GW_OWNER); }

// The top-level windows of this process with the same owner as h, in Z order.
template <typename F>
HWND FindSibling(HWND h, F&& accept) {
  // Windows without an owner count as siblings of one another, because their null owners compare
  // equal.
  HWND owner = OwnerOf(h);
  DWORD pid = GetCurrentProcessId();
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD p = 0;
    GetWindowThreadProcessId(w, &p);
    if (p == pid && w != h && OwnerOf(w) == owner && accept(w)) return w;
  }
  return nullptr;
}

void PostToMain(UINT msg, WPARAM wp) {
  if (HWND main = MainWindowHandle()) PostMessageA(main, msg, wp, 0);
}

int MenuBarHeight() { return GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYBORDER); }
}  // namespace

std::vector<HWND> TSmartMenuWin::Siblings() const {
  std::vector<HWND> out;
  if (!HWindow) return out;
  // The callback accepts nothing, so the search runs through all siblings and its null result is
  // ignored.
  FindSibling(HWindow, [&](HWND s) {
    out.push_back(s);
    return false;
  });
  return out;
}

// The search asks the picture window it finds instead of returning it, and relies on that window's
// own answer to end the chain.
TSmartMenuWin* TSmartMenuWin::PictureWindowFor() {
  if (!HWindow) return nullptr;
  HWND w = FindSibling(HWindow, [](HWND s) { return HasClass(s, kPictureClass); });
  // A picture window answers with itself.
  TSmartMenuWin* sibling = dynamic_cast<TSmartMenuWin*>(TWindow::FromHandle(w));
  return sibling ? sibling->PictureWindowFor() : nullptr;
}

bool TSmartMenuWin::Create() {
  // The program's windows are owned (by the hidden file windows or the main window): one that
  // can be minimised needs a taskbar button of its own, or once minimised it cannot be found
  // where the shell parks minimised windows off the screen.
  if ((Attr.Style & WS_MINIMIZEBOX) && !(Attr.Style & WS_CHILD)) Attr.ExStyle |= WS_EX_APPWINDOW;
  return TWindow::Create();
}

TPlacement TSmartMenuWin::RestoredPlacement() const {
  RECT r = Restored;
  // When no normal rectangle has been recorded yet, the present one stands in. A rectangle from
  // (100, 50) to (740, 530) gives x 100, y 50, width 640 and height 480.
  if (r.right <= r.left && HWindow) GetWindowRect(HWindow, &r);
  return {(int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top)};
}

LRESULT TSmartMenuWin::EvWindowPosChanged(WPARAM, LPARAM) {
  // Only the normal state is recorded, so Restored keeps the last normal place while the window is
  // minimised or maximised.
  if (!IsIconic(HWindow) && !IsZoomed(HWindow)) GetWindowRect(HWindow, &Restored);
  // The platform's default handling of this message is what sends WM_SIZE and WM_MOVE, on which
  // EvSize and EvMove depend.
  return DefaultProcessing();
}

// A display was removed or changed its size: a window left outside every display comes back
// into the work area of the primary one.
LRESULT TSmartMenuWin::EvDisplayChange(WPARAM, LPARAM) {
  MeasureScreen();
  RECT r;
  // A minimised window is left alone, since its parked rectangle may lie off every display without
  // being lost.
  if (!IsIconic(HWindow) && GetWindowRect(HWindow, &r) && !MonitorFromRect(&r, MONITOR_DEFAULTTONULL)) {
    const TPlacement p = ClampPlacement(RestoredPlacement(), WorkArea);
    // Only the position of the clamped placement is used; the window keeps its size.
    SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  return DefaultProcessing();
}

LRESULT TSmartMenuWin::EvDpiChanged(WPARAM wp, LPARAM lp) {
  // Dpi is set before the resize, because SetWindowPos sends its size messages at once and their
  // handlers should find the new value. At 150% scaling the low word is 144.
  Dpi = LOWORD(wp);
  if (lp) OnDpiChanged(*reinterpret_cast<const RECT*>(lp));
  return 0;
}

void TSmartMenuWin::OnDpiChanged(const RECT& r) {
  SetWindowPos(HWindow, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  InvalidateRect(HWindow, nullptr, TRUE);
}

void TSmartMenuWin::SetupWindow() {
  TProgramWin::SetupWindow();
  Dpi = WindowDpiOf(HWindow);
  // Drags of the platform (with enter, move and leave) reach the OLE target; senders that post
  // WM_DROPFILES are taken too.
  DragAcceptFiles(HWindow, TRUE);
  // This may be null, in which case only WM_DROPFILES brings files.
  DropTarget = TDropTarget::Register(this);
  Scroller.SetWindow(HWindow);
}

void TSmartMenuWin::CleanupWindow() {
  if (ToolbarOwner == this) ToolbarOwner = nullptr;
  DetachToolbar();
  if (MenuTimer) {
    KillTimer(HWindow, MenuTimer);
    MenuTimer = 0;
  }
  DragAcceptFiles(HWindow, FALSE);
  // Revoking comes before the queue is emptied, so that no OLE drop can add to it afterwards. A
  // UM_DROPSWAITING still under way finds the queue empty and does nothing.
  if (DropTarget) DropTarget->Revoke();
  DropTarget = nullptr;
  WaitingDrops.clear();
  TProgramWin::CleanupWindow();
  // The raise stands first in the condition so that it is tried even without a main window. Only
  // when no other window could be raised is the main window told to take over.
  if (HWND main = MainWindowHandle(); !BringNextSmartWindowForward(HWindow) && main)
    SendMessageA(main, UM_ACTIVATED, 1, 0);
  PostToMain(UM_MENUCHANGED, 0);
}

namespace {
bool BringForward(HWND w) {
  if (!w) return false;
  SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  return true;
}
}  // namespace

bool BringNextSmartWindowForward(HWND except) { return BringForward(FindOtherOwnWindow(kSmartClass, except, true)); }

// With 0 the message is only passed on to the family's picture window, and the test against this
// keeps that window from posting to itself for ever. With any other value this window takes over.
long TSmartMenuWin::OnActivated(int wParam) {
  if (wParam == 0) {
    TSmartMenuWin* w = PictureWindowFor();
    if (w && w != this) PostMessageA(w->GetHandle(), UM_ACTIVATED, 0, 0);
    return 0;
  }
  if (!IsWindowVisible(HWindow)) {
    // A hidden window hands the activation to its first visible sibling. If the whole family is
    // hidden, this window and its siblings are shown without being activated.
    HWND visible = FindSibling(HWindow, [](HWND s) { return IsWindowVisible(s) != 0; });
    if (visible) {
      PostMessageA(visible, UM_ACTIVATED, wParam, 0);
      return 0;
    }
    ShowWindow(HWindow, SW_SHOWNOACTIVATE);
    FindSibling(HWindow, [](HWND s) {
      ShowWindow(s, SW_SHOWNOACTIVATE);
      return false;
    });
  }
  if (!OwnToolbar && Settings.ToolBarMode != 0 && (WindowFlags & WantsToolbar)) AttachToolbar();
  PostToMain(UM_MENUCHANGED, 0);
  if (ToolbarOwner == this) return 0;
  if (ToolbarOwner) {
    HWND ownerHwnd = ToolbarOwner->GetHandle();
    HWND a = ownerHwnd ? OwnerOf(ownerHwnd) : nullptr;
    // Sharing an owner makes two windows a family, except when the owner is the main window, which
    // can own windows that have nothing to do with each other.
    bool sameFamily = a && a == OwnerOf(HWindow) && a != MainWindowHandle();
    // The former owner learns of the change through UM_ACTIVATED with 0, but not when the toolbar
    // stays within the family.
    if (!sameFamily && ownerHwnd) PostMessageA(ownerHwnd, UM_ACTIVATED, 0, 0);
  }
  ToolbarOwner = this;
  return 0;
}

void TSmartMenuWin::AttachToolbar() { AttachToolbarPlaced(IsIconic(HWindow) || Settings.ToolBarMode == 1); }

void TSmartMenuWin::AttachToolbarPlaced(bool againstWorkArea) {
  if (OwnToolbar) return;
  // The toolbar there is: its owner destroys it.
  if (HWND old = FindOwnWindow(kToolbarClass)) SendMessageA(old, WM_COMMAND, CM_CLOSETOOLBAR, 0);
  // The close command was sent, not posted, so it has been handled before the new toolbar is made.
  OwnToolbar = CreateToolbar(this, againstWorkArea, Settings.ToolBarType != 0);
}

void TSmartMenuWin::DetachToolbar() {
  if (!OwnToolbar) return;
  DestroyToolbar(OwnToolbar);
  OwnToolbar = nullptr;
}

// The timer is needed because a pointer that leaves the window quickly sends it no further mouse
// message. A timer still running from an earlier drop is replaced.
void TSmartMenuWin::DropMenu(const char* name) {
  WindowFlags |= MenuDropped;
  AssignMenu(name);
  if (MenuTimer) KillTimer(HWindow, MenuTimer);
  MenuTimer = SetTimer(HWindow, kMenuTimerId, kMenuTimerMs, nullptr);
}

// The timer is not stopped here: EvTimer kills it at its next tick, when it finds the flag
// cleared.
void TSmartMenuWin::RemoveDroppedMenu() {
  WindowFlags &= ~MenuDropped;
  AssignMenu("");
}

LRESULT TSmartMenuWin::EvMouseMove(WPARAM, LPARAM lp) {
  // A move over the client area means that the pointer is no longer on the menu, so a dropped menu
  // goes away.
  if (WindowFlags & MenuDropped) {
    RemoveDroppedMenu();
    return 0;
  }
  if (Settings.DisplayMenuBar != 3 || (WindowFlags & MenuShown) || IsIconic(HWindow)) return DefaultProcessing();
  int y = (short)HIWORD(lp);
  // The strip that calls the menu is as high as the menu bar would be: with a menu height of 20
  // and a border of 1, y from 0 to 20 drops it and 21 does not.
  if (y < MenuBarHeight()) {
    if (const char* name = MenuResourceName()) DropMenu(name);
  }
  return 0;
}

LRESULT TSmartMenuWin::EvNcMouseMove(WPARAM wp, LPARAM) {
  // Moves over the menu itself keep it; any other part of the frame removes it.
  if ((WindowFlags & MenuDropped) && wp != HTMENU) {
    RemoveDroppedMenu();
    return 0;
  }
  return DefaultProcessing();
}

LRESULT TSmartMenuWin::EvTimer(WPARAM, LPARAM) {
  if (WindowFlags & MenuDropped) {
    POINT pt;
    GetCursorPos(&pt);
    RECT r;
    GetWindowRect(HWindow, &r);
    bool outside = pt.x < r.left || pt.x > r.right || pt.y < r.top || pt.y > r.bottom;
    // While a window of this thread has the mouse captured, as in a drag, the menu stays and the
    // timer keeps checking.
    if (outside && !GetCapture()) {
      // The hit code 0 is not HTMENU, so EvNcMouseMove removes the menu when this message arrives.
      // The timer is stopped at once so that it is posted only once.
      PostMessageA(HWindow, WM_NCMOUSEMOVE, 0, MAKELPARAM(pt.x, pt.y));
      KillTimer(HWindow, MenuTimer);
      MenuTimer = 0;
    }
  }
  if (MenuTimer && !(WindowFlags & MenuDropped)) {
    KillTimer(HWindow, MenuTimer);
    MenuTimer = 0;
  }
  return 0;
}

LRESULT TSmartMenuWin::EvSysCommand(WPARAM wp, LPARAM) {
  // The system uses the low four bits of the command itself, so they are masked off before
  // comparing: 0xF101 still counts as SC_KEYMENU, 0xF100.
  if ((wp & 0xFFF0) == SC_KEYMENU && !(WindowFlags & (MenuShown | MenuDropped)) && !IsIconic(HWindow)) {
    if (const char* name = MenuResourceName()) DropMenu(name);
  }
  // The default handling comes after the drop, so that the key finds a menu to enter.
  return DefaultProcessing();
}

LRESULT TSmartMenuWin::EvRButtonDown(WPARAM, LPARAM lp) {
  POINT pt{(short)LOWORD(lp), (short)HIWORD(lp)};
  ClientToScreen(HWindow, &pt);
  ShowResourcePopup(HWindow, MenuResourceName(), pt);
  return 0;
}

LRESULT TSmartMenuWin::EvNcRButtonDown(WPARAM, LPARAM) {
  // Only a minimised window shows its menu from here; otherwise a right click on the frame keeps
  // its usual meaning.
  if (!IsIconic(HWindow)) return DefaultProcessing();
  POINT pt;
  GetCursorPos(&pt);
  ShowResourcePopup(HWindow, MenuResourceName(), pt);
  return 0;
}

// A posted drop carries no key state: Ctrl counts as held when it is down now.
LRESULT TSmartMenuWin::EvDropFiles(WPARAM wp, LPARAM) {
  HDROP h = reinterpret_cast<HDROP>(wp);
  TDroppedFiles drop;
  drop.zone = EndDropTracking();
  drop.ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  ReadDroppedNames(reinterpret_cast<HGLOBAL>(h), &drop);
  // DragFinish frees the block, so the names have to be copied before it.
  DragFinish(h);
  if (!drop.names.empty() || !drop.notHeld.empty()) HandleDrop(drop);
  return 0;
}

void TSmartMenuWin::HandleDrop(const TDroppedFiles& drop) {
  TSmartMenuWin* main = dynamic_cast<TSmartMenuWin*>(MainWindowObject());
  // The main window stops here if it has no handling of its own, which keeps the call below from
  // recursing without end.
  if (!main || main == this) return;
  TDroppedFiles handed = drop;
  // The zone was found by this window's tracking and means nothing in the main window.
  handed.zone = 0;
  main->HandleDrop(handed);
}

// Each drop posts one message and each message takes one drop from the front, so drops are handled
// in the order they came.
void TSmartMenuWin::DropLater(TDroppedFiles drop) {
  WaitingDrops.push_back(std::move(drop));
  PostMessageA(HWindow, UM_DROPSWAITING, 0, 0);
}

LRESULT TSmartMenuWin::EvDropsWaiting(WPARAM, LPARAM) {
  if (WaitingDrops.empty()) return 0;
  TDroppedFiles drop = std::move(WaitingDrops.front());
  // The drop leaves the queue before it is handled, so that a message loop run inside HandleDrop
  // cannot take it a second time.
  WaitingDrops.pop_front();
  HandleDrop(drop);
  return 0;
}

LRESULT TSmartMenuWin::EvActivate(WPARAM wp, LPARAM) {
  LRESULT r = DefaultProcessing();
  // Posting lets the platform finish the activation before OnActivated shows windows or moves the
  // toolbar.
  if (LOWORD(wp) != WA_INACTIVE) PostMessageA(HWindow, UM_ACTIVATED, 1, 0);
  return r;
}

LRESULT TSmartMenuWin::EvSize(WPARAM wp, LPARAM) {
  FollowMaximizedMenu(wp);
  HideBarsWhileMinimised(wp);
  LRESULT r = DefaultProcessing();
  if (wp == SIZE_MINIMIZED) {
    // Raising another window also activates it, and its own activation then deals with the
    // toolbar.
    if (BringForward(FindOtherOwnWindow(kSmartClass, HWindow, false))) return r;
    if (Settings.ToolBarMode != 0 && ToolbarOwner == this) {
      // AttachToolbarPlaced does nothing while a toolbar exists, so the old one must go first. The
      // new one is placed against the work area because the window is now an icon.
      DetachToolbar();
      AttachToolbar();
    }
    return r;
  }
  if (Settings.ToolBarMode != 0 && ToolbarOwner == this && OwnToolbar)
    PlaceToolbar(OwnToolbar, IsIconic(HWindow) || Settings.ToolBarMode == 1);
  return r;
}

// BarsHidden records that the bars were hidden here, so repeated minimise messages act once and an
// ordinary size change leaves the bars alone.
void TSmartMenuWin::HideBarsWhileMinimised(WPARAM sizeType) {
  if (sizeType == SIZE_MINIMIZED) {
    if (WindowFlags & BarsHidden) return;
    WindowFlags |= BarsHidden;
    ShowScrollBar(HWindow, SB_BOTH, FALSE);
  } else if (WindowFlags & BarsHidden) {
    WindowFlags &= ~BarsHidden;
    // Both at once when both come: the size that one alone gives would cut the other's range.
    const bool h = Scroller.XRange > 0, v = Scroller.YRange > 0;
    // Only directions with something to scroll come back: an XRange of 200 with a YRange of 0
    // shows the horizontal bar alone.
    if (h || v) ShowScrollBar(HWindow, h && v ? SB_BOTH : h ? SB_HORZ : SB_VERT, TRUE);
  }
}

// In this mode the menu is there only while the window is maximised. Minimising matches neither
// branch and keeps the present state.
void TSmartMenuWin::FollowMaximizedMenu(WPARAM sizeType) {
  if (Settings.DisplayMenuBar != 1 || !MenuResourceName()) return;
  if (sizeType == SIZE_MAXIMIZED && !(WindowFlags & MenuShown)) {
    // The flag changes before the menu does, so that a size message caused by the new menu does
    // not assign it again.
    WindowFlags |= MenuShown;
    AssignMenu(MenuResourceName());
  } else if (sizeType == SIZE_RESTORED && (WindowFlags & MenuShown)) {
    WindowFlags &= ~MenuShown;
    AssignMenu("");
  }
}

LRESULT TSmartMenuWin::EvMove(WPARAM, LPARAM) {
  LRESULT r = DefaultProcessing();
  if (OwnToolbar) PlaceToolbar(OwnToolbar, IsIconic(HWindow) || Settings.ToolBarMode == 1);
  return r;
}

LRESULT TSmartMenuWin::EvActivated(WPARAM wp, LPARAM) { return OnActivated((int)wp); }

LRESULT TSmartMenuWin::EvGetMenuName(WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(QueryMenuName()); }

LRESULT TSmartMenuWin::EvHScroll(WPARAM wp, LPARAM) {
  Scroller.HScroll(LOWORD(wp), (short)HIWORD(wp));
  return 0;
}

LRESULT TSmartMenuWin::EvVScroll(WPARAM wp, LPARAM) {
  Scroller.VScroll(LOWORD(wp), (short)HIWORD(wp));
  return 0;
}

namespace {
UINT WheelSetting(UINT action) {
  UINT n = 3;
  // A failed call falls back to 3, whatever it may have left in n.
  if (!SystemParametersInfoA(action, 0, &n, 0)) n = 3;
  return n;
}
}  // namespace

// The wheel scrolls by the system's lines a notch (a page a notch when it says so), sideways
// with Shift; with Control it zooms where the window zooms.
LRESULT TSmartMenuWin::EvMouseWheel(WPARAM wp, LPARAM) {
  const int delta = GET_WHEEL_DELTA_WPARAM(wp);
  const UINT keys = GET_KEYSTATE_WPARAM(wp);
  if (keys & MK_CONTROL) {
    // A turn that does not yet make a step leaves the zoom alone, and with Control held nothing
    // scrolls either way.
    if (const int steps = WheelZoomTurn.Notches(delta)) WheelZoom(steps);
    return 0;
  }
  const UINT perNotch = WheelSetting(SPI_GETWHEELSCROLLLINES);
  const bool across = (keys & MK_SHIFT) != 0;
  ScrollByWheel(across, (across ? WheelAcross : WheelDown).Lines(delta, perNotch), perNotch);
  return 0;
}

// The tilt wheel: right scrolls right, by the system's characters a notch.
LRESULT TSmartMenuWin::EvMouseHWheel(WPARAM wp, LPARAM) {
  const UINT perNotch = WheelSetting(SPI_GETWHEELSCROLLCHARS);
  // The sign is turned because a positive tilt means right, while a positive wheel turn means up
  // or, with Shift, left. A tilt of 120 to the right thus counts like a Shift turn of -120.
  ScrollByWheel(true, WheelAcross.Lines(-GET_WHEEL_DELTA_WPARAM(wp), perNotch), perNotch);
  return 0;
}

void TSmartMenuWin::ScrollByWheel(bool horizontal, long lines, unsigned linesPerNotch) {
  if (!lines) return;
  // The page size goes along for the setting that scrolls a page a notch, where a count of lines
  // has no meaning.
  const long d = WheelScrollDistance(lines, linesPerNotch, WheelLine(horizontal),
                                     horizontal ? Scroller.XPage : Scroller.YPage);
  if (horizontal)
    Scroller.ScrollBy(d, 0);
  else
    Scroller.ScrollBy(0, d);
}

void TSmartMenuWin::CmCloseToolbar() { DetachToolbar(); }

// Copies the entries one by one after those already in copy, going down into submenus through
// CopyPopup. Captions are cut to the 63 characters that the buffer holds.
void AppendMenuCopy(HMENU copy, HMENU source) {
  int n = GetMenuItemCount(source);
  for (int i = 0; i < n; ++i) {
    char text[64] = "";
    GetMenuStringA(source, i, text, sizeof text, MF_BYPOSITION);
    // Submenus are dealt with before the state is read, because for them GetMenuState packs the
    // number of entries into its result.
    if (HMENU sub = GetSubMenu(source, i)) {
      AppendMenuA(copy, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(CopyPopup(sub)), text);
      continue;
    }
    const UINT state = GetMenuState(source, i, MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      AppendMenuA(copy, MF_SEPARATOR, 0, nullptr);
      continue;
    }
    // An item may have id 0 (the grayed placeholders of the picture-less menu bar).
    AppendMenuA(copy, MF_STRING | (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK)),
                GetMenuItemID(source, i), text);
  }
}

// The caller owns the result, unless it is appended to another menu, which then destroys it along
// with itself.
HMENU CopyPopup(HMENU source) {
  HMENU copy = CreatePopupMenu();
  AppendMenuCopy(copy, source);
  return copy;
}

void ShowResourcePopup(HWND owner, const char* name, POINT pt) {
  if (!name) return;
  HMENU res = LoadMenuA(GetModuleHandleA(nullptr), name);
  if (!res) return;
  // A loaded menu resource is a menu bar, which cannot be tracked as a popup itself. In the copy
  // its top entries become submenus.
  HMENU popup = CopyPopup(res);
  TrackPopupMenu(popup, TPM_CENTERALIGN | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr);
  // The copy shares no submenus with the resource, so both are destroyed. The chosen command has
  // already been posted to the owner by its id and does not need the menu.
  DestroyMenu(popup);
  DestroyMenu(res);
}

bool TSmartMenuWin::RealizeWindowPalette(HPALETTE palette, bool foreground) {
  // Only a palette-based display has system palette entries that realising can change.
  if (!palette || !(Screen.RasterCaps & RC_PALETTE)) return false;
  TWindowDC dc(HWindow);
  TSelectedPalette selected(dc, palette);
  UINT changed = RealizePalette(dc);
  // GDI_ERROR is not zero, so it has to be told apart from a real count of changed entries.
  const bool did = changed && changed != GDI_ERROR;
  if (did) {
    if (foreground) {
      InvalidateRect(HWindow, nullptr, TRUE);
      UpdateWindow(HWindow);
    } else if (Settings.DisplayUpdate == 2) {
      InvalidateRect(HWindow, nullptr, TRUE);
    } else {
      // UpdateColors matches the pixels on the screen to the new palette without a repaint, which
      // is quicker but less exact than drawing again.
      UpdateColors(dc);
    }
  }
  return did;
}

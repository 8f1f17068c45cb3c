/*
 * Runs a floating palette of owner-drawn buttons whose clicks, keys and system commands are passed
 * on to an owner window. The constructor works out size and starting place, SetupWindow makes the
 * buttons once the window exists, and PlaceToolbar shows it; CreateToolbar keeps that order. The
 * position lives in the shared ToolbarPlacement as a corner plus an offset, one pair for the work
 * area and one for the owner: Drag rewrites the pair in use, PlaceToolbar reads it. One timer slot
 * serves both the held-button menus and the return of a popped-out toolbar, so starting one use
 * ends the other. EdgeFlags ties the mouse, timer and menu handling together.
 */
#include "Toolbar.h"

#include <shellapi.h>

#include "GdiScope.h"
#include "IniProfile.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TDropTarget.h"
#include "TProgramWin.h"
#include "TSmartMenuWin.h"
#include "Texts.h"
#include "resource.h"

namespace {
// Asked by the system of the drop target under a file dragged from the file manager.
constexpr UINT kQueryDropObject = 0x022B;
constexpr DWORD kToolbarStyle = WS_POPUP | WS_VISIBLE | WS_BORDER;

TRect16 WindowRect16(HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  return {r.left, r.top, r.right, r.bottom};
}

TPoint16 Cursor() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}
}  // namespace

// ---- the buttons ---------------------------------------------------------------------------

TBMPButton::TBMPButton(HWND toolbar, int id, const char* bitmap, const TRect16& cell) {
  // A missing bitmap leaves Width and Height at 0; the button still exists and sends its command,
  // but Draw paints nothing.
  Bitmap = LoadBitmapA(GetModuleHandleA(nullptr), bitmap);
  BITMAP b{};
  if (Bitmap && GetObjectA(Bitmap, sizeof b, &b)) Width = b.bmWidth, Height = b.bmHeight;
  Button = CreateWindowExA(0, "BUTTON", "", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON | BS_OWNERDRAW, cell.left, cell.top,
                           cell.right - cell.left, cell.bottom - cell.top, toolbar,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr), nullptr);
  if (!Button) return;
  // The property must be set before the window procedure is replaced: ButtonProc finds its object
  // only through it and would otherwise fall back to DefWindowProc.
  SetPropA(Button, "TBMPButton", this);
  BaseProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(Button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TBMPButton::ButtonProc)));
}

TBMPButton::~TBMPButton() {
  if (Button && IsWindow(Button)) {
    // The old procedure goes back before DestroyWindow, so the messages of the destruction no
    // longer reach an object that is being deleted. When the toolbar's window went first,
    // ButtonProc has already cleared Button and this block is skipped.
    SetWindowLongPtrA(Button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(BaseProc));
    RemovePropA(Button, "TBMPButton");
    DestroyWindow(Button);
  }
  if (Bitmap) DeleteObject(Bitmap);
}

LRESULT CALLBACK TBMPButton::ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* self = static_cast<TBMPButton*>(GetPropA(h, "TBMPButton"));
  // The coordinates are sent as 0 because Toolbar::EvMouseMove ignores them and asks for the
  // cursor position itself.
  if (msg == WM_MOUSEMOVE) SendMessageA(GetParent(h), WM_MOUSEMOVE, 0, 0);
  if (!self || !self->BaseProc) return DefWindowProcA(h, msg, wp, lp);
  WNDPROC base = self->BaseProc;
  // The last message of the window: the subclass is undone and the handle forgotten here, so the
  // destructor does not touch a dead window. The base procedure still gets the message below.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(base));
    RemovePropA(h, "TBMPButton");
    self->Button = nullptr;
  }
  return CallWindowProcA(base, h, msg, wp, lp);
}

void TBMPButton::Draw(const DRAWITEMSTRUCT& d) const {
  if (!Bitmap) return;
  const int w = d.rcItem.right - d.rcItem.left, h = d.rcItem.bottom - d.rcItem.top;
  const TButtonFace f = ButtonFace(w, h, Width, Height, (d.itemState & ODS_SELECTED) != 0);
  HDC dc = d.hDC;
  {
    TSelectedObject pen(dc, GetStockObject(BLACK_PEN));
    TSelectedObject brush(dc, GetStockObject(LTGRAY_BRUSH));
    Rectangle(dc, 0, 0, w, h);
    {
      TMemoryDC mem(dc);
      TSelectedObject bits(mem, Bitmap);
      BitBlt(dc, f.bitmap.x, f.bitmap.y, Width, Height, mem, 0, 0, SRCCOPY);
    }
    // The shadow bars are filled areas without an outline, hence the null pen and the grey brush
    // for the rectangles that follow.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(GRAY_BRUSH));
    // Rectangle without a pen leaves out the right and bottom lines: one more covers the bars.
    for (const TRect16& s : f.shadow) Rectangle(dc, s.left, s.top, s.right + 1, s.bottom + 1);
    if (f.highlight) {
      SelectObject(dc, GetStockObject(WHITE_PEN));
      // Each light line is three points drawn as two joined strokes. LineTo leaves out its end
      // point, so the last pixel of the second stroke is not painted.
      for (const auto& line : f.light) {
        MoveToEx(dc, line[0].x, line[0].y, nullptr);
        LineTo(dc, line[1].x, line[1].y);
        LineTo(dc, line[2].x, line[2].y);
      }
    }
  }
}

// ---- the toolbar ---------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(Toolbar, TFrameWindow)
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_ACTIVATEAPP, EvActivateApp),
  EV_MESSAGE(WM_MOUSEMOVE, EvMouseMove),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDown),
  EV_MESSAGE(kQueryDropObject, EvQueryDropObject),
  EV_MESSAGE(WM_DROPFILES, EvDropFiles),
  EV_MESSAGE(WM_DRAWITEM, EvDrawItem),
  EV_MESSAGE(WM_TIMER, EvTimer),
  EV_COMMAND_FORWARD(CmAny),
END_RESPONSE_TABLE;

Toolbar::Toolbar(TSmartMenuWin* owner, bool absolute, bool horizontal)
    : TFrameWindow(owner, ""), Owner(owner), Horizontal(horizontal) {
  if (!ToolbarPlacement.loaded) LoadToolbarPlacement(Profile(), ToolbarPlacement);
  // Must be set before ReferenceRect is called below, which chooses the work area or the owner by
  // it.
  Absolute = absolute ? 1 : 0;
  // Made hidden and shown by its placement without activation: the window it serves stays the
  // active one.
  Attr.Style = kToolbarStyle & ~WS_VISIBLE;
  const TPoint16 client = ToolbarClientSize(horizontal);
  RECT r{0, 0, client.x, client.y};
  // Turns the wanted client size into the outer size, so that the border does not take room from
  // the buttons.
  AdjustWindowRect(&r, kToolbarStyle, FALSE);
  Attr.W = r.right - r.left;
  Attr.H = r.bottom - r.top;
  int origin;
  TPoint16* pos;
  const TRect16 ref = ReferenceRect(origin, pos);
  const TPoint16 anchor = AnchorOf(ref, origin);
  // The stored position is an offset from the anchor corner, not a screen point: with the anchor
  // at (1920, 0) and an offset of (-200, 10) the window starts at (1720, 10).
  Attr.X = anchor.x + pos->x;
  Attr.Y = anchor.y + pos->y;
}

Toolbar::~Toolbar() {
  for (TBMPButton* b : Buttons) delete b;
}

void Toolbar::GetWindowClass(WNDCLASSEXA& wc) const {
  TFrameWindow::GetWindowClass(wc);
  // A system colour index plus one stands for a brush here, so there is none to free.
  // EvActivateApp changes this class value later.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_ACTIVECAPTION + 1));
  wc.hIcon = wc.hIconSm = nullptr;
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
}

void Toolbar::SetupWindow() {
  TFrameWindow::SetupWindow();
  for (int i = 0; i < kToolbarButtonCount; ++i)
    Buttons.push_back(new TBMPButton(HWindow, ToolbarButtons[i].command, ToolbarButtons[i].bitmap,
                                     ToolbarButtonCell(i, Horizontal)));
  DragAcceptFiles(HWindow, TRUE);
  // Dragged files are the main window's: it opens them all.
  if (auto* main = dynamic_cast<TSmartMenuWin*>(MainWindowObject())) DropTarget = TDropTarget::Register(main, HWindow);
}

void Toolbar::CleanupWindow() {
  // The timer and the file-drop registration are tied to HWindow, so they are ended while the
  // handle is still valid, before the base cleans up.
  StopTimer();
  DragAcceptFiles(HWindow, FALSE);
  if (DropTarget) DropTarget->Revoke();
  DropTarget = nullptr;
  TFrameWindow::CleanupWindow();
}

HWND Toolbar::OwnerHandle() const { return Owner ? Owner->GetHandle() : nullptr; }

// Besides the rectangle it hands out a copy of the stored corner and a pointer to the live stored
// offset. A caller that changes the corner must therefore store it itself, as Drag does. Without
// an owner window the work-area pair is used even in owner mode.
TRect16 Toolbar::ReferenceRect(int& origin, TPoint16*& pos) const {
  HWND owner = OwnerHandle();
  if (Absolute || !owner) {
    origin = ToolbarPlacement.absoluteOrigin;
    pos = &ToolbarPlacement.absolutePos;
    return {WorkArea.left, WorkArea.top, WorkArea.right, WorkArea.bottom};
  }
  origin = ToolbarPlacement.relativeOrigin;
  pos = &ToolbarPlacement.relativePos;
  return WindowRect16(owner);
}

void Toolbar::PlaceToolbar() {
  if (!HWindow) return;
  // Each placement starts from no flags, which also ends the popped-out state; ClampToolbar then
  // reports the edges anew.
  EdgeFlags = 0;
  int origin;
  TPoint16* pos;
  const TRect16 ref = ReferenceRect(origin, pos);
  const TPoint16 anchor = AnchorOf(ref, origin);
  const TRect16 now = WindowRect16(HWindow);
  // Only the window gets the clamped place. The stored offset stays as it was, so a toolbar pushed
  // in by a small work area returns to its old place when there is room again.
  const TToolbarPlace p =
      ClampToolbar(anchor.x + pos->x, anchor.y + pos->y, now.right - now.left, now.bottom - now.top, WorkArea);
  EdgeFlags = p.edges;
  UINT flags = SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER;
  if (!IsWindowVisible(HWindow)) flags |= SWP_SHOWWINDOW;
  // The call is skipped when the window is visible and already in place. A hidden window is shown
  // here even if it need not move.
  if (p.x != now.left || p.y != now.top || (flags & SWP_SHOWWINDOW)) SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, flags);
}

void Toolbar::SetPlacementMode(bool absolute) {
  Absolute = absolute ? 1 : 0;
  PlaceToolbar();
}

void Toolbar::StartTimer(UINT id, UINT ms) {
  // There is one slot for the running timer, so a new one replaces the old. Its id is either
  // kPopTimerId or the command id of the pressed button; 0 in ToolbarTimer means none.
  StopTimer();
  if (SetTimer(HWindow, id, ms, nullptr)) ToolbarTimer = id;
}

void Toolbar::StopTimer() {
  if (ToolbarTimer && HWindow) KillTimer(HWindow, ToolbarTimer);
  ToolbarTimer = 0;
}

// Button clicks and every other command go to the owner; the menu button's own id does not.
void Toolbar::CmAny(UINT id) {
  if (id < static_cast<UINT>(kFirstPrivateCommand)) PostCommand(OwnerHandle(), id);
}

LRESULT Toolbar::EvSysCommand(WPARAM wp, LPARAM lp) {
  HWND owner = OwnerHandle();
  if (!owner) return DefaultProcessing();
  // The owner is made active before the command is posted, so it handles the command as the active
  // window.
  SetActiveWindow(owner);
  PostMessageA(owner, WM_SYSCOMMAND, wp, lp);
  return 0;
}

LRESULT Toolbar::EvKeyDown(WPARAM wp, LPARAM lp) {
  HWND owner = OwnerHandle();
  if (!owner) return DefaultProcessing();
  PostMessageA(owner, WM_KEYDOWN, wp, lp);
  return 0;
}

// While the toolbar is active its owner's caption stays drawn active.
LRESULT Toolbar::EvActivate(WPARAM wp, LPARAM) {
  LRESULT r = DefaultProcessing();
  HWND owner = OwnerHandle();
  if (LOWORD(wp) != WA_INACTIVE) {
    // WM_NCACTIVATE changes only how the caption is drawn. OwnerCaptionActive records that this
    // was done here, so that deactivation undoes it just once and only then; a minimised owner is
    // left alone.
    if (!OwnerCaptionActive && owner && !IsIconic(owner)) {
      SendMessageA(owner, WM_NCACTIVATE, TRUE, 0);
      OwnerCaptionActive = 1;
    }
  } else if (OwnerCaptionActive) {
    if (owner) SendMessageA(owner, WM_NCACTIVATE, FALSE, 0);
    OwnerCaptionActive = 0;
  }
  return r;
}

// The grip shows the caption colour of the program's state.
LRESULT Toolbar::EvActivateApp(WPARAM wp, LPARAM) {
  const int colour = wp ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION;
  // The grip is painted by the background erase, so the class brush is changed first and the grip
  // then invalidated with erasing on.
  SetClassLongPtrA(HWindow, GCLP_HBRBACKGROUND, static_cast<LONG_PTR>(colour + 1));
  const TRect16 g = ToolbarGrip(Horizontal);
  RECT grip{g.left, g.top, g.right, g.bottom};
  InvalidateRect(HWindow, &grip, TRUE);
  return 0;
}

// The mouse at a screen edge brings a toolbar hidden there out.
LRESULT Toolbar::EvMouseMove(WPARAM, LPARAM) {
  const TRect16 r = WindowRect16(HWindow);
  int x = r.left, y = r.top;
  if (!PopOutPlace(EdgeFlags, Cursor(), r.right - r.left, r.bottom - r.top, WorkArea, x, y)) return 0;
  EdgeFlags |= EdgePoppedOut;
  SetWindowPos(HWindow, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOZORDER);
  // A timer already running may be that of a held button, and StartTimer would cancel its menu.
  // EvTimer starts the pop timer itself after a button's timer has fired.
  if (!ToolbarTimer) StartTimer(kPopTimerId, kPopTimerMs);
  return 0;
}

LRESULT Toolbar::EvLButtonDown(WPARAM, LPARAM lp) {
  POINT click{(short)LOWORD(lp), (short)HIWORD(lp)};
  ClientToScreen(HWindow, &click);
  Drag(click);
  return 0;
}

namespace {
// The drag's feedback, drawn on the screen so that drawing it twice erases it.
void DrawFeedback(HDC dc, TPoint16 q, int w, int h, TPoint16 anchor) {
  Rectangle(dc, q.x, q.y, q.x + w, q.y + h);
  MoveToEx(dc, q.x, q.y, nullptr);
  LineTo(dc, anchor.x, anchor.y);
  // The right and bottom bounds are exclusive, so -4 and +5 give a circle 9 pixels wide centred on
  // the anchor.
  Ellipse(dc, anchor.x - 4, anchor.y - 4, anchor.x + 5, anchor.y + 5);
}
}  // namespace

// Moves the toolbar with the mouse until the button is released; the nearest corner of the
// reference rectangle (work area or owner) becomes its anchor.
void Toolbar::Drag(POINT click) {
  SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  int origin;
  TPoint16* pos;
  const TRect16 ref = ReferenceRect(origin, pos);
  const TRect16 r = WindowRect16(HWindow);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // The distance from the pointer to the toolbar's corner stays fixed during the drag. With the
  // corner at (100, 50) and the click at (110, 54) it is (-10, -4), so a pointer at (300, 200)
  // puts the corner at (290, 196).
  const TPoint16 rel{r.left - click.x, r.top - click.y};
  TPoint16 q{r.left, r.top};
  TWindowDC screen(nullptr);
  TSelectedObject brush(screen, GetStockObject(NULL_BRUSH));
  TSelectedObject pen(screen, GetStockObject(WHITE_PEN));
  const int oldRop = SetROP2(screen, R2_NOT);
  bool drawn = false;
  SetCapture(HWindow);
  for (;;) {
    MSG m;
    // Takes only mouse moves and left-button messages of this window; timer messages and other
    // input wait in the queue until the drag ends.
    if (!PeekMessageA(&m, HWindow, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
      if (GetCapture() != HWindow) break;  // taken away (another window, a menu)
      // The wait ends after 50 ms even without mouse input, so that a lost capture is noticed.
      MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_MOUSE, MWMO_INPUTAVAILABLE);
      continue;
    }
    // The old outline must be erased with the same q and origin it was drawn with, so before
    // either changes.
    if (drawn) DrawFeedback(screen, q, w, h, AnchorOf(ref, origin));
    drawn = false;
    if (m.message == WM_LBUTTONUP) break;
    // Under capture the pointer can be left of or above the client area. The cast to short keeps
    // the sign: -5 arrives as 0xFFFB and would otherwise read as 65531.
    POINT p{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
    ClientToScreen(HWindow, &p);
    q = {rel.x + p.x, rel.y + p.y};
    origin = NearerAnchor(ref, origin, q);
    DrawFeedback(screen, q, w, h, AnchorOf(ref, origin));
    drawn = true;
  }
  // Reached with an outline still on the screen only when the capture was lost. The drag is not
  // cancelled then: the last place is kept and stored like that of a normal release.
  if (drawn) DrawFeedback(screen, q, w, h, AnchorOf(ref, origin));
  SetROP2(screen, oldRop);
  if (GetCapture() == HWindow) ReleaseCapture();
  SetWindowPos(HWindow, nullptr, q.x, q.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  // Offset and corner are stored together, since one means nothing without the other: with q.x at
  // 1700 and the anchor at 1920 the offset is -220. The condition that picks the corner must match
  // the one in ReferenceRect, which chose pos.
  const TPoint16 anchor = AnchorOf(ref, origin);
  *pos = {q.x - anchor.x, q.y - anchor.y};
  (Absolute || !OwnerHandle() ? ToolbarPlacement.absoluteOrigin : ToolbarPlacement.relativeOrigin) = origin;
  PlaceToolbar();
}

LRESULT Toolbar::EvRButtonDown(WPARAM, LPARAM lp) {
  POINT p{(short)LOWORD(lp), (short)HIWORD(lp)};
  ClientToScreen(HWindow, &p);
  // The owner gets this as a right click outside its client area, so the point is passed in screen
  // coordinates.
  if (HWND owner = OwnerHandle()) SendMessageA(owner, WM_NCRBUTTONDOWN, HTNOWHERE, MAKELPARAM(p.x, p.y));
  return 0;
}

LRESULT Toolbar::EvQueryDropObject(WPARAM wp, LPARAM lp) {
  HWND owner = OwnerHandle();
  return owner ? SendMessageA(owner, kQueryDropObject, wp, lp) : 0;
}

// Files dropped here open in the main window, all of them.
LRESULT Toolbar::EvDropFiles(WPARAM wp, LPARAM) {
  HDROP h = reinterpret_cast<HDROP>(wp);
  TDroppedFiles drop;
  drop.ctrl = (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
  ReadDroppedNames(reinterpret_cast<HGLOBAL>(h), &drop);
  // Releases the memory behind the drop handle, so the names must have been read before.
  DragFinish(h);
  if (auto* main = dynamic_cast<TSmartMenuWin*>(MainWindowObject());
      main && (!drop.names.empty() || !drop.notHeld.empty()))
    main->HandleDrop(drop);
  return 0;
}

// A button drawn; a button pressed starts the timer of its pull-down menu, one released stops
// it (a click then is an ordinary click).
LRESULT Toolbar::EvDrawItem(WPARAM, LPARAM lp) {
  const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lp);
  for (TBMPButton* b : Buttons)
    if (b->Handle() == d->hwndItem) b->Draw(*d);
  // Redraws for focus or for the whole button leave the timer alone; only a change of the pressed
  // state goes on.
  if (d->CtlID == 0 || !(d->itemAction & ODA_SELECT)) return TRUE;
  StopTimer();
  // The button's command id serves as timer id, from which EvTimer finds the row again. Ids from
  // kFirstPrivateCommand on get 1 ms, so their menu opens practically at once; a PulldownDelay of
  // 0 turns off the menus of all buttons.
  if (Settings.PulldownDelay != 0 && (d->itemState & ODS_SELECTED))
    StartTimer(d->CtlID, d->CtlID >= static_cast<UINT>(kFirstPrivateCommand) ? 1 : Settings.PulldownDelay);
  else if (EdgeFlags & EdgePoppedOut)
    StartTimer(kPopTimerId, kPopTimerMs);
  return TRUE;
}

LRESULT Toolbar::EvTimer(WPARAM wp, LPARAM) {
  if (wp == kPopTimerId) {
    // While the toolbar is to stay out or a menu is open, the timer is left running and asks again
    // at the next tick. Otherwise PlaceToolbar puts it back at its stored place.
    if ((EdgeFlags & EdgePoppedOut) && StaysPoppedOut(Cursor(), WindowRect16(HWindow))) return 0;
    if (EdgeFlags & EdgeMenuOpen) return 0;
    StopTimer();
    PlaceToolbar();
    return 0;
  }
  // A window timer repeats, so it is stopped before the menu opens. The pop timer is restarted
  // before Pulldown because the menu runs its own message loop.
  StopTimer();
  if (EdgeFlags & EdgePoppedOut) StartTimer(kPopTimerId, kPopTimerMs);
  const int row = ToolbarButtonOf(static_cast<int>(wp));
  if (row >= 0) Pulldown(row);
  return 0;
}

namespace {
HMENU FirstPopupOf(const char* name, HMENU& loaded) {
  // The caller gets two menus to destroy: the copy returned and the resource menu in loaded, which
  // may be set even when null is returned.
  loaded = LoadMenuA(GetModuleHandleA(nullptr), name);
  HMENU first = loaded ? GetSubMenu(loaded, 0) : nullptr;
  return first ? CopyPopup(first) : nullptr;
}

HMENU RecentFilesMenu() {
  HMENU m = CreatePopupMenu();
  char text[64] = "";
  LoadText(1592, text, sizeof text);
  AppendMenuA(m, MF_STRING | MF_GRAYED | MF_DISABLED, CM_INCLUDEDDOC, text);
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  // The command id carries the slot number, not the line in the menu: with slot 1 empty, slot 2
  // still gets CM_RECENTFIRST + 2.
  for (int slot = 0; slot < TRecentFiles::kSlots; ++slot)
    if (!RecentFiles[slot].empty()) AppendMenuA(m, MF_STRING, CM_RECENTFIRST + slot, RecentFiles[slot].c_str());
  return m;
}

// The close menu's entries and then the pictures, the topmost first (entry n is id 1280 + n
// counted from the bottom, as in the Window popup).
void AppendCloseList(HMENU m) {
  const std::vector<TListEntry> list = OwnWindowList(false);
  for (size_t n = 0; n < list.size(); ++n) {
    const UINT id = CM_CLOSELISTFIRST + static_cast<UINT>(n);
    // The first entry goes to the end and each later one in front of its predecessor: a list A, B,
    // C is shown as C, B, A, while A keeps the lowest id.
    if (n == 0)
      AppendMenuA(m, MF_STRING, id, list[n].text.c_str());
    else
      InsertMenuA(m, id - 1, MF_BYCOMMAND | MF_STRING, id, list[n].text.c_str());
  }
}
}  // namespace

void Toolbar::Pulldown(int row) {
  const TToolbarButtonSpec& b = ToolbarButtons[row];
  HWND owner = OwnerHandle();
  HWND main = MainWindowHandle();
  if (!owner || (b.needsPicture && owner == main)) return;
  const TPoint16 at = PulldownPlace(WindowRect16(HWindow), row, Horizontal);
  HMENU loaded = nullptr, popup = nullptr;
  switch (b.pulldown) {
    case TPulldown::None:
      return;
    case TPulldown::RecentFiles:
      popup = RecentFilesMenu();
      break;
    case TPulldown::CloseList:
      popup = FirstPopupOf(Settings.Japanese ? "CLOSE_MENUJ" : "CLOSE_MENU", loaded);
      if (popup) AppendCloseList(popup);
      break;
    case TPulldown::Zoom:
      popup = FirstPopupOf("ZOOM_MENU", loaded);
      break;
    case TPulldown::OwnerMenu: {
      // The answer is a pointer to the menu's name packed in the message result. If the owner has
      // none, the main window is asked, then a fixed menu is used.
      auto name = reinterpret_cast<const char*>(SendMessageA(owner, UM_GETMENUNAME, 0, 0));
      if (!name && main) name = reinterpret_cast<const char*>(SendMessageA(main, UM_GETMENUNAME, 0, 0));
      if (!name) name = Settings.Japanese ? "MENU_2J" : "MENU_2";
      loaded = LoadMenuA(GetModuleHandleA(nullptr), name);
      if (loaded) popup = CopyPopup(loaded);
      break;
    }
  }
  if (popup) {
    // TrackPopupMenu returns only when the menu closes, and timer messages still arrive meanwhile.
    // The flag keeps EvTimer from putting the toolbar back under the open menu.
    EdgeFlags |= EdgeMenuOpen;
    // The owner is the menu's window, so the chosen command goes straight to it and not through
    // CmAny.
    TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(popup);
    EdgeFlags &= ~EdgeMenuOpen;
  }
  if (loaded) DestroyMenu(loaded);
  // Setting the focus to a window that already has it does nothing; dropping it first makes the
  // owner receive WM_SETFOCUS in that case too.
  SetFocus(nullptr);
  SetFocus(owner);
}

Toolbar* CreateToolbar(TSmartMenuWin* owner, bool againstWorkArea, bool horizontal) {
  Toolbar* t = new Toolbar(owner, againstWorkArea, horizontal);
  if (!t->Create()) {
    delete t;
    return nullptr;
  }
  // The window was created hidden, so this call is what shows it, at its clamped place and without
  // activating it.
  t->PlaceToolbar();
  return t;
}

// The window goes first, while the object still takes its messages, so that its clean-up runs
// (it revokes the drop target and stops the timer).
void DestroyToolbar(Toolbar* toolbar) { TWindow::SafeDelete(toolbar); }

void PlaceToolbar(Toolbar* toolbar, bool againstWorkArea) {
  if (toolbar) toolbar->SetPlacementMode(againstWorkArea);
}

void ResetToolbarPlacement() { ResetToolbarPlacement(ToolbarPlacement); }

/*
 * Shows a folder's pictures and archives as a grid of cells and opens the one the user picks. The
 * caption holds the folder's pattern and is the source for both the listing and the catalog file's
 * path. UpdateCatalog lends Items to ScanCatalog and sorts what comes back; Grid and Scroller then
 * turn indexes into places for painting, clicks and keys. Scans and opens let messages through
 * while they are on the stack, so Scanning, Opening, ClosePending and RescanPending put off
 * whatever must not happen in between.
 */
#include "TOXCatalogWin.h"

#include <cstdio>
#include <new>
#include <vector>

#include "CatalogFont.h"
#include "CatalogScanWin.h"
#include "CtlgProgWin.h"
#include "GdiScope.h"
#include "LoadError.h"
#include "Messages.h"
#include "OpenCore.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "PathName.h"
#include "PreviewCore.h"
#include "ScreenMetrics.h"
#include "ScrollKeys.h"
#include "Settings.h"
#include "TPictureWin.h"  // AutoResize, CascadeStep
#include "Texts.h"
#include "catalogitemWin.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(TOXCatalogWin, TSmartMenuWin)
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_LBUTTONDBLCLK, EvLButtonDblClk),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_MESSAGE(UM_SETTINGSCHANGED, EvSettingsChanged),
  EV_COMMAND(CM_FILECLOSE, CmClose),
  EV_COMMAND(CM_FILESAVEAS, CmSave),
  EV_COMMAND(CM_CTLGUPDATE, CmUpdate),
  EV_COMMAND_RANGE(CM_CTLGPICTURES, CM_CTLGARCHIVES, CmView),
  EV_COMMAND_RANGE(CM_CTLGSORTNAME, CM_CTLGSORTDATE, CmSort),
  // The program-wide commands are the base's (TProgramWin); those of a picture mean nothing here.
END_RESPONSE_TABLE;

namespace {
constexpr DWORD kStyle = WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE;

// Built afresh for each load, scan and save, so changed settings take effect at the next one.
CatalogOptions Options() {
  CatalogOptions o;
  o.thumbnailColor = Settings.ThumbnailColor;
  o.displayBits = Screen.DisplayBits;
  o.lead = SystemLeadByte;
  return o;
}

// The system functions use the WINAPI calling convention, which on 32-bit Windows does not fit the
// plain NameCompare pointer; these two wrappers bridge that.
int CaseBlind(const char* a, const char* b) { return lstrcmpiA(a, b); }
int CaseSensitive(const char* a, const char* b) { return lstrcmpA(a, b); }

// The scan's window side: the progress window with its Stop button and the preview loader.
class TScanHost : public CatalogScanHost {
 public:
  TScanHost(int cellWidth, int cellHeight, int textHeight)
      : CellWidth(cellWidth), CellHeight(cellHeight), TextHeight(textHeight) {}
  // Covers a scan that is left without End; after End the pointer is null and nothing happens.
  ~TScanHost() override { delete Window; }

  // The active window is noted before the progress window appears, since End gives the activation
  // back to it. If the window cannot be made, the scan runs on without display or Stop button, and
  // the other methods check for null.
  void Begin(size_t) override {
    Active = GetActiveWindow();
    Window = new (std::nothrow) CtlgProgWin(MainWindowObject(), CellWidth, CellHeight, TextHeight);
    if (Window && !Window->Create()) {
      delete Window;
      Window = nullptr;
    }
    if (Window) {
      ShowWindow(Window->GetHandle(), SW_SHOWNOACTIVATE);
      UpdateWindow(Window->GetHandle());
    }
  }
  int Preview(const std::string& path, TDib* preview) override {
    // A new receiver for each file starts with a fresh total and a fresh gate. It accepts a null
    // window and then answers 0, so the load is not stopped.
    CtlgProgres receiver(Window);
    return LoadPreview(path.c_str(), 64, 64, preview, &receiver);
  }
  void PictureMade(const catalogitem& item) override {
    if (Window) Window->ShowItem(item);
  }
  void Advance(size_t done, size_t count) override {
    if (Window) Window->ScanBar(static_cast<long>(done), static_cast<long>(count));
    PumpScanMessages();  // Stop must be pressable between files too
  }
  bool StopRequested() override { return Window && Window->Stopped(); }
  void End() override {
    if (!Window) return;
    Window->SavePlace();
    // Both the place and the activation have to be read while the window still exists.
    const bool wasActive = GetActiveWindow() == Window->GetHandle();
    delete Window;
    Window = nullptr;
    // A click on Stop activated the scan window, and its going hands the activation to its
    // owner, the minimised main window: it goes back to where the user was.
    if (wasActive && Active && IsWindow(Active)) SetActiveWindow(Active);
  }

 private:
  int CellWidth, CellHeight, TextHeight;
  CtlgProgWin* Window = nullptr;
  HWND Active = nullptr;  // the active window when the scan began
};

// A device context of the window with the catalog font selected for as long as it lives.
class TFontDC {
 public:
  TFontDC(HDC dc, unsigned dpi) : Dc(dc), Font(CreateCatalogFont(dpi)) {
    if (Font) Old = SelectObject(Dc, Font);
  }
  // A font must not be deleted while it is selected, so the old one goes back first. The device
  // context itself belongs to the caller and has to outlive this object.
  ~TFontDC() {
    if (Old) SelectObject(Dc, Old);
    if (Font) DeleteObject(Font);
  }

 private:
  HDC Dc;
  HFONT Font;
  HGDIOBJ Old = nullptr;
};
}  // namespace

// The order matters. The caption and Directory come first because loading and scanning read them;
// the cells are measured before the scan because its window is sized by them; the catalog file is
// loaded before the scan so that unchanged items are reused. StartPlacement comes last: it needs
// the final columns and the rectangle a catalog file may have left in Attr. There is no window
// handle yet, so the methods called here must do without one.
TOXCatalogWin::TOXCatalogWin(TWindow* parent, const char* directory) : TSmartMenuWin(parent, "") {
  const std::string pattern = CatalogPattern(directory);
  SetCaption(pattern.c_str());
  Directory = pattern.substr(0, NamePartOffset(pattern.c_str()));
  Attr.Style = kStyle;
  WindowFlags |= AutoResize | WantsToolbar;
  if (Settings.DisplayMenuBar == 2) {
    WindowFlags |= MenuShown;
    AssignMenu(MenuResourceName());
  }
  MeasureCells();
  LoadCatalogFile();
  UpdateCatalog();
  Grid.columns = Grid.StartColumns(WorkArea.right - WorkArea.left);
  TPlacement p = StartPlacement();
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

TOXCatalogWin::~TOXCatalogWin() = default;

const char* TOXCatalogWin::MenuResourceName() { return Settings.Japanese ? "MENU_CTLGJ" : "MENU_CTLG"; }

void TOXCatalogWin::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  Scroller.XLine = Scroller.YLine = 8;
  Layout();
}

// Only a catalog that already has a file is saved on the way out; closing a folder that never had
// one does not create it.
void TOXCatalogWin::CleanupWindow() {
  // The last chance while the window's rectangle is still there to be stored.
  if (Exists && Modified) Save(true);
  TSmartMenuWin::CleanupWindow();
}

void TOXCatalogWin::MeasureCells() {
  char sample[32];
  LoadText(IDS_FILENAMESAMPLE, sample, sizeof sample);
  // These values stand if no device context can be had, so the text height is not zero.
  SIZE size{0, 16};
  if (TMemoryDC dc(nullptr); dc) {
    TFontDC font(dc, WindowDpi());
    GetTextExtentPoint32A(dc, sample, lstrlenA(sample), &size);
  }
  // ForText makes a whole new grid, so the columns and the visible count are carried over by hand.
  // A settings change would otherwise empty the view.
  const int columns = Grid.columns, visible = Grid.visible;
  Grid = CatalogGrid::ForText(size.cx, size.cy);
  Grid.columns = columns;
  Grid.visible = visible;
  TextHeight = size.cy;
}

void TOXCatalogWin::LoadCatalogFile() {
  CatalogContents c = LoadCatalog(CatalogPath(GetTitle()).c_str(), Options());
  if (!c.found) return;
  Items = std::move(c.items);
  Exists = true;
  Modified = false;
  if (c.hasRect) {
    // A stored rectangle takes the place of automatic sizing; StartPlacement then reads it from
    // Attr.
    WindowFlags &= ~AutoResize;
    Attr.X = c.rect.left;
    Attr.Y = c.rect.top;
    Attr.W = c.rect.width;
    Attr.H = c.rect.height;
  }
}

// Answers false when a scan is already running, which can happen because the scan lets messages
// through. The request is then remembered and posted when the running scan ends, however many came
// in.
bool TOXCatalogWin::UpdateCatalog() {
  if (Scanning) {
    RescanPending = true;
    return false;
  }
  Scanning = true;
  HoldQueue();
  // The scan owns the items from here on. Items, the visible count and the selection are emptied
  // together, so that a paint, click or key arriving during the scan finds no cell to touch.
  CatalogList old = std::move(Items);
  Items.clear();
  Grid.visible = 0;
  Selection = -1;
  if (HWindow) {
    Layout();
    InvalidateRect(HWindow, nullptr, TRUE);
    UpdateWindow(HWindow);
  }
  TScanHost host(Grid.cellWidth, Grid.cellHeight, TextHeight);
  CatalogScanResult r =
      ScanCatalog(std::move(old), ListCatalogDirectory(GetTitle()), Directory, host, Options());
  Items = std::move(r.items);
  if (r.modified) Modified = true;
  Sort();
  Scanning = false;
  ReleaseQueue();
  // Posted rather than called, so that this call is off the stack first. A close goes before a
  // rescan, which would be wasted on a window about to go.
  if (HWindow && ClosePending) {
    PostMessageA(HWindow, WM_CLOSE, 0, 0);
  } else if (HWindow && RescanPending) {
    RescanPending = false;
    PostCommand(HWindow, CM_CTLGUPDATE);
  }
  return true;
}

void TOXCatalogWin::Sort() {
  CatalogCompare compare{CaseBlind, CaseSensitive, SystemLeadByte};
  // Items past the visible count stay in the list, so that hiding a kind of file does not drop it
  // from the catalog when it is saved.
  Grid.visible = Items.empty() ? 0 : static_cast<int>(SortCatalog(Items, ViewMask, SortMode, compare));
}

// An automatic window is sized around the grid near the work area's corner, an existing one keeps
// its rectangle, and one not yet made uses Attr.
TPlacement TOXCatalogWin::StartPlacement() {
  TPlacement p;
  if (WindowFlags & AutoResize) {
    const CatalogSize s = GridClientSize(Grid);
    RECT r{0, 0, s.width, s.height};
    AdjustWindowRectEx(&r, kStyle & ~(WS_VSCROLL | WS_HSCROLL), (WindowFlags & MenuShown) != 0, 0);
    p = {WorkArea.left + CascadeStep, WorkArea.top + CascadeStep, r.right - r.left, r.bottom - r.top};
  } else if (HWindow) {
    RECT r;
    GetWindowRect(HWindow, &r);
    p = {r.left, r.top, r.right - r.left, r.bottom - r.top};
  } else {
    p = {Attr.X, Attr.Y, Attr.W, Attr.H};
  }
  p = FitCatalogWindow(p, WorkAreaFor(p), Screen.VScrollWidth, Screen.HScrollHeight);
  // EvSize compares against these to tell the program's own sizing from the user's, so they must
  // be set before the window takes the new size.
  LastWidth = p.w;
  LastHeight = p.h;
  return p;
}

// Adding the bar back makes the column count independent of whether the bar shows: 603 pixels with
// a 17-pixel bar count as 620, the same as without it. Otherwise the bar's appearing could take a
// column away and change the very height that made it appear.
int TOXCatalogWin::UsableWidth() const {
  RECT c;
  GetClientRect(HWindow, &c);
  // The window's width inside its frame: the client area and a vertical bar when it shows.
  return c.right + (Scroller.HasVScrollBar() ? Screen.VScrollWidth : 0);
}

// Setting the range can show or hide the scroll bar, which resizes the client area and can lead
// back here through EvSize; InLayout stops that round. Columns come first because the content
// height depends on them. For content of 900 pixels in a client area of 600 the range is 300;
// content that fits gives 0.
void TOXCatalogWin::Layout() {
  if (!HWindow || InLayout) return;
  InLayout = true;
  const int columns = Grid.ColumnsFor(UsableWidth());
  const bool changed = columns != Grid.columns;
  Grid.columns = columns;
  RECT c;
  GetClientRect(HWindow, &c);
  const long range = Grid.ContentHeight() - c.bottom;
  Scroller.SetRange(0, range > 0 ? range : 0);
  // Read again because the bar may have come or gone with the new range.
  GetClientRect(HWindow, &c);
  Scroller.SetPageSize(c.right, c.bottom);
  if (changed) InvalidateRect(HWindow, nullptr, TRUE);
  InLayout = false;
}

LRESULT TOXCatalogWin::EvPaint(WPARAM, LPARAM) {
  TPaintDC dc(HWindow);
  TSelectedPalette palette(dc, FixedPalette);
  if (FixedPalette) RealizePalette(dc);
  SetBkColor(dc, GetSysColor(COLOR_WINDOW));
  SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
  {
    TFontDC font(dc, WindowDpi());
    const int sy = static_cast<int>(Scroller.YPos), sx = static_cast<int>(Scroller.XPos);
    // Cells are placed in content coordinates, and the shifted origin maps them to the window. The
    // paint rectangle is in client coordinates, so the scroll position is added before comparing:
    // rows 0 to 100 scrolled by 300 meet the cells between 300 and 400.
    SetViewportOrgEx(dc, -sx, -sy, nullptr);
    int first = 0, last = 0;
    // Only the cells the paint rectangle meets.
    Grid.CellsMeeting(dc.PaintRect().top + sy, dc.PaintRect().bottom + sy, &first, &last);
    for (int i = first; i < last && i < static_cast<int>(Items.size()); ++i) {
      const CatalogRectI cell = Grid.Cell(i);
      if (cell.right <= dc.PaintRect().left + sx || cell.left >= dc.PaintRect().right + sx) continue;
      DrawCatalogItem(dc, *Items[i], cell.left, cell.top, Grid.cellWidth, Grid.cellHeight, TextHeight);
      if (i == Selection) DrawCatalogFrame(dc, cell.left, cell.top, Grid.cellWidth, Grid.cellHeight, kFrameSelected);
    }
  }
  return 0;
}

// Draws at once instead of invalidating, so that a selection moves without repainting the cells.
// An index outside the visible items is ignored, which lets callers pass -1.
void TOXCatalogWin::DrawFrame(int index, int kind) {
  if (!HWindow || index < 0 || index >= Grid.visible) return;
  TWindowDC dc(HWindow);
  if (!dc) return;
  SetViewportOrgEx(dc, -static_cast<int>(Scroller.XPos), -static_cast<int>(Scroller.YPos), nullptr);
  const CatalogRectI cell = Grid.Cell(index);
  DrawCatalogFrame(dc, cell.left, cell.top, Grid.cellWidth, Grid.cellHeight, static_cast<CatalogFrameKind>(kind));
}

// An index outside the visible items, such as a click beside the cells, leaves the selection as it
// was.
void TOXCatalogWin::Select(int index) {
  if (index < 0 || index >= Grid.visible) return;
  if (Selection >= 0 && Selection != index) DrawFrame(Selection, kFrameErase);
  Selection = index;
  DrawFrame(index, kFrameSelected);
}

void TOXCatalogWin::OpenItem(int index) {
  if (index < 0 || index >= Grid.visible || Scanning) return;
  Select(index);
  DrawFrame(index, kFrameOpening);
  // The path is built before the open, because messages let through meanwhile may start a rescan
  // that replaces Items; the selection is compared again afterwards for the same reason.
  const std::string path = Directory + Items[index]->name;
  // Opening lets messages through: closing waits until it is done.
  ++Opening;
  OpenByName(path.c_str(), 0);
  --Opening;
  if (Selection == index) {
    DrawFrame(index, kFrameErase);
    DrawFrame(index, kFrameSelected);
  }
  // If a scan is still running further up the stack, its end posts the close instead.
  if (ClosePending && Opening == 0 && !Scanning) PostMessageA(HWindow, WM_CLOSE, 0, 0);
}

void TOXCatalogWin::ScrollIntoView(int index) {
  const CatalogRectI cell = Grid.Cell(index);
  RECT c;
  GetClientRect(HWindow, &c);
  Scroller.ScrollTo(ScrollToShow(Scroller.XPos, c.right, cell.left, cell.right),
                    ScrollToShow(Scroller.YPos, c.bottom, cell.top, cell.bottom));
}

// The coordinates are signed: a low word of 65535 means -1, not a point far to the right.
// UsableWidth is the same width Layout counts columns from, so the hit test agrees with what is
// drawn.
int TOXCatalogWin::IndexAt(LPARAM lp) const {
  const int x = static_cast<short>(LOWORD(lp)) + static_cast<int>(Scroller.XPos);
  const int y = static_cast<short>(HIWORD(lp)) + static_cast<int>(Scroller.YPos);
  return Grid.HitTest(x, y, UsableWidth());
}

LRESULT TOXCatalogWin::EvLButtonDown(WPARAM, LPARAM lp) {
  Select(IndexAt(lp));
  return DefaultProcessing();
}

LRESULT TOXCatalogWin::EvLButtonDblClk(WPARAM, LPARAM lp) {
  OpenItem(IndexAt(lp));
  return 0;
}

// Return with nothing selected passes -1, which OpenItem turns away. A negative target means that
// the arrow leads nowhere, and the selection stays.
LRESULT TOXCatalogWin::EvKeyDown(WPARAM wp, LPARAM) {
  CatalogKey key;
  switch (wp) {
    case VK_RETURN: OpenItem(Selection); return 0;
    case VK_LEFT: key = CatalogKey::Left; break;
    case VK_RIGHT: key = CatalogKey::Right; break;
    case VK_UP: key = CatalogKey::Up; break;
    case VK_DOWN: key = CatalogKey::Down; break;
    // Page Up, Page Down, Home and End scroll the grid (which has no horizontal range).
    default: return ScrollByKey(Scroller, wp, Scroller.YLine) ? 0 : DefaultProcessing();
  }
  const int target = ArrowTarget(key, Selection, Grid.visible, Grid.columns);
  if (target >= 0) {
    Select(target);
    ScrollIntoView(target);
  }
  return 0;
}

LRESULT TOXCatalogWin::EvSize(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvSize(wp, lp);
  // An icon's client area says nothing about the columns, so the layout waits until the window is
  // restored.
  if (wp == SIZE_MINIMIZED || (WindowFlags & MenuDropped)) return r;
  Layout();
  RECT w;
  GetWindowRect(HWindow, &w);
  // A size other than the one StartPlacement chose ends automatic sizing, and from then on Save
  // stores the window's rectangle.
  if (w.right - w.left != LastWidth || w.bottom - w.top != LastHeight) WindowFlags &= ~AutoResize;
  return r;
}

LRESULT TOXCatalogWin::EvClose(WPARAM, LPARAM) {
  if (Scanning || Opening) {
    // The scan or the open is still on the stack: the window closes when it is over.
    ClosePending = true;
    return 0;
  }
  // Copied now, because after DefaultProcessing the window is gone and the object, set to delete
  // itself, may be too. What follows must not touch members.
  const std::string caption = GetTitle();
  DefaultProcessing();  // the window goes (its clean-up saves a modified catalog)
  if (HWND next = FindOwnWindow(kFileClass)) PostMessageA(next, UM_ACTIVATED, 1, 0);
  AddHistory(caption.c_str());
  return 0;
}

LRESULT TOXCatalogWin::EvActivate(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvActivate(wp, lp);
  if (LOWORD(wp) != WA_INACTIVE) RealizeWindowPalette(FixedPalette, true);
  return r;
}

LRESULT TOXCatalogWin::EvPaletteChanged(WPARAM wp, LPARAM) {
  // The message also reaches the window whose palette change caused it; answering that one would
  // set off the next change, without end.
  if (Settings.DisplayUpdate == 0 || reinterpret_cast<HWND>(wp) == HWindow) return 0;
  RealizeWindowPalette(FixedPalette, false);
  return 0;
}

LRESULT TOXCatalogWin::EvInitMenuPopup(WPARAM wp, LPARAM) {
  HMENU popup = reinterpret_cast<HMENU>(wp);
  if (!popup || GetMenuItemCount(popup) <= 0) return 0;
  auto check = [popup](UINT id, bool on) {
    CheckMenuItem(popup, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
  };
  // The message carries only a menu handle, so the popup is recognised by its first item. Changing
  // the first item of one of these menus means changing the case here.
  switch (GetMenuItemID(popup, 0)) {
    case CM_CTLGPICTURES:
      check(CM_CTLGPICTURES, (ViewMask & 1) != 0);
      check(CM_CTLGARCHIVES, (ViewMask & 2) != 0);
      break;
    case CM_CTLGSORTNAME:
      // Counts on the three sort commands having consecutive ids in the order of CatalogSortMode,
      // as CmSort does.
      for (UINT id = CM_CTLGSORTNAME; id <= CM_CTLGSORTDATE; ++id)
        check(id, static_cast<int>(id - CM_CTLGSORTNAME) == SortMode);
      break;
    default:
      // The File popup's recent files, the Window popup's window list: the main window's.
      if (HWND main = MainWindowHandle()) SendMessageA(main, UM_MAININITMENU, wp, 0);
      break;
  }
  return 0;
}

// The font, and with it the cells, follow the display's resolution.
void TOXCatalogWin::OnDpiChanged(const RECT& suggested) {
  TSmartMenuWin::OnDpiChanged(suggested);
  EvSettingsChanged(0, 0);
}

// Cells can change size while the column count stays the same, in which case Layout does not
// repaint, so the window is invalidated here in any case.
LRESULT TOXCatalogWin::EvSettingsChanged(WPARAM, LPARAM) {
  MeasureCells();
  Layout();
  InvalidateRect(HWindow, nullptr, TRUE);
  return 0;
}

void TOXCatalogWin::CmClose() { PostMessageA(HWindow, WM_CLOSE, 0, 0); }

void TOXCatalogWin::Save(bool quiet) {
  if (Scanning) return;  // the list is the scan's until it ends
  CatalogRect rect;
  // Under automatic sizing no rectangle is stored, so the next opening sizes the window afresh.
  const bool withRect = !(WindowFlags & AutoResize) && HWindow;
  if (withRect) {
    // Its restored place, also while it is an icon (which lies off the screen on some systems).
    const TPlacement p = RestoredPlacement();
    rect = {static_cast<short>(p.x), static_cast<short>(p.y), static_cast<short>(p.w), static_cast<short>(p.h)};
  }
  const std::string path = CatalogPath(GetTitle());
  const CatalogSaveResult result = SaveCatalog(path.c_str(), withRect ? &rect : nullptr, Items, Options());
  if (result == kCatalogSaved) {
    Exists = true;
    Modified = false;
  } else if (result == kCatalogCannotOpen ? !(quiet && SaveRefused) : !quiet) {
    // A file that cannot be made is told once on the way out too; a write that failed only for
    // the Save the user gave.
    if (result == kCatalogCannotOpen) SaveRefused = true;
    char format[128], text[kPathBytes + 160];
    // The result code doubles as the id of its message, whose format takes the path.
    LoadText(result, format, sizeof format);
    std::snprintf(text, sizeof text, format, path.c_str());
    ShowCaution(text);
  }
}

void TOXCatalogWin::CmSave() { Save(false); }

// Columns start over from the work area's width, which decides the size of an automatic window.
// For a window the user has sized, Layout then replaces them with what fits its width.
void TOXCatalogWin::CmUpdate() {
  if (!UpdateCatalog()) return;
  Grid.columns = Grid.StartColumns(WorkArea.right - WorkArea.left);
  if (IsIconic(HWindow)) ShowWindow(HWindow, SW_RESTORE);
  if (WindowFlags & AutoResize) {
    const TPlacement p = StartPlacement();
    SetWindowPos(HWindow, nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  Layout();
  InvalidateRect(HWindow, nullptr, TRUE);
}

void TOXCatalogWin::CmView(UINT id) {
  // From 3, choosing pictures leaves 2, archives only; choosing it again gives 3. Both bits may be
  // off, and then no item is visible.
  ViewMask ^= id == CM_CTLGPICTURES ? 1 : 2;
  // Going through the update command also works during a scan: the request waits there as
  // RescanPending.
  PostCommand(HWindow, CM_CTLGUPDATE);
}

void TOXCatalogWin::CmSort(UINT id) {
  SortMode = static_cast<CatalogSortMode>(id - CM_CTLGSORTNAME);
  PostCommand(HWindow, CM_CTLGUPDATE);
}

void OpenCatalog(const char* directory) {
  // A relative name is taken from the current directory now: the window's caption, its scan
  // and the files it opens must not depend on where the current directory is later.
  char full[kPathBytes];
  const DWORD n = GetFullPathNameA(directory && *directory ? directory : ".", sizeof full, full, nullptr);
  // A result of the buffer's size or more is the length needed, not a path, so the name is then
  // used as given.
  const char* dir = n > 0 && n < sizeof full ? full : directory;
  // A folder has one catalog window: asked for again, the open one comes forward.
  const std::string caption = CatalogPattern(dir);
  // Windows of this class need not be catalogs, hence the cast; the caption then identifies the
  // folder, compared without case.
  for (HWND h = FindOwnWindow(kFileClass); h; h = FindNextOwnWindow(h, kFileClass)) {
    char title[kPathBytes + 8];
    if (!dynamic_cast<TOXCatalogWin*>(TWindow::FromHandle(h)) || !GetWindowTextA(h, title, sizeof title) ||
        lstrcmpiA(title, caption.c_str()) != 0)
      continue;
    if (IsIconic(h)) ShowWindow(h, SW_RESTORE);
    SetForegroundWindow(h);
    return;
  }
  // The constructor already loads and scans the folder, so this can take long, and messages are
  // handled meanwhile.
  TOXCatalogWin* w = new (std::nothrow) TOXCatalogWin(MainWindowObject(), dir);
  if (!w) return;
  w->SetAutoDelete(true);
  // Once made, the window deletes its object itself; if making it failed, that falls to this
  // function.
  if (!w->Create())
    delete w;
  else
    BringForwardIfClaimed(w->GetHandle());
}

namespace {
// Registers OpenCatalog during static initialisation, before main runs. The order among source
// files is not fixed then, so SetCatalogOpener must not depend on another file's constructed
// objects.
struct TCatalogOpenerInstaller {
  TCatalogOpenerInstaller() { SetCatalogOpener(OpenCatalog); }
} InstallCatalogOpener;
}  // namespace

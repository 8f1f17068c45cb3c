/*
 * Holds what the program's windows share: screen measures, the fixed palette, the interface font
 * and a claim on the foreground, with functions to find and message its own windows. MeasureScreen
 * fills Screen and WorkArea; it has to run before the placement functions, which use WorkArea as
 * their fallback. Window searches walk the top-level windows in Z order, match by process and
 * class-name prefix, and find nothing while there is no main window.
 */
#include "OwnWindows.h"

#include <cstdlib>
#include <cstring>

#include "FixedPalette.h"
#include "GdiScope.h"
#include "TApplication.h"
#include "Texts.h"
#include "resource.h"

TWindow* MainWindowObject() {
  TApplication* app = TApplication::Current();
  return app ? app->GetMainWindow() : nullptr;
}

void ShowError(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK | MB_ICONINFORMATION); }

HWND MainWindowHandle() {
  TWindow* w = MainWindowObject();
  return w ? w->GetHandle() : nullptr;
}

namespace {
// data carries the vector ListMonitors is filling. Returning TRUE even after a failed query keeps
// the enumeration going, so only that monitor is left out.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoA(monitor, &info)) {
    const RECT& s = info.rcMonitor;
    const RECT& w = info.rcWork;
    reinterpret_cast<std::vector<TMonitorArea>*>(data)->push_back(
        {{(int)s.left, (int)s.top, (int)s.right, (int)s.bottom},
         {(int)w.left, (int)w.top, (int)w.right, (int)w.bottom},
         (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  }
  return TRUE;
}
}  // namespace

unsigned WindowDpiOf(HWND window) {
  typedef UINT(WINAPI * DpiForWindow)(HWND);
  // Looked up at run time because older Windows lacks this entry, and a direct import would keep
  // the program from starting there. Callers get 0 when the DPI is unknown.
  static const DpiForWindow get =
      reinterpret_cast<DpiForWindow>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
  return get && window ? get(window) : 0;
}

std::vector<TMonitorArea> ListMonitors() {
  std::vector<TMonitorArea> monitors;
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
  return monitors;
}

TWorkArea WorkAreaFor(const TPlacement& p) { return WorkAreaForPlacement(p, ListMonitors(), WorkArea); }

TWorkArea WorkAreaOf(HWND window) {
  RECT r;
  // A minimised window's rectangle lies off the screen and says nothing about its monitor, so the
  // general work area is used.
  if (!window || IsIconic(window) || !GetWindowRect(window, &r)) return WorkArea;
  return WorkAreaFor(TPlacement{(int)r.left, (int)r.top, (int)(r.right - r.left), (int)(r.bottom - r.top)});
}

TPlacement ReadPlacementOnDisplay(const TProfile& p, const char* section, const TPlacement& defaults) {
  const TPlacement raw = ReadRawPlacement(p, section, defaults);
  // The placement is read unclamped first, because it decides which monitor's area it is then
  // clamped to.
  return ClampPlacement(raw, WorkAreaFor(raw));
}

void MeasureScreen() {
  {
    TWindowDC dc(nullptr);
    Screen.DisplayBits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    Screen.RasterCaps = GetDeviceCaps(dc, RASTERCAPS);
  }

  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  TRect16 bar;
  const TRect16* topmost = nullptr;
  HWND tray = FindWindowA("Shell_TrayWnd", nullptr);
  RECT r;
  // Only a topmost taskbar counts; otherwise topmost stays null and CutWorkArea gets the screen
  // size alone.
  if (tray && (GetWindowLongA(tray, GWL_EXSTYLE) & WS_EX_TOPMOST) && GetWindowRect(tray, &r)) {
    bar = {(int)r.left, (int)r.top, (int)r.right, (int)r.bottom};
    topmost = &bar;
  }
  WorkArea = CutWorkArea(cx, cy, topmost);

  Screen.VScrollWidth = GetSystemMetrics(SM_CXVSCROLL);
  Screen.HScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
  Screen.CaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  Screen.MenuBarHeight = GetSystemMetrics(SM_CYMENU);
  Screen.MinWidth = GetSystemMetrics(SM_CXMIN);
  Screen.MinHeight = GetSystemMetrics(SM_CYMIN);
  // The sizing frame is wider than SM_CXFRAME by the padded border on current Windows; without it
  // a window sized for its picture would be a few pixels short and grow scroll bars.
  const int padded = GetSystemMetrics(SM_CXPADDEDBORDER);
  Screen.FrameWidth = GetSystemMetrics(SM_CXFRAME) + padded;
  Screen.FrameHeight = GetSystemMetrics(SM_CYFRAME) + padded;
}

// Every copy of the program has the same module handle, so "ours" means "of this process".
bool IsOwnWindow(HWND h, const char* prefix) {
  DWORD pid = 0;
  GetWindowThreadProcessId(h, &pid);
  if (pid != GetCurrentProcessId()) return false;
  char cls[256];
  if (!GetClassNameA(h, cls, sizeof cls)) return false;
  return std::strncmp(cls, prefix, std::strlen(prefix)) == 0;
}

namespace {
HWND Walk(HWND from, const char* prefix) {
  for (HWND h = from; h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsOwnWindow(h, prefix)) return h;
  return nullptr;
}
}  // namespace

HWND FindOwnWindow(const char* prefix) {
  if (!MainWindowObject()) return nullptr;
  return Walk(GetTopWindow(nullptr), prefix);
}

HWND FindNextOwnWindow(HWND after, const char* prefix) {
  if (!MainWindowObject() || !after) return nullptr;
  return Walk(GetWindow(after, GW_HWNDNEXT), prefix);
}

int SendToOwnWindows(const char* prefix, UINT msg, WPARAM wp, LPARAM lp) {
  int count = 0;
  for (HWND h = FindOwnWindow(prefix); h;) {
    // Find the next one first: the message may change the Z order or destroy the window.
    HWND next = FindNextOwnWindow(h, prefix);
    SendMessageA(h, msg, wp, lp);
    ++count;
    h = next;
  }
  return count;
}

HWND FindOtherOwnWindow(const char* prefix, HWND except, bool orMinimised) {
  HWND firstIconic = nullptr;
  // The first match that is not minimised wins at once; a minimised one is remembered only for the
  // orMinimised case.
  for (HWND w = FindOwnWindow(prefix); w; w = FindNextOwnWindow(w, prefix)) {
    if (w == except) continue;
    if (!IsIconic(w)) return w;
    if (!firstIconic) firstIconic = w;
  }
  return orMinimised ? firstIconic : nullptr;
}

HICON SetWindowIconFrom(HWND window, HBITMAP color, HBITMAP mask, HICON previous, IconSlot slot) {
  // CreateIconIndirect copies both bitmaps, so color and mask remain the caller's to delete.
  ICONINFO ii{TRUE, 0, 0, mask, color};
  HICON icon = CreateIconIndirect(&ii);
  // On failure the caller goes on owning previous; on success it owns the returned icon instead.
  if (!icon) return previous;
  if (slot != IconSlot::Small) SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  if (slot != IconSlot::Big) SendMessageA(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  // Destroyed only after the window has received the new icon.
  if (previous) DestroyIcon(previous);
  return icon;
}

HPALETTE FixedPalette = nullptr;

int MakeFixedPalette() {
  // Matches the layout of LOGPALETTE, which itself declares room for just one entry.
  struct {
    WORD version, count;
    PALETTEENTRY entries[256];
  } lp;
  lp.version = 0x300;
  lp.count = 256;
  for (int i = 0; i < 256; ++i) {
    TRgb c = FixedPaletteColour(i);
    lp.entries[i] = {c.r, c.g, c.b, 0};
  }
  FixedPalette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&lp));
  return FixedPalette ? 0 : 5;
}

void FreeFixedPalette() {
  if (FixedPalette) DeleteObject(FixedPalette);
  FixedPalette = nullptr;
}

HFONT UiFont = nullptr;

namespace {
HFONT CreateUiFont() {
  char face[32], size[8];
  LoadText(1166, face, sizeof face);
  LoadText(1168, size, sizeof size);
  TMemoryDC dc(nullptr);
  // A negative height asks for character height rather than cell height: 9 points at 96 dpi give
  // -12.
  int height = -MulDiv(atoi(size), GetDeviceCaps(dc, LOGPIXELSY), 72);
  HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, 0, 0, 0, 0, face);
  // Without a Shift-JIS font on the system the mapper may pick one without Latin glyphs (boxes
  // for every letter): then the face is taken in the system's own character set.
  bool shiftJis;
  {
    // The inner scope deselects the font before the DeleteObject below, since a font still
    // selected into a DC must not be deleted.
    TSelectedObject selected(dc, font);
    shiftJis = GetTextCharset(dc) == SHIFTJIS_CHARSET;
  }
  if (font && !shiftJis) {
    DeleteObject(font);
    font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0, face);
  }
  return font;
}
}  // namespace

void MakeUiFont() {
  // Frees the earlier font first, so the call can be repeated; copies of the old handle become
  // invalid.
  FreeUiFont();
  UiFont = CreateUiFont();
}

void FreeUiFont() {
  if (UiFont) DeleteObject(UiFont);
  UiFont = nullptr;
}

namespace {
DWORD gForegroundClaim = 0;  // the tick of the claim; 0 when there is none
}  // namespace

// Setting the lowest bit keeps a claim made at tick 0 from reading as no claim.
void ClaimForegroundForNextWindow() { gForegroundClaim = GetTickCount() | 1; }

void BringForwardIfClaimed(HWND window) {
  if (!gForegroundClaim || !window) return;
  const bool fresh = GetTickCount() - gForegroundClaim < 15000;
  // Cleared whether fresh or not: a claim serves one window, and an expired one cannot pull a
  // later window forward.
  gForegroundClaim = 0;
  if (fresh) SetForegroundWindow(window);
}

bool OpenClipboardPatiently(HWND owner) {
  // Another program may hold the clipboard for a moment, so 50 tries 20 ms apart wait about a
  // second before the message appears. After true, the caller has to call CloseClipboard.
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(20);
  }
  ShowCautionId(IDS_CLIPBOARDBUSY);
  return false;
}

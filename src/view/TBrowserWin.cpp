#include "TBrowserWin.h"

#include <cstring>
#include <string>

#include "BrowserLines.h"
#include "GdiScope.h"
#include "GlobalMemory.h"
#include "LoadError.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "Texts.h"
#include "PictureGeometry.h"
#include "ScrollKeys.h"
#include "Settings.h"
#include "SettingsFont.h"
#include "TPictureWin.h"
#include "bytestream.h"
#include "resource.h"

namespace {
constexpr DWORD kBrowserStyle = 0x10FF0000;  // visible overlapped window with both scroll bars
constexpr int kTextLeft = 4;
// The largest text read into memory.
constexpr LONG kMaxText = 0x7FFFFFFE;

// The browser font of the run, made on first use.
LOGFONTA BrowserFont;
bool HaveBrowserFont = false;

void MakeBrowserFont() {
  if (HaveBrowserFont) return;
  BrowserFont = SettingsLogFont(Settings.BrowserFontName.c_str(), Settings.BrowserFontSize, Settings.BrowserFontStyle);
  HaveBrowserFont = true;
}

// A font object for one measuring or painting. Where the mapper finds no font of the system's
// character set it may pick one without its glyphs: the face is then taken in any set.
HFONT CreateBrowserFont(HDC dc, unsigned dpi) {
  MakeBrowserFont();
  const LOGFONTA at = FontAtDpi(BrowserFont, dpi);
  HFONT font = CreateFontIndirectA(&at);
  if (!font) return nullptr;
  bool inSet;
  {
    TSelectedObject selected(dc, font);
    inSet = GetTextCharset(dc) == BrowserFont.lfCharSet;
  }
  if (inSet) return font;
  DeleteObject(font);
  LOGFONTA lf = at;
  lf.lfCharSet = DEFAULT_CHARSET;
  return CreateFontIndirectA(&lf);
}

bool SystemLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }
// A pair is valid when the code page turns it into one character.
bool SystemTrail(unsigned char lead, unsigned char trail) {
  const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
  wchar_t out[2];
  // With the strict flag an undefined pair gives 0, and a pair read as two separate characters
  // gives 2, so only a result of 1 counts as a real double-byte character.
  return MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, pair, 2, out, 2) == 1;
}
const TDbcsTable SystemTable = {SystemLead, SystemTrail};

int WrapColumn() { return Settings.BrowserColumn; }

}  // namespace

DEFINE_RESPONSE_TABLE(TBrowserWin, TSmartMenuWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(WM_PAINT, EvPaint),
  EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
  EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_MESSAGE(UM_SETTINGSCHANGED, EvSettingsChanged),
  EV_COMMAND(CM_COPY, CmCopy),
  EV_COMMAND(CM_LAUNCHEDITOR, CmLaunchEditor),
  EV_COMMAND(CM_FILECLOSE, CmClose),
  EV_COMMAND_FORWARD(CmParentCommand),
END_RESPONSE_TABLE;

TBrowserWin::TBrowserWin(TWindow* parent, const char* title, HGLOBAL text, bool ownsText)
    : TSmartMenuWin(parent, title), Text(text), OwnsText(ownsText) {
  Attr.Style = kBrowserStyle;
  WindowFlags |= WantsToolbar;
  const bool menu = Settings.DisplayMenuBar == 2;
  if (menu) {
    WindowFlags |= MenuShown;
    AssignMenu(MenuResourceName());
  }
  Measure();
  RECT r{0, 0, (LONG)TextWidth, (LONG)(LineHeight * LineCount)};
  AdjustWindowRect(&r, kBrowserStyle, menu ? TRUE : FALSE);
  TPlacement p = BrowserPlacement(r.right - r.left, r.bottom - r.top, WorkArea, CascadeStep, Screen.VScrollWidth,
                                  Screen.HScrollHeight);
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

TBrowserWin::~TBrowserWin() {
  if (OwnsText && Text) GlobalFree(Text);
}

HGLOBAL ReadBrowserText(const char* path, int* error) {
  int failure = 0;
  HGLOBAL block = nullptr;
  bytestream in(path);
  LONG length = in.Error() ? -1 : in.Seek(0, bytestream::FromEnd);
  if (in.Error() || length < 0) {
    failure = in.Error() ? in.Error() : ReadError;
  } else if (length > kMaxText) {
    failure = MemoryError;
  } else {
    in.Seek(0, bytestream::FromStart);
    block = GlobalAlloc(GHND, (SIZE_T)length + 1);
    if (TGlobalLock<> p(block); !p) {
      failure = MemoryError;
    } else {
      in.Read(p.get(), (DWORD)length);
      failure = in.Error();
    }
  }
  if (failure && block) {
    GlobalFree(block);
    block = nullptr;
  }
  if (error) *error = failure;
  return block;
}

bool OpenTextBrowser(TWindow* parent, const char* title, HGLOBAL text, bool ownsText) {
  TBrowserWin* w = new TBrowserWin(parent, title, text, ownsText);
  w->SetAutoDelete(true);
  if (!w->Create()) {
    // The destructor frees the text when ownsText is set, so the caller must not free it again
    // after a false result.
    delete w;
    return false;
  }
  w->FitClientToText();
  return true;
}

const char* TBrowserWin::MenuResourceName() { return Settings.Japanese ? "MENU_DJ" : "MENU_D"; }

void TBrowserWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TSmartMenuWin::GetWindowClass(wc);
  HINSTANCE inst = GetModuleHandleA(nullptr);
  wc.hIcon = LoadIconA(inst, MAKEINTRESOURCEA(IDI_BROWSER));
  wc.hCursor = LoadCursorA(inst, "HandCursor");
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
}

void TBrowserWin::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  Scroller.SetRange(0, 0);  // the bars of the style go until the text needs them
  UpdateScrollRanges();
}

void TBrowserWin::Measure() {
  LineCount = 0;
  TextWidth = 8;
  LineHeight = 0;
  TGlobalLock<const char> text(Text);
  if (!text) return;
  TextStart = BrowserTextStart(text.get(), text.Bytes());
  TMemoryDC dc(nullptr);
  if (!dc) return;
  HFONT font = CreateBrowserFont(dc, WindowDpi());
  long widest = 0, tallest = 0;
  {
    TSelectedObject selected(dc, font);
    LineCount = WalkDisplayLines(text.get(), text.Bytes(), TextStart, WrapColumn(), SystemTable,
                                 [&](const TDisplayLine& l, long) {
                                   if (l.length) {
                                     DWORD e = GetTabbedTextExtentA(dc, text.get() + l.start, (int)l.length, 0, nullptr);
                                     if ((long)LOWORD(e) > widest) widest = LOWORD(e);
                                     if ((long)HIWORD(e) > tallest) tallest = HIWORD(e);
                                   }
                                   return true;
                                 });
  }
  if (font) DeleteObject(font);
  TextWidth = widest + 8;
  LineHeight = tallest;
}

void TBrowserWin::FitClientToText() {
  if (!HWindow || !(WindowFlags & MenuShown)) return;
  // The client height that shows every line: 20 lines of 16 pixels need 320. A client of 300 makes
  // the window 20 pixels higher, and the next round checks whether the menu took some of that
  // back.
  const long wanted = LineHeight * LineCount;
  for (int step = 0; step < 8; ++step) {  // each wrap of the bar may take some of the growth again
    RECT c, r;
    GetClientRect(HWindow, &c);
    if (c.bottom >= wanted) break;
    GetWindowRect(HWindow, &r);
    int h = (r.bottom - r.top) + (int)(wanted - c.bottom), y = r.top;
    const int areaH = WorkArea.bottom - WorkArea.top;
    // A window that would be higher than the work area fills it from the top; one that only sticks
    // out below is moved up by the excess.
    if (h >= areaH) {
      y = WorkArea.top;
      h = areaH;
    } else if (y + h > WorkArea.bottom) {
      y = WorkArea.bottom - h;
    }
    SetWindowPos(HWindow, nullptr, r.left, y, r.right - r.left, h, SWP_NOZORDER | SWP_NOACTIVATE);
    // At full height no further round could gain anything.
    if (h == areaH) break;
  }
  UpdateScrollRanges();
}

// Sets units, ranges and page size in that order. It must run after each change of the client size
// or of the measurements.
void TBrowserWin::UpdateScrollRanges() {
  if (!HWindow) return;
  Scroller.SetUnits((int)Unit(), (int)Unit());
  RECT c;
  GetClientRect(HWindow, &c);
  // The style tells which bars take room from the client area at this moment, which the range
  // calculation needs to judge the area without them.
  const DWORD style = (DWORD)GetWindowLongA(HWindow, GWL_STYLE);
  TBrowserRanges r = BrowserScrollRanges(LineCount, TextWidth, LineHeight, c.right, c.bottom, (style & WS_VSCROLL) != 0,
                                         (style & WS_HSCROLL) != 0, Screen.VScrollWidth, Screen.HScrollHeight);
  Scroller.SetRange(r.x, r.y);
  // SetRange may have shown or hidden a bar, so the client area is read again before the page is
  // worked out. A client 400 pixels high with 16-pixel lines gives a page of 25.
  GetClientRect(HWindow, &c);
  long xPage = c.right / Unit(), yPage = c.bottom / Unit();
  Scroller.SetPageSize(xPage > 0 ? xPage : 1, yPage > 0 ? yPage : 1);
}

LRESULT TBrowserWin::EvSize(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvSize(wp, lp);
  // A minimized window has no useful client area, and ranges taken from it would lose the scroll
  // position. Sizes that arrive while MenuDropped is set are passed over too.
  if (wp != SIZE_MINIMIZED && !(WindowFlags & MenuDropped)) UpdateScrollRanges();
  return r;
}

LRESULT TBrowserWin::EvPaint(WPARAM, LPARAM) {
  TPaintDC dc(HWindow);
  TGlobalLock<const char> text(Text);
  if (text && !IsIconic(HWindow)) {
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    HFONT font = CreateBrowserFont(dc, WindowDpi());
    {
      TSelectedObject selected(dc, font);
      const long unit = Unit();
      const long x = kTextLeft - Scroller.XPos * unit, top0 = -Scroller.YPos * unit;
      WalkDisplayLines(text.get(), text.Bytes(), TextStart, WrapColumn(), SystemTable, [&](const TDisplayLine& l, long i) {
        const long top = top0 + i * LineHeight;
        if (top >= dc.PaintRect().bottom) return false;
        if (l.length && top + LineHeight > dc.PaintRect().top)
          TabbedTextOutA(dc, (int)x, (int)top, text.get() + l.start, (int)l.length, 0, nullptr, (int)x);
        return true;
      });
    }
    if (font) DeleteObject(font);
  }
  return 0;
}

// Runs its own message loop for the length of the drag, so the method returns only when the button
// is up, the capture is lost or the window is gone.
LRESULT TBrowserWin::EvLButtonDown(WPARAM, LPARAM lp) {
  SetWindowPos(HWindow, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  if (!Scroller.HasHScrollBar() && !Scroller.HasVScrollBar()) return DefaultProcessing();
  HCURSOR grip = LoadCursorA(GetModuleHandleA(nullptr), "GripCursor");
  HCURSOR previous = grip ? SetCursor(grip) : nullptr;
  SetCapture(HWindow);
  // The casts keep the sign: with the mouse captured, positions left of or above the client area
  // are negative.
  POINT start{(short)LOWORD(lp), (short)HIWORD(lp)};
  const long unit = Unit();
  for (bool done = false; !done && HWindow && GetCapture() == HWindow;) {
    MSG m;
    // Takes only mouse moves and left button messages for this window; everything else stays
    // queued. Sent messages are still delivered inside this call, which is why the loop tests
    // HWindow and the capture each time.
    if (!PeekMessageA(&m, HWindow, WM_MOUSEMOVE, WM_LBUTTONUP, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    POINT p{(short)LOWORD(m.lParam), (short)HIWORD(m.lParam)};
    long dx = DragLines(start.x, p.x, unit), dy = DragLines(start.y, p.y, unit);
    if (dx || dy) {
      // Subtracting makes the text follow the hand: dragging down shows earlier lines.
      Scroller.ScrollTo(Scroller.XPos - dx, Scroller.YPos - dy);
      // The start moves on only by the whole lines scrolled, so leftover pixels count towards the
      // next move. If a 20-pixel drag scrolls one 16-pixel line, the other 4 are carried over.
      start.x += dx * unit;
      start.y += dy * unit;
    }
    done = m.message == WM_LBUTTONUP;
  }
  ReleaseCapture();
  if (grip) {
    SetCursor(previous);
    DestroyCursor(grip);
  }
  return 0;
}

LRESULT TBrowserWin::EvKeyDown(WPARAM wp, LPARAM) {
  // The unit is 1 because the scroller's positions already count lines and not pixels.
  return ScrollByKey(Scroller, wp, 1) ? 0 : DefaultProcessing();
}

LRESULT TBrowserWin::EvInitMenuPopup(WPARAM wp, LPARAM lp) {
  // Sent and not posted: the parent must have set the menu items' states before the menu appears.
  if (GetParent() && GetParent()->GetHandle()) return SendMessageA(GetParent()->GetHandle(), WM_INITMENUPOPUP, wp, lp);
  return 0;
}

// The font, and with it the lines, follow the display's resolution.
void TBrowserWin::OnDpiChanged(const RECT& suggested) {
  TSmartMenuWin::OnDpiChanged(suggested);
  EvSettingsChanged(0, 0);
}

LRESULT TBrowserWin::EvSettingsChanged(WPARAM, LPARAM) {
  // The new font or wrap column changes the line count and height, so measuring comes before the
  // ranges. The window keeps its size.
  Measure();
  UpdateScrollRanges();
  InvalidateRect(HWindow, nullptr, TRUE);
  return 0;
}

// The commands of the picture (or archive) the text belongs to.
void TBrowserWin::CmParentCommand(UINT id) {
  if (GetParent()) PostCommand(GetParent()->GetHandle(), id);
}

// Posted, so the window closes only after the running command handler has returned.
void TBrowserWin::CmClose() { PostMessageA(HWindow, WM_CLOSE, 0, 0); }

void TBrowserWin::CmCopy() {
  if (!OpenClipboardPatiently(HWindow)) return;
  EmptyClipboard();
  TGlobalLock<const char> text(Text);
  if (text) {
    const char* from = text.get() + TextStart;
    const size_t room = text.Bytes() > TextStart ? text.Bytes() - TextStart : 0;
    const char* end = static_cast<const char*>(std::memchr(from, 0, room));
    const size_t n = end ? (size_t)(end - from) : room;
    TGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, n + 1));
    if (TGlobalLock<char> out(block.get()); out) {
      std::memcpy(out.get(), from, n);
      out.get()[n] = 0;
      out.Unlock();
      // The clipboard owns the block once it has taken it.
      if (SetClipboardData(CF_TEXT, block.get())) block.Release();
    }
  }
  CloseClipboard();
}

// Starts Document/Editor and, once its window is in front and has given the focus to one of its
// controls, pastes the text into that control and closes the browser. The editor's window is the first window of another
// program that comes to the foreground after the start: the started process itself may hand over
// to another one and end at once (as notepad.exe does on newer systems), so its end does not end
// the wait. When no such window appears within kEditorWaitMs, the user is told that the text was
// not handed over and the browser stays; the wait also ends when the browser is closed meanwhile.
void TBrowserWin::CmLaunchEditor() {
  constexpr DWORD kEditorWaitMs = 15000;
  std::string command = Settings.DocEditor;
  if (command.empty()) return;
  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESHOWWINDOW;
  si.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION pi{};
  const HWND before = GetForegroundWindow();
  if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  const DWORD start = GetTickCount();
  HWND focus = nullptr;
  for (;;) {
    if (!HWindow) return;  // the browser was closed while the editor started
    // A window of another program, not the desktop or the shell's, that the user can see.
    HWND fg = GetForegroundWindow();
    if (fg && fg != before && fg != GetDesktopWindow() && fg != GetShellWindow() && IsWindowVisible(fg)) {
      DWORD pid = 0, thread = GetWindowThreadProcessId(fg, &pid);
      GUITHREADINFO gui{};
      gui.cbSize = sizeof gui;
      // Its window takes the paste once one of its controls has the focus; a window that never
      // gives one the focus gets the paste itself when the wait ends.
      if (pid != GetCurrentProcessId() && GetGUIThreadInfo(thread, &gui)) {
        focus = gui.hwndFocus ? gui.hwndFocus : fg;
        if (gui.hwndFocus) break;
      }
    }
    if (GetTickCount() - start >= kEditorWaitMs) break;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        PostQuitMessage((int)m.wParam);
        return;
      }
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  if (!HWindow) return;
  if (!focus) {
    ShowCautionId(IDS_NOEDITORWINDOW);
    return;
  }
  CmCopy();
  PostMessageA(focus, WM_PASTE, 0, 0);
  CmClose();
}

void ChooseBrowserFont() {
  MakeBrowserFont();
  int size = 0, style = 0;
  if (!ChooseSettingsFont("Browser", BrowserFont, &size, &style)) return;
  Settings.BrowserFontName = BrowserFont.lfFaceName;
  Settings.BrowserFontSize = size;
  Settings.BrowserFontStyle = style;
  HaveBrowserFont = false;
  MakeBrowserFont();
  SendToOwnWindows(kBrowserClass, UM_SETTINGSCHANGED, 0, 0);
}

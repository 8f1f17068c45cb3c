/*
 * Builds the common parts of a list window and keeps its place across runs. The constructor reads
 * the saved placement into Attr, so it takes effect when the window is created; SetupWindow then
 * makes the list box and connects it to List. CleanupWindow writes the state back under the same
 * section. The saved iconic state is only read here, through SavedIconic; acting on it is left to
 * the derived class.
 */
#include "TListToolWin.h"

#include "IniProfile.h"
#include "OwnWindows.h"
#include "ScreenMetrics.h"
#include "resource.h"

// Only the pointer to section is kept and CleanupWindow uses it again, so the string must outlive
// the window.
TListToolWin::TListToolWin(TWindow* parent, const char* title, const char* section, int listId,
                           TPlacement defaults)
    : TSmartMenuWin(parent, title), Section(section), ListId(listId) {
  Attr.Style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  TPlacement p = ReadPlacement(Profile(), section, defaults, WorkArea);
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

void TListToolWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TSmartMenuWin::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX));
  // Windows takes a system colour index plus one in place of a brush handle.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
}

void TListToolWin::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  RECT c;
  GetClientRect(HWindow, &c);
  HWND box = CreateWindowExA(WS_EX_CLIENTEDGE, "LISTBOX", "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY |
                                 LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT,
                             0, 0, c.right, c.bottom, HWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListId)),
                             GetModuleHandleA(nullptr), nullptr);
  List.Attach(box, UiFont);
  if (UiFont) SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
}

HWND TListToolWin::AddButton(int id, const char* text, bool isDefault) {
  HWND b = CreateWindowExA(0, "BUTTON", text,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0,
                           1, 1, HWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                           nullptr);
  if (b && UiFont) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
  return b;
}

int TListToolWin::SavedIconic() const { return ReadProfileInt(Profile(), Section, "Iconic", 0); }

void TListToolWin::CleanupWindow() {
  bool iconic = IsIconic(HWindow) != 0;
  Profile().Write(Section, "Iconic", iconic ? "1" : "0");
  // A minimised window's rectangle is not its normal place, so the place saved earlier is left
  // alone.
  if (!iconic) {
    RECT r;
    GetWindowRect(HWindow, &r);
    // Edges become a size: left 100 and right 420 are saved as x 100 and width 320.
    WritePlacement(Profile(), Section, TPlacement{r.left, r.top, r.right - r.left, r.bottom - r.top});
  }
  TSmartMenuWin::CleanupWindow();
}

/*
 * Builds a window with a list box above a strip of buttons and keeps its place in the profile. The
 * constructor puts the placement into Attr before the window exists, SetupWindow makes the list
 * box, and CleanupWindow writes the placement back while the handle still answers. Layout runs on
 * size changes and finds the buttons through the ids in ButtonRow, so a derived class has to fill
 * that list as well as call AddButton.
 */
#include "TListToolWin.h"

#include <algorithm>

#include "ButtonRow.h"
#include "GdiScope.h"
#include "IniProfile.h"
#include "OwnWindows.h"
#include "ScreenMetrics.h"
#include "Texts.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(TListToolWin, TSmartMenuWin)
  EV_MESSAGE(WM_SIZE, EvSize),
  EV_MESSAGE(DM_GETDEFID, EvGetDefId),
END_RESPONSE_TABLE;

// Only the section pointer is kept, not a copy of the text, so the string must live as long as the
// window.
TListToolWin::TListToolWin(TWindow* parent, const char* title, const char* section, int listId,
                           TPlacement defaults)
    : TSmartMenuWin(parent, title), Section(section), ListId(listId) {
  Attr.Style = WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX;
  TPlacement p = section ? ReadPlacementOnDisplay(Profile(), section, defaults) : defaults;
  Attr.X = p.x;
  Attr.Y = p.y;
  Attr.W = p.w;
  Attr.H = p.h;
}

void TListToolWin::GetWindowClass(WNDCLASSEXA& wc) const {
  TSmartMenuWin::GetWindowClass(wc);
  wc.hIcon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_TOVIX));
  // A class background given as a system colour is the colour's index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_MENU + 1);
}

void TListToolWin::SetupWindow() {
  TSmartMenuWin::SetupWindow();
  RECT c;
  GetClientRect(HWindow, &c);
  // For a child window the menu argument carries the control's id, here ListId.
  HWND box = CreateWindowExA(ListExStyle, "LISTBOX", "",
                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_HSCROLL | WS_VSCROLL | LBS_NOTIFY |
                                 LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | ListStyle,
                             0, 0, c.right, c.bottom, HWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(ListId)),
                             GetModuleHandleA(nullptr), nullptr);
  List.Attach(box, UiFont);
  if (UiFont) SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
}

// The id is not added to ButtonRow here. DefaultId changes only when the button was really made,
// and a later default button replaces an earlier one.
HWND TListToolWin::AddButton(int id, const char* text, bool isDefault) {
  HWND b = CreateWindowExA(0, "BUTTON", text,
                           WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON), 0, 0,
                           1, 1, HWindow, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), GetModuleHandleA(nullptr),
                           nullptr);
  if (b && UiFont) SendMessageA(b, WM_SETFONT, reinterpret_cast<WPARAM>(UiFont), FALSE);
  if (b && isDefault) DefaultId = id;
  return b;
}

// A DefaultId of 0 stands for "no default button", so a button with id 0 cannot be the default.
LRESULT TListToolWin::EvGetDefId(WPARAM, LPARAM) { return DefaultId ? MAKELRESULT(DefaultId, DC_HASDEFID) : 0; }

void TListToolWin::SetButtonText(int id, unsigned textId) {
  char text[64];
  LoadText(textId, text, sizeof text);
  SetDlgItemTextA(HWindow, id, text);
}

void TListToolWin::Layout() {
  // A size message can arrive before SetupWindow has made the list box; there is nothing to lay
  // out then.
  if (!List.Handle()) return;
  // A lone button is as wide as its text makes it.
  char caption[64] = "";
  // With any other number of buttons the caption stays empty and its measured width does not
  // matter.
  if (ButtonRow.size() == 1) GetDlgItemTextA(HWindow, ButtonRow[0], caption, sizeof caption);
  SIZE space{0, 0}, text{0, 0};
  if (TWindowDC dc(HWindow); dc) {
    TSelectedObject font(dc, UiFont);
    GetTextExtentPoint32A(dc, " ", 1, &space);
    GetTextExtentPoint32A(dc, caption, lstrlenA(caption), &text);
  }
  // A text height of 16 gives a row of 24; in a client area 200 high the list then takes 176 and
  // the buttons start at y 176.
  int row = space.cy * 3 / 2;
  RECT c;
  GetClientRect(HWindow, &c);
  int y = c.bottom - row;
  // In a client area lower than the row the list shrinks to height 0 instead of getting a negative
  // one.
  MoveWindow(List.Handle(), 0, 0, c.right, std::max(0, y), TRUE);
  const std::vector<TButtonSpan> spans = ButtonRowSpans(c.right, static_cast<int>(ButtonRow.size()), text.cx);
  for (size_t i = 0; i < spans.size(); ++i)
    MoveWindow(GetDlgItem(HWindow, ButtonRow[i]), spans[i].x, y, spans[i].w, row, TRUE);
}

LRESULT TListToolWin::EvSize(WPARAM wp, LPARAM lp) {
  LRESULT r = TSmartMenuWin::EvSize(wp, lp);
  if (wp != SIZE_MINIMIZED) Layout();
  return r;
}

int TListToolWin::SavedIconic() const { return Section ? ReadProfileInt(Profile(), Section, "Iconic", 0) : 0; }

void TListToolWin::CleanupWindow() {
  if (Section) {
    bool iconic = IsIconic(HWindow) != 0;
    Profile().Write(Section, "Iconic", iconic ? "1" : "0");
    // The rectangle of a minimised window is not its normal place, so the place saved earlier is
    // left as it was.
    if (!iconic) {
      RECT r;
      GetWindowRect(HWindow, &r);
      WritePlacement(Profile(), Section, TPlacement{r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
  }
  TSmartMenuWin::CleanupWindow();
}

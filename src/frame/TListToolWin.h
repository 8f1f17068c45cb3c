// The base of the program's small list windows (notice, load queue, archive dialog): a
// smart-menu window with the program's icon, a menu-coloured background, a list box above a row
// of buttons in the interface font, and, for a window with a section, a place and iconic state
// kept in the profile under it.
#pragma once

#include <vector>

#include "ListBoxModel.h"
#include "Settings.h"
#include "TSmartMenuWin.h"

class TListToolWin : public TSmartMenuWin {
 public:
  // The window is placed at the saved place of section, or at defaults when none is saved; with
  // a null section at defaults, and nothing is saved.
  TListToolWin(TWindow* parent, const char* title, const char* section, int listId, TPlacement defaults);

 protected:
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  // Makes the list box (the whole client area until it is laid out).
  void SetupWindow() override;
  // Saves the iconic state and, when not minimised, the place (with a section).
  void CleanupWindow() override;

  // A push button in the interface font, at a placeholder place until laid out. The default
  // one is the window's answer to DM_GETDEFID, which the dialog manager asks for Return.
  HWND AddButton(int id, const char* text, bool isDefault);
  // Gives the button text textId.
  void SetButtonText(int id, unsigned textId);
  // The saved iconic state (the profile's number, 0 when none or without a section).
  int SavedIconic() const;
  // Puts the button row (ButtonRow) along the bottom of the client area, one line and a half of
  // the interface font high (ButtonRowSpans says where each button goes), and the list above it.
  // Done on every size change but minimising.
  void Layout();

  TListBoxModel List;
  // The list box's styles beyond those of every list window, and its extended style; set before
  // the window is made.
  DWORD ListStyle = 0;
  DWORD ListExStyle = WS_EX_CLIENTEDGE;
  // The ids of the buttons in the row, left to right.
  std::vector<int> ButtonRow;

 private:
  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvGetDefId(WPARAM, LPARAM);

  const char* Section;
  int ListId;
  int DefaultId = 0;
  DECLARE_RESPONSE_TABLE(TListToolWin);
};

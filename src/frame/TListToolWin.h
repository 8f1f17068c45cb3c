// The base of the program's small list windows (notice, load queue, and those to come): a
// smart-menu window with the program's icon, a menu-coloured background, a list box and buttons
// in the interface font, and a place and iconic state kept in the profile under its section.
#pragma once

#include "ListBoxModel.h"
#include "Settings.h"
#include "TSmartMenuWin.h"

class TListToolWin : public TSmartMenuWin {
 public:
  // The window is placed at the saved place of section, or at defaults when none is saved.
  TListToolWin(TWindow* parent, const char* title, const char* section, int listId, TPlacement defaults);

 protected:
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  // Makes the list box (the whole client area until the derived class lays it out).
  void SetupWindow() override;
  // Saves the iconic state and, when not minimised, the place.
  void CleanupWindow() override;

  // A push button in the interface font, at a placeholder place until laid out.
  HWND AddButton(int id, const char* text, bool isDefault);
  // The saved iconic state (the profile's number, 0 when none).
  int SavedIconic() const;

  TListBoxModel List;

 private:
  const char* Section;
  int ListId;
};

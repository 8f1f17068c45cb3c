// The common menu bar: a window over the top of the work area with only a caption and the menu
// bar, serving the picture window in front. Its commands go to the main window, which hands them
// to that picture; while it is active it keeps the served window's caption drawn active and owns
// the toolbar. Closing it ends the program.
#pragma once

#include <windows.h>

#include "TPictureWin.h"
#include "ToolbarCore.h"
#include "WindowClasses.h"

class TOXMenuWin : public TPictureWin {
 public:
  TOXMenuWin();
  ~TOXMenuWin() override;

  // Attaches the named menu; nothing for a null name or the one attached already.
  void SetMenuName(const char* name);
  // Stretches the window over the top of the screen less the taskbar (when that changed).
  void PlaceOnWorkArea();

  TPictureWin* PictureWindowFor() override { return nullptr; }
  long OnActivated(int wParam) override;
  const char* MenuResourceName() override;
  void AttachToolbar() override;

  HWND ServedWindow = nullptr;
  uint16_t MinimizeAllowed = 0;
  const char* CurrentMenuName = nullptr;

 protected:
  const char* GetClassName() const override { return kMenuBarClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  LRESULT EvMove(WPARAM, LPARAM);
  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvNcActivate(WPARAM, LPARAM);
  LRESULT EvActivateApp(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvCommand(WPARAM, LPARAM);
  LRESULT EvKeyDown(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvWinIniChange(WPARAM, LPARAM);
  LRESULT EvSettingsChanged(WPARAM, LPARAM);
  DECLARE_RESPONSE_TABLE(TOXMenuWin);
};

// The area the menu bar window was placed over last (0 at start).
extern TWorkArea MenuBarArea;

// Makes the common menu bar window (CommonMenuBar); null when it could not be made.
TOXMenuWin* CreateCommonMenuBar();
// The common menu bar, or null.
TOXMenuWin* MenuBarWindow();

// The program-wide commands: those that act alike whichever window of the program takes them,
// each with one handler, in one response table that the program's windows chain to: every
// smart-menu window (picture, main, catalog and text browser windows, and the list tool windows:
// archive dialog, notice window, load queue) and the archive's hidden window. They are Open, the
// recent files, Setting, the help (index, how to use), About, Exit, Close all, the display modes,
// Clear clipboard, Iconic all and Restore all, the window list (its first entry is
// Ctrl+Shift+Tab), the toolbar's close list and Ctrl+Tab.
// The commands of a picture are its window's own (TPictureWin).
//
// The open dialog and opening by name live above this layer, in the open dispatch, which installs
// them: the dialog as a program dialog (ProgramDialogs.h), the opener below.
#pragma once

#include <windows.h>

#include <vector>

#include "TFrameWindow.h"
#include "WindowList.h"

class TProgramWin : public TFrameWindow {
 public:
  TProgramWin(TWindow* parent, const char* title);

 protected:
  void CmOpen();
  void CmRecentFile(UINT id);
  void CmSetting();
  void CmHelpIndex();
  void CmHelpOnHelp();
  void CmAbout();
  void CmExit();
  void CmCloseAll();
  void CmDisplayMode(UINT id);
  void CmClearClipboard();
  void CmIconicAll();
  void CmRestoreAll();
  void CmNextPicture();
  void CmWindowList(UINT id);
  void CmCloseListed(UINT id);

  DECLARE_RESPONSE_TABLE(TProgramWin);
};

// Opens a file by name, the one entry of every open (OpenByName with first = 0); installed by the
// open dispatch. Until then a recent file does not open.
using TFileOpener = void (*)(const char* name);
void InstallFileOpener(TFileOpener opener);

// Sends WM_CLOSE to every picture file window until none is left; one that refuses (a picture
// busy loading or being changed) is skipped and not asked again.
void CloseAllPictures();

// The window list of the program's top-level windows as they stand in the Z order now (Window
// popup with withMenuBar, the toolbar's close list without).
std::vector<TListEntry> OwnWindowList(bool withMenuBar);
// The windows of this program a window owns, top of the Z order first.
std::vector<HWND> OwnedWindows(HWND owner);
// Puts a window on top of the Z order (no move, no size).
void BringToTop(HWND h);

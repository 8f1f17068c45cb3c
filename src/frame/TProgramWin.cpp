#include "TProgramWin.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "HelpTopics.h"
#include "LoadErrDlg.h"
#include "OwnWindows.h"
#include "ProgramDialogs.h"
#include "Settings.h"
#include "WindowClasses.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(TProgramWin, TFrameWindow)
  EV_COMMAND(CM_FILEOPEN, CmOpen),
  EV_COMMAND_RANGE(CM_RECENTFIRST, CM_RECENTLAST, CmRecentFile),
  EV_COMMAND(CM_SETTING, CmSetting),
  EV_COMMAND(CM_HELPINDEX, CmHelpIndex),
  EV_COMMAND(CM_HELPONHELP, CmHelpOnHelp),
  EV_COMMAND(CM_ABOUT, CmAbout),
  EV_COMMAND(CM_EXIT, CmExit),
  EV_COMMAND(CM_CLOSEALL, CmCloseAll),
  EV_COMMAND_RANGE(CM_MODESTANDARD, CM_MODEOPTIMIZE, CmDisplayMode),
  EV_COMMAND(CM_CLEARCLIPBOARD, CmClearClipboard),
  EV_COMMAND(CM_ICONICALL, CmIconicAll),
  EV_COMMAND(CM_RESTOREALL, CmRestoreAll),
  EV_COMMAND(CM_NEXTPICTURE, CmNextPicture),
  EV_COMMAND_RANGE(CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST, CmWindowList),
  EV_COMMAND_RANGE(CM_CLOSELISTFIRST, CM_CLOSELISTLAST, CmCloseListed),
END_RESPONSE_TABLE;

TProgramWin::TProgramWin(TWindow* parent, const char* title) : TFrameWindow(parent, title) {}

namespace {
TFileOpener FileOpener = nullptr;
}  // namespace

void InstallFileOpener(TFileOpener opener) { FileOpener = opener; }

void CloseAllPictures() {
  std::vector<HWND> refused;
  for (HWND h = FindOwnWindow(kFileClass); h;) {
    if (std::find(refused.begin(), refused.end(), h) != refused.end()) {
      h = FindNextOwnWindow(h, kFileClass);
      continue;
    }
    SendMessageA(h, WM_CLOSE, 0, 0);
    if (IsWindow(h)) {
      refused.push_back(h);
      h = FindNextOwnWindow(h, kFileClass);
    } else {
      h = FindOwnWindow(kFileClass);
    }
  }
}

void BringToTop(HWND h) { SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

namespace {
bool HasClass(HWND h, const char* name) {
  char cls[64];
  return GetClassNameA(h, cls, sizeof cls) && std::strcmp(cls, name) == 0;
}

bool IsOurs(HWND h) {
  DWORD p = 0;
  GetWindowThreadProcessId(h, &p);
  return p == GetCurrentProcessId();
}
}  // namespace

std::vector<HWND> OwnedWindows(HWND owner) {
  std::vector<HWND> out;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (GetWindow(h, GW_OWNER) == owner && IsOurs(h)) out.push_back(h);
  return out;
}

std::vector<TListEntry> OwnWindowList(bool withMenuBar) {
  std::vector<TTopWindow> z;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT)) {
    if (!IsOurs(h)) continue;
    HWND owner = GetWindow(h, GW_OWNER);
    if (HasClass(h, kMenuBarClass)) {
      z.push_back({h, TListKind::MenuBar, ""});
    } else if (IsOwnWindow(h, kFileClass)) {
      char title[1024] = "";
      GetWindowTextA(h, title, sizeof title);
      z.push_back({h, TListKind::File, title});
    } else if (owner && IsWindowVisible(h) && IsOwnWindow(owner, kFileClass)) {
      z.push_back({h, TListKind::Member, "", owner});
    }
  }
  return WindowListEntries(z, withMenuBar);
}

namespace {
HWND EntryWindow(const std::vector<TListEntry>& list, size_t n) {
  return n < list.size() ? static_cast<HWND>(const_cast<void*>(list[n].handle)) : nullptr;
}

// Whether h is the picture file window or one of the windows it owns, directly or through its
// picture window (the toolbar).
bool InFamily(HWND h, HWND file) {
  for (int level = 0; h && level < 3; ++level, h = GetWindow(h, GW_OWNER))
    if (h == file) return true;
  return false;
}

// Puts a picture file window and its family on top of the Z order, in their order, without
// activating them. Windows are raised, not lowered: an owner lowered behind another window can
// be kept above it by the windows it owns.
void RaiseFamily(HWND file) {
  std::vector<HWND> family;
  for (HWND h = GetTopWindow(nullptr); h; h = GetWindow(h, GW_HWNDNEXT))
    if (IsOurs(h) && InFamily(h, file)) family.push_back(h);
  for (auto h = family.rbegin(); h != family.rend(); ++h)
    SetWindowPos(*h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}
}  // namespace

void TProgramWin::CmOpen() { OpenProgramDialog(TProgramDialog::Open, HWindow); }

void TProgramWin::CmRecentFile(UINT id) {
  const std::string& name = RecentFiles[id - CM_RECENTFIRST];
  if (name.empty() || !FileOpener) return;
  std::string copy = name;  // the list may change while the file opens
  FileOpener(copy.c_str());
}

void TProgramWin::CmSetting() { OpenProgramDialog(TProgramDialog::Setting, HWindow); }
void TProgramWin::CmHelpIndex() { ShowHelp(kHelpIndex, 0); }
void TProgramWin::CmHelpOnHelp() { ShowHelp(kHelpOnHelp, 0); }
void TProgramWin::CmAbout() { OpenProgramDialog(TProgramDialog::About, HWindow); }

void TProgramWin::CmExit() {
  if (HWND main = MainWindowHandle()) PostMessageA(main, WM_CLOSE, 0, 0);
}

void TProgramWin::CmCloseAll() {
  CloseNotice();
  CloseAllPictures();
}

void TProgramWin::CmDisplayMode(UINT id) { Settings.DisplayMode = id - CM_MODESTANDARD; }

void TProgramWin::CmClearClipboard() {
  if (!OpenClipboardPatiently(HWindow)) return;
  EmptyClipboard();
  CloseClipboard();
}

void TProgramWin::CmIconicAll() {
  // Each window is asked once: one that refuses to become an icon does not stop the others.
  std::vector<HWND> asked;
  for (HWND h = FindOwnWindow(kPictureClass); h;) {
    if (!IsIconic(h) && std::find(asked.begin(), asked.end(), h) == asked.end()) {
      asked.push_back(h);
      CloseWindow(h);
      h = FindOwnWindow(kPictureClass);  // the order changed: start again
    } else {
      h = FindNextOwnWindow(h, kPictureClass);
    }
  }
}

void TProgramWin::CmRestoreAll() {
  for (int guard = 0; guard < 1024; ++guard) {
    HWND found = nullptr;
    for (HWND h = FindOwnWindow(kPictureClass); h; h = FindNextOwnWindow(h, kPictureClass))
      if (IsIconic(h) || IsZoomed(h)) {
        found = h;
        break;
      }
    if (!found) return;
    ShowWindow(found, SW_SHOWNORMAL);
  }
}

// Ctrl+Tab: the picture in front goes behind all the others and the one that was next comes
// forward, whichever window the keys were pressed in.
void TProgramWin::CmNextPicture() {
  std::vector<TListEntry> list = OwnWindowList(false);
  if (list.empty()) return;
  // Every picture but the one in front goes up, the lowest first: the one in front ends behind
  // them all.
  for (size_t n = 0; n + 1 < list.size(); ++n) RaiseFamily(EntryWindow(list, n));
  list = OwnWindowList(false);
  if (!list.empty()) BringToTop(EntryWindow(list, list.size() - 1));
}

// The Window popup's list; its first entry, the picture behind all the others, is also
// Ctrl+Shift+Tab.
void TProgramWin::CmWindowList(UINT id) {
  if (HWND h = EntryWindow(OwnWindowList(true), id - CM_WINDOWLISTFIRST)) BringToTop(h);
}

// The toolbar's close list: the window list without the menu bar.
void TProgramWin::CmCloseListed(UINT id) {
  HWND file = EntryWindow(OwnWindowList(false), id - CM_CLOSELISTFIRST);
  if (!file) return;
  PostMessageA(file, WM_CLOSE, 0, 0);
  // The closing picture's own window does not come forward again.
  for (HWND h = FindOwnWindow(kPictureClass); h; h = FindNextOwnWindow(h, kPictureClass))
    if (!IsIconic(h) && GetWindow(h, GW_OWNER) != file) {
      BringToTop(h);
      return;
    }
  if (HWND main = MainWindowHandle()) BringToTop(main);
}

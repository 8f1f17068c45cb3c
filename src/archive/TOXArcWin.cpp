/*
 * Ties an archive object to its hidden window and its dialog. OpenPictureWindow either opens each
 * member by name and posts a close, or creates a TArcDlg and records it in the window. EvClose
 * ignores a close while the archive is busy, puts it off while the dialog is opening members, and
 * otherwise deletes the archive. PictureGone is where the window lets go of the archive and
 * deletes itself.
 */
#include "TOXArcWin.h"

#include <cstring>
#include <string>
#include <vector>

#include "ArcHost.h"
#include "LoadErrDlg.h"
#include "LoadError.h"
#include "Messages.h"
#include "OpenCore.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TArcDlg.h"
#include "TFileWindow.h"
#include "TOXArc.h"
#include "resource.h"

// ---- the archive object's window side --------------------------------------------------------

void TOXArc::DestroyDialog() {
  if (view) static_cast<TArcWindow*>(view)->DestroyDialog();
}

int TOXArc::OpenPictureWindow() {
  // A dialog left from an earlier call goes first, so that it is not orphaned when a new one is
  // recorded.
  DestroyDialog();
  TArcWindow* owner = static_cast<TArcWindow*>(view);
  if (openAll) {
    // Each member goes to the head of the queue: the last one is opened first.
    for (const ArchiveEntry& e : ReadEntries(entries)) {
      std::string path = Title();
      // An empty member path gets the separator too: C:\a.zip and b.bmp join as C:\a.zip\b.bmp.
      if (e.path[0] != '\\') path += '\\';
      path += e.path;
      path += e.filename;
      if (path.size() >= kMaxArchivePath) {
        ReportLoadError(ReadError, path.c_str());
        continue;
      }
      OpenByName(path.c_str(), 1);
    }
    if (owner) owner->Opened = true;
    // Posted because EvClose deletes this object, whose method is still running.
    if (owner && owner->GetHandle()) PostMessageA(owner->GetHandle(), WM_CLOSE, 0, 0);
    return LoadOk;
  }
  if (!owner) return WindowError;
  TArcDlg* d = new TArcDlg(this, owner, Title() + NamePartOffset(Title()), entries);
  if (!d->Create()) {
    delete d;
    return WindowError;
  }
  // Recorded only after Create has succeeded, so a failed dialog leaves no pointer behind.
  owner->Dialog = d;
  owner->Opened = true;
  return LoadOk;
}

// ---- the hidden window ----------------------------------------------------------------------

DEFINE_RESPONSE_TABLE(TArcWindow, TProgramWin)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(UM_ACTIVATED, EvActivated),
  EV_COMMAND(CM_FILECLOSE, CmClose),
  EV_COMMAND_RANGE(CM_OWNWINDOWFIRST, CM_OWNWINDOWLAST, CmOwnWindow),
  EV_COMMAND_FORWARD(CmMainCommand),
END_RESPONSE_TABLE;

TArcWindow::TArcWindow(TOXArc* arc, TWindow* parent) : TProgramWin(parent, arc->Title()), Arc(arc) {
  Attr.Style = WS_CAPTION;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 0;
}

bool CreateArchiveWindow(TOXArc* arc) {
  TArcWindow* w = new TArcWindow(arc, MainWindowObject());
  arc->view = w;
  if (w->Create()) return true;
  // Takes the link back, so the archive does not keep a pointer to the window deleted next.
  arc->view = nullptr;
  delete w;
  return false;
}

// With a window, the request goes through EvClose and its checks; without one there is nothing to
// send a message to, and the archive is deleted directly.
void TArcWindow::CloseRequest() {
  if (HWindow)
    SendMessageA(HWindow, WM_CLOSE, 0, 0);
  else if (Arc)
    delete Arc;
}

void TArcWindow::DestroyDialog() {
  TArcDlg* d = Dialog;
  // Cleared before the delete, so that messages handled during the destruction find no dialog to
  // act on.
  Dialog = nullptr;
  if (d) TWindow::SafeDelete(d);
}

void TArcWindow::PictureGone(TOXFile*) {
  DestroyDialog();
  // With Arc null, a WM_CLOSE that still arrives returns early in EvClose.
  Arc = nullptr;
  TWindow::SafeDelete(this);
}

LRESULT TArcWindow::EvClose(WPARAM, LPARAM) {
  if (!Arc || Arc->busyCount != 0) return 0;
  // The dialog is opening members (which lets messages through): it closes the archive when
  // it is done.
  if (Dialog && Dialog->Running()) {
    Dialog->CloseWhenDone();
    return 0;
  }
  // Title and flag are copied first: the delete below destroys this window as well, so no member
  // may be read after it.
  const std::string path = Arc->Title();
  const bool opened = Opened;
  delete Arc;  // destroys the dialog and this window
  if (HWND next = FindOwnWindow(kFileClass)) PostMessageA(next, UM_ACTIVATED, 1, 0);
  if (opened) AddHistory(path.c_str());
  return 0;
}

LRESULT TArcWindow::EvActivate(WPARAM wp, LPARAM) {
  LRESULT r = DefaultProcessing();
  if (LOWORD(wp) != WA_INACTIVE && Dialog && Dialog->GetHandle()) {
    HWND d = Dialog->GetHandle();
    ShowWindow(d, SW_SHOWNORMAL);
    SetWindowPos(d, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  }
  return r;
}

LRESULT TArcWindow::EvActivated(WPARAM wp, LPARAM) {
  if (Dialog && Dialog->GetHandle())
    PostMessageA(Dialog->GetHandle(), UM_ACTIVATED, wp, 0);
  return 0;
}


void TArcWindow::CmClose() {
  if (HWindow) PostMessageA(HWindow, WM_CLOSE, 0, 0);
}

// The n-th of the windows the archive owns comes forward.
void TArcWindow::CmOwnWindow(UINT id) {
  // The low byte of the command is a zero-based index in front-to-back order: a value of 2 picks
  // the third window owned by this one.
  int n = static_cast<int>(id & 0xFF);
  DWORD pid = GetCurrentProcessId();
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD p = 0;
    GetWindowThreadProcessId(w, &p);
    if (p != pid || GetWindow(w, GW_OWNER) != HWindow) continue;
    if (n-- == 0) {
      if (IsIconic(w)) ShowWindow(w, SW_RESTORE);
      SetWindowPos(w, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
      return;
    }
  }
}

// The commands an archive has no use for go to the main window's command handling.
void TArcWindow::CmMainCommand(UINT id) { PostCommand(MainWindowHandle(), id); }

TOXFile* TArcWindow::FindOpenPicture(const char* title) { return FindOpenPictureByTitle(title); }

void TArcWindow::ReportError(int code, const char* path) { ReportLoadError(code, path); }

void TArcWindow::CloseLater() {
  if (HWindow) PostMessageA(HWindow, WM_CLOSE, 0, 0);
}

/*
 * Gives each open picture a hidden window that stands between the picture object and the
 * TPictureWin that displays it. The picture calls in through the view methods, which hand the work
 * to PictureWindow or to the display helpers, and messages and commands that reach the hidden
 * window go on to the same PictureWindow. File and PictureWindow can each be null, so the handlers
 * test them first. Closing runs through the picture: EvClose deletes it, and its end comes back as
 * PictureGone, which drops both windows.
 */
#include "TFileWindow.h"

#include <cstring>

#include "LoadErrDlg.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "PictureDisplay.h"
#include "PictureDocuments.h"
#include "Settings.h"
#include "TPictureWin.h"
#include "TOXFile.h"
#include "WindowClasses.h"

DEFINE_RESPONSE_TABLE(TFileWindow, TWindow)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_ACTIVATE, EvActivate),
  EV_MESSAGE(WM_INITMENUPOPUP, EvInitMenuPopup),
  EV_MESSAGE(UM_ACTIVATED, EvActivated),
  EV_COMMAND_FORWARD(CmPictureCommand),
END_RESPONSE_TABLE;

TFileWindow::TFileWindow(TOXFile* file, TWindow* parent) : TWindow(parent, file->Title()), File(file) {
  Attr.Style = WS_CAPTION;
  Attr.X = Attr.Y = 0;
  Attr.W = Attr.H = 0;
}

TFileWindow* FileWindowOf(const TOXFile* file) {
  return file && file->view ? static_cast<TFileWindow*>(file->view) : nullptr;
}

TPictureWin* PictureWindowOf(const TOXFile* file) {
  TFileWindow* w = FileWindowOf(file);
  return w ? w->PictureWindow : nullptr;
}

HWND FileWindowHandle(const TOXFile* file) {
  TFileWindow* w = FileWindowOf(file);
  return w ? w->GetHandle() : nullptr;
}

bool CreateFileWindow(TOXFile* file) {
  TFileWindow* w = new TFileWindow(file, MainWindowObject());
  // The link is set before Create so that FileWindowOf finds the window from messages sent during
  // creation; on failure it is cleared before the delete, so the picture keeps no dangling
  // pointer.
  file->view = w;
  if (w->Create()) return true;
  file->view = nullptr;
  delete w;
  return false;
}

namespace {
struct TViewMakerInstaller {
  // Constructing the namespace-scope object registers the maker during start-up, without a call
  // from elsewhere.
  TViewMakerInstaller() { TOXFile::SetViewMaker(CreateFileWindow); }
} InstallViewMaker;
}  // namespace

void TFileWindow::CloseRequest() {
  // Sent, not posted: the picture may be gone when this returns, though a busy one stays. Without
  // a handle no EvClose can run, so the picture is deleted directly.
  if (HWindow)
    SendMessageA(HWindow, WM_CLOSE, 0, 0);
  else if (File)
    delete File;
}

int TFileWindow::ShowPicture(TOXFile* picture) {
  const int rc = ShowInWindow(*picture);
  if (rc == 0) Shown = true;
  return rc;
}

int TFileWindow::OpenWindow(TOXFile* picture) { return OpenPictureWindowOf(*picture); }

int TFileWindow::PrepareDisplay(TOXFile* picture) { return PrepareDisplayAndPalette(*picture); }

void TFileWindow::EnableBusy(bool enable) {
  if (PictureWindow) PictureWindow->EnableBusy(enable);
}

void TFileWindow::PictureChanged(bool resized) {
  TPictureWin* w = PictureWindow;
  if (!w || !w->GetHandle()) return;
  if (resized) {
    // Refitting may lower the magnification, which the title shows, so the title comes second.
    w->FitWindowToPicture();
    w->UpdateTitle();
  }
  InvalidateRect(w->GetHandle(), nullptr, TRUE);
}

void TFileWindow::TitleChanged(TOXFile* picture) {
  SetCaption(picture->Title());
  picture->FindDocuments(Settings.DocExtension.c_str());
  if (PictureWindow) PictureWindow->UpdateTitle();
}

void TFileWindow::JoinRenamed(TOXFile* picture) {
  if (Settings.BrowserOpenAll) OpenDocuments(*picture);
}

TOXFile* FindOpenPictureByTitle(const char* title) {
  for (HWND h = FindOwnWindow(kFileClass); h; h = FindNextOwnWindow(h, kFileClass)) {
    TFileWindow* w = dynamic_cast<TFileWindow*>(TWindow::FromHandle(h));
    // File is null once PictureGone has run and the window only awaits deletion. The comparison is
    // case-sensitive.
    if (w && w->File && std::strcmp(w->File->Title(), title) == 0) return w->File;
  }
  return nullptr;
}

TOXFile* TFileWindow::FindOpenPicture(const char* title) { return FindOpenPictureByTitle(title); }

void TFileWindow::ReportError(int code, const char* path) { ReportLoadError(code, path); }

void TFileWindow::CloseLater() {
  if (HWindow) PostMessageA(HWindow, WM_CLOSE, 0, 0);
}

void TFileWindow::PictureGone(TOXFile*) {
  if (PictureWindow) {
    TWindow::SafeDelete(PictureWindow);
    PictureWindow = nullptr;
  }
  File = nullptr;
  TWindow::SafeDelete(this);
}

HWND TFileWindow::PictureHandle() const {
  return File && PictureWindow ? PictureWindow->GetHandle() : nullptr;
}

LRESULT TFileWindow::EvClose(WPARAM, LPARAM) {
  if (!File) return 0;
  if (File->busyCount != 0) return 0;
  TOXFile* file = File;
  // Path and flag are copied first, because the delete takes away the picture they describe.
  const std::string path = file->Title();
  const bool shown = Shown;
  delete file;  // destroys the picture window and this window
  if (HWND next = FindOwnWindow(kFileClass)) PostMessageA(next, UM_ACTIVATED, 1, 0);
  if (shown) AddHistory(path.c_str());
  return 0;
}

LRESULT TFileWindow::EvActivate(WPARAM wp, LPARAM) {
  LRESULT r = DefaultProcessing();
  bool active = LOWORD(wp) != WA_INACTIVE;
  if (!File) return r;
  if (active) {
    if (HWND pic = PictureHandle()) {
      ShowWindow(pic, SW_SHOWNORMAL);
      SetWindowPos(pic, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    } else if (!PictureWindow && File->busyCount == 0) {
      delete File;  // its picture window is gone: the picture goes with it
      return r;
    }
  }
  if (HWND pic = PictureHandle()) PostMessageA(pic, UM_ACTIVATED, active ? 1 : 0, 0);
  return r;
}

LRESULT TFileWindow::EvInitMenuPopup(WPARAM wp, LPARAM lp) {
  HWND pic = PictureHandle();
  // Sent rather than posted, as the menu must be up to date before it appears.
  return pic ? SendMessageA(pic, WM_INITMENUPOPUP, wp, lp) : 0;
}

LRESULT TFileWindow::EvActivated(WPARAM wp, LPARAM) {
  if (HWND pic = PictureHandle()) PostMessageA(pic, UM_ACTIVATED, wp, 0);
  return 0;
}

// Every command goes to the picture window; while there is none it has nothing to act on.
void TFileWindow::CmPictureCommand(UINT id) { PostCommand(PictureHandle(), id); }

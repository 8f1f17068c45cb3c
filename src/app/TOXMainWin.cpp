#include "TOXMainWin.h"

#include "IniProfile.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "TOmbrex.h"

// The Exit command of the menus.
constexpr int CM_EXIT = 24310;

DEFINE_RESPONSE_TABLE(TOXMainWin, TFrameWindow)
  EV_MESSAGE(WM_QUERYOPEN, EvQueryOpen),
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(WM_DESTROY, EvDestroy),
  EV_MESSAGE(WM_WININICHANGE, EvWinIniChange),
  EV_MESSAGE(WM_SYSCOMMAND, EvSysCommand),
  EV_MESSAGE(UM_ACTIVATED, EvActivated),
  EV_COMMAND(CM_EXIT, CmExit),
END_RESPONSE_TABLE;

TOXMainWin::TOXMainWin(const char* title) : TFrameWindow(nullptr, title) {
  Attr.Style = WS_OVERLAPPEDWINDOW | WS_MINIMIZE;
  SetAutoDelete(true);
}

TOXMainWin::~TOXMainWin() {
  if (MainWindow == this) MainWindow = nullptr;
}

// The main window stays an icon for the whole run.
LRESULT TOXMainWin::EvQueryOpen(WPARAM, LPARAM) { return 0; }

LRESULT TOXMainWin::EvClose(WPARAM, LPARAM) {
  // Every picture file window closes first, each adding its path to the recent files.
  while (HWND file = FindOwnWindow("TovixFile")) {
    SendMessageA(file, WM_CLOSE, 0, 0);
    if (FindOwnWindow("TovixFile") == file) return 0;  // it refused: stay open
  }
  MainWindow = nullptr;
  DestroyWindow(HWindow);
  return 0;
}

void TOXMainWin::CleanupWindow() { WriteProfileInt(Profile(), "Display", "Mode", Settings.DisplayMode); }

LRESULT TOXMainWin::EvDestroy(WPARAM, LPARAM) {
  PostQuitMessage(0);
  return 0;
}

LRESULT TOXMainWin::EvActivated(WPARAM, LPARAM) { return 0; }

LRESULT TOXMainWin::EvWinIniChange(WPARAM, LPARAM) {
  MeasureScreen();
  return DefaultProcessing();
}

// Items of the system menu's own level arrive here; the program's commands are routed on.
LRESULT TOXMainWin::EvSysCommand(WPARAM wp, LPARAM) {
  if ((wp & 0xFFF0) < 0xF000) return SendMessageA(HWindow, WM_COMMAND, wp, 0);
  return DefaultProcessing();
}

void TOXMainWin::CmExit() { PostMessageA(HWindow, WM_CLOSE, 0, 0); }

// The application object: instance start-up, the message loop with accelerators, modeless
// dialogs and idle processing, and the pump that lets waiting messages through during long work.
#pragma once

#include <windows.h>

#include <vector>

#include "TWindow.h"

class TApplication {
 public:
  explicit TApplication(const char* name);
  virtual ~TApplication();

  // Instance start-up, then the message loop; returns the exit code of WM_QUIT.
  int Run();

  const char* GetName() const { return Name; }
  // The main window; null before it is made and once its window is destroyed.
  TWindow* GetMainWindow() const { return MainWin; }
  void SetMainWindow(TWindow* w) { MainWin = w; }
  void SetCmdShow(int cmdShow) { CmdShow = cmdShow; }
  void SetAcceleratorTable(HACCEL table) { Accelerators = table; }

  // Runs every message waiting in the queue, then returns; progress receivers call this so that
  // the program stays responsive during long operations (handlers may be re-entered).
  void PumpWaitingMessages();

  // Modeless dialogs get their keyboard handling from the loop while registered: the dialog
  // manager's (Tab, Return for the default button, Escape) before the program's accelerators,
  // or, for a window of the program's own that takes the program's keys (acceleratorsFirst),
  // after them.
  void RegisterModeless(HWND dlg, bool acceleratorsFirst = false);
  void UnregisterModeless(HWND dlg);

  // Three-dimensional dialogs: the platform draws dialogs in 3-D itself, so enabling succeeds.
  bool EnableCtl3d(bool on);

  static TApplication* Current() { return Instance; }

 protected:
  // Creates the main window object (SetMainWindow); a null main window ends start-up.
  virtual void InitMainWindow() {}
  // Calls InitMainWindow, creates the main window and shows it with the show command.
  virtual bool InitInstance();
  // Called when the queue is empty, with the number of calls since the last message; return true
  // to be called again before waiting for the next message.
  virtual bool IdleAction(long idleCount);
  // How long the loop may wait for a message before idle work is due again (ms; INFINITE when
  // nothing is due without a message).
  virtual DWORD IdleWaitTimeout() { return INFINITE; }

  TWindow* MainWin = nullptr;
  int CmdShow = SW_SHOWNORMAL;

 private:
  bool ProcessMessage(MSG& msg);
  int MessageLoop();

  char Name[32];
  HACCEL Accelerators = nullptr;
  std::vector<HWND> Modeless, ModelessAfterAccelerators;
  bool Ctl3d = false;
  bool AltServedAccelerator = false;  // since Alt went down, an accelerator used the press
  static TApplication* Instance;
};

// The application object and the process-wide state of the program.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "TApplication.h"

class TOXMainWin;

class TOmbrex : public TApplication {
 public:
  explicit TOmbrex(const char* name);
  ~TOmbrex() override;

 protected:
  bool InitInstance() override;
  void InitMainWindow() override;
  // The main icon's eye blinks in idle time.
  bool IdleAction(long idleCount) override;
  DWORD IdleWaitTimeout() override;

 private:
  void ShowTitle();
  void OpenCommandLine();
};

extern TOmbrex* Application;
extern TOXMainWin* MainWindow;   // null until created and again from its WM_CLOSE on
extern TWindow* CommonMenuBar;   // the common menu bar (TOXMenuWin), null while absent

// Makes the common menu bar window when on and there is none ("Cannot make MENU WINDOW." when it
// cannot be made), or destroys it when off.
void SwitchCommonMenuBar(bool on);
extern HBITMAP EyeBitmap;        // "bmEye", three 16x16 frames
extern HBITMAP EyeSmallBitmap;   // "bmEyeSmall", the same frames drawn for the 16x16 icon
extern char AppName[32];         // text 1024
extern char IniName[32];         // text 1026
extern const char* CommandLineText;
// Names of the command line that the code page cannot hold: reported as not found at start.
extern std::vector<std::string> CommandLineNotHeld;


// The program's entry: hand-off to a running instance, the DDE service, the display check and
// the application object.
#include <windows.h>
#include <ole2.h>

#include "GdiScope.h"
#include "HandOff.h"
#include "IniProfile.h"
#include "OwnWindows.h"
#include "TOmbrex.h"
#include "Texts.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR cmdLine, int) {
  // Libraries come from the program's folder and the system's, never from the current folder
  // (plug-ins are loaded by their full path).
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  CommandLineText = cmdLine ? cmdLine : "";
  // A running first instance takes the names; this start shows nothing.
  TakeStartUpLock();
  if (HandOffToRunningInstance(CommandLineText)) {
    ReleaseStartUpLock();
    return 0;
  }
  StartDdeServer();  // the lock is released once the main window can take the names

  // The language is not read yet: these texts are the English ones.
  LoadText(1024, AppName, sizeof AppName);
  LoadText(1026, IniName, sizeof IniName);
  SetProfilePath(SettingsFilePath(IniName));

  {
    TWindowDC dc(nullptr);
    WorkArea = {0, 0, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES)};
    Screen.DisplayBits = GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES);
    Screen.RasterCaps = GetDeviceCaps(dc, RASTERCAPS);
  }
  if (!DisplayIsUsable(Screen.DisplayBits)) {
    ReleaseStartUpLock();
    ShowCautionId(1048);
    return 0;
  }

  // The windows take drags of the platform through OLE drop targets; without OLE they take the
  // posted drops only.
  const bool ole = SUCCEEDED(OleInitialize(nullptr));
  TOmbrex* app = new TOmbrex(AppName);
  int result = app->Run();
  delete app;
  if (ole) OleUninitialize();
  return result;
}

// The program's entry: hand-off to a running instance, the DDE service, the display check and
// the application object.
#include <windows.h>
#include <ole2.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AnsiName.h"
#include "CommandLine.h"
#include "GdiScope.h"
#include "HandOff.h"
#include "IniProfile.h"
#include "OwnWindows.h"
#include "TOmbrex.h"
#include "Texts.h"
#include "resource.h"

namespace {
// The command line as the system keeps it (UTF-16), its names in the program's code page.
std::string ReadCommandLine() {
  const wchar_t* wide = GetCommandLineW();
  if (!wide) return std::string();
  return AnsiCommandLine(
      std::u16string(reinterpret_cast<const char16_t*>(wide)),
      [](const std::u16string& name, std::string* ansi, std::string* shown) {
        if (AnsiPathOf(name, ansi) != TAnsiNameKind::NotHeld) return true;
        *shown = ShownAnsiName(name);
        return false;
      },
      &CommandLineNotHeld);
}

// The names of the command line that cannot be held, when the first instance took the others:
// this start says so itself, in one box (the interface language is not read yet: English).
void ReportNamesNotHeld() {
  if (CommandLineNotHeld.empty()) return;
  char format[128];
  LoadText(IDS_CANTOPEN, format, sizeof format);
  std::string text;
  for (const std::string& shown : CommandLineNotHeld) {
    std::vector<char> line(std::strlen(format) + shown.size() + 1);
    std::snprintf(line.data(), line.size(), format, shown.c_str());
    if (!text.empty()) text += "\n";
    text += line.data();
  }
  ShowCaution(text.c_str());
}
}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  // Libraries come from the program's folder and the system's, never from the current folder
  // (plug-ins are loaded by their full path).
  SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  static std::string line = ReadCommandLine();
  CommandLineText = line.c_str();
  // A running first instance takes the names; this start shows nothing, unless the first
  // instance could not take them all or a name cannot be held (this start reports it).
  TakeStartUpLock();
  static std::string leftover;
  const THandOffResult handOff = HandOffToRunningInstance(CommandLineText, &leftover);
  if (handOff == THandOffResult::HandedOver) {
    ReleaseStartUpLock();
    ReportNamesNotHeld();
    return 0;
  }
  if (handOff == THandOffResult::NoInstance) {
    StartDdeServer();  // the lock is released once the main window can take the names
  } else {
    // Another instance runs and keeps the service: this one opens what it could not take.
    CommandLineText = leftover.c_str();
    ReleaseStartUpLock();
  }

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
  ReleaseStartUpLock();  // however the start went
  if (ole) OleUninitialize();
  return result;
}

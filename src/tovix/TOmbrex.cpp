#include "TOmbrex.h"
#include "ArcHostWin.h"

#include "CommandLine.h"
#include "HandOff.h"
#include "HelpTopics.h"
#include "IniProfile.h"
#include "LoadErrDlg.h"
#include "LoadError.h"
#include "Messages.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "PluginScan.h"
#include "TOXMainWin.h"
#include "TOXMenuWin.h"
#include "TTitleWin.h"
#include "Loader.h"
#include "PictureText.h"
#include "Texts.h"

TOmbrex* Application = nullptr;
TOXMainWin* MainWindow = nullptr;
TWindow* CommonMenuBar = nullptr;
HBITMAP EyeBitmap = nullptr;
HBITMAP EyeSmallBitmap = nullptr;
char AppName[32] = "Tovix";
char IniName[32] = "Tovix.ini";
const char* CommandLineText = "";
std::vector<std::string> CommandLineNotHeld;


TOmbrex::TOmbrex(const char* name) : TApplication(name) {
  CommonMenuBar = nullptr;
  ReadHistory(Profile());
  Application = this;
}

TOmbrex::~TOmbrex() {
  CloseHelp();
  FreeUiFont();
  DestroyLoaders();
  WriteHistory(Profile());
  EnableCtl3d(false);
  if (Application == this) Application = nullptr;
}

void SwitchCommonMenuBar(bool on) {
  if (!on) {
    TWindow* bar = CommonMenuBar;
    CommonMenuBar = nullptr;
    TWindow::SafeDelete(bar);
    return;
  }
  if (!CommonMenuBar && !CreateCommonMenuBar()) ShowError("Cannot make MENU WINDOW.");
}

bool TOmbrex::IdleAction(long idleCount) {
  bool more = TApplication::IdleAction(idleCount);
  if (MainWindow && MainWindow->AnimateEye()) more = true;
  return more;
}

DWORD TOmbrex::IdleWaitTimeout() { return MainWindow ? MainWindow->EyeWait(GetTickCount()) : INFINITE; }

void TOmbrex::InitMainWindow() {
  MainWindow = new TOXMainWin(AppName);
  SetMainWindow(MainWindow);
  MeasureScreen();
}

namespace {
bool IsLead(unsigned char c) { return IsDBCSLeadByte(c) != 0; }
}  // namespace

bool TOmbrex::InitInstance() {
  // 1. Settings, including the language: texts follow it from here on.
  ReadStartSettings(Profile(), GetSystemMetrics(SM_DBCSENABLED) != 0, [] {
    static char ext[128];
    LoadText(1162, ext, sizeof ext);
    return ext;
  }(), [] {
    static char editor[256];
    LoadText(1164, editor, sizeof editor);
    return editor;
  }());
  // The picture objects' texts (untitled names) in the interface language from here on.
  SetPictureTextSource([](int id, char* out, int outlen) { return LoadText(static_cast<unsigned>(id), out, outlen); });
  // 2. The font of the notice window.
  MakeUiFont();
  // 3. The main window, minimised for the whole run.
  SetCmdShow(SW_SHOWMINIMIZED);
  const bool made = TApplication::InitInstance();
  ReleaseStartUpLock();  // later starts may hand their names over now
  if (!made) {
    if (!MainWindow) return false;
    delete MainWindow;
    MainWindow = nullptr;
    SetMainWindow(nullptr);
    ShowError("Cannot make MAIN WINDOW.");
    return false;
  }
  // 4.-7. The title picture covers the plug-in scan.
  ShowTitle();
  // 8. The common menu bar, when MenuBar/Mode asks for it.
  if (Settings.MenuBarMode) SwitchCommonMenuBar(true);
  // 9. Activation builds the toolbar or hands it to the common menu bar.
  if (MainWindow) PostMessageA(MainWindow->GetHandle(), UM_ACTIVATED, 1, 0);
  // 10. Three-dimensional dialogs.
  if (Settings.UseCtl3d && !EnableCtl3d(true)) {
    Profile().Write("Dialog", "UseCtl3d", "0");
    Settings.UseCtl3d = 0;
  }
  // 11.
  Application = this;
  // 12. Every name of the command line, in order.
  OpenCommandLine();
  // 13.
  SetAcceleratorTable(LoadAcceleratorsA(GetModuleHandleA(nullptr), "MENU_1"));
  EyeBitmap = LoadBitmapA(GetModuleHandleA(nullptr), "bmEye");
  EyeSmallBitmap = LoadBitmapA(GetModuleHandleA(nullptr), "bmEyeSmall");
  return true;
}

void TOmbrex::ShowTitle() {
  TTitleWin* title = TTitleWin::Make();
  InstallArchiveHost();
  ScanPlugins();
  delete title;
}

void TOmbrex::OpenCommandLine() {
  for (const std::string& shown : CommandLineNotHeld) ReportLoadError(ReadError, shown.c_str());
  if (!CommandLineText || !*CommandLineText) return;
  TokenizeCommandLine(CommandLineText, kNameTokenBuffer, IsLead, [](const char* token) { OpenByName(token, 0); });
}

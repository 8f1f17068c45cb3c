// The setting dialog: six pages of the program's settings chosen with a combo box. Only one is
// open at a time; opening it again raises it. When it is accepted, every changed value is stored,
// written to the settings file and handed to the windows it concerns at once; Cancel changes
// nothing.
#pragma once

#include "SettingCore.h"
#include "TDialog.h"

class TDSetting : public TDialog {
 public:
  TDSetting(TWindow* parent, SettingTrBuf* buffer);

  // Opens the dialog for the main window (or raises the open one) and applies what it returns.
  static void Open(HWND owner);

 protected:
  void SetupWindow() override;

 private:
  // Shows the controls of the page the combo box selects and hides the others.
  void ShowSettingPage();
  void EvPageNotify(UINT code);
  void CmInitPosition();
  void CmAdjust();
  void CmBrowse();
  void CmBrowserFont();
  void CmCatalogFont();
  void CmHelp();

  TComboBox* Pages;
  TEdit* Editor = nullptr;
  int CurrentPage = -1;

  static TDSetting* Shown;  // the open dialog, null when none is
  static int LastPage;      // the page shown last, for the next opening in this run

  DECLARE_RESPONSE_TABLE(TDSetting);
};

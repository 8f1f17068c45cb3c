/*
 * Shows a modal box that fills itself with the display's figures and the plug-ins' descriptions as
 * it is set up; a static object registers the function that runs it while the program's globals
 * are constructed.
 */
#include "AboutBox.h"

#include "Loader.h"
#include "OwnWindows.h"
#include "ProgramDialogs.h"
#include "TDialog.h"
#include "Texts.h"
#include "resource.h"

namespace {
class TAboutBox : public TDialog {
 public:
  explicit TAboutBox(TWindow* parent)
      : TDialog(parent, "ABOUT_DLG"), Display(new TStatic(this, IDC_ABOUT_DISPLAY)),
        Plugins(new TListBox(this, IDC_ABOUT_PLUGINS)) {}

 protected:
  void SetupWindow() override {
    TDialog::SetupWindow();
    char format[256] = "", line[320] = "";  // room for the longest format and four numbers
    LoadText(IDS_ABOUTDISPLAY, format, sizeof format);
    // Right and bottom lie just outside the rectangle, so the plain difference is the size: 0 to
    // 1920 gives 1920.
    wsprintfA(line, format, WorkArea.right - WorkArea.left, WorkArea.bottom - WorkArea.top, Screen.DisplayBits,
              Screen.RasterCaps);
    Display->SetText(line);
    // Built-in readers answer nothing; each plug-in answers once.
    for (const std::string& plugin : LoaderDescriptions(1)) Plugins->AddString(plugin.c_str());
  }

 private:
  TStatic* Display;
  TListBox* Plugins;
};

struct TAboutInstaller {
  TAboutInstaller() { InstallProgramDialog(TProgramDialog::About, ShowAboutBox); }
} AboutInstaller;
}  // namespace

void ShowAboutBox(HWND) {
  TAboutBox box(MainWindowObject());
  box.Execute();
}

/*
 * Edits the settings on several pages of one dialog. Opening copies them into a transfer buffer
 * whose fields match the controls in the order these are made; choosing a page shows one run of
 * controls and hides the others. After OK the buffer is applied together with an effects object,
 * whose calls carry the changes to the picture, browser and queue windows and to the toolbars. The
 * buttons for the toolbar's placement and the fonts act at once instead.
 */
#include "TDSetting.h"

#include <commdlg.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "IniProfile.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "PreviewCore.h"
#include "ProgramDialogs.h"
#include "TApplication.h"
#include "TBrowserWin.h"
#include "CatalogFont.h"
#include "HelpTopics.h"
#include "TOXMainWin.h"
#include "TOmbrex.h"
#include "TSmartMenuWin.h"
#include "Texts.h"
#include "Toolbar.h"
#include "WindowClasses.h"
#include "resource.h"

// The controls fill the buffer one slice each, in the order they are made below.
static_assert(offsetof(SettingTrBuf, pulldownDelay) == 20 && offsetof(SettingTrBuf, column) == 64 &&
                  offsetof(SettingTrBuf, editor) == 214 && sizeof(SettingTrBuf) == 476,
              "the transfer buffer has no padding between the controls' slices");

// Points at a dialog on the stack of Open, so it is set only while that dialog runs and is null
// otherwise.
TDSetting* TDSetting::Shown = nullptr;
// Outlives each dialog, so the next one opens on the page last shown.
int TDSetting::LastPage = 0;

DEFINE_RESPONSE_TABLE(TDSetting, TDialog)
  EV_NOTIFY(IDC_SET_PAGE, EvPageNotify),
  EV_COMMAND(IDC_SET_INITPOS, CmInitPosition),
  EV_COMMAND(IDC_SET_ADJUST, CmAdjust),
  EV_COMMAND(IDC_SET_BROWSE, CmBrowse),
  EV_COMMAND(IDC_SET_BROWSERFONT, CmBrowserFont),
  EV_COMMAND(IDC_SET_CATALOGFONT, CmCatalogFont),
  EV_COMMAND(IDC_SET_HELP, CmHelp),
END_RESPONSE_TABLE;

// A control added, dropped or moved here shifts the slices of those after it, so SettingTrBuf has
// to change along with it.
TDSetting::TDSetting(TWindow* parent, SettingTrBuf* buffer)
    : TDialog(parent, Settings.Japanese ? "SETTING_DLGJ" : "SETTING_DLG"), Pages(new TComboBox(this, IDC_SET_PAGE)) {
  for (int id = IDC_SET_MENUNONE; id <= IDC_SET_MENUSMART; ++id) new TRadioButton(this, id);
  new TCheckBox(this, IDC_SET_COMMONMENU);
  new TCheckBox(this, IDC_SET_TOOLBAR);
  for (int id = IDC_SET_STAY; id <= IDC_SET_HORIZONTAL; ++id) new TRadioButton(this, id);
  new TEdit(this, IDC_SET_DELAY, sizeof buffer->pulldownDelay);
  for (int id : {IDC_SET_CONCDROP, IDC_SET_CONCCTRL, IDC_SET_ARCDROP, IDC_SET_ARCCTRL}) new TRadioButton(this, id);
  new TCheckBox(this, IDC_SET_RISE);
  for (int id : {IDC_SET_REDRAWA, IDC_SET_REDRAWB, IDC_SET_REDRAWC, IDC_SET_ENGLISH, IDC_SET_JAPANESE})
    new TRadioButton(this, id);
  for (int id : {IDC_SET_ADJUST, IDC_SET_REDRAWUPDATE, IDC_SET_QUETOP, IDC_SET_CTL3D}) new TCheckBox(this, id);
  new TEdit(this, IDC_SET_COLUMN, sizeof buffer->column);
  new TEdit(this, IDC_SET_EXTENSION, sizeof buffer->extension);
  for (int id : {IDC_SET_DOCLIST, IDC_SET_OPENALL, IDC_SET_HIDEDOC}) new TCheckBox(this, id);
  Editor = new TEdit(this, IDC_SET_EDITOR, sizeof buffer->editor);
  for (int id = IDC_SET_THUMB8; id <= IDC_SET_THUMB24; ++id) new TRadioButton(this, id);
  SetTransferBuffer(buffer);
}

void TDSetting::SetupWindow() {
  RECT r;
  GetWindowRect(HWindow, &r);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  const TPlacement p = CentreAtCursor(cursor.x, cursor.y, r.right - r.left, r.bottom - r.top, WorkArea);
  SetWindowPos(HWindow, nullptr, p.x, p.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  TDialog::SetupWindow();
  // The list's index serves as the index into SettingPages, so the entries must keep this order; a
  // sorted list would show the wrong page.
  for (const TSettingPage& page : SettingPages) {
    char name[64] = "";
    LoadText(page.nameText, name, sizeof name);
    Pages->AddString(name);
  }
  Pages->SetSelIndex(LastPage);
  // Selecting from code sends no CBN_SELCHANGE, so the page has to be shown by this call.
  ShowSettingPage();
  // Thumbnails of more than 8 bits need a display that shows them.
  for (int id = IDC_SET_THUMB8; id <= IDC_SET_THUMB24; ++id) EnableWindow(GetItem(id), Screen.DisplayBits > 8);
}

void TDSetting::ShowSettingPage() {
  const int selected = Pages->GetSelIndex();
  if (selected < 0 || selected == CurrentPage) return;
  // A page's controls are the ids from firstId up to the first one that has no control: with
  // controls 200 to 203 the loop ends at 204. A gap within a page would leave its later controls
  // untouched, and pages without a gap between them would run into each other.
  for (int i = 0; i < kSettingPages; ++i)
    for (int id = SettingPages[i].firstId; HWND control = GetItem(id); ++id)
      ShowWindow(control, i == selected ? SW_SHOW : SW_HIDE);
  CurrentPage = LastPage = selected;
}

void TDSetting::EvPageNotify(UINT code) {
  if (code == CBN_SELCHANGE) ShowSettingPage();
}

void TDSetting::CmInitPosition() { ResetToolbarPlacement(); }

// Redrawing for colours refines adjusting them: it is offered only while adjusting is on.
void TDSetting::CmAdjust() {
  // Disabling keeps the check mark, so turning adjusting off and on again brings the earlier
  // choice back.
  EnableWindow(GetItem(IDC_SET_REDRAWUPDATE), IsDlgButtonChecked(HWindow, IDC_SET_ADJUST) == BST_CHECKED);
}

void TDSetting::CmBrowse() {
  char text[256] = "";
  Editor->GetText(text, sizeof text);
  const TEditorPath path = SplitEditorPath(text);
  char file[256] = "";
  std::strncpy(file, path.name.c_str(), sizeof file - 1);
  // Two filters, each a description and a pattern; the list ends with an empty one.
  char all[64] = "", programs[64] = "";
  LoadText(IDS_FILTER_ALL, all, sizeof all);
  LoadText(IDS_FILTER_EXE, programs, sizeof programs);
  std::string filter;
  const char* parts[] = {all, "*.*", programs, "*.EXE", ""};
  // append stops at a part's terminator, so the null is added by hand; the last, empty part adds
  // the second null that ends the list.
  for (const char* part : parts) filter.append(part).push_back('\0');
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = HWindow;
  ofn.lpstrFilter = filter.c_str();
  // Counted from 1, so this preselects the programs.
  ofn.nFilterIndex = 2;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = path.directory.empty() ? nullptr : path.directory.c_str();
  ofn.lpstrTitle = "Browse Editor";
  ofn.lpstrDefExt = "*";
  ofn.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
  if (GetOpenFileNameA(&ofn)) {
    Editor->SetText(file);
  } else if (DWORD error = CommDlgExtendedError()) {
    // Cancelling the file dialog gives error 0 and stays silent; only a real failure gets here.
    char format[64] = "", message[96] = "";
    LoadText(IDS_DLGERROR, format, sizeof format);
    wsprintfA(message, format, static_cast<long>(error));
    ShowCaution(message);
  }
}

void TDSetting::CmBrowserFont() { ChooseBrowserFont(); }
void TDSetting::CmCatalogFont() { ChooseCatalogFont(); }
void TDSetting::CmHelp() { ShowHelp(kHelpContext, HELPCTX_SETTING); }

namespace {
// What the windows do when a setting changes.
class TWindowEffects : public TSettingEffects {
 public:
  void MenuBarChanged() override { SendToOwnWindows(kPictureClass, UM_SETTINGSCHANGED, 0, 0); }
  void CommonMenuBar(bool on) override { SwitchCommonMenuBar(on); }
  void QueueTopMost(bool on) override {
    HWND queue = FindOwnWindow(kQueueClass);
    if (!queue) return;
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;
    if (on) {
      SetWindowPos(queue, HWND_TOPMOST, 0, 0, 0, 0, flags);
      return;
    }
    // Out of the topmost band, then directly behind the main window (the system keeps a window
    // above its owner, so that lands next to it).
    SetWindowPos(queue, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(queue, MainWindowHandle(), 0, 0, 0, 0, flags);
  }
  bool UseCtl3d(bool on) override {
    TApplication* app = TApplication::Current();
    return app && app->EnableCtl3d(on);
  }
  void ColumnChanged() override { SendToOwnWindows(kBrowserClass, UM_SETTINGSCHANGED, 0, 0); }
  void DestroyToolbars() override {
    // The list is built before the first call, so a change of ToolbarOwner during the loop does
    // not matter. The same window can stand in it twice, as main window and as owner, so
    // DetachToolbar must bear a second call.
    for (TSmartMenuWin* w : {static_cast<TSmartMenuWin*>(MainWindow), MenuBarWindow(), ToolbarOwner})
      if (w) w->DetachToolbar();
  }
  // The window that carries the toolbar makes it again: the active one, else the common menu
  // bar, else the main window.
  void CreateToolbar() override {
    TSmartMenuWin* carrier = ToolbarOwner ? ToolbarOwner : MenuBarWindow();
    if (!carrier) carrier = MainWindow;
    // An active window without WantsToolbar ends the matter: no toolbar is made, and neither of
    // the other two is tried.
    if (carrier && (carrier == MainWindow || carrier == MenuBarWindow() || (carrier->WindowFlags & WantsToolbar)))
      carrier->AttachToolbar();
  }

 private:
  // Null both when there is no menu bar and when it is of another class. The :: is needed because
  // the method CommonMenuBar hides the global.
  static TSmartMenuWin* MenuBarWindow() { return dynamic_cast<TSmartMenuWin*>(::CommonMenuBar); }
};

struct TSettingInstaller {
  TSettingInstaller() { InstallProgramDialog(TProgramDialog::Setting, TDSetting::Open); }
} SettingInstaller;
}  // namespace

void TDSetting::Open(HWND) {
  if (Shown) {
    SetWindowPos(Shown->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  SettingTrBuf buffer = FillSettingBuffer(Settings);
  INT_PTR result;
  {
    // The inner block destroys the dialog before the buffer is applied, while the buffer, declared
    // outside, outlives the controls that write to it.
    TDSetting dialog(MainWindowObject(), &buffer);
    Shown = &dialog;
    result = dialog.Execute();
    Shown = nullptr;
  }
  // Cancel leaves every setting and the settings file as they were.
  if (result != IDOK) return;
  TWindowEffects effects;
  ApplySettingBuffer(buffer, Settings, Profile(), effects);
}

#include "LoadQueDlg.h"

#include "Messages.h"
#include "OpenCore.h"
#include "ScreenMetrics.h"
#include "Settings.h"
#include "TApplication.h"
#include "resource.h"

DEFINE_RESPONSE_TABLE(LoadQueDlg, TListToolWin)
  EV_MESSAGE(WM_CLOSE, EvClose),
  EV_MESSAGE(UM_RUNQUEUE, EvRunQueue),
  EV_COMMAND(IDC_QUE_START, CmStartStop),
  EV_COMMAND(IDC_QUE_STEP, CmStep),
  EV_COMMAND(IDC_QUE_CANCEL, CmCancel),
  EV_COMMAND(IDC_QUE_FIRST, CmFirst),
  EV_NOTIFY(IDC_QUE_LIST, EvListNotify),
END_RESPONSE_TABLE;

namespace {
// The order of creation only; Layout places IDC_QUE_FIRST to the left of IDC_QUE_CANCEL.
const int kButtons[] = {IDC_QUE_START, IDC_QUE_STEP, IDC_QUE_CANCEL, IDC_QUE_FIRST};
}

LoadQueDlg::LoadQueDlg(TWindow* parent)
    : TListToolWin(parent, "Queue", "Que", IDC_QUE_LIST,
                   TPlacement{WorkArea.right - 340, WorkArea.bottom - 250, 300, 200}),
      Core(List, *this) {}

LoadQueDlg::~LoadQueDlg() {
  // Needed besides CleanupWindow: when the object is deleted with its window still open, TWindow's
  // destructor unbinds first and CleanupWindow does not run. The comparison leaves another
  // registered queue alone.
  if (ActiveLoadQueue() == &Core) SetLoadQueue(nullptr);
}

void LoadQueDlg::SetupWindow() {
  TListToolWin::SetupWindow();
  for (int id : kButtons) AddButton(id, "", false);
  ButtonRow = {IDC_QUE_START, IDC_QUE_STEP, IDC_QUE_FIRST, IDC_QUE_CANCEL};
  if (Settings.QueTopMost)
    SetWindowPos(HWindow, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetButtonText(IDC_QUE_START, IDS_QUE_STOP);
  SetButtonText(IDC_QUE_STEP, IDS_QUE_STEP);
  SetButtonText(IDC_QUE_CANCEL, IDS_QUE_CANCELALL);
  SetButtonText(IDC_QUE_FIRST, IDS_QUE_FIRST);
  EnableWindow(GetDlgItem(HWindow, IDC_QUE_STEP), FALSE);
  EnableWindow(GetDlgItem(HWindow, IDC_QUE_FIRST), FALSE);
  Layout();
  if (SavedIconic()) PostMessageA(HWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  SetLoadQueue(&Core);
}

void LoadQueDlg::CleanupWindow() {
  if (ActiveLoadQueue() == &Core) SetLoadQueue(nullptr);
  TListToolWin::CleanupWindow();
}

// Every button and the list end with the buttons brought up to date; the window may be gone
// by then (opening lets messages through).
void LoadQueDlg::AfterCommand() {
  if (HWindow) Core.AfterCommand();
}

void LoadQueDlg::CmStartStop() {
  Core.StartStop();
  AfterCommand();
}

void LoadQueDlg::CmStep() {
  Core.Step();
  AfterCommand();
}

void LoadQueDlg::CmCancel() {
  Core.CancelItems();
  AfterCommand();
}

void LoadQueDlg::CmFirst() {
  Core.First();
  AfterCommand();
}

LRESULT LoadQueDlg::EvRunQueue(WPARAM, LPARAM) {
  Core.Run();
  return 0;
}

void LoadQueDlg::EvListNotify(UINT code) {
  // A double click does the work of the Step button; other notifications, such as a changed
  // selection, only refresh the buttons.
  if (code == LBN_DBLCLK) Core.Step();
  AfterCommand();
}

bool LoadQueDlg::IsHidden() { return !IsWindowVisible(HWindow); }

// Shows the window without taking the activation from the one the user is working in.
void LoadQueDlg::ShowQuietly() { ShowWindow(HWindow, SW_SHOWNOACTIVATE); }

// The close box only hides the queue: it lives as long as the main window, and the names in it
// stay for the next run.
LRESULT LoadQueDlg::EvClose(WPARAM, LPARAM) {
  Hide();
  return 0;
}

void LoadQueDlg::Hide() {
  if (IsWindowVisible(HWindow)) ShowWindow(HWindow, SW_HIDE);
}

void LoadQueDlg::PostRun() {
  // Posting returns at once, and Core.Run starts later from EvRunQueue, outside the caller's own
  // work.
  if (HWindow) PostMessageA(HWindow, UM_RUNQUEUE, 0, 0);
}

void LoadQueDlg::LetMessagesThrough() {
  if (TApplication* app = TApplication::Current()) app->PumpWaitingMessages();
}

// The caption names what a click will do next, so a running queue shows the stop text.
void LoadQueDlg::ShowRunning(bool running) { SetButtonText(IDC_QUE_START, running ? IDS_QUE_STOP : IDS_QUE_START); }

void LoadQueDlg::EnableStep(bool on) { EnableWindow(GetDlgItem(HWindow, IDC_QUE_STEP), on); }

void LoadQueDlg::ShowSelection(bool selected) {
  // With a selection the button offers to cancel, without one to cancel all. First needs a
  // selected item, so it is enabled along with it.
  SetButtonText(IDC_QUE_CANCEL, selected ? IDS_QUE_CANCEL : IDS_QUE_CANCELALL);
  EnableWindow(GetDlgItem(HWindow, IDC_QUE_FIRST), selected);
}

// The load queue window ("Queue"): lists the names waiting to be opened and opens them one
// after another; the user can stop it, step through it, move a name first and cancel. Shown
// only while names wait. One exists from the main window's set-up to its clean-up.
#pragma once

#include "QueueCore.h"
#include "TListToolWin.h"
#include "WindowClasses.h"

class LoadQueDlg : public TListToolWin, private TQueueHost {
 public:
  explicit LoadQueDlg(TWindow* parent);
  ~LoadQueDlg() override;

  TLoadQueue& Queue() { return Core; }

 protected:
  const char* GetClassName() const override { return kQueueClass; }
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  // The window's side of the queue.
  bool IsHidden() override;
  void ShowQuietly() override;
  void Hide() override;
  void PostRun() override;
  void LetMessagesThrough() override;
  void ShowRunning(bool running) override;
  void EnableStep(bool on) override;
  void ShowSelection(bool selected) override;

  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvRunQueue(WPARAM, LPARAM);
  void EvListNotify(UINT code);
  void AfterCommand();
  void CmStartStop();
  void CmStep();
  void CmCancel();
  void CmFirst();

  TLoadQueue Core;
  DECLARE_RESPONSE_TABLE(LoadQueDlg);
};

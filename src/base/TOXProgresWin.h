// The progress window: a small modeless dialog ("PROGRESS_DLG") with a status text, a bar and a
// Cancel button, driven by a reader through the progress receiver interface. Updates let the
// waiting messages through and draw the bar every TUpdateGate::kInterval milliseconds, so the
// program stays responsive while a file is read and a fast read is not slowed by its window.
#pragma once

#include "ProgressBar.h"
#include "TDialog.h"
#include "TOXProgres.h"

class TOXProgresWin : public TOXProgres {
 public:
  // Creates the dialog owned by parent. Without a dialog (it could not be made) the receiver
  // still works: Update lets messages through and returns 0.
  TOXProgresWin(TWindow* parent, int total);
  ~TOXProgresWin() override;

  int Update(int done, int total) override;
  void SetText(int textId) override;
  void SetText(const char* text) override;
  // Sets the receiver's flag; Update looks at the Cancel button's flag only.
  void Cancel() override;

 private:
  class TProgWin : public TDialog {
   public:
    explicit TProgWin(TWindow* parent) : TDialog(parent, "PROGRESS_DLG") {}
    bool Cancelled = false;

   protected:
    void SetupWindow() override;
    // Enter and Escape must not end the dialog while its receiver holds it: Escape cancels.
    void CmOk() override {}
    void CmCancel() override { Cancelled = true; }

   private:
    void CmCancelButton() { Cancelled = true; }
    DECLARE_RESPONSE_TABLE(TProgWin);
  };

  TProgWin* Dialog = nullptr;
  TProgressBar Bar;
  TUpdateGate Gate;
};

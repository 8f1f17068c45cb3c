// The notice window ("Notice"): one line per failed load, so that a batch of files can fail
// without a message box for each. At most one exists; it is made on demand at its saved place.
#pragma once

#include "TListToolWin.h"
#include "WindowClasses.h"

class LoadErrDlg : public TListToolWin {
 public:
  explicit LoadErrDlg(TWindow* parent);
  ~LoadErrDlg() override;

  void Add(const char* text);

 protected:
  const char* GetClassName() const override { return kNoticeClass; }
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  void CmOk();

  int Widest = 0;
  DECLARE_RESPONSE_TABLE(LoadErrDlg);
};

// The notice window while it exists.
extern LoadErrDlg* NoticeWindow;

// Adds a line, making the notice window first when there is none: 0, or -1 when it cannot be
// made (the line is lost).
int AddNotice(const char* text);
// Closes the notice window if it exists (the main window's clean-up).
void CloseNotice();
// The notice line for a failed load of path with that error code (nothing for 0).
void ReportLoadError(int code, const char* path);

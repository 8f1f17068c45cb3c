// The main window: a minimised frame window that never opens. Closing it ends the program.
#pragma once

#include "TFrameWindow.h"

class TOXMainWin : public TFrameWindow {
 public:
  explicit TOXMainWin(const char* title);
  ~TOXMainWin() override;

 protected:
  const char* GetClassName() const override { return "TOXMAINWIN"; }
  void CleanupWindow() override;

 private:
  LRESULT EvQueryOpen(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvDestroy(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  LRESULT EvWinIniChange(WPARAM, LPARAM);
  LRESULT EvSysCommand(WPARAM, LPARAM);
  void CmExit();
  DECLARE_RESPONSE_TABLE(TOXMainWin);
};

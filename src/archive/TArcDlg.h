// The archive dialog ("OXArcDlg"): a sizable window that lists an archive's members with their
// sizes and methods and opens the selected ones as pictures or as text, or closes the archive.
// Its owner is the archive's hidden window; closing the dialog closes the archive.
#pragma once

#include "TListToolWin.h"
#include "WindowClasses.h"
#include "winport.h"

class TOXArc;

class TArcDlg : public TListToolWin {
 public:
  TArcDlg(TOXArc* arc, TWindow* owner, const char* title, HGLOBAL entries);

  // A command is opening members; a close request waits for it.
  bool Running() const { return running > 0; }
  void CloseWhenDone() { closePending = true; }

 protected:
  const char* GetClassName() const override { return kArcDlgClass; }
  // Keys go through the dialog manager (Tab, Return for the default button), the first member
  // selected and the list focused.
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  void Fill();
  void AfterCommand();
  // Opens the selected members, the lowest first, deselecting each.
  void OpenSelected(bool asText);
  void OpenAsText(const char* path);

  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvSetFocus(WPARAM, LPARAM);
  void CmCloseArchive();
  void CmOpen();
  void CmOpenAsText();
  void EvListNotify(UINT code);

  TOXArc* Arc;
  TWindow* Owner;
  int lastSelected = -1;
  HWND Focus = nullptr;  // the control that had the focus when the window was left
  HGLOBAL Entries;
  int running = 0;
  bool closePending = false;
  DECLARE_RESPONSE_TABLE(TArcDlg);
};

// The hidden window of an archive object (class "TovixFile", like every picture's): it stands
// for the archive among the program's pictures, owns the archive dialog and closes the archive.
// Of the commands it gets (from its text browsers, or from the main window while no window shows
// a menu) it takes Close, its own windows and the program-wide ones (TProgramWin); the others go
// on to the main window's command handling.
#pragma once

#include "LoadError.h"
#include "TPictureView.h"
#include "TProgramWin.h"
#include "WindowClasses.h"

class TArcDlg;
class TOXArc;

class TArcWindow : public TProgramWin, public TPictureView {
 public:
  TArcWindow(TOXArc* arc, TWindow* parent);

  void PictureGone(TOXFile* picture) override;
  void CloseRequest() override;
  // An archive is never shown as a picture: it opens its members or its dialog instead, so
  // the display and the picture window's needs have nothing to act on here.
  int ShowPicture(TOXFile*) override { return InternalErr; }
  int OpenWindow(TOXFile*) override { return InternalErr; }
  int PrepareDisplay(TOXFile*) override { return InternalErr; }
  void EnableBusy(bool) override {}
  void PictureChanged(bool) override {}
  void TitleChanged(TOXFile*) override {}
  TOXFile* FindOpenPicture(const char* title) override;
  void ReportError(int code, const char* path) override;
  void CloseLater() override;

  // Destroys the dialog (window and object).
  void DestroyDialog();

  TOXArc* Arc;
  // The archive dialog; null while it is not shown.
  TArcDlg* Dialog = nullptr;
  // The archive's members or its dialog have been opened: only then is it a recent file.
  bool Opened = false;

 protected:
  const char* GetClassName() const override { return kFileClass; }

 private:
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  void CmClose();
  void CmOwnWindow(UINT id);
  void CmMainCommand(UINT id);
  DECLARE_RESPONSE_TABLE(TArcWindow);
};

// Makes the archive's hidden window (owned by the main window); false when it cannot be made.
bool CreateArchiveWindow(TOXArc* arc);

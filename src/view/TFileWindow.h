// The hidden window of class "TovixFile" that stands for one open picture: the program finds its
// pictures by walking these windows, and commands and activation reach a picture through it.
#pragma once

#include "TWindow.h"
#include "TPictureView.h"
#include "WindowClasses.h"

class TOXFile;
class TPictureWin;

class TFileWindow : public TWindow, public TPictureView {
 public:
  // Owned by the picture object; parent is the main window, title the picture's path.
  TFileWindow(TOXFile* file, TWindow* parent);

  // Destroys the picture window and this window (the object goes once its handlers return).
  void PictureGone(TOXFile* picture) override;
  void CloseRequest() override;
  int ShowPicture(TOXFile* picture) override;
  int OpenWindow(TOXFile* picture) override;
  int PrepareDisplay(TOXFile* picture) override;
  void EnableBusy(bool enable) override;
  void PictureChanged(bool resized) override;
  void TitleChanged(TOXFile* picture) override;
  void JoinRenamed(TOXFile* picture) override;
  TOXFile* FindOpenPicture(const char* title) override;
  void ReportError(int code, const char* path) override;
  void CloseLater() override;

  TOXFile* File;
  // The window that shows the picture; null while it has none.
  TPictureWin* PictureWindow = nullptr;
  // The picture has been shown once: only such a picture goes to the recent-file list.
  bool Shown = false;

 protected:
  const char* GetClassName() const override { return kFileClass; }

 private:
  HWND PictureHandle() const;
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  void CmPictureCommand(UINT id);
  DECLARE_RESPONSE_TABLE(TFileWindow);
};

// The file window of a picture, or null.
TFileWindow* FileWindowOf(const TOXFile* file);
// The picture window of a picture, or null.
TPictureWin* PictureWindowOf(const TOXFile* file);
// The open picture whose name is title, or null.
TOXFile* FindOpenPictureByTitle(const char* title);
// Its handle, or null.
HWND FileWindowHandle(const TOXFile* file);

// Creates the picture object's hidden window (owned by the main window); false when it could
// not be made (the caller reports WindowError). Installed as the picture objects' view maker.
bool CreateFileWindow(TOXFile* file);

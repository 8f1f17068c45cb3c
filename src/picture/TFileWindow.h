// The hidden window of class "TovixFile" that stands for one open picture: the program finds its
// pictures by walking these windows, and commands and activation reach a picture through it.
#pragma once

#include "TWindow.h"

class TOXFile;

class TFileWindow : public TWindow {
 public:
  // Owned by the picture object; parent is the main window, title the picture's path.
  TFileWindow(TOXFile* file, TWindow* parent);

  TOXFile* File;

 protected:
  const char* GetClassName() const override { return "TovixFile"; }

 private:
  HWND PictureHandle() const;
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  LRESULT EvGetObject(WPARAM, LPARAM);
  LRESULT EvCommand(WPARAM, LPARAM);
  DECLARE_RESPONSE_TABLE(TFileWindow);
};

// Creates the picture object's hidden window (owned by the main window); false when it could
// not be made (the caller reports WindowError).
bool CreateFileWindow(TOXFile* file);
// The close request: the picture closes (and the object is deleted) unless it is busy. An
// object without a window is deleted at once.
void CloseFile(TOXFile* file);

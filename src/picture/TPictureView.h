// The window side of a picture as the picture object sees it. The window layer implements it
// (the picture's hidden file window, which owns the picture window); the picture object calls it
// and never a window class, so that this subsystem stays below the windows that show it.
#pragma once

class TOXFile;

class TPictureView {
 public:
  // The picture object is being destroyed: its windows go with it and forget it.
  virtual void PictureGone(TOXFile* picture) = 0;
  // The user's close request: the picture closes with its windows unless it is busy.
  virtual void CloseRequest() = 0;
  // Prepares the displayed copy and its palette, then opens the picture window or refits and
  // repaints the open one: 0 or an error code.
  virtual int ShowPicture(TOXFile* picture) = 0;
  // Opens the picture window (dropping one that is open) with the caption "name (WxHxD)".
  virtual int OpenWindow(TOXFile* picture) = 0;
  // The displayed copy and its palette only (after an aspect change): 0 or an error code.
  virtual int PrepareDisplay(TOXFile* picture) = 0;
  // Long pixel work starts (false) and ends (true): the picture window takes no input meanwhile.
  virtual void EnableBusy(bool enable) = 0;
  // The displayed pixels changed; with resized, also the size: the window refits.
  virtual void PictureChanged(bool resized) = 0;
  // The picture's name changed: captions and the documents found beside it follow.
  virtual void TitleChanged(TOXFile* picture) = 0;
  // A join gave the picture a new name (after TitleChanged): the documents found beside it open
  // when the settings ask for every document.
  virtual void JoinRenamed(TOXFile* /*picture*/) {}
  // The open picture whose name is title, or null.
  virtual TOXFile* FindOpenPicture(const char* title) = 0;
  // A failure of this picture the user must hear of (a line in the notice window).
  virtual void ReportError(int code, const char* path) = 0;
  // Closes the picture once the running message has been handled (its callers still hold it).
  virtual void CloseLater() = 0;

 protected:
  ~TPictureView() = default;
};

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

 protected:
  ~TPictureView() = default;
};

// A picture read by an import-filter plug-in.
#pragma once

#include "TOXFile.h"

class TOXImpFltr : public TOXFile {
 public:
  // library: the plug-in's handle, a copy (the loader record holds the reference).
  TOXImpFltr(const char* path, LONG startOffset, TWindow* parent, void* library)
      : TOXFile(path, startOffset, parent), library_(library) {}
  // Text information (GetPictureInfo, when exported), then GetPicture; the picture it returns
  // is checked before it is kept, and its handles are freed when it is refused.
  int Load(const void* image, DWORD length, TOXProgres* progress) override;

 private:
  void* library_;
};

// "Cannot find the function 'GetPicture'."
extern const char kNoGetPictureMessage[];

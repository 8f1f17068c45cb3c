// Windows and OS/2 bitmap files: uncompressed, RLE8 and RLE4.
#pragma once

#include "TOXFile.h"

class TOXBmp : public TOXFile {
 public:
  TOXBmp(const char* path, LONG startOffset, TWindow* parent)
      : TOXFile(path, startOffset, parent) {}
  int Load(const void* image, DWORD length, TOXProgres* progress) override;
};

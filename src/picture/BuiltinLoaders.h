// The loader records of the built-in readers.
#pragma once

#include "Loader.h"

// Binds each built-in format to its text ids and its own Supports and CreatePicture. Preview and
// Describe are left to the base class, so Preview answers NotSupported for these records.
class BmpLoader : public Loader {
 public:
  // Pattern id first, then description id; both strings stay null.
  BmpLoader() : Loader(1420, 1416) {}  // "*.bmp;*.rle", "Bitmap(1-24bit)"
  int Supports(const char* name, const void* data) override;
  TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent) override;
};

class Q0Loader : public Loader {
 public:
  Q0Loader() : Loader(1430, 1426) {}  // "*.q0;*.rgb", "True-color raw data"
  int Supports(const char* name, const void* data) override;
  TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent) override;
};

class PpmLoader : public Loader {
 public:
  PpmLoader() : Loader(1432, 1428) {}  // "*.ppm", "PBMPLUS(PPM)"
  int Supports(const char* name, const void* data) override;
  TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent) override;
};

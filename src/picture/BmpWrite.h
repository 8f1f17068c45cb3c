// Writing a picture as an uncompressed Windows bitmap, and what the save dialog offers.
#pragma once

#include <string>

class TOXFile;

// Results of WriteBmp; a failure is the id of the text to show with the path.
enum BmpWriteResult {
  BmpWritten = 0,
  BmpCannotOpen = 1030,   // "Can't open '%s'."
  BmpCannotWrite = 1032,  // "Cannot write '%s'."
};

// Writes the displayed DIB, or the loaded copy when loadedCopy is set and the picture keeps one.
// The bitmap goes to a temporary file beside path, which replaces path only when every byte was
// written: a failure leaves an existing file as it was.
int WriteBmp(const TOXFile& picture, const char* path, bool loadedCopy);

// What the "Save as" dialog starts with.
struct BmpSavePlan {
  std::string filter;       // "BITMAP(WxHxBbit)\0*.bmp\0" once or twice, then a final '\0'
  int filterIndex = 1;      // 1-based; 2 (the loaded copy) when there are two entries
  std::string initialDir;   // directory part of the picture's path
  std::string initialName;  // name part with everything from its first '.' replaced by ".bmp"
};
// False when the picture has nothing to save.
bool PlanBmpSave(const TOXFile& picture, BmpSavePlan* plan);

// A hold on a picture for the length of a scope: while one lives the picture's busyCount is above
// 0, so it refuses to close and the commands that change it leave it alone. Holds nest; each
// gives back its own at the end of its scope, however the scope is left.
#pragma once

#include "TOXFile.h"

class TBusyHold {
 public:
  [[nodiscard]] explicit TBusyHold(TOXFile& picture) : Picture(picture) { ++Picture.busyCount; }
  ~TBusyHold() { --Picture.busyCount; }
  TBusyHold(const TBusyHold&) = delete;
  TBusyHold& operator=(const TBusyHold&) = delete;

 private:
  TOXFile& Picture;
};

// The aspect dialog ("ASPECT_DLG", command 128): the two numbers of a true-colour picture's pixel
// aspect pair, the first over the pixel's width (the pair's high byte), the second beside its
// height (the low byte).
#pragma once

#include "TDialog.h"

class TDAspect : public TDialog {
 public:
  // Transfer buffer: the two numbers as texts of up to 3 digits.
  struct TTransferBuffer {
    char first[4];
    char second[4];
  };
  explicit TDAspect(TWindow* parent);
};

// Raw true-colour pictures (a "q0"/"rgb" pixel file with a "fal" or "ipr" size file beside it)
// and PPM pictures in their P6 and P5 forms.
#pragma once

#include <cstdint>

#include "TOXFile.h"

class TOXQ0 : public TOXFile {
 public:
  enum Kind : uint16_t {
    KindPpm = 0x0001,   // a PPM file, else raw
    KindIpr = 0x0002,   // the raw size came from the "ipr" file
    KindGrey = 0x0100,  // P5
  };
  TOXQ0(const char* path, LONG startOffset, TWindow* parent, uint16_t kindFlags)
      : TOXFile(path, startOffset, parent), kind(kindFlags) {}
  int Load(const void* image, DWORD length, TOXProgres* progress) override;

  uint16_t kind;
};

constexpr int kQ0HeaderLook = 127;

// Reads width and height from the first 127 bytes of a size file or PPM header (zero-terminated
// buffer). Unless skipFirstLine is false, the first line (up to the first byte below 32) is
// passed over. An unreadable number is 0; numbers saturate at 99999.
void ParseQ0Header(const char* buf, bool skipFirstLine, long* width, long* height);

// Length of the three header lines of a PPM file, line feeds included; 0 when the look of n
// bytes does not hold three lines.
long PpmHeaderLength(const unsigned char* look, long n);

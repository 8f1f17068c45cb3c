// The fixed 3-3-2 palette of 256-colour displays: index bits GGGRRRBB.
#pragma once

#include <cstdint>

struct TRgb {
  uint8_t r, g, b;
};

inline TRgb FixedPaletteColour(int i) {
  static const uint8_t R[8] = {0, 40, 80, 120, 160, 192, 224, 255};
  static const uint8_t B[4] = {0, 96, 176, 255};
  return {R[(i >> 2) & 7], R[(i >> 5) & 7], B[i & 3]};
}

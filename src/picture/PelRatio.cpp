/*
 * Turns the byte pair into a fixed-point factor, 128 standing for one, and scales widths by it.
 */
#include "PelRatio.h"

#include "DibLayout.h"

int AspectFactor(uint16_t aspect) {
  int x = aspect & 0xFF, y = aspect >> 8;
  if (x == 0 || y == 0) return 128;
  int f = y * 128 / x;
  return f < 1 ? 1 : f;
}

bool NonSquareAspect(uint16_t aspect) {
  int x = aspect & 0xFF, y = aspect >> 8;
  return x != 0 && y != 0 && x != y;
}

int AspectWidth(int width, uint16_t aspect) {
  // 0x0201 gives factor 256, so width 100 becomes 200.
  long target = static_cast<long>(width) * AspectFactor(aspect) / 128;
  if (target > kMaxSide) return width;
  return target < 1 && width > 0 ? 1 : static_cast<int>(target);
}

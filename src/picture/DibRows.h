// Small helpers on packed DIB rows.
#pragma once

#include <algorithm>
#include <cstddef>

#include "winport.h"

// Reverses the order of height rows of stride bytes in place.
inline void FlipRows(BYTE* bits, DWORD stride, long height) {
  for (long y = 0; y < height / 2; ++y) {
    BYTE* a = bits + static_cast<size_t>(y) * stride;
    BYTE* b = bits + static_cast<size_t>(height - 1 - y) * stride;
    std::swap_ranges(a, a + stride, b);
  }
}

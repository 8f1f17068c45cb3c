// The arithmetic of the progress window's bar. Portable.
#pragma once

#include <cstdint>

// The bar position for done of total steps on a bar w pixels wide: done * w / total, clamped
// to 0..w (0 for a total that is not positive).
int ProgressBarPosition(long done, long total, int w);

// What one update has to draw.
struct TBarPaint {
  bool draw = false;   // the bar changes
  bool clear = false;  // fill the whole bar white first (it shrinks)
  int position = 0;    // then the filled part 0..position
};

class TProgressBar {
 public:
  explicit TProgressBar(int firstTotal = 1) { KeepTotal(firstTotal); }
  // Remembers a positive total.
  void KeepTotal(int newTotal) {
    if (newTotal > 0) total = newTotal;
  }
  // An update with done of total (a total that is not positive keeps the last one) on a bar w
  // pixels wide.
  TBarPaint Update(int done, int total, int w);
  int Total() const { return total; }

 private:
  int total = 1;
  int16_t drawn = 0x7FFF;  // so that the first update always paints
};

#include "ProgressBar.h"

int ProgressBarPosition(long done, long total, int w) {
  if (total <= 0 || w <= 0) return 0;
  // 64 bits: the same as 32 bits for 16-bit steps, without overflow for larger ones.
  long long p = static_cast<long long>(done) * w / total;
  if (p < 0) return 0;
  if (p > w) return w;
  return static_cast<int>(p);
}

TBarPaint TProgressBar::Update(int done, int newTotal, int w) {
  KeepTotal(newTotal);
  TBarPaint paint;
  paint.position = ProgressBarPosition(done, total, w);
  if (paint.position != drawn) {
    paint.draw = true;
    paint.clear = paint.position < drawn;
    drawn = static_cast<int16_t>(paint.position);
  }
  return paint;
}

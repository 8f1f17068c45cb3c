/*
 * Collects wheel deltas in rest, hands out whole lines and keeps the remainder for the next call.
 */
#include "MouseWheel.h"

namespace {
constexpr long kNotch = 120;
}

long TWheelTurn::Lines(int delta, unsigned linesPerNotch) {
  if (linesPerNotch == 0) {
    rest = 0;
    return 0;
  }
  const long per = linesPerNotch == kWheelPageScroll ? 1 : static_cast<long>(linesPerNotch);
  if ((rest > 0 && delta < 0) || (rest < 0 && delta > 0)) rest = 0;
  rest += static_cast<long>(delta) * per;
  const long lines = rest / kNotch;
  // At 3 lines a notch, a delta of 50 adds 150: one line goes out and 30 stays.
  rest -= lines * kNotch;
  return lines;
}

int TWheelTurn::Notches(int delta) { return static_cast<int>(Lines(delta, 1)); }

long WheelScrollDistance(long lines, unsigned linesPerNotch, long line, long page) {
  return -lines * (linesPerNotch == kWheelPageScroll ? page : line);
}

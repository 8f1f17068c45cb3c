/*
 * Works out button positions in whole units; with several buttons, the remainder of the division
 * widens the gap before the last.
 */
#include "ButtonRow.h"

std::vector<TButtonSpan> ButtonRowSpans(int clientW, int count, int textW) {
  std::vector<TButtonSpan> spans;
  if (count == 1) {
    const int w = textW * 4;
    spans.push_back({(clientW - w) / 2, w});
  } else if (count > 1) {
    // For a width of 200 and 3 buttons, u is 200 / 15 = 13: the left edges are 13, 65 and 135,
    // each button 52 wide.
    const int u = clientW / (4 * count + 3);
    for (int i = 0; i + 1 < count; ++i) spans.push_back({u + 4 * u * i, 4 * u});
    spans.push_back({clientW - 5 * u, 4 * u});
  }
  return spans;
}

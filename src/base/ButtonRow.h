// Where the buttons of a list window's bottom row stand (the notice, the load queue, the archive
// dialog). Portable.
#pragma once

#include <vector>

// A button's left edge and width in the client area.
struct TButtonSpan {
  int x, w;
};

// The spans of count buttons, left to right, in a client area clientW wide. A lone button stands
// in the middle, four times as wide as its text (textW). More buttons share the width in 4 *
// count + 3 equal units: each is four units wide, all but the last side by side from one unit in,
// the last one unit from the right edge. No span for a count below 1.
std::vector<TButtonSpan> ButtonRowSpans(int clientW, int count, int textW);

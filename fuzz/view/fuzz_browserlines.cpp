// A document is any bytes: walk its display lines at the wrap column the first byte gives, with
// the block copied exactly (no terminating zero) so that any read past it is caught. Every line
// must lie inside the text, move on by at least one byte and show at most the wrap column's
// characters (a double-byte character may take the last two).
#include <cstdint>
#include <cstring>
#include <vector>

#include "BrowserLines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int column = static_cast<int8_t>(data[0]);  // also 0 and negative columns
  std::vector<char> block(data + 1, data + size);
  const char* text = block.data();
  const size_t n = block.size();
  const size_t start = BrowserTextStart(text, n);
  size_t last = start;
  WalkDisplayLines(text, n, start, column, ShiftJisTable, [&](const TDisplayLine& l, long) {
    if (l.start != last || l.next <= l.start || l.next > n || l.start + l.length > l.next) __builtin_trap();
    if (std::memchr(text + l.start, 0, l.length)) __builtin_trap();
    const size_t limit = static_cast<size_t>(column < 1 ? 1 : column) + 1;
    if (l.length > limit) __builtin_trap();
    last = l.next;
    return true;
  });
  return 0;
}

// How the text browser cuts a text into display lines, and the arithmetic of its window: the
// size it opens with, its scroll ranges and the steps of a drag. Portable: no windows.h.
#pragma once

#include <cstddef>

#include "LeadByte.h"
#include "Settings.h"     // TWorkArea, TPlacement

// The system's double-byte table: lead bytes, and whether a byte completes a lead byte.
struct TDbcsTable {
  LeadByteTest isLead;
  bool (*isTrail)(unsigned char lead, unsigned char trail);
};

// Shift-JIS (code page 932): lead 0x81-0x9F and 0xE0-0xFC, trail 0x40-0x7E and 0x80-0xFC.
extern const TDbcsTable ShiftJisTable;

// One display line: bytes [start, start + length) are shown; the next line starts at next.
struct TDisplayLine {
  size_t start;
  size_t length;
  size_t next;
};

// Where a text block's text begins: 128 when the block starts with a zero byte and is larger
// than 128 bytes, else 0.
size_t BrowserTextStart(const char* block, size_t blockSize);

// The display line that starts at pos. The text ends at its first zero byte or at size, whichever
// comes first; false when pos is at that end (no more lines).
//  - a character takes a column; a tab moves to the next multiple of 8;
//  - a lead byte in the last column (column - 1) or beyond ends the line before it; otherwise it
//    is taken with its trail byte (two columns) when the next byte is one, else alone;
//  - CR ends the line and is dropped, with an LF right after it; LF and 0x1A end the line and
//    are dropped;
//  - a line that reaches the wrap column ends there; the next line starts at the next byte.
// A wrap column below 1 counts as 1, and a line always takes its first character, so every line
// moves on by at least one byte.
bool NextDisplayLine(const char* text, size_t size, size_t pos, int column, const TDbcsTable& dbcs,
                     TDisplayLine& line);

// Calls onLine(line, index) for every display line from pos on; onLine returns false to stop.
// Returns the number of lines walked.
template <typename F>
long WalkDisplayLines(const char* text, size_t size, size_t pos, int column, const TDbcsTable& dbcs, F&& onLine) {
  TDisplayLine line;
  long n = 0;
  while (NextDisplayLine(text, size, pos, column, dbcs, line)) {
    if (!onLine(line, n++)) break;
    pos = line.next;
  }
  return n;
}

struct TBrowserRanges {
  long x, y;
};

// Scroll ranges in lines: vertical lineCount - clientH / lineHeight when the client is lower than
// all lines, horizontal ceil((textWidth - clientW) / lineHeight) when it is narrower than the text.
// A line height of 0 (no character in any line) counts as 1.
TBrowserRanges BrowserScrollRanges(long lineCount, long textWidth, long lineHeight, long clientW, long clientH);

// The same for a client area that now shows the scroll bars given by hasVBar and hasHBar: the
// ranges are those of the client that remains once the bars that the text needs are shown and
// the others are gone, so a window sized to its text shows no bars.
TBrowserRanges BrowserScrollRanges(long lineCount, long textWidth, long lineHeight, long clientW, long clientH,
                                   bool hasVBar, bool hasHBar, int vScrollWidth, int hScrollHeight);

// The browser window's rectangle from its outer size: at the work area's left, one cascade step
// below its top. A window as wide as the area takes the area's width and grows by a horizontal
// scroll bar; one as high takes its height and grows by a vertical scroll bar, up to the area's
// width. Then ClampPlacement keeps it inside the work area.
TPlacement BrowserPlacement(int outerW, int outerH, const TWorkArea& work, int cascadeStep, int vScrollWidth,
                            int hScrollHeight);

// Whole lines a drag has moved from start to now: (lineHeight / 2 + now - start) / lineHeight,
// truncated toward zero; a line height of 0 counts as 1.
long DragLines(long start, long now, long lineHeight);

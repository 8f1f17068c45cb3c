/*
 * Cuts text into display lines and does the integer arithmetic for the browser window's size,
 * scrolling and dragging. NextDisplayLine keeps no state between calls: the caller passes each
 * line's next back as pos, as WalkDisplayLines does. The longer BrowserScrollRanges first settles
 * which bars are needed, then hands the remaining client size to the shorter one.
 */
#include "BrowserLines.h"

#include <algorithm>

#include "CommandLine.h"  // IsShiftJisLeadByte

namespace {
bool ShiftJisTrail(unsigned char, unsigned char c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }
}  // namespace

const TDbcsTable ShiftJisTable = {IsShiftJisLeadByte, ShiftJisTrail};

size_t BrowserTextStart(const char* block, size_t blockSize) {
  return block && blockSize > 128 && block[0] == 0 ? 128 : 0;
}

bool NextDisplayLine(const char* text, size_t size, size_t pos, int column, const TDbcsTable& dbcs,
                     TDisplayLine& line) {
  // Reads past size give 0, so both ends of the text look alike and looking ahead at p + 1 stays
  // in bounds.
  auto at = [&](size_t i) -> unsigned char { return i < size ? static_cast<unsigned char>(text[i]) : 0; };
  if (!text || at(pos) == 0) return false;
  if (column < 1) column = 1;
  line.start = pos;
  size_t p = pos;
  int col = 0;
  while (col < column) {
    unsigned char c = at(p);
    if (c == 0) break;
    if (dbcs.isLead && dbcs.isLead(c)) {
      // Without p > pos, a lead byte at the start of a one-column line would give an empty line
      // with next == pos, and the walk would never end.
      if (col >= column - 1 && p > pos) break;
      if (at(p + 1) != 0 && dbcs.isTrail && dbcs.isTrail(c, at(p + 1))) {
        p += 2;
        col += 2;
      } else {
        p += 1;
        col += 1;
      }
    } else if (c == '\r') {
      line.length = p - pos;
      line.next = p + 1 + (at(p + 1) == '\n' ? 1 : 0);
      return true;
    } else if (c == '\n' || c == 0x1A) {
      line.length = p - pos;
      line.next = p + 1;
      return true;
    } else if (c == '\t') {
      p += 1;
      col = (col / 8 + 1) * 8;
    } else {
      p += 1;
      col += 1;
    }
  }
  // No byte is dropped here, so a line break right after a full line becomes an empty line of its
  // own.
  line.length = p - pos;
  line.next = p;
  return true;
}

TBrowserRanges BrowserScrollRanges(long lineCount, long textWidth, long lineHeight, long clientW, long clientH) {
  if (lineHeight <= 0) lineHeight = 1;
  TBrowserRanges r{0, 0};
  if (clientH < lineCount * lineHeight) r.y = lineCount - clientH / lineHeight;
  if (clientW < textWidth) r.x = (textWidth - clientW + lineHeight - 1) / lineHeight;
  return r;
}

TBrowserRanges BrowserScrollRanges(long lineCount, long textWidth, long lineHeight, long clientW, long clientH,
                                   bool hasVBar, bool hasHBar, int vScrollWidth, int hScrollHeight) {
  const long unit = lineHeight > 0 ? lineHeight : 1;
  // Adding the visible bars back makes the result independent of which bars show now.
  const long fullW = clientW + (hasVBar ? vScrollWidth : 0), fullH = clientH + (hasHBar ? hScrollHeight : 0);
  const long textH = lineCount * unit;
  bool needV = fullH < textH, needH = fullW < textWidth;
  // One bar's room can force the other: text 160 high fits a full height of 160, but not the 143
  // left by a 17-high bar.
  if (needV && !needH) needH = fullW - vScrollWidth < textWidth;
  if (needH && !needV) needV = fullH - hScrollHeight < textH;
  return BrowserScrollRanges(lineCount, textWidth, lineHeight, fullW - (needV ? vScrollWidth : 0),
                             fullH - (needH ? hScrollHeight : 0));
}

TPlacement BrowserPlacement(int w, int h, const TWorkArea& work, int cascadeStep, int vScrollWidth,
                            int hScrollHeight) {
  const int areaW = work.right - work.left, areaH = work.bottom - work.top;
  TPlacement p{work.left, work.top + cascadeStep, w, h};
  if (p.w >= areaW) {
    p.w = areaW;
    p.h += hScrollHeight;
  }
  // Tested after the width, because the bar added above can push the height over the limit.
  if (p.h >= areaH) {
    p.h = areaH;
    p.w = std::min(p.w + vScrollWidth, areaW);
  }
  return ClampPlacement(p, work);
}

long DragLines(long start, long now, long lineHeight) {
  if (lineHeight <= 0) lineHeight = 1;
  // With lineHeight 16, moving +8 gives 1, while -24 is the first upward move to give -1.
  return (lineHeight / 2 + now - start) / lineHeight;
}

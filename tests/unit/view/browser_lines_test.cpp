/*
 * Checks how the text browser cuts a byte buffer into display lines, and how its window is placed,
 * scrolled and dragged. The Lines helper runs WalkDisplayLines and collects the bytes of each
 * line, so the wrapping tests compare plain string vectors. The window tests pass numbers straight
 * to BrowserScrollRanges, BrowserPlacement and DragLines and need no real window. Most tests loop
 * over a table of cases and print a label or the inputs when one fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BrowserLines.h"

namespace {
// With null tables no byte counts as a lead byte, so 0x8A and 0xBF each take one column.
const TDbcsTable kNoDbcs = {nullptr, nullptr};

// The display lines of text (from its start) as the bytes each one shows.
std::vector<std::string> Lines(const std::string& text, int column, const TDbcsTable& dbcs = ShiftJisTable,
                               size_t from = 0) {
  std::vector<std::string> out;
  // The size counts the closing zero of c_str(), so these walks meet a zero byte before they reach
  // the size. Returning true from the callback asks for the next line.
  WalkDisplayLines(text.c_str(), text.size() + 1, from, column, dbcs, [&](const TDisplayLine& l, long) {
    // l.start counts from the beginning of text, not from the from argument, so the same substr
    // also works for a walk that starts at 128.
    out.push_back(text.substr(l.start, l.length));
    return true;
  });
  return out;
}

using V = std::vector<std::string>;
const std::string A80(80, 'a'), A79(79, 'a'), A100(100, 'a');
const std::string Kanji = "\x8A\xBF";  // a Shift-JIS character (two columns)
}  // namespace

// The column limit counts display columns, not bytes. In "12345\tabc" at 10 columns the tab moves
// from 5 to 8, a and b fill the last two columns, and c wraps.
TEST(DisplayLines, WalkCases) {
  struct Case {
    const char* what;
    std::string text;
    int column;
    V expected;
  } cases[] = {
      {"100 characters wrap as 80 + 20", A100, 80, {A80, std::string(20, 'a')}},
      {"exactly 80 then a line end: the end makes an empty line", A80 + "\r\nnext", 80, {A80, "", "next"}},
      {"exactly 80 at the end of the text", A80 + "\n", 80, {A80, ""}},
      {"double-byte character at column 79 moves down", A79 + Kanji + "b", 80, {A79, Kanji + "b"}},
      {"double-byte character at column 78 fits", std::string(78, 'a') + Kanji + "b", 80,
       {std::string(78, 'a') + Kanji, "b"}},
      {"lead byte without a trail byte is one column", "x\x8A\x01y", 3, {"x\x8A\x01", "y"}},
      {"lead byte before the end of the text", "x\x8A", 80, {"x\x8A"}},
      {"CR CR LF gives an empty line", "one\r\r\ntwo", 80, {"one", "", "two"}},
      {"LF alone and LF CR", "a\nb\n\rc", 80, {"a", "b", "", "c"}},
      {"0x1A ends a line, not the text", "a\x1A" "b", 80, {"a", "b"}},
      {"tab at 5 goes to 8", "12345\tab", 10, {"12345\tab"}},
      {"tab at 5 goes to 8: two more columns only", "12345\tabc", 10, {"12345\tab", "c"}},
      {"tab at column 0 of a 4-column line fills it", "\tx", 4, {"\t", "x"}},
      {"empty text has no lines", "", 80, {}},
      {"trailing line end adds no line", "abc\r\n", 80, {"abc"}},
      {"wrap column below 1 is 1", "abc", 0, {"a", "b", "c"}},
      {"a double-byte character always fits an empty line", Kanji + Kanji, 1, {Kanji, Kanji}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.column), c.expected) << c.what;
}

// 79 letters and the byte 0x8A make exactly 80 columns, so the wrap falls between the two bytes of
// the character.
TEST(DisplayLines, WithoutDoubleByteTableLeadBytesAreCharacters) {
  EXPECT_EQ(Lines(A79 + Kanji, 80, kNoDbcs), (V{A79 + "\x8A", "\xBF"}));
}

// One leading zero byte is enough in a block longer than 128 bytes: the last case has 1 zero and
// 200 letters and still starts at 128.
TEST(DisplayLines, TextStartSkipsA128ByteHeader) {
  std::string block(128, '\0');
  block += "shown\nhere";
  struct Case {
    std::string block;
    size_t start;
  } cases[] = {
      {block, 128},
      {std::string(128, '\0'), 0},  // exactly 128 bytes: not larger
      {"plain text", 0},
      {std::string(1, '\0') + std::string(200, 'x'), 128},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowserTextStart(c.block.data(), c.block.size()), c.start) << c.block.size();
  EXPECT_EQ(Lines(block, 80, ShiftJisTable, BrowserTextStart(block.data(), block.size())), (V{"shown", "here"}));
}

// The array has no closing zero, so only the size can stop the scan. From offset 3 the line "cd"
// ends with next at 5, which equals the size, and a call from there returns false.
TEST(DisplayLines, StopsAtTheSizeWithoutZero) {
  const char text[] = {'a', 'b', '\n', 'c', 'd'};
  TDisplayLine l;
  ASSERT_TRUE(NextDisplayLine(text, sizeof text, 3, 80, ShiftJisTable, l));
  EXPECT_EQ(l.length, 2u);
  EXPECT_EQ(l.next, 5u);
  EXPECT_FALSE(NextDisplayLine(text, sizeof text, 5, 80, ShiftJisTable, l));
}

// Both ranges count steps of one line height. For y, 160 / 16 shows 10 of 100 lines, which leaves
// 90.
TEST(BrowserWindow, ScrollRanges) {
  struct Case {
    long lines, textW, lineH, clientW, clientH, x, y;
  } cases[] = {
      {100, 500, 16, 400, 160, 7, 90},   // (500 - 400) / 16 = 6.25 rounds up
      {10, 400, 16, 400, 160, 0, 0},     // everything fits exactly
      {11, 401, 16, 400, 160, 1, 1},
      {5, 50, 0, 10, 2, 40, 3},          // no character: line height 1
  };
  for (const Case& c : cases) {
    TBrowserRanges r = BrowserScrollRanges(c.lines, c.textW, c.lineH, c.clientW, c.clientH);
    EXPECT_EQ(r.x, c.x) << c.lines << " lines";
    EXPECT_EQ(r.y, c.y) << c.lines << " lines";
  }
}

TEST(BrowserWindow, ScrollRangesOfTheClientWithoutTheBarsItDoesNotNeed) {
  struct Case {
    const char* what;
    long lines, textW, clientW, clientH;
    // Tell which bars already show, and so are already taken off clientW and clientH. In the first
    // case 383 + 17 and 64 + 16 give back 400 x 80, just enough for 5 lines of 16.
    bool vBar, hBar;
    long x, y;
  } cases[] = {
      {"sized to the text, both bars showing: none needed", 5, 400, 383, 64, true, true, 0, 0},
      {"sized to the text, no bars", 5, 400, 400, 80, false, false, 0, 0},
      {"taller text: only the vertical bar", 10, 300, 400, 80, false, false, 0, 5},
      {"taller text whose width the vertical bar hides: both", 10, 400, 400, 80, false, false, 2, 6},
      {"wider text that fits the lowered client: only the horizontal bar", 4, 500, 400, 80, false, false, 7, 0},
      {"wider text that the lowered client cannot hold: both", 5, 500, 400, 80, false, false, 8, 1},
      {"both needed", 50, 500, 383, 64, true, true, 8, 46},
  };
  for (const Case& c : cases) {
    TBrowserRanges r = BrowserScrollRanges(c.lines, c.textW, 16, c.clientW, c.clientH, c.vBar, c.hBar, 17, 16);
    EXPECT_EQ(r.x, c.x) << c.what;
    EXPECT_EQ(r.y, c.y) << c.what;
  }
}

TEST(BrowserWindow, PlacementKeepsTheWindowInTheWorkArea) {
  const TWorkArea work{0, 0, 1000, 700};
  struct Case {
    const char* what;
    int w, h;
    TPlacement expected;
  } cases[] = {
      {"fits", 300, 200, {0, 30, 300, 200}},
      {"wider than the area: its width, a scroll bar taller", 1200, 200, {0, 30, 1000, 216}},
      {"bottom passes: moved up", 300, 690, {0, 10, 300, 690}},
      {"higher: its height, a scroll bar wider", 300, 900, {0, 0, 317, 700}},
      {"both: area size and the bars", 1200, 900, {0, 0, 1000, 700}},
      {"as high once the horizontal bar is added", 1000, 684, {0, 0, 1000, 700}},
  };
  // A width equal to the area's already brings the horizontal bar: 1000 x 684 grows by 16 to the
  // full 700, and y drops from 30 to 0.
  for (const Case& c : cases) {
    TPlacement r = BrowserPlacement(c.w, c.h, work, 30, 17, 16);
    EXPECT_EQ(r.x, c.expected.x) << c.what;
    EXPECT_EQ(r.y, c.expected.y) << c.what;
    EXPECT_EQ(r.w, c.expected.w) << c.what;
    EXPECT_EQ(r.h, c.expected.h) << c.what;
  }
  TWorkArea offset{100, 50, 600, 450};
  TPlacement r = BrowserPlacement(450, 100, offset, 30, 17, 16);
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 80);
}

// The expected values follow from adding half a line and dividing with truncation towards zero. 8
// pixels forward give (8 + 8) / 16 = 1, while 17 back give (-17 + 8) / 16 = 0. A line height of 0
// counts as 1.
TEST(BrowserWindow, DragMovesInWholeLines) {
  struct Case {
    long start, now, lineH, lines;
  } cases[] = {
      {100, 107, 16, 0}, {100, 108, 16, 1}, {100, 83, 16, 0}, {100, 75, 16, -1},
      {100, 140, 16, 3}, {100, 60, 16, -2}, {10, 13, 0, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(DragLines(c.start, c.now, c.lineH), c.lines) << c.start << "->" << c.now;
}

// The catalog window's arithmetic: cell size, columns, hit-testing, the cells a repaint meets,
// the arrow keys, scrolling a cell into view and keeping the window in the work area.
#include <gtest/gtest.h>

#include "CatalogFile.h"
#include "CatalogGrid.h"

namespace {
CatalogGrid Grid(int visible, int columns, int cellWidth = 100, int cellHeight = 92) {
  CatalogGrid g;
  g.cellWidth = cellWidth;
  g.cellHeight = cellHeight;
  g.visible = visible;
  g.columns = columns;
  return g;
}
bool NoLead(unsigned char) { return false; }
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

TEST(CatalogGrid, CellSizeFollowsTheSampleText) {
  struct Case {
    int w, h, cellW, cellH;
  } cases[] = {{96, 16, 104, 92}, {64, 12, 72, 88}, {10, 8, 72, 84}, {200, 24, 208, 100}};
  for (const Case& c : cases) {
    CatalogGrid g = CatalogGrid::ForText(c.w, c.h);
    EXPECT_EQ(g.cellWidth, c.cellW) << c.w;
    EXPECT_EQ(g.cellHeight, c.cellH) << c.h;
  }
}

TEST(CatalogGrid, StartColumnsAndRows) {
  struct Case {
    int visible, workWidth, columns, rows;
  } cases[] = {
      {0, 1024, 1, 1},    // an empty directory: one cell row
      {1, 1024, 1, 1},   {10, 1024, 4, 3},  // 10 pictures on a wide screen: 4 x 3
      {16, 1024, 4, 4},  {17, 1024, 5, 4},
      {100, 1024, 9, 12},  // capped at 1024 / 100 - 1
      {100, 150, 1, 100},  // never below 1
  };
  for (const Case& c : cases) {
    CatalogGrid g = Grid(c.visible, 1);
    g.columns = g.StartColumns(c.workWidth);
    EXPECT_EQ(g.columns, c.columns) << c.visible << " in " << c.workWidth;
    EXPECT_EQ(g.Rows(), c.rows) << c.visible;
    EXPECT_EQ(g.ContentHeight(), c.rows * 92 + 8);
    CatalogSize s = GridClientSize(g);
    EXPECT_EQ(s.width, c.columns * 100 + 8);
    EXPECT_EQ(s.height, c.rows * 92 + 8);
  }
  EXPECT_EQ(Grid(0, 1).ColumnsFor(50), 1);
  EXPECT_EQ(Grid(0, 1).ColumnsFor(408), 4);
  EXPECT_EQ(Grid(0, 1).ColumnsFor(407), 4);
  EXPECT_EQ(Grid(0, 1).ColumnsFor(400), 4);
  EXPECT_EQ(Grid(0, 1).ColumnsFor(399), 3);
}

TEST(CatalogGrid, HitTestInsideTheMarginsAndTheCells) {
  // 10 cells of 100 x 92 in 4 columns, usable width 420: content 3 rows, 284 high.
  const CatalogGrid g = Grid(10, 4);
  struct Case {
    int x, y, index;
  } cases[] = {
      {4, 4, 0},     {103, 95, 0},  {104, 4, 1},  {304, 4, 3},   {4, 96, 4},
      {104, 188, 9}, {204, 188, -1}, {304, 188, -1},  // past the last cell
      {3, 50, -1},   {50, 3, -1},     // the margins
      {417, 50, -1},                  // within 4 of the usable width
      {410, 50, -1},                  // right of the last column
      {50, 280, -1}, {50, 279, 8},
  };
  for (const Case& c : cases) EXPECT_EQ(g.HitTest(c.x, c.y, 420), c.index) << c.x << "," << c.y;
  EXPECT_EQ(Grid(0, 4).HitTest(50, 50, 420), -1);

  const CatalogRectI cell = g.Cell(9);
  EXPECT_EQ(cell.left, 104);
  EXPECT_EQ(cell.top, 188);
  EXPECT_EQ(cell.right, 204);
  EXPECT_EQ(cell.bottom, 280);
}

TEST(CatalogGrid, CellsMeetingARepaintStrip) {
  // 10 000 cells in 8 columns: a strip touches only its own rows.
  const CatalogGrid g = Grid(10000, 8);
  struct Case {
    int top, bottom, first, last;
  } cases[] = {
      {0, 4, 0, 0},            // the top margin alone
      {0, 5, 0, 8},            {95, 97, 0, 16},  // the boundary between rows 0 and 1
      {96, 97, 8, 16},         {92 * 500, 92 * 500 + 400, 8 * 499, 8 * 505},
      {g.ContentHeight() - 100, g.ContentHeight(), 9984, 10000},
      {g.ContentHeight(), g.ContentHeight() + 50, 0, 0},
      {300, 300, 0, 0},
  };
  for (const Case& c : cases) {
    int first = -1, last = -1;
    g.CellsMeeting(c.top, c.bottom, &first, &last);
    EXPECT_EQ(first, c.first) << c.top << ".." << c.bottom;
    EXPECT_EQ(last, c.last) << c.top << ".." << c.bottom;
    // Every cell in the range meets the strip, and the cells just outside it do not.
    auto meets = [&](int i) {
      CatalogRectI cell = g.Cell(i);
      return cell.bottom > c.top && cell.top < c.bottom;
    };
    for (int i = first; i < last; ++i) EXPECT_TRUE(meets(i)) << i;
    if (first > 0 && first == last) continue;
    if (first > 0) EXPECT_FALSE(meets(first - 1)) << first;
    if (last < g.visible) EXPECT_FALSE(meets(last)) << last;
  }
  int first, last;
  Grid(10, 4).CellsMeeting(0, 10000, &first, &last);
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 10);
}

TEST(CatalogKeys, ArrowsMoveAndWrap) {
  struct Case {
    CatalogKey key;
    int from, n, c, to;
  } cases[] = {
      // 10 items in 4 columns: Up from the first row goes to the last row, or the one above it.
      {CatalogKey::Up, 1, 10, 4, 9},     {CatalogKey::Up, 2, 10, 4, 6},
      {CatalogKey::Up, 0, 10, 4, 8},     {CatalogKey::Up, 3, 10, 4, 7},
      {CatalogKey::Up, 9, 10, 4, 5},     {CatalogKey::Up, 0, 3, 4, 0},
      {CatalogKey::Down, 5, 10, 4, 9},   {CatalogKey::Down, 6, 10, 4, 2},
      {CatalogKey::Down, 9, 10, 4, 1},   {CatalogKey::Down, 2, 3, 4, 2},
      {CatalogKey::Down, 1, 2, 1, 0},
      {CatalogKey::Left, 0, 10, 4, 9},   {CatalogKey::Left, 4, 10, 4, 3},
      {CatalogKey::Right, 9, 10, 4, 0},  {CatalogKey::Right, 3, 10, 4, 4},
      // No selection: the first press selects the first item.
      {CatalogKey::Up, -1, 10, 4, 0},    {CatalogKey::Left, -1, 10, 4, 0},
      {CatalogKey::Down, -1, 1, 4, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ArrowTarget(c.key, c.from, c.n, c.c), c.to) << int(c.key) << " from " << c.from;
  EXPECT_EQ(ArrowTarget(CatalogKey::Down, -1, 0, 4), -1);
  // Down and Up visit every cell of a column and come back.
  for (int from = 0; from < 10; ++from) {
    int at = from, steps = 0;
    do at = ArrowTarget(CatalogKey::Down, at, 10, 4), ++steps;
    while (at != from && steps < 20);
    EXPECT_EQ(at, from);
  }
}

TEST(CatalogKeys, ScrollingACellIntoViewMovesTheLeast) {
  struct Case {
    long pos, view;
    int start, end;
    long want;
  } cases[] = {
      {0, 300, 100, 192, 0},      // in view: no movement
      {0, 300, 280, 372, 72},     // below: its bottom at the view's bottom
      {500, 300, 100, 192, 100},  // above: its top at the view's top
      {0, 50, 100, 192, 100},     // larger than the view: its top wins
  };
  for (const Case& c : cases) EXPECT_EQ(ScrollToShow(c.pos, c.view, c.start, c.end), c.want) << c.start;
}

TEST(CatalogWindow, KeptInsideTheWorkArea) {
  const TWorkArea work{0, 0, 1024, 768};
  struct Case {
    TPlacement in, out;
  } cases[] = {
      {{20, 20, 400, 300}, {20, 20, 400, 300}},
      {{800, 20, 400, 300}, {624, 20, 400, 300}},      // moved left
      {{20, 600, 400, 300}, {20, 468, 400, 300}},      // moved up
      {{20, 20, 1100, 300}, {0, 20, 1024, 316}},       // as wide: a horizontal bar's height more
      {{20, 20, 400, 900}, {20, 0, 416, 768}},         // as high: a vertical bar's width more
      {{900, 20, 400, 900}, {608, 0, 416, 768}},       // ... then moved left
      {{20, 20, 1020, 900}, {0, 0, 1024, 768}},        // ... or given the area's width
      {{-32000, -32000, 400, 300}, {0, 0, 400, 300}},  // saved while parked off the screen
      {{-50, 100, 400, 300}, {0, 100, 400, 300}},      // left of the area
  };
  for (const Case& c : cases) {
    TPlacement p = FitCatalogWindow(c.in, work, 16, 16);
    EXPECT_EQ((std::vector<int>{p.x, p.y, p.w, p.h}), (std::vector<int>{c.out.x, c.out.y, c.out.w, c.out.h}))
        << c.in.x << "," << c.in.y << " " << c.in.w << "x" << c.in.h;
  }
}

TEST(CatalogWindow, PatternOfADirectoryAndBarFill) {
  EXPECT_EQ(CatalogPattern("C:\\PICS", NoLead), "C:\\PICS\\*.*");
  EXPECT_EQ(CatalogPattern("C:\\PICS\\", NoLead), "C:\\PICS\\*.*");
  EXPECT_EQ(CatalogPattern("C:\\", NoLead), "C:\\*.*");
  // "表" is 0x95 0x5C in Shift-JIS: its trail byte is no separator.
  EXPECT_EQ(CatalogPattern("C:\\\x95\x5C", ShiftJisLead), "C:\\\x95\x5C\\*.*");
  EXPECT_EQ(CatalogPattern("C:\\\x95\x5C", NoLead), "C:\\\x95\x5C*.*");
  EXPECT_EQ(CatalogPath(CatalogPattern("D:\\a b", NoLead).c_str(), NoLead), "D:\\a b\\_thumbnl.tvx");

  struct Case {
    long done, total;
    int width, fill;
  } cases[] = {{0, 10, 64, 0}, {5, 10, 64, 32}, {10, 10, 64, 64}, {11, 10, 64, 64},
               {-1, 10, 64, 0}, {3, 0, 64, 0},  {40000, 70000, 64, 36}};
  for (const Case& c : cases) EXPECT_EQ(BarFill(c.done, c.total, c.width), c.fill) << c.done << "/" << c.total;
}

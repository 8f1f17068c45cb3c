#include <gtest/gtest.h>

#include "PictureGeometry.h"

namespace {
const TFrameMetrics kMetrics{4, 4, 16, 16, 19, 20, 112, 27};
}

TEST(Zoom, LimitsKeepTheDisplayWithin16Bits) {
  struct Case {
    int requested, current, w, h, expected;
  } cases[] = {
      {7, 2, 5000, 100, 6},   // x3.5 asked on a 5000-pixel-wide picture: x3.0
      {7, 6, 5000, 100, 6},   // zoom in at x3.0 changes nothing
      {0, 1, 100, 100, 0},    // zoom out at x0.5: x0.25
      {-3, 2, 100, 100, -1},  // x0.125 is the smallest
      {-1, 0, 100, 100, -1},
      {0, 1, 3, 100, 1},      // x0.25 would leave no pixel of a side 3 wide
      {-1, 0, 100, 7, 0},     // x0.125 of 7 rows neither: x0.25
      {-1, 2, 1, 1, 1},       // a single pixel stops at x0.5
      {3, 0, 4000, 3000, 3},  // back up from x0.25
      {16, 2, 100, 100, 16},
      {4, 2, 100, 9000, 3},
      {2, 1, 32767, 10, 1},   // x1.0 does not fit: stays
      {3, 2, 40000, 10, 2},   // not even x0.5 fits: unchanged
  };
  for (const Case& c : cases)
    EXPECT_EQ(LimitZoom(c.requested, c.current, c.w, c.h), c.expected) << c.requested << " " << c.w;
  EXPECT_EQ(InitialZoom(16383, 100), 2);
  EXPECT_EQ(InitialZoom(16384, 100), 1);
  EXPECT_EQ(InitialZoom(10, 20000), 1);
  EXPECT_EQ(DisplaySize(640, 3), 960);
  EXPECT_EQ(DisplaySize(5, 1), 2);
  EXPECT_EQ(DisplaySize(32767, 1), 16383);
  // A 4000 x 3000 photograph fits a 1280 x 1024 screen at x0.25.
  EXPECT_EQ(DisplaySize(4000, 0), 1000);
  EXPECT_EQ(DisplaySize(3000, 0), 750);
  EXPECT_EQ(DisplaySize(4000, -1), 500);
  EXPECT_EQ(DisplaySize(7, -1), 0);
}

TEST(Zoom, CommandsOfTheMagnificPopup) {
  struct Case {
    unsigned id;
    int zoom;
  } cases[] = {{513, 1}, {514, 2}, {515, 3}, {528, 16}, {767, 255}, {1792, 0}, {1793, -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(ZoomOfCommand(c.id), c.zoom) << c.id;
    EXPECT_EQ(CommandOfZoom(c.zoom), c.id) << c.zoom;
  }
  EXPECT_EQ(CommandOfZoom(-2), 0u);
  EXPECT_EQ(CommandOfZoom(256), 0u);
}

TEST(Cascade, StepsAndWrapsAfter32Windows) {
  TWorkArea work{0, 0, 1024, 768};
  int x, y;
  CascadePosition(0, 42, work, x, y);
  EXPECT_EQ(x, 42);
  EXPECT_EQ(y, 84);
  CascadePosition(9, 42, work, x, y);  // second column, second row
  EXPECT_EQ(x, 21 + 84);
  EXPECT_EQ(y, 21 + 84);
  CascadePosition(7, 41, TWorkArea{10, 30, 1024, 768}, x, y);
  EXPECT_EQ(x, 194);  // seven half steps of 20 (143) past the first window at 41, from 10
  EXPECT_EQ(y, 255);  // 143 past the first window at 82, from 30
}

TEST(Placement, ClampKeepsWindowsInTheWorkArea) {
  TWorkArea work{0, 0, 1024, 740};  // a top-most taskbar takes the bottom 28 pixels
  struct Case {
    int x, y, w, h;
    int ex, ey, ew, eh;
  } cases[] = {
      {42, 84, 300, 200, 42, 84, 300, 200},           // fits
      {42, 84, 1, 1, 42, 84, 112, 27},                // system minimum size
      {900, 84, 300, 200, 724, 84, 300, 200},         // off the right: moved back
      {42, 84, 3000, 200, -4, 84, 1032, 216},         // wider: spans, grows by a bar
      {42, 84, 300, 2000, 42, -4, 316, 748},          // higher: spans, grows by a bar
      {42, 84, 3000, 3000, -4, -4, 1032, 748},        // both: fills the work area
      {42, 600, 300, 200, 42, 540, 300, 200},         // never below the taskbar's top
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y, w = c.w, h = c.h;
    ClampPictureWindow(x, y, w, h, work, kMetrics);
    EXPECT_EQ(x, c.ex) << c.w << "x" << c.h;
    EXPECT_EQ(y, c.ey) << c.w << "x" << c.h;
    EXPECT_EQ(w, c.ew) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.eh) << c.w << "x" << c.h;
  }
  int w, h;
  OuterSize(640, 480, false, kMetrics, w, h);
  EXPECT_EQ(w, 648);
  EXPECT_EQ(h, 480 + 19 + 8);
  OuterSize(640, 480, true, kMetrics, w, h);
  EXPECT_EQ(h, 480 + 19 + 8 + 20);
}

TEST(Scrolling, RangesAccountForTheBarsTheyBring) {
  struct Case {
    int dw, dh, cw, ch;
    long curX, curY;
    long ex, ey;
  } cases[] = {
      {300, 200, 300, 200, 0, 0, 0, 0},        // fits exactly
      {400, 200, 300, 200, 0, 0, 116, 16},     // wider: the horizontal bar costs height, so a
                                               // vertical bar follows and costs width
      {300, 300, 300, 200, 0, 0, 16, 116},     // higher: the vertical bar costs width
      {310, 300, 300, 200, 0, 0, 26, 116},     // both
      {300, 200, 284, 184, 100, 100, 0, 0},    // bars shown but no longer needed
      {290, 300, 300, 200, 0, 0, 6, 116},      // the vertical bar makes a small horizontal range
  };
  for (const Case& c : cases) {
    TScrollRanges r = ComputeScrollRanges(c.dw, c.dh, c.cw, c.ch, c.curX, c.curY, 16, 16);
    EXPECT_EQ(r.x, c.ex) << c.dw << "x" << c.dh;
    EXPECT_EQ(r.y, c.ey) << c.dw << "x" << c.dh;
  }
}

TEST(Scrolling, KeysMoveByPixelsHalfPagesOrToTheEnds) {
  long x, y;
  ASSERT_TRUE(KeyScrollTarget(KeyRight, true, false, 10, 0, 500, 500, 301, 200, x, y));
  EXPECT_EQ(x, 160);  // half of a 301-pixel page is 150
  KeyScrollTarget(KeyRight, true, true, 10, 0, 500, 500, 301, 200, x, y);
  EXPECT_EQ(x, 500);  // Ctrl wins over Shift
  KeyScrollTarget(KeyLeft, false, false, 10, 0, 500, 500, 301, 200, x, y);
  EXPECT_EQ(x, 2);
  KeyScrollTarget(KeyDown, false, false, 10, 40, 500, 500, 301, 200, x, y, 1);
  EXPECT_EQ(y, 41);  // the text browser moves by one line
  KeyScrollTarget(KeyUp, false, true, 10, 40, 500, 500, 301, 200, x, y);
  EXPECT_EQ(y, 0);
  KeyScrollTarget(KeyPageDown, true, true, 10, 40, 500, 500, 301, 200, x, y);
  EXPECT_EQ(y, 240);
  KeyScrollTarget(KeyEnd, false, false, 10, 40, 500, 600, 301, 200, x, y);
  EXPECT_EQ(x, 500);
  EXPECT_EQ(y, 600);
  KeyScrollTarget(KeyHome, false, false, 10, 40, 500, 600, 301, 200, x, y);
  EXPECT_EQ(x + y, 0);
}

TEST(Caption, NamesSizeDepthAndMagnification) {
  EXPECT_EQ(PictureCaption("photo.bmp", 640, 480, 24, 3), "photo.bmp (640x480x24)x1.5");
  EXPECT_EQ(PictureCaption("photo.bmp", 640, 480, 24, 2), "photo.bmp (640x480x24)");
  EXPECT_EQ(PictureCaption("a", 1, 1, 8, 1), "a (1x1x8)x0.5");
  // A name longer than any fixed caption buffer stays whole.
  const std::string longName(500, 'n');
  EXPECT_EQ(PictureCaption(longName.c_str(), 4000, 3000, 24, 4), longName + " (4000x3000x24)x2");
  EXPECT_EQ(PictureCaption("a", 1, 1, 8, 16), "a (1x1x8)x8");
  EXPECT_EQ(PictureCaption("big.bmp", 4000, 3000, 24, 0), "big.bmp (4000x3000x24)x0.25");
  EXPECT_EQ(PictureCaption("big.bmp", 4000, 3000, 24, -1), "big.bmp (4000x3000x24)x0.125");
  EXPECT_EQ(PictureCaption(std::string(400, 'n').c_str(), 1, 1, 8, 2).size(), 408u);
}

TEST(Painting, RepaintSourceIsWidenedByOnePixelAndCut) {
  // A strip at the bottom of a 1000x800 picture at x1.0.
  TSourceRect s = RepaintSource(0, 790, 1000, 800, 2, 1000, 800, 1000, 800);
  EXPECT_EQ(s.x0, 0);
  EXPECT_EQ(s.x1, 1000);
  EXPECT_EQ(s.y0, 789);
  EXPECT_EQ(s.y1, 800);
  s = RepaintSource(100, 100, 200, 150, 4, 2000, 1600, 1000, 800);  // x2.0
  EXPECT_EQ(s.x0, 49);
  EXPECT_EQ(s.x1, 101);
  EXPECT_EQ(s.y0, 49);
  EXPECT_EQ(s.y1, 76);
  s = RepaintSource(100, 100, 200, 150, 0, 1000, 750, 4000, 3000);  // x0.25
  EXPECT_EQ(s.x0, 399);
  EXPECT_EQ(s.x1, 802);
  EXPECT_EQ(s.y0, 399);
  EXPECT_EQ(s.y1, 602);
  s = RepaintSource(0, 0, 600, 600, -1, 500, 375, 4000, 3000);  // x0.125, cut to the picture
  EXPECT_EQ(s.x1, 4000);
  EXPECT_EQ(s.y1, 3000);
  EXPECT_EQ(CentringOffset(1, 112), 56);
  EXPECT_EQ(CentringOffset(2, 5), 2);
  EXPECT_EQ(CentringOffset(300, 200), 0);
}

TEST(Painting, BandsHoldAtMost48KB) {
  // 1024 pixels of 24 bits: 3072 bytes a row, 16 rows a band.
  std::vector<TBand> b = PaintBands(24, 1024, 100, 0, 100);
  ASSERT_EQ(b.size(), 7u);
  EXPECT_EQ(b[0].firstRow, 0);
  EXPECT_EQ(b[0].rows, 16);
  EXPECT_EQ(b[0].destY, 84);
  EXPECT_EQ(b[6].rows, 4);
  EXPECT_EQ(b[6].destY, 0);
  // A row wider than a band still goes one row at a time.
  b = PaintBands(24, 20000, 3, 1, 3);
  ASSERT_EQ(b.size(), 2u);
  EXPECT_EQ(b[0].firstRow, 0);
  EXPECT_EQ(b[1].destY, 1);
}

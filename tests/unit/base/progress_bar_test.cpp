#include <gtest/gtest.h>

#include "ProgressBar.h"

TEST(ProgressBarPosition, ProportionClampedToTheBar) {
  struct Case {
    long done, total;
    int w, p;
  } cases[] = {
      {0, 100, 200, 0},      {50, 100, 200, 100}, {1, 3, 200, 66},   {100, 100, 200, 200},
      {150, 100, 200, 200},  // more than total: full bar
      {-5, 100, 200, 0},     {32767, 32767, 32767, 32767},  // the largest 16-bit step needs 32 bits
      {32000, 32767, 400, 390},  {5, 0, 200, 0},            {5, -1, 200, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressBarPosition(c.done, c.total, c.w), c.p) << c.done << "/" << c.total << " on " << c.w;
}

TEST(ProgressBar, FirstUpdatePaintsThenOnlyChanges) {
  TProgressBar bar;
  TBarPaint a = bar.Update(0, 10, 100);  // first: always drawn, and the bar is cleared
  EXPECT_TRUE(a.draw);
  EXPECT_TRUE(a.clear);
  EXPECT_EQ(a.position, 0);
  TBarPaint b = bar.Update(5, 10, 100);
  EXPECT_TRUE(b.draw);
  EXPECT_FALSE(b.clear);  // growing: drawn over the old part
  EXPECT_EQ(b.position, 50);
  EXPECT_FALSE(bar.Update(5, 10, 100).draw);  // no change, no drawing
}

TEST(ProgressBar, BeyondTotalFillsThenSmallerClearsFirst) {
  TProgressBar bar;
  bar.Update(0, 10, 100);
  TBarPaint full = bar.Update(20, 10, 100);
  EXPECT_EQ(full.position, 100);
  TBarPaint back = bar.Update(3, 10, 100);
  EXPECT_TRUE(back.draw);
  EXPECT_TRUE(back.clear);
  EXPECT_EQ(back.position, 30);
}

TEST(ProgressBar, NonPositiveTotalKeepsTheLastOne) {
  TProgressBar bar;
  EXPECT_EQ(bar.Total(), 1);  // a new receiver counts in ones
  bar.Update(1, 4, 100);
  EXPECT_EQ(bar.Update(2, 0, 100).position, 50);
  EXPECT_EQ(bar.Update(3, -7, 100).position, 75);
  EXPECT_EQ(bar.Total(), 4);
}

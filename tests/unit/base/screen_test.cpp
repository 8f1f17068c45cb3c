#include <gtest/gtest.h>

#include "ScreenMetrics.h"

TEST(WorkArea, TopmostTaskbarCutsOneSide) {
  struct Case {
    TRect16 bar;
    TWorkArea expected;
  } cases[] = {
      {{0, 740, 1024, 768}, {0, 0, 1024, 740}},    // bottom
      {{0, 0, 1024, 30}, {0, 30, 1024, 768}},      // top
      {{0, 0, 60, 768}, {60, 0, 1024, 768}},       // left
      {{964, 0, 1024, 768}, {0, 0, 964, 768}},     // right
      {{0, 0, 1024, 768}, {0, 0, 1024, 768}},      // covering everything: nothing to cut
  };
  for (const Case& c : cases) {
    TWorkArea w = CutWorkArea(1024, 768, &c.bar);
    EXPECT_EQ(w.left, c.expected.left);
    EXPECT_EQ(w.top, c.expected.top);
    EXPECT_EQ(w.right, c.expected.right);
    EXPECT_EQ(w.bottom, c.expected.bottom);
  }
  TWorkArea w = CutWorkArea(1024, 768, nullptr);  // none, or not top-most
  EXPECT_EQ(w.bottom, 768);
}

TEST(DisplayCheck, NeedsAtLeast256Colours) {
  EXPECT_FALSE(DisplayIsUsable(1));
  EXPECT_FALSE(DisplayIsUsable(4));
  EXPECT_TRUE(DisplayIsUsable(8));
  EXPECT_TRUE(DisplayIsUsable(32));
}

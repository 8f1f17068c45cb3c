#include <gtest/gtest.h>

#include <tuple>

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

TEST(WorkAreaForPlacement, TheDisplayOverlappedMostAndThePrimaryForNone) {
  const TWorkArea primaryCut{0, 0, 1920, 1040};  // the program's cut of the primary display
  const std::vector<TMonitorArea> two = {
      {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}, true},
      {{1920, -200, 3200, 824}, {1920, -200, 3200, 784}, false},  // right of it, higher up
  };
  const struct {
    TPlacement p;
    TWorkArea want;
  } cases[] = {
      {{100, 100, 300, 200}, primaryCut},
      {{2000, 0, 300, 200}, two[1].work},
      {{1800, 100, 300, 200}, two[1].work},  // 180 of 300 columns on the second display
      {{1700, 100, 300, 200}, primaryCut},
      {{-32000, -32000, 160, 24}, primaryCut},  // where a minimised window was parked
      {{5000, 5000, 300, 200}, primaryCut},      // a display that is gone
  };
  for (const auto& c : cases) {
    const TWorkArea w = WorkAreaForPlacement(c.p, two, primaryCut);
    EXPECT_EQ(std::make_tuple(w.left, w.top, w.right, w.bottom),
              std::make_tuple(c.want.left, c.want.top, c.want.right, c.want.bottom))
        << c.p.x << "," << c.p.y;
  }
  // With one display nothing differs from the program's own work area.
  const TWorkArea one = WorkAreaForPlacement({100, 100, 50, 50}, {two[0]}, primaryCut);
  EXPECT_EQ(one.bottom, 1040);
}

/*
 * Checks how wheel deltas, 120 to a notch, become whole lines or notches, and how those become a
 * scroll distance in pixels.
 */
#include "MouseWheel.h"

#include <gtest/gtest.h>

TEST(MouseWheel, NotchesAndPartsOfNotchesBecomeLines) {
  struct Case {
    const char* what;
    unsigned perNotch;
    std::initializer_list<int> deltas;
    std::initializer_list<long> lines;  // after each delta
  } cases[] = {
      {"one notch, 3 lines", 3, {120, -120}, {3, -3}},
      {"a fine wheel's parts add up", 3, {40, 40, 40, 30}, {1, 1, 1, 0}},
      {"and keep what is left", 1, {60, 30, 30, 60, 60}, {0, 0, 1, 0, 1}},
      {"turning back starts afresh", 1, {90, -30, -90}, {0, 0, -1}},
      {"no lines a notch", 0, {120, 240}, {0, 0}},
      {"a page a notch counts notches", kWheelPageScroll, {120, 60, 60, -240}, {1, 0, 1, -2}},
      {"several notches at once", 5, {360}, {15}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh turn for each case, because it carries the unused part of a notch: at 3 lines a
    // notch, 40 gives one line, while the final 30 gives 30*3/120, less than one.
    TWheelTurn turn;
    auto want = c.lines.begin();
    for (int d : c.deltas) EXPECT_EQ(turn.Lines(d, c.perNotch), *want++) << d;
  }
  TWheelTurn zoom;
  EXPECT_EQ(zoom.Notches(60), 0);
  EXPECT_EQ(zoom.Notches(60), 1);
  EXPECT_EQ(zoom.Notches(-240), -2);
}

// The sign flips, and with page scrolling the line height is not used: -2 pages of 30 give 60.
TEST(MouseWheel, LinesAwayFromTheUserScrollBack) {
  EXPECT_EQ(WheelScrollDistance(3, 3, 8, 400), -24);    // away: up 3 lines of 8 pixels
  EXPECT_EQ(WheelScrollDistance(-3, 3, 8, 400), 24);    // towards the user: down
  EXPECT_EQ(WheelScrollDistance(1, kWheelPageScroll, 8, 400), -400);
  EXPECT_EQ(WheelScrollDistance(-2, kWheelPageScroll, 1, 30), 60);
}

/*
 * Checks a button row's layout: a lone button is four text widths wide and centred, while several
 * share the client width in whole units.
 */
#include <gtest/gtest.h>

#include <vector>

#include "ButtonRow.h"

TEST(ButtonRow, LoneButtonCentredElseUnitsWithTheLastAtTheRight) {
  struct Case {
    const char* what;
    int clientW, count, textW;
    std::vector<int> xw;  // x and w of each button
  } cases[] = {
      {"the notice's OK: centred, four texts wide", 300, 1, 15, {120, 60}},
      {"odd room: the extra pixel goes right", 301, 1, 15, {120, 60}},
      {"the archive dialog: fifteenths", 300, 3, 0, {20, 80, 100, 80, 200, 80}},
      {"the queue: nineteenths, the rest before the last", 400, 4, 0, {21, 84, 105, 84, 189, 84, 295, 84}},
      {"too narrow for a unit", 10, 3, 0, {0, 0, 0, 0, 10, 0}},
      {"no buttons", 300, 0, 15, {}},
  };
  // For 400 and 4 buttons the unit is 400/19 = 21: each is 4*21 = 84 wide, and the last starts at
  // 400-21-84 = 295.
  for (const Case& c : cases) {
    std::vector<int> got;
    for (const TButtonSpan& s : ButtonRowSpans(c.clientW, c.count, c.textW)) {
      got.push_back(s.x);
      got.push_back(s.w);
    }
    EXPECT_EQ(got, c.xw) << c.what;
  }
}

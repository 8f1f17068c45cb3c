/*
 * Checks how AspectFromTexts turns two typed numbers into one 16-bit pair, the first in the high
 * byte and the second in the low byte, so "  2" and "  1" give 0x0201.
 */
#include <gtest/gtest.h>

#include "RatioTexts.h"

TEST(RatioTexts, FromTheDialogsTexts) {
  struct Case {
    const char *first, *second;
    uint16_t current;
    bool changes;
    uint16_t pair;
  } cases[] = {
      {"640", "480", 0x0101, true, 160 * 256 + 120},  // halved twice
      {"  2", "  1", 0x0101, true, 0x0201},
      {"1", "1", 0x0101, false, 0},                   // the pair it has: nothing to do
      {"  1", "  1", 0x0101, false, 0},
      {"1", "1", 0x0000, true, 0x0101},
      {"255", "255", 0x0101, true, 0xFFFF},
      {"256", "3", 0x0101, true, 128 * 256 + 1},      // neither below 1
      {"0", "5", 0x0101, false, 0},
      {"-3", "5", 0x0101, false, 0},
      {"", "5", 0x0101, false, 0},
      {"x", "5", 0x0101, false, 0},
      {"+7", "3x", 0x0101, true, 0x0703},
      {"99999999999", "1", 0x0101, true, 0},          // huge: scaled down, never wrapped
  };
  for (const Case& c : cases) {
    uint16_t pair = 0;
    EXPECT_EQ(AspectFromTexts(c.first, c.second, c.current, &pair), c.changes) << c.first << "/" << c.second;
    // A 0 in the table leaves the exact pair open, as in the huge row; there the next check still
    // asks for both bytes to be at least 1.
    if (c.changes && c.pair) EXPECT_EQ(pair, c.pair) << c.first << "/" << c.second;
    if (c.changes) EXPECT_TRUE((pair >> 8) >= 1 && (pair & 0xFF) >= 1);
  }
}

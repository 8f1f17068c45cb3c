#include <gtest/gtest.h>

#include "PelRatio.h"

TEST(Aspect, DisplayedWidthFollowsYOverX) {
  struct Case {
    int width;
    uint16_t aspect;
    int expected;
  } cases[] = {
      {100, 0x0201, 200},   // Y = 2, X = 1: twice as wide
      {100, 0x0102, 50},    // Y = 1, X = 2: half as wide
      {100, 0x0101, 100},   // square
      {100, 0x0000, 100},   // no pair
      {100, 0x0200, 100},   // X = 0: square
      {7, 0x0003, 7},       // Y = 0: square
      {100, 0x0103, 32},    // 128 / 3 = 42 in 1/128: 100 * 42 / 128
      {100, 0x01FF, 1},     // 100 * 1 / 128 would leave nothing: one pixel
      {200, 0xFF01, 200},   // 51000 pixels would not fit: shown square
      {128, 0xFF01, 32640}, // the widest that fits
  };
  for (const Case& c : cases) EXPECT_EQ(AspectWidth(c.width, c.aspect), c.expected) << std::hex << c.aspect;
  EXPECT_TRUE(NonSquareAspect(0x0201));
  EXPECT_FALSE(NonSquareAspect(0x0303));
  EXPECT_FALSE(NonSquareAspect(0x0300));
}

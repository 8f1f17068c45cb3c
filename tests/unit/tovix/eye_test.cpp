#include <gtest/gtest.h>

#include "EyeAnimation.h"
#include "FixedPalette.h"

TEST(Eye, PseudoRandomStepSwapsTheBytesOfTheShiftedValue) {
  struct Case {
    uint16_t v;
    bool invert;
    uint16_t expected;
  } cases[] = {
      {0x0001, false, 0x0300},  // (2 | 0) ^ 1 = 3, bytes swapped
      {0x4000, false, 0x0180},  // bit 14 fed back: 0x8001
      {0x4000, true, 0x0080},   // inverted feedback: 0x8000
      {0x0002, true, 0x0500},   // 4 | 1, nothing to xor
      {0xFFFF, false, 0xFEFF},  // 0xFFFF ^ 1 = 0xFFFE in 16 bits
  };
  for (const Case& c : cases) EXPECT_EQ(TEyeAnimation::Next(c.v, c.invert), c.expected) << std::hex << c.v;
}

TEST(Eye, BlinkTimingAndFrames) {
  TEyeAnimation eye;
  EXPECT_EQ(eye.Tick(1000), 16);  // half closed
  EXPECT_EQ(eye.Deadline, 1120u);
  EXPECT_EQ(eye.Tick(1100), -1);  // not due yet
  EXPECT_EQ(eye.WaitFrom(1100), 20u);
  EXPECT_EQ(eye.Tick(1121), 32);  // closed
  EXPECT_EQ(eye.Deadline, 1201u);
  EXPECT_TRUE(eye.Busy());
  // Open again; the value is seeded from the tick count and decides the next pause.
  EXPECT_EQ(eye.Tick(0x12340040), 0);
  EXPECT_EQ(eye.Value, 0x8000);  // seed 0x0040 -> 0x0080, bytes swapped
  EXPECT_EQ(eye.State, 0);
  EXPECT_EQ(eye.Deadline, 0x12340040u + 0x8000u * 5u);
  EXPECT_FALSE(eye.Busy());
}

TEST(Eye, SmallValueMeansASecondBlink) {
  TEyeAnimation eye;
  eye.State = 2;
  eye.Value = 0x0100;  // steps to 0x0200 swapped = 0x0002: small
  EXPECT_EQ(eye.Tick(5000), 0);
  EXPECT_EQ(eye.State, 3);
  EXPECT_EQ(eye.Deadline, 5300u);
  EXPECT_LT(eye.Value, 0x4000);
  EXPECT_GE(TEyeAnimation::Next(eye.Value, true), 0x4000);  // the walk stopped before a large value
  EXPECT_EQ(eye.Tick(5301), 16);  // the second blink starts
}

TEST(Eye, WrappedTickCountStillBlinks) {
  TEyeAnimation eye;
  eye.Deadline = 0xFFFFFF00u;  // set just before the 32-bit tick count wrapped
  EXPECT_EQ(eye.Tick(50), 16);
}

TEST(FixedPalette, IndexBitsAreGreenRedBlue) {
  struct Case {
    int i;
    TRgb c;
  } cases[] = {{0, {0, 0, 0}}, {255, {255, 255, 255}}, {0x03, {0, 0, 255}}, {0x1C, {255, 0, 0}},
               {0xE0, {0, 255, 0}}, {0x25, {40, 40, 96}}, {0x4A, {80, 80, 176}}};
  for (const Case& c : cases) {
    TRgb got = FixedPaletteColour(c.i);
    EXPECT_EQ(got.r, c.c.r) << c.i;
    EXPECT_EQ(got.g, c.c.g) << c.i;
    EXPECT_EQ(got.b, c.c.b) << c.i;
  }
}

#include "EyeAnimation.h"

uint16_t TEyeAnimation::Next(uint16_t v, bool invert) {
  unsigned bit14 = (v >> 14) & 1;
  if (invert) bit14 ^= 1;
  uint16_t t = static_cast<uint16_t>(((v << 1) | bit14) ^ (v & 1));
  return static_cast<uint16_t>((t << 8) | (t >> 8));
}

int TEyeAnimation::Tick(uint32_t now) {
  // Due when past the deadline, or when the deadline lies implausibly far ahead (the tick count
  // wrapped around).
  if (!(now > Deadline || Deadline - now > 1800000u)) return -1;
  switch (State) {
    case 1:
      Deadline = now + 80;
      State = 2;
      return 32;
    case 2: {
      if (Value == 0) Value = static_cast<uint16_t>(now & 0xFFFF);
      Value = Next(Value);
      if (Value < 0x4000) {
        // A second blink follows; the value moves on while it stays small. The walk is bounded:
        // a small cycle must not hang the idle loop.
        for (int i = 0; i < 64; ++i) {
          uint16_t n = Next(Value, true);
          if (n >= 0x4000) break;
          Value = n;
        }
        Deadline = now + 300;
        State = 3;
      } else {
        Deadline = now + static_cast<uint32_t>(Value) * 5;
        State = 0;
      }
      return 0;
    }
    default:  // 0 and 3
      Deadline = now + 120;
      State = 1;
      return 16;
  }
}

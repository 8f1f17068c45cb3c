// The blinking eye of the main window's icon: when to draw which of the three frames.
#pragma once

#include <cstdint>

class TEyeAnimation {
 public:
  // Called in idle time with the tick count. Returns the x of the 16x16 frame of the eye strip
  // to draw now (0 open, 16 half closed, 32 closed), or -1 when nothing is due.
  int Tick(uint32_t now);
  // True while a blink is under way (the idle loop is asked for more time).
  bool Busy() const { return State != 0; }
  // Milliseconds from now until the next frame is due (0 when due).
  uint32_t WaitFrom(uint32_t now) const {
    uint32_t ahead = Deadline - now;
    return (now > Deadline || ahead > 1800000u) ? 0 : ahead;
  }

  // The pseudo-random step; invert flips the bit that is fed back.
  static uint16_t Next(uint16_t v, bool invert = false);

  int State = 0;
  uint32_t Deadline = 0;
  uint16_t Value = 0;
};

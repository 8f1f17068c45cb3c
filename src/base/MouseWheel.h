// The mouse wheel's turns as scrolling and zoom steps. The system counts 120 a notch and finer
// wheels send parts of one; what is left over waits for the next turn in the same direction.
// Portable; the windows apply the results.
#pragma once

// The system's "one page a notch" setting of the lines a notch scrolls.
constexpr unsigned kWheelPageScroll = 0xFFFFFFFFu;

class TWheelTurn {
 public:
  // Adds delta (positive: turned away from the user, or tilted right) and returns the lines it
  // completes at linesPerNotch lines a notch (kWheelPageScroll: notches, each one a page);
  // positive as delta is. A turn against the direction of what is left over starts afresh.
  long Lines(int delta, unsigned linesPerNotch);
  // Whole notches (zoom steps), positive as delta is.
  int Notches(int delta);
  void Reset() { rest = 0; }

 private:
  long rest = 0;  // in units of 1/120 notch, times linesPerNotch for Lines
};

// The distance a scroll of lines from the wheel moves the view, in the scroller's units:
// positive lines (turned away from the user) move it back (up, or left with Shift), a page a
// notch when the system says so. line and page are one line's and one page's distance.
long WheelScrollDistance(long lines, unsigned linesPerNotch, long line, long page);

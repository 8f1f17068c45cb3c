#include <gtest/gtest.h>

#include "TOXProgres.h"

TEST(UpdateGate, FirstLastAndEveryIntervalPassTheRestWait) {
  TUpdateGate gate;
  const std::uint64_t t0 = 1000;
  struct {
    int done, total;
    std::uint64_t now;
    bool due;
  } steps[] = {
      {1, 100, t0, true},                                 // the first always
      {2, 100, t0 + 1, false},                            // soon after: waits
      {3, 100, t0 + TUpdateGate::kInterval - 1, false},   // just before the interval
      {4, 100, t0 + TUpdateGate::kInterval, true},        // the interval has passed
      {5, 100, t0 + TUpdateGate::kInterval + 2, false},
      {100, 100, t0 + TUpdateGate::kInterval + 3, true},  // the last always
      {120, 100, t0 + TUpdateGate::kInterval + 4, true},  // past the total too
      {6, 0, t0 + TUpdateGate::kInterval + 5, true},      // a total that is no total
  };
  for (const auto& s : steps) EXPECT_EQ(gate.Due(s.done, s.total, s.now), s.due) << s.done;
}

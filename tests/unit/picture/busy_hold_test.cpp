// The busy hold: the count that a picture's close and the commands that change it look at, taken
// and given back by scope, however the scope is left.
#include "TBusyHold.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "LoadError.h"
#include "TOXFile.h"

namespace {
enum class Leave { AtTheEnd, EarlyReturn, Exception };

// A command that holds the picture and, inside, a step of its own that holds it again; it is
// left as told half way through the step. The counts it sees go to seen.
void Command(TOXFile& picture, Leave leave, std::vector<int>& seen) {
  TBusyHold hold(picture);
  seen.push_back(picture.busyCount);
  {
    TBusyHold step(picture);
    seen.push_back(picture.busyCount);
    if (leave == Leave::EarlyReturn) return;
    if (leave == Leave::Exception) throw std::runtime_error("given up");
  }
  seen.push_back(picture.busyCount);
}

// A reader that gives up at once, noting how busy the picture was meanwhile.
class GivingUp : public TOXFile {
 public:
  GivingUp() : TOXFile("probe.bmp", 0, nullptr) {}
  int Load(const void*, DWORD, TOXProgres*) override {
    busyDuringLoad = busyCount;
    return BrokenFile;
  }
  int busyDuringLoad = -1;
};
}  // namespace

TEST(BusyHold, NestedHoldsAreGivenBackHoweverTheScopeIsLeft) {
  const struct {
    Leave leave;
    std::vector<int> seen;
  } cases[] = {
      {Leave::AtTheEnd, {1, 2, 1}},
      {Leave::EarlyReturn, {1, 2}},
      {Leave::Exception, {1, 2}},
  };
  for (const auto& c : cases) {
    TOXFile picture("a.bmp", 0, nullptr);
    std::vector<int> seen;
    try {
      Command(picture, c.leave, seen);
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(seen, c.seen) << static_cast<int>(c.leave);
    EXPECT_EQ(picture.busyCount, 0) << static_cast<int>(c.leave);
    EXPECT_TRUE(picture.CanClose()) << static_cast<int>(c.leave);
  }
}

// A load that fails under a command's hold gives back its own hold only: the picture stays busy
// until the command is done.
TEST(BusyHold, AFailedLoadInsideAHoldLeavesTheOuterHold) {
  GivingUp picture;
  {
    TBusyHold hold(picture);
    EXPECT_EQ(picture.LoadGuarded(nullptr, 0, nullptr), BrokenFile);
    EXPECT_EQ(picture.busyDuringLoad, 2);
    EXPECT_EQ(picture.busyCount, 1);
    EXPECT_FALSE(picture.CanClose());
  }
  EXPECT_EQ(picture.busyCount, 0);
  EXPECT_TRUE(picture.CanClose());
}

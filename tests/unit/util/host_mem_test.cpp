/*
 * Checks that an armed allocation or lock failure hits just the counted call, and that blocks and
 * locks are tallied.
 */
#include <gtest/gtest.h>

#include "winport.h"

TEST(HostMem, FailuresAreInjectedOnceAtTheCountedCall) {
  int live = hostmem::LiveBlocks();
  hostmem::FailAllocAt(2);
  HGLOBAL a = GlobalAlloc(GHND, 16);
  HGLOBAL b = GlobalAlloc(GHND, 16);
  HGLOBAL c = GlobalAlloc(GHND, 16);
  EXPECT_NE(a, nullptr);
  EXPECT_EQ(b, nullptr);
  EXPECT_NE(c, nullptr);
  hostmem::FailLockAt(1);
  EXPECT_EQ(GlobalLock(a), nullptr);
  unsigned char* p = static_cast<unsigned char*>(GlobalLock(a));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[15], 0);  // zero-initialised
  // The refused lock was not counted, so one unlock restores the balance.
  EXPECT_EQ(hostmem::OpenLocks(), 1);
  GlobalUnlock(a);
  EXPECT_EQ(GlobalSize(c), 16u);
  GlobalFree(a);
  GlobalFree(c);
  EXPECT_EQ(hostmem::LiveBlocks(), live);
  hostmem::Reset();
}

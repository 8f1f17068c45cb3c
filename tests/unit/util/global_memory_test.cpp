#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "GlobalMemory.h"

TEST(GlobalMemory, LockHoldsTheBlockForItsScope) {
  HGLOBAL h = GlobalAlloc(GHND, 8);
  ASSERT_NE(h, nullptr);
  const int locks = hostmem::OpenLocks();
  {
    TGlobalLock<uint32_t> words(h);
    ASSERT_TRUE(words);
    EXPECT_EQ(words.Bytes(), 8u);
    EXPECT_EQ(hostmem::OpenLocks(), locks + 1);
    words.get()[1] = 0x01020304;
    // A moved lock is let go once, by its new holder.
    TGlobalLock<uint32_t> moved = std::move(words);
    EXPECT_FALSE(words);
    EXPECT_EQ(moved.get()[1], 0x01020304u);
    EXPECT_EQ(hostmem::OpenLocks(), locks + 1);
    moved.Unlock();
    EXPECT_FALSE(moved);
    EXPECT_EQ(hostmem::OpenLocks(), locks);
    TGlobalLock<const BYTE> bytes(h);
    EXPECT_EQ(bytes.get()[4], 4);
  }
  EXPECT_EQ(hostmem::OpenLocks(), locks);

  // No block, or a lock that fails: no pointer and nothing to let go.
  EXPECT_FALSE(TGlobalLock<>(nullptr));
  EXPECT_EQ(TGlobalLock<>(nullptr).Bytes(), 0u);
  hostmem::FailLockAt(1);
  {
    TGlobalLock<> failed(h);
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.get(), nullptr);
  }
  EXPECT_EQ(hostmem::OpenLocks(), locks);
  hostmem::Reset();
  GlobalFree(h);
}

TEST(GlobalMemory, BlockIsFreedUnlessReleased) {
  const int live = hostmem::LiveBlocks();
  HGLOBAL kept;
  {
    TGlobalBlock a(GlobalAlloc(GHND, 4)), b(GlobalAlloc(GHND, 4));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    kept = a.Release();
    EXPECT_FALSE(a);
    b.Reset(GlobalAlloc(GHND, 4));  // the first block of b is freed at once
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    TGlobalBlock c = std::move(b);
    EXPECT_FALSE(b);
    EXPECT_TRUE(c);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live + 1);
  GlobalFree(kept);
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

// Host stand-in for movable global memory (see winport.h).
#include "winport.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {
// Keeps a movable block as a small heap header that owns a separate malloc buffer, and hands out
// the header's address as the handle. Reallocation can therefore move the data while the handle
// stays the same. Calls that take a handle go through Get first, so a null handle fails without
// touching anything. File-wide counters track live blocks and open locks, and two more count down
// to a forced failure.
constexpr uint32_t kMagic = 0x4D454D42;  // "BMEM"

struct Block {
  uint32_t magic;
  int locks;
  size_t size;
  unsigned char* data;
};

int gFailAlloc = 0;
int gFailLock = 0;
int gLive = 0;
int gLocks = 0;
uint64_t gAllocated = 0;

// A counter set to n makes the nth call fail, once: 2 gives false, then true, then stays at 0,
// which means off.
bool Tick(int& counter) {
  if (counter <= 0) return false;
  return --counter == 0;
}

Block* Get(HGLOBAL h) {
  Block* b = reinterpret_cast<Block*>(h);
  return (b && b->magic == kMagic) ? b : nullptr;
}
}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  if (Tick(gFailAlloc)) return nullptr;
  Block* b = new (std::nothrow) Block{kMagic, 0, bytes, nullptr};
  if (!b) return nullptr;
  b->data = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
  if (!b->data) {
    delete b;
    return nullptr;
  }
  // A block asked for without zeroing holds no zeros either, so that a reader that leaves
  // bytes unwritten is seen in the tests: the first and the last 512 KB (the whole of what the
  // tests make; filling more would make the fuzzers' memory resident for nothing).
  if (flags & GMEM_ZEROINIT) {
    std::memset(b->data, 0, bytes);
  } else {
    constexpr SIZE_T kEnds = 512 * 1024;
    std::memset(b->data, 0xA5, bytes < kEnds ? bytes : kEnds);
    if (bytes > kEnds) std::memset(b->data + bytes - kEnds, 0xA5, kEnds < bytes - kEnds ? kEnds : bytes - kEnds);
  }
  ++gLive;
  gAllocated += bytes;
  return reinterpret_cast<HGLOBAL>(b);
}

HGLOBAL GlobalReAlloc(HGLOBAL h, SIZE_T bytes, UINT flags) {
  Block* b = Get(h);
  if (!b || Tick(gFailAlloc)) return nullptr;
  unsigned char* p = static_cast<unsigned char*>(std::realloc(b->data, bytes ? bytes : 1));
  if (!p) return nullptr;
  if ((flags & GMEM_ZEROINIT) && bytes > b->size) std::memset(p + b->size, 0, bytes - b->size);
  if (bytes > b->size) gAllocated += bytes - b->size;
  b->data = p;
  b->size = bytes;
  return h;
}

void* GlobalLock(HGLOBAL h) {
  Block* b = Get(h);
  if (!b || Tick(gFailLock)) return nullptr;
  ++b->locks;
  ++gLocks;
  return b->data;
}

BOOL GlobalUnlock(HGLOBAL h) {
  Block* b = Get(h);
  if (!b || b->locks == 0) return FALSE;
  --b->locks;
  --gLocks;
  return b->locks != 0;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  Block* b = Get(h);
  if (!b) return h;
  // Locks still open on the block leave the total with it.
  gLocks -= b->locks;
  b->magic = 0;
  std::free(b->data);
  delete b;
  --gLive;
  return nullptr;
}

SIZE_T GlobalSize(HGLOBAL h) {
  Block* b = Get(h);
  return b ? b->size : 0;
}

namespace hostmem {
void FailAllocAt(int n) { gFailAlloc = n; }
void FailLockAt(int n) { gFailLock = n; }
int LiveBlocks() { return gLive; }
int OpenLocks() { return gLocks; }
uint64_t AllocatedBytes() { return gAllocated; }
void Reset() { gFailAlloc = gFailLock = 0; }
}  // namespace hostmem

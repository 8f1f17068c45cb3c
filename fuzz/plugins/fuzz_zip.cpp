// The ZIP extractor over arbitrary bytes, as its entry points use it: the signatures, the listing,
// a look-up by name and the extraction of members (from the whole image, and from an image that
// starts at a member, as an archive in memory is handed over). What comes out must stay within the
// member limit, and nothing may stay allocated.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ZipArchive.h"
#include "AsciiNames.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

void Take(ZipReader& in, uint64_t position) {
  HGLOBAL h = nullptr;
  int cancelAt = static_cast<int>(position % 5);
  ZipProgress progress{[](void* ctx, int done, int total) {
                         Check(done >= 0 && done <= total);
                         return --*static_cast<int*>(ctx) == 0 ? 1 : 0;
                       },
                       &cancelAt};
  const int rc = ZipExtract(in, position, &progress, &h);
  Check((rc == 0) == (h != nullptr));
  if (rc == 0) {
    Check(GlobalSize(h) <= kZipMaxMember);
    GlobalFree(h);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int live = hostmem::LiveBlocks();
  uint8_t look[TOVIX_LOOK_BYTES] = {};
  std::memcpy(look, data, size < sizeof look ? size : sizeof look);
  ZipSignature(look, sizeof look);
  ZipTailSignature(data, size, size);
  ZipMemoryReader in(data, size);
  std::vector<ZipMember> members;
  if (ZipList(in, Ascii, &members) == 0) {
    for (size_t i = 0; i < members.size() && i < 8; ++i) {
      const ZipMember& m = members[i];
      Check(m.path.size() < 200 && m.name.size() < 200);
      ArchiveEntry rec;
      ZipFillEntry(m, &rec);
      Check(rec.method[0] != 0 && rec.path[199] == 0 && rec.filename[199] == 0);
      ZipMember found;
      bool there = false;
      Check(ZipFind(in, Ascii, (m.path + m.name).c_str(), &found, &there) == 0 && there);
      Take(in, m.position);
          if (m.position < size) {
        ZipMemoryReader from(data + m.position, size - m.position);
        Take(from, 0);
      }
    }
  }
  Take(in, 0);
  Check(hostmem::LiveBlocks() == live);
  return 0;
}

// The libarchive extractor over arbitrary bytes, as its entry points use it: the signature, the
// listing, a look-up by name and the extraction of every member listed, in the program's order
// (the last one first) and again in the archive's, within one session as from a file and in a
// session of its own as from memory. What comes out must stay within the member limit, and
// nothing may stay allocated. (libarchive itself is Debian's build, not instrumented: the
// fuzzer finds its way through our code, and what libarchive does wrong on the way shows.)
#include <clocale>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "LibArchive.h"
#include "AsciiNames.h"

namespace {
void Fail(int line) {
  std::fprintf(stderr, "check at line %d failed\n", line);
  std::abort();
}
#define Check(ok) ((ok) ? (void)0 : Fail(__LINE__))

class Named : public MemoryArchiveReader {
 public:
  using MemoryArchiveReader::MemoryArchiveReader;
  std::string Identity() const override { return "input"; }
};

void Take(LibArcSession& s, ArchiveReader& in, uint32_t position, int cancelAt) {
  HGLOBAL h = nullptr;
  LibArcProgress progress{[](void* ctx, int done, int total) {
                            Check(done >= 0 && done <= total);
                            return --*static_cast<int*>(ctx) == 0 ? 1 : 0;
                          },
                          &cancelAt};
  const int rc = s.Extract(in, position, &progress, &h);
  Check((rc == 0) == (h != nullptr));
  if (rc == 0) {
    Check(GlobalSize(h) <= kLibArcMaxMember);
    GlobalFree(h);
  }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int live = hostmem::LiveBlocks();
  {
    uint8_t look[TOVIX_LOOK_BYTES] = {};
    std::memcpy(look, data, size < sizeof look ? size : sizeof look);
    LibArcSignature(look, sizeof look);
    Named in(data, size);
    LibArcIsoSignature(in);
    LibArcSession s;
    const std::vector<LibArcMember>* listed;
    if (s.List(in, Ascii, &listed) == 0) {
      const std::vector<LibArcMember> members = *listed;
      for (size_t i = members.size(); i-- > 0 && members.size() - i <= 8;) {
        const LibArcMember& m = members[i];
        Check(m.path.size() < 200 && m.name.size() < 200 && !m.name.empty());
        ArchiveEntry rec;
        LibArcFillEntry(m, &rec);
        Check(rec.method[0] != 0 && rec.path[199] == 0 && rec.filename[199] == 0);
        const LibArcMember* found;
        Check(s.Find(in, Ascii, (m.path + m.name).c_str(), &found) == 0 && found);
        Take(s, in, m.position, static_cast<int>(i % 4));
      }
      for (size_t i = 0; i < members.size() && i < 8; ++i) Take(s, in, members[i].position, 0);
    }
    LibArcSession alone;
    LibArcMemoryReader image(data, size);
    Take(alone, image, 0, 0);
  }
  Check(hostmem::LiveBlocks() == live);
  return 0;
}

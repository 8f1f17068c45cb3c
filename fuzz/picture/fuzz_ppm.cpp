// The PPM reader over arbitrary bytes.
#include <cstdint>
#include <cstdlib>

#include "LoadError.h"
#include "TOXQ0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int live = hostmem::LiveBlocks();
  {
    TOXQ0 pic("fuzz.ppm", 0, nullptr, TOXQ0::KindPpm);
    int rc = pic.LoadGuarded(data, static_cast<DWORD>(size), nullptr);
    if (rc == LoadOk) {
      DWORD row = static_cast<DWORD>(pic.dib.width) * (pic.dib.bitCount / 8);
      if (!pic.dib.hInfo || !pic.dib.hBits || pic.dib.imageSize != ((row + 3) & ~3u) * pic.dib.height ||
          GlobalSize(pic.dib.hBits) != pic.dib.imageSize + 4u ||
          GlobalSize(pic.dib.hInfo) != (pic.dib.bitCount == 8 ? 1064u : 40u))
        std::abort();
    } else if (pic.dib.hInfo || pic.dib.hBits ||
               !(rc == UnknownType || rc == ReadError || rc == MemoryEmpty || rc == InternalErr)) {
      std::abort();
    }
  }
  if (hostmem::LiveBlocks() != live || hostmem::OpenLocks()) std::abort();
  return 0;
}

// The host's checks of what an import filter hands back, over arbitrary headers and block sizes:
// a header that lies must be refused or completed, never read or written past its blocks.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PluginDib.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Two bytes each give the sizes of the blocks; the rest is the header block's start.
  const size_t infoBytes = (data[0] | data[1] << 8) % 1200 + 1;
  const size_t bitsBytes = (static_cast<size_t>(data[2] | data[3] << 8) << 4) + 1;
  data += 4, size -= 4;
  HGLOBAL info = GlobalAlloc(GMEM_MOVEABLE, infoBytes);
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bitsBytes);
  if (!info || !bits) std::abort();
  uint8_t* p = static_cast<uint8_t*>(GlobalLock(info));
  std::memset(p, 0, infoBytes);
  std::memcpy(p, data, size < infoBytes ? size : infoBytes);
  GlobalUnlock(info);
  {
    TDib dib;
    dib.hInfo = info;
    dib.hBits = bits;
    uint16_t aspect;
    if (AcceptPluginDib(&dib, &aspect) == 0) {
      BITMAPINFOHEADER h;
      std::memcpy(&h, GlobalLock(dib.hInfo), sizeof h);
      GlobalUnlock(dib.hInfo);
      const size_t stride = (static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
      Check(dib.width == h.biWidth && dib.height == h.biHeight && dib.bitCount == h.biBitCount);
      Check(GlobalSize(dib.hBits) >= stride * h.biHeight && GlobalSize(dib.hBits) >= dib.imageSize);
      Check(GlobalSize(dib.hInfo) >= 40 + (h.biBitCount <= 8 ? 4u << h.biBitCount : 0u));
      Check(h.biSizeImage == dib.imageSize);
    }
  }  // the blocks, moved or not, go with dib
  Check(hostmem::LiveBlocks() == 0 && hostmem::OpenLocks() == 0);
  return 0;
}

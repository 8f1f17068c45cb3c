/*
 * Checks and completes the memory blocks a plug-in hands over before the program relies on them.
 * AcceptPluginDib compares what the header claims with the real block sizes, lengthens short
 * blocks through Grow and only then fills in the TDib fields. A refusal leaves the blocks with the
 * caller, who still has to free them.
 */
#include "PluginDib.h"

#include <cstring>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "LoadError.h"

namespace {
// Lengthens a block to bytes, the new bytes zero. The handle may change.
int Grow(HGLOBAL* h, SIZE_T have, SIZE_T bytes) {
  HGLOBAL bigger = GlobalReAlloc(*h, bytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
  // The old block is still valid and *h still names it, so the owner can free it.
  if (!bigger) return MemoryEmpty;
  *h = bigger;
  // GMEM_ZEROINIT on a re-allocation is not honoured everywhere.
  TGlobalLock<BYTE> p(bigger);
  if (!p) return MemoryError;
  std::memset(p.get() + have, 0, bytes - have);
  return LoadOk;
}
}  // namespace

int AcceptPluginDib(TDib* dib, uint16_t* aspect) {
  if (!dib || dib->Empty()) return InternalErr;
  HGLOBAL* info = &dib->hInfo;
  HGLOBAL* bits = &dib->hBits;
  const SIZE_T infoBytes = GlobalSize(*info);
  if (infoBytes < sizeof(BITMAPINFOHEADER)) return BrokenFile;
  BITMAPINFOHEADER h;
  {
    // Copied out under a short lock, so the block is unlocked again before Grow may move it.
    TGlobalLock<BYTE> p(*info);
    if (!p) return MemoryError;
    std::memcpy(&h, p.get(), sizeof h);
  }
  if (h.biSize != sizeof(BITMAPINFOHEADER) || h.biPlanes != 1 || h.biCompression != BI_RGB)
    return UnknownType;
  if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
    return UnknownType;
  if (h.biWidth < 1 || h.biWidth > kMaxSide || h.biHeight < 1 || h.biHeight > kMaxSide)
    return UnknownType;

  // The colour table: biClrUsed entries must be there; the rest of 2^bits is made up.
  const DWORD entries = h.biBitCount <= 8 ? 1u << h.biBitCount : 0;
  // For 4 bits entries is 16 and the full header block 104 bytes. With biClrUsed 10, 80 bytes are
  // enough and the six other colours become zero; at 24 bits any nonzero biClrUsed is refused.
  if (h.biClrUsed > entries) return BrokenFile;
  const DWORD given = h.biClrUsed ? h.biClrUsed : entries;
  const SIZE_T fullInfo = sizeof h + sizeof(RGBQUAD) * static_cast<SIZE_T>(entries);
  if (infoBytes < sizeof h + sizeof(RGBQUAD) * static_cast<SIZE_T>(given)) return BrokenFile;

  const uint64_t rows = DibImageBytes(h.biWidth, h.biHeight, h.biBitCount);  // sides and depth fit
  const SIZE_T bitsBytes = GlobalSize(*bits);
  if (rows > bitsBytes) return BrokenFile;

  uint64_t size = h.biSizeImage;
  if (size == 0) {
    // Worked out in signed 32 bits, so a picture whose rows do not fit them is not read.
    if (rows > kMaxPluginDibBytes) return UnknownType;
    // Four bytes more than the rows need: for rows of 15000 the size is 15004, and a block of
    // exactly 15000 is lengthened below.
    size = rows + 4;
  } else if (size < rows || size > bitsBytes) {
    return BrokenFile;
  }

  if (infoBytes < fullInfo) {
    if (int rc = Grow(info, infoBytes, fullInfo)) return rc;
  }
  if (bitsBytes < size) {
    if (int rc = Grow(bits, bitsBytes, static_cast<SIZE_T>(size))) return rc;
  }
  // The header gets the worked-out size too, so it agrees with imageSize.
  if (h.biSizeImage == 0) {
    TGlobalLock<BYTE> p(*info);
    if (!p) return MemoryError;
    DWORD s = static_cast<DWORD>(size);
    std::memcpy(p.get() + offsetof(BITMAPINFOHEADER, biSizeImage), &s, sizeof s);
  }

  dib->width = static_cast<int16_t>(h.biWidth);
  dib->height = static_cast<int16_t>(h.biHeight);
  dib->bitCount = static_cast<int16_t>(h.biBitCount);
  dib->imageSize = static_cast<DWORD>(size);
  if (aspect) *aspect = PluginAspect(h.biXPelsPerMeter, h.biYPelsPerMeter);
  return LoadOk;
}

// Packs the two resolutions into one word, y in the high byte, halving both until each fits a
// byte, which roughly keeps their ratio. 11811 by 5906 becomes 184 by 92 after six halvings,
// giving 92 * 256 + 184 = 23736. Negative values count as 0, and 0 means no aspect is given.
uint16_t PluginAspect(LONG xppm, LONG yppm) {
  int32_t x = xppm > 0 ? xppm : 0;
  int32_t y = yppm > 0 ? yppm : 0;
  if (x == 0 && y == 0) return 0;
  while (x >= 256 || y >= 256) {
    x >>= 1;
    y >>= 1;
    // A side halved away to 0 is held at 1, so a very uneven pair keeps both parts.
    if (x == 0) x = 1;
    if (y == 0) y = 1;
  }
  return static_cast<uint16_t>(y * 256 + x);
}

// Leaves a text that already holds a zero byte as it is; otherwise adds one byte for it. The
// handle may change, and on false the caller still owns the block.
bool TerminatePluginText(HGLOBAL* text) {
  if (!text || !*text) return false;
  const SIZE_T n = GlobalSize(*text);
  {
    TGlobalLock<BYTE> p(*text);
    if (!p) return false;
    if (n && std::memchr(p.get(), 0, n)) return true;
  }
  HGLOBAL bigger = GlobalReAlloc(*text, n + 1, GMEM_MOVEABLE);
  if (!bigger) return false;
  *text = bigger;
  TGlobalLock<BYTE> p(bigger);
  if (!p) return false;
  p.get()[n] = 0;
  return true;
}

// The stb_image filter over arbitrary bytes, in the order its entry points use it: the signature
// test on the first 2048 bytes, the picture's text, the decode (cancelled at a point the input
// chooses). Whatever it hands back must pass the host's checks of a plug-in's picture unchanged,
// and nothing may be left allocated on failure.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PluginDib.h"
#include "StbFilter.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t look[2048] = {};
  std::memcpy(look, data, size < sizeof look ? size : sizeof look);
  const StbFormat format = StbFormatOf(look, sizeof look);
  if (format != StbFormatOf(data, size) && size >= sizeof look) std::abort();
  StbPictureText(data, size);
  // A few bytes can describe a picture of 30 MB that the library then fills from nothing,
  // slowly under the sanitizers; the sizes and their limits are tested elsewhere.
  int w = 0, h = 0;
  if (StbPictureSize(data, size, &w, &h) == 0 && static_cast<long long>(w) * h > 1 << 20) return 0;

  struct Cancel {
    int at, n;
  } cancel{size ? data[size - 1] % 4 : 0, 0};  // 0: never
  StbProgress progress{[](void* c, int, int) {
                         Cancel* k = static_cast<Cancel*>(c);
                         return ++k->n == k->at ? 1 : 0;
                       },
                       &cancel};
  int live = hostmem::LiveBlocks();
  HGLOBAL info = nullptr, bits = nullptr;
  int rc = StbDecode(data, size, &progress, &info, &bits);
  if (rc == 0) {
    Check(format != StbFormat::None);
    const SIZE_T infoBytes = GlobalSize(info), bitsBytes = GlobalSize(bits);
    TDib dib(bits, info, 0, 0, 0, 0);
    Check(AcceptPluginDib(&dib, nullptr) == 0);
    Check(GlobalSize(dib.hInfo) == infoBytes && GlobalSize(dib.hBits) == bitsBytes);  // nothing to complete
  } else {
    Check(rc >= 1 && rc <= 5);
    Check(!info && !bits);
  }
  Check(hostmem::LiveBlocks() == live);
  return 0;
}

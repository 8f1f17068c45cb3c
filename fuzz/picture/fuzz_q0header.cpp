// The size-file and PPM header parsers over the 127 bytes they look at.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "TOXQ0.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The extra zero byte keeps the text terminated even when the input fills the whole look.
  char look[kQ0HeaderLook + 1] = {};
  size_t n = size < kQ0HeaderLook ? size : kQ0HeaderLook;
  std::memcpy(look, data, n);
  for (bool skip : {false, true}) {
    // Starting at -1 exposes a parser that leaves either value unset.
    long w = -1, h = -1;
    ParseQ0Header(look, skip, &w, &h);
    if (w < 0 || h < 0 || w > 99999 || h > 99999) std::abort();
  }
  long len = PpmHeaderLength(reinterpret_cast<const unsigned char*>(look), static_cast<long>(n));
  // Length 0 passes as no header; any other must end just after a newline.
  if (len < 0 || len > static_cast<long>(n) || (len && look[len - 1] != '\n')) std::abort();
  return 0;
}

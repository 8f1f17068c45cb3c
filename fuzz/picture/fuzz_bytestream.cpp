// The byte stream driven by a script: the same operations over a memory block and over a memory
// file holding the same bytes must give the same bytes, positions and errors.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bytestream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t scriptLen = (data[0] % 64) * 4;
  if (scriptLen > size - 1) scriptLen = (size - 1) / 4 * 4;
  const uint8_t* script = data + 1;
  const uint8_t* body = data + 1 + scriptLen;
  size_t bodyLen = size - 1 - scriptLen;

  // A memory file, like the memory block, cannot be positioned past its end.
  if (!bodyLen) return 0;
  FILE* f = fmemopen(const_cast<uint8_t*>(body), bodyLen, "rb");
  if (!f) return 0;
  bytestream file(f, true);
  bytestream mem(body, static_cast<DWORD>(bodyLen));
  std::vector<uint8_t> a, b;
  for (size_t i = 0; i + 4 <= scriptLen; i += 4) {
    const uint8_t* op = script + i;
    int16_t arg = static_cast<int16_t>(op[1] | op[2] << 8);
    switch (op[0] % 4) {
      case 0:
        if (file.GetByte() != mem.GetByte()) std::abort();
        break;
      case 1: {
        DWORD n = static_cast<uint16_t>(arg) % 40000;
        a.assign(n, 0xAA), b.assign(n, 0x55);
        if (file.Read(a.data(), n) != n || mem.Read(b.data(), n) != n || a != b) std::abort();
        break;
      }
      case 2:
        if (file.Seek(arg * (op[3] % 4 + 1), op[3] % 3) != mem.Seek(arg * (op[3] % 4 + 1), op[3] % 3))
          std::abort();
        break;
      default:
        if (file.Error() == 0 && mem.Error() == 0) break;
        file.ClearError(), mem.ClearError();
        break;
    }
    if (file.Tell() != mem.Tell() || file.Error() != mem.Error()) std::abort();
  }
  return 0;
}

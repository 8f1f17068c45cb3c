/*
 * Decodes the head and names byte by byte in little-endian order, so block needs no alignment.
 */
#include "DropFiles.h"

#include <cstdint>
#include <cstring>

namespace {
constexpr size_t kHeadBytes = 20;  // pFiles, pt.x, pt.y, fNC, fWide

uint32_t Dword(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
}  // namespace

bool ParseDropFiles(const void* block, size_t size, TDropFilesBlock* out) {
  *out = TDropFilesBlock();
  if (!block || size < kHeadBytes) return false;
  const unsigned char* b = static_cast<const unsigned char*>(block);
  const size_t first = Dword(b);
  // An offset equal to size passes: neither loop runs and the result is an empty list with true.
  if (first < kHeadBytes || first > size) return false;
  out->wide = Dword(b + 16) != 0;
  if (out->wide) {
    // Testing i + 1 keeps both bytes of a unit inside the block, so an odd last byte is not read.
    for (size_t i = first; i + 1 < size;) {
      std::u16string name;
      bool ended = false;
      for (; i + 1 < size; i += 2) {
        const char16_t c = static_cast<char16_t>(b[i] | b[i + 1] << 8);
        if (c == 0) {
          i += 2;
          ended = true;
          break;
        }
        name.push_back(c);
      }
      // Stops at the list's empty name or at a name cut off by the block's end; names already
      // taken stay.
      if (!ended || name.empty()) break;
      out->wideNames.push_back(std::move(name));
    }
    return true;
  }
  for (size_t i = first; i < size;) {
    const void* zero = std::memchr(b + i, 0, size - i);
    if (!zero) break;
    const size_t end = static_cast<const unsigned char*>(zero) - b;
    if (end == i) break;
    out->names.emplace_back(reinterpret_cast<const char*>(b + i), end - i);
    i = end + 1;
  }
  return true;
}

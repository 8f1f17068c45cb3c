// The block of dropped files comes from another program: any bytes as that block, read within
// its size. Every name taken is whole (it ended in its zero inside the block) and not empty.
#include <cstdint>
#include <cstring>
#include <string>

#include "DropFiles.h"

namespace {
uint32_t First(const uint8_t* d) { return d[0] | d[1] << 8 | d[2] << 16 | static_cast<uint32_t>(d[3]) << 24; }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A block of its own, sized exactly, so that a read past its end is caught.
  auto* block = new uint8_t[size ? size : 1];
  if (size) std::memcpy(block, data, size);
  TDropFilesBlock out;
  const bool ok = ParseDropFiles(size ? block : nullptr, size, &out);
  if (ok != (size >= 20 && First(data) >= 20 && First(data) <= size)) __builtin_trap();
  if (!ok && (!out.names.empty() || !out.wideNames.empty())) __builtin_trap();
  if (!out.wide && !out.wideNames.empty()) __builtin_trap();
  if (out.wide && !out.names.empty()) __builtin_trap();
  // The names follow each other from the first offset, each with its zero.
  size_t at = ok ? First(data) : 0;
  for (const std::string& n : out.names) {
    if (n.empty() || at + n.size() >= size || std::memcmp(block + at, n.data(), n.size()) || block[at + n.size()])
      __builtin_trap();
    at += n.size() + 1;
  }
  for (const std::u16string& n : out.wideNames) {
    if (n.empty() || at + 2 * n.size() + 1 >= size) __builtin_trap();
    for (char16_t c : n) {
      if (c == 0 || c != (block[at] | block[at + 1] << 8)) __builtin_trap();
      at += 2;
    }
    if (block[at] || block[at + 1]) __builtin_trap();
    at += 2;
  }
  delete[] block;
  return 0;
}

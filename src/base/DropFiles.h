// The file names in a block of dropped files (the DROPFILES layout every drag source hands over:
// a 20-byte head giving the offset of the names and whether they are UTF-16, then the names,
// each ending in a zero, the list ending in an empty name). The block comes from another
// program, so every read stays inside its size. Portable; the window code converts wide names.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct TDropFilesBlock {
  bool wide = false;
  std::vector<std::string> names;          // the names of a narrow block
  std::vector<std::u16string> wideNames;   // the names of a wide block
};

// False when the head does not fit or points outside the block. A name that runs to the end of
// the block without its zero is not taken; empty lists are fine.
bool ParseDropFiles(const void* block, size_t size, TDropFilesBlock* out);

// The name conversion the archive extractors' host tests and fuzzers hand in for the system's
// code page: a name of ASCII characters converts, any other is refused, as a name the code page
// cannot hold is.
#pragma once

#include <string>

inline bool Ascii(const std::u16string& w, std::string* out) {
  out->clear();
  for (char16_t c : w) {
    if (c == 0 || c > 0x7F) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

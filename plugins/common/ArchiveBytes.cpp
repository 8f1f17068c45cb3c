// Shared archive helpers (see ArchiveBytes.h).
#include "ArchiveBytes.h"

#include <algorithm>
#include <cstring>

bool MemoryArchiveReader::Read(uint64_t offset, void* out, size_t n) {
  if (offset > size_ || n > size_ - offset) return false;
  if (n) std::memcpy(out, data_ + offset, n);
  return true;
}

bool Utf8ToUtf16(const BYTE* s, size_t n, std::u16string* out) {
  out->clear();
  for (size_t i = 0; i < n;) {
    uint32_t c = s[i];
    size_t more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
    if (more == 9 || n - i - 1 < more) return false;
    if (more) c &= 0x3F >> more;
    for (size_t k = 1; k <= more; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) return false;
      c = c << 6 | (s[i + k] & 0x3F);
    }
    static const uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    if (c < kMin[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c >= 0x10000) {
      out->push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      out->push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      out->push_back(static_cast<char16_t>(c));
    }
    i += more + 1;
  }
  return true;
}

std::string AnsiOrStored(const std::string& utf8, AnsiName ansi) {
  if (!ansi || std::all_of(utf8.begin(), utf8.end(), [](char ch) { return static_cast<BYTE>(ch) < 0x80; }))
    return utf8;
  std::u16string wide;
  std::string converted;
  if (!Utf8ToUtf16(reinterpret_cast<const BYTE*>(utf8.data()), utf8.size(), &wide) || !ansi(wide, &converted) ||
      converted.empty() || converted.find('\0') != std::string::npos)
    return utf8;
  return converted;
}

bool ArchiveSameName(const std::string& a, const std::string& b, bool foldCase) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i] == '/' ? '\\' : a[i], y = b[i] == '/' ? '\\' : b[i];
    if (foldCase) {
      if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
      if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    }
    if (x != y) return false;
  }
  return true;
}

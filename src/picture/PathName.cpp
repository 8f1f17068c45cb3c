/*
 * Finds the name part, dots and separators of a path in one pass each, and cuts text at character
 * boundaries. Walk hands the first byte of each character to a callback, so a trail byte is not
 * compared with '.' or a separator. ReplaceExtension builds on LastDotInName, CutWhole on
 * WholeCharLength.
 */
#include "PathName.h"

namespace {
bool IsSeparator(char c) { return c == '\\' || c == '/' || c == ':'; }

// Calls f(offset, char) for every single-byte character and every lead byte of the path.
template <typename F>
void Walk(const char* path, LeadByteTest lead, F f) {
  for (size_t i = 0; path[i];) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    f(i, path[i]);
    // A lead byte right before the terminator advances by one, so the walk cannot step over the
    // zero.
    if (lead(c) && path[i + 1])
      i += 2;
    else
      ++i;
  }
}
}  // namespace

size_t NamePartOffset(const char* path, LeadByteTest lead) {
  size_t name = 0;
  Walk(path, lead, [&](size_t i, char c) {
    if (IsSeparator(c)) name = i + 1;
  });
  return name;
}

size_t LastDotInName(const char* path, LeadByteTest lead) {
  size_t dot = std::string::npos;
  // A separator drops the dot found so far: "a.b\c" gives npos.
  Walk(path, lead, [&](size_t i, char c) {
    if (IsSeparator(c))
      dot = std::string::npos;
    else if (c == '.')
      dot = i;
  });
  return dot;
}

size_t FirstDotInName(const char* path, LeadByteTest lead) {
  size_t dot = std::string::npos;
  Walk(path, lead, [&](size_t i, char c) {
    if (IsSeparator(c))
      dot = std::string::npos;
    else if (c == '.' && dot == std::string::npos)
      dot = i;
  });
  return dot;
}

std::vector<size_t> SeparatorOffsets(const char* path, LeadByteTest lead) {
  std::vector<size_t> out;
  Walk(path, lead, [&](size_t i, char c) {
    if (c == '\\' || c == '/') out.push_back(i);
  });
  return out;
}

std::string ReplaceExtension(const char* path, const char* newExt, LeadByteTest lead) {
  std::string s(path);
  // "a.tar.gz" with ".bmp" becomes "a.tar.bmp".
  size_t dot = LastDotInName(path, lead);
  if (dot != std::string::npos) s.resize(dot);
  return s + newExt;
}

size_t WholeCharLength(const char* text, size_t room, LeadByteTest lead) {
  size_t i = 0;
  // With room 2, a plain byte followed by a double-byte character gives 1, since the pair would
  // end at 3.
  while (i < room && text[i]) {
    if (lead(static_cast<unsigned char>(text[i]))) {
      if (!text[i + 1] || i + 2 > room) break;  // a lead byte without its trail byte
      i += 2;
    } else {
      ++i;
    }
  }
  return i;
}

std::string CutWhole(const std::string& text, size_t maxBytes, LeadByteTest lead) {
  if (text.size() <= maxBytes) return text;
  return text.substr(0, WholeCharLength(text.c_str(), maxBytes, lead));
}

/*
 * Matches decoder signatures against a file's first bytes, decides which decoders are offered, and
 * converts their rows and colours to DIB form. Extensions splits the system's list for both
 * WicOffered and WicFilePatterns, so the two judge the same lower-case names. No state is kept
 * between calls, and the row functions write into buffers that the caller has sized for width
 * pixels.
 */
#include "WicFormats.h"

#include <cctype>
#include <cstring>

#include "Compose.h"
#include "DibLayout.h"

bool WicPatternMatches(const WicPattern& p, const BYTE* data, size_t n) {
  // A mask of another length than the pattern would be read past its end in the loop below.
  if (p.endOfStream || p.bytes.empty() || p.mask.size() != p.bytes.size()) return false;
  // Written as a subtraction after the first test, so that a huge position cannot wrap round.
  if (p.position > n || n - p.position < p.bytes.size()) return false;
  const BYTE* at = data + p.position;
  for (size_t i = 0; i < p.bytes.size(); ++i)
    if ((at[i] & p.mask[i]) != (p.bytes[i] & p.mask[i])) return false;
  return true;
}

namespace {
std::vector<std::string> Extensions(const std::string& list) {
  std::vector<std::string> out;
  std::string cur;
  // The added comma closes the last name, which would otherwise never be pushed.
  for (char c : list + ",") {
    if (c == ',' || c == ';' || c == ' ') {
      while (!cur.empty() && (cur[0] == '.' || cur[0] == '*')) cur.erase(0, 1);
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return out;
}
}  // namespace

bool WicOffered(const std::string& extensions) {
  static const char* const kReadElsewhere[] = {"bmp", "dib", "rle", "png", "jpg", "jpeg", "jpe", "jfif",
                                               "gif", "tga", "psd", "hdr", "pic", "ppm", "pgm", "pnm", "webp"};
  std::vector<std::string> ext = Extensions(extensions);
  // A decoder that names no extension is not offered, as it would have no file pattern.
  if (ext.empty()) return false;
  for (const std::string& e : ext)
    for (const char* known : kReadElsewhere)
      if (e == known) return false;
  return true;
}

std::string WicFilePatterns(const std::string& extensions) {
  std::string out;
  for (const std::string& e : Extensions(extensions)) {
    if (!out.empty()) out += ';';
    out += "*." + e;
  }
  return out;
}

int WicCheckSize(uint64_t width, uint64_t height, int bits) {
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return 2;
  return DibImageBytes(static_cast<int64_t>(width), static_cast<int64_t>(height), bits, kMaxPluginDibBytes) ? 0 : 2;
}

void WicRowFromBgra(const BYTE* s, BYTE* o, size_t width) {
  for (size_t x = 0; x < width; ++x, s += 4, o += 3) {
    if (s[3] == 255) {
      o[0] = s[0], o[1] = s[1], o[2] = s[2];
    } else {
      o[0] = OverBackground(s[0], s[3]), o[1] = OverBackground(s[1], s[3]), o[2] = OverBackground(s[2], s[3]);
    }
  }
}

void WicTableFromColours(const uint32_t* colours, size_t count, RGBQUAD table[256]) {
  std::memset(table, 0, 256 * sizeof(RGBQUAD));
  for (size_t i = 0; i < count && i < 256; ++i) {
    const uint32_t c = colours[i];
    const int a = c >> 24;
    table[i] = RGBQUAD{OverBackground(c & 255, a), OverBackground((c >> 8) & 255, a),
                       OverBackground((c >> 16) & 255, a), 0};
  }
}

void WicUnpackIndices(const BYTE* row, int bits, size_t width, BYTE* out) {
  if (bits == 8) {
    std::memcpy(out, row, width);
    return;
  }
  const int perByte = 8 / bits, mask = (1 << bits) - 1;
  for (size_t x = 0; x < width; ++x) {
    // Pixel 5 at 2 bits: byte 1, place 1 within it, shift 8 - 2 * 2 = 4, so bits 5 and 4 are
    // taken.
    const int shift = 8 - bits * (1 + static_cast<int>(x % perByte));
    out[x] = static_cast<BYTE>((row[x / perByte] >> shift) & mask);
  }
}

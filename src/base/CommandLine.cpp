/*
 * Carries names between command lines and single tokens. AnsiCommandLine turns the system's UTF-16
 * line into a quoted ANSI one, TokenizeCommandLine splits such a line and reports each name
 * through a callback, and CommandLineOf joins tokens into a line again. CopyPokedText applies the
 * same whole-character rule to poked bytes.
 */
#include "CommandLine.h"

#include <cstring>
#include <vector>

bool IsShiftJisLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

namespace {
// Zero does not count, so loops that skip separators stop at the end of the line.
inline bool IsSeparator(unsigned char c) { return c >= 1 && c <= 32; }

// Appends one character (or a lead/trail pair) if it fits; false when it did not.
bool Append(std::vector<char>& out, size_t room, const unsigned char* p, size_t n) {
  if (out.size() + n > room) return false;
  out.insert(out.end(), p, p + n);
  return true;
}
}  // namespace

void TokenizeCommandLine(const char* line, size_t bufferSize, LeadByteTest isLead,
                         const std::function<void(const char*)>& onToken) {
  if (!line || bufferSize == 0) return;
  const unsigned char* p = reinterpret_cast<const unsigned char*>(line);
  bool openAll = false;
  std::vector<char> token;
  token.reserve(bufferSize);
  for (;;) {
    while (IsSeparator(*p)) ++p;
    if (*p == 0) return;

    if (*p == '-') {
      for (++p; *p > 32; ++p) {
        if (*p == 'a' || *p == 'A') {
          // In "-a one -a- two" the marker goes to one but not to two.
          if (p[1] == '-') {
            openAll = false;
            ++p;
          } else {
            openAll = true;
          }
        }
      }
      continue;
    }

    const size_t markerLen = openAll ? sizeof OpenAllMarker - 1 : 0;
    // With a buffer of 10 and the 2-byte marker, 10 - 2 - 1 = 7 bytes are left for the name. A
    // buffer too small for that gives 0 instead of a wrapped unsigned value.
    const size_t room = bufferSize > markerLen + 1 ? bufferSize - markerLen - 1 : 0;
    token.clear();
    // Stays set once a character did not fit; otherwise a single byte could still slip in after a
    // dropped double-byte character.
    bool full = false;
    if (*p == '"') {
      for (++p; *p && *p != '"';) {
        size_t n = (isLead && isLead(*p) && p[1]) ? 2 : 1;
        if (!full && !Append(token, room, p, n)) full = true;
        p += n;
      }
      if (*p == '"') ++p;
    } else {
      for (; *p > 32;) {
        // The trail byte must be above 32 here, so that a stray lead byte does not swallow the
        // separator or the final zero.
        size_t n = (isLead && isLead(*p) && p[1] > 32) ? 2 : 1;
        if (!full && !Append(token, room, p, n)) full = true;
        p += n;
      }
    }
    if (markerLen && bufferSize > markerLen) token.insert(token.end(), OpenAllMarker, OpenAllMarker + markerLen);
    token.push_back(0);
    // The pointer holds only during the call, as the next name reuses the buffer.
    onToken(token.data());
  }
}

size_t CopyPokedText(const void* data, size_t size, char* out, LeadByteTest isLead) {
  size_t n = size < kPokeBuffer ? size : kPokeBuffer;
  if (data && n) std::memcpy(out, data, n);
  if (n < kPokeBuffer) out[n] = 0;
  out[kPokeBuffer - 1] = 0;
  // A lead byte whose trail byte was cut off would make the name end inside a character.
  const size_t len = isLead ? WholeCharLength(out, kPokeBuffer, isLead) : std::strlen(out);
  out[len] = 0;
  return len;
}

std::string AnsiCommandLine(const std::u16string& wide, const WideNameConverter& convert,
                            std::vector<std::string>* notHeld) {
  auto sep = [](char16_t c) { return c >= 1 && c <= 32; };
  size_t i = 0;
  const size_t n = wide.size();
  // The program's own name: quoted up to the next quote, or up to the first blank.
  if (i < n && wide[i] == u'"') {
    for (++i; i < n && wide[i] != u'"'; ++i) {
    }
    if (i < n) ++i;
  } else {
    while (i < n && wide[i] && !sep(wide[i])) ++i;
  }
  std::string line;
  for (;;) {
    while (i < n && sep(wide[i])) ++i;
    if (i >= n || wide[i] == 0) return line;
    if (!line.empty()) line += ' ';
    if (wide[i] == u'-') {
      for (; i < n && wide[i] > 32; ++i)
        if (wide[i] < 0x80) line += static_cast<char>(wide[i]);
      continue;
    }
    std::u16string name;
    if (wide[i] == u'"') {
      for (++i; i < n && wide[i] && wide[i] != u'"'; ++i) name += wide[i];
      if (i < n && wide[i] == u'"') ++i;
    } else {
      for (; i < n && wide[i] > 32; ++i) name += wide[i];
    }
    std::string ansi, shown;
    // An empty quoted name is kept as an empty pair of quotes, without asking convert.
    if (name.empty() || convert(name, &ansi, &shown)) {
      line += '"' + ansi + '"';
    } else {
      if (notHeld) notHeld->push_back(shown);
      // Takes back the blank that was added for this name.
      if (!line.empty() && line.back() == ' ') line.pop_back();
    }
  }
}

std::string CommandLineOf(const std::vector<std::string>& tokens) {
  std::string line;
  for (const std::string& t : tokens) {
    if (!line.empty()) line += ' ';
    // The quotes keep the tab of the open-all marker inside the token; without them it would end
    // the name.
    line += '"' + t + '"';
  }
  return line;
}

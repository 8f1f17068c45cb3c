#include "MatchWildcard.h"

namespace {
unsigned char Upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Past a '*': the characters up to the next '.', backslash or end.
const unsigned char* SkipNamePart(const unsigned char* p, LeadByteTest lead) {
  while (*p && *p != '.' && *p != '\\') {
    if (lead && lead(*p) && p[1])
      p += 2;
    else
      ++p;
  }
  return p;
}
}  // namespace

int MatchWildcard(const char* a, const char* b, LeadByteTest lead) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
  const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
  for (;;) {
    if (*p == '*') {
      ++p;
      q = SkipNamePart(q, lead);
      continue;
    }
    if (*q == '*') {
      ++q;
      p = SkipNamePart(p, lead);
      continue;
    }
    unsigned char c = Upper(*p), d = Upper(*q);
    if (c == d) {
      if (!c) return 0;
      if (lead && lead(*p)) {
        // The trail bytes compare exactly.
        if (p[1] != q[1]) return p[1] - q[1];
        if (!p[1]) return 0;
        p += 2;
        q += 2;
        continue;
      }
      ++p;
      ++q;
      continue;
    }
    if ((c == '?' && d) || (d == '?' && c)) {
      // One character each, a double-byte one as a unit.
      p += (lead && lead(*p) && p[1]) ? 2 : 1;
      q += (lead && lead(*q) && q[1]) ? 2 : 1;
      continue;
    }
    return static_cast<int>(c) - static_cast<int>(d);
  }
}

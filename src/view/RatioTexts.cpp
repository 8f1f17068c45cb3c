#include "RatioTexts.h"

#include <cctype>

namespace {
// Leading blanks, an optional sign, digits; what follows is ignored. False without digits.
bool ToInt(const char* s, long* out) {
  if (!s) return false;
  while (*s == ' ' || *s == '\t') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
  long v = 0;
  for (; std::isdigit(static_cast<unsigned char>(*s)); ++s)
    if (v < 1000000) v = v * 10 + (*s - '0');  // far beyond any pair: halving makes it fit
  *out = negative ? -v : v;
  return true;
}
}  // namespace

bool AspectFromTexts(const char* first, const char* second, uint16_t current, uint16_t* pair) {
  long a, b;
  if (!ToInt(first, &a) || !ToInt(second, &b) || a <= 0 || b <= 0) return false;
  while (a >= 256 || b >= 256) {
    a = a / 2 > 0 ? a / 2 : 1;
    b = b / 2 > 0 ? b / 2 : 1;
  }
  const uint16_t p = static_cast<uint16_t>(a * 256 + b);
  if (p == current) return false;
  *pair = p;
  return true;
}

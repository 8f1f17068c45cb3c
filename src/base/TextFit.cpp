#include "TextFit.h"

#include <vector>

namespace {
const std::string kEllipsis = "...";

// The byte offsets at which the characters of text begin, and its length at the end. A lead
// byte with nothing after it is a character of its own.
std::vector<size_t> CharacterStarts(const std::string& text, LeadByteTest lead) {
  std::vector<size_t> starts;
  for (size_t i = 0; i < text.size(); i += (lead && lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size()) ? 2 : 1)
    starts.push_back(i);
  starts.push_back(text.size());
  return starts;
}

int Width(const std::string& s, const TextMeasure& measure) { return measure(s.data(), s.size()); }
}  // namespace

std::string FitTextEnd(const std::string& text, int width, const TextMeasure& measure, LeadByteTest lead) {
  if (Width(text, measure) <= width) return text;
  const std::vector<size_t> starts = CharacterStarts(text, lead);
  for (size_t kept = starts.size() - 1; kept-- > 0;) {
    std::string fitted = text.substr(0, starts[kept]) + kEllipsis;
    if (kept == 0 || Width(fitted, measure) <= width) return fitted;
  }
  return kEllipsis;
}

std::string FitTextMiddle(const std::string& text, int width, const TextMeasure& measure, LeadByteTest lead) {
  if (Width(text, measure) <= width) return text;
  const std::vector<size_t> starts = CharacterStarts(text, lead);
  const size_t count = starts.size() - 1;
  for (size_t kept = count; kept-- > 0;) {
    const size_t head = kept / 2, tail = kept - head;
    std::string fitted = text.substr(0, starts[head]) + kEllipsis + text.substr(starts[count - tail]);
    if (kept == 0 || Width(fitted, measure) <= width) return fitted;
  }
  return kEllipsis;
}

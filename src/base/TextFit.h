// Fitting a line of text into a width with an ellipsis ("..."), keeping whole double-byte
// characters: a catalog cell's label, the open dialog's folder. The widths come from the
// caller's measure (a device context's text extent).
#pragma once

#include <functional>
#include <string>

#include "LeadByte.h"

// The width of the first length bytes of text.
typedef std::function<int(const char* text, size_t length)> TextMeasure;

// text itself when it fits width; else its longest start that fits with "..." after it ("..."
// alone when none does).
std::string FitTextEnd(const std::string& text, int width, const TextMeasure& measure,
                       LeadByteTest lead = SystemLeadByte);

// text itself when it fits width; else as much of its start and its end as fits around "..."
// in the middle, the end getting the odd character ("..." alone when none does).
std::string FitTextMiddle(const std::string& text, int width, const TextMeasure& measure,
                          LeadByteTest lead = SystemLeadByte);

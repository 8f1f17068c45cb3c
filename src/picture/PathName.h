// Parts of a path, aware of double-byte characters: a trail byte that equals '\\' or '.' is not
// a separator. The lead-byte test defaults to the system's code page (none on the host build).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "LeadByte.h"

// The bytes a buffer for a whole Windows path needs: MAX_PATH (260) UTF-16 units, each up to two
// bytes in a double-byte code page, the terminating zero included.
constexpr size_t kPathBytes = 2 * 260;

// The length of the longest start of text that is at most room bytes long and does not end
// between a lead byte and its trail byte (nor on a lead byte that ends the text).
size_t WholeCharLength(const char* text, size_t room, LeadByteTest lead = SystemLeadByte);
// text cut to at most maxBytes bytes, never inside a double-byte character.
std::string CutWhole(const std::string& text, size_t maxBytes, LeadByteTest lead = SystemLeadByte);

// Offset of the name part: after the last '\\', '/' or ':'.
size_t NamePartOffset(const char* path, LeadByteTest lead = SystemLeadByte);
// Offset of the last '.' of the name part, or npos.
size_t LastDotInName(const char* path, LeadByteTest lead = SystemLeadByte);
// Offset of the first '.' of the name part, or npos.
size_t FirstDotInName(const char* path, LeadByteTest lead = SystemLeadByte);
// Offsets of every '\\' and '/' in the path, in order.
std::vector<size_t> SeparatorOffsets(const char* path, LeadByteTest lead = SystemLeadByte);
// The path with its extension (the last '.' of the name part and what follows) replaced by
// newExt, which starts with '.'; appended when there is no extension.
std::string ReplaceExtension(const char* path, const char* newExt, LeadByteTest lead = SystemLeadByte);

// Parts of a path, aware of double-byte characters: a trail byte that equals '\\' or '.' is not
// a separator. The lead-byte test defaults to the system's code page (none on the host build).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "LeadByte.h"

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

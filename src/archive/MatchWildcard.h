// Name matching with the wildcards of document patterns: '?' stands for one character, '*' for
// the rest of a name part (it stops at the next '.' or backslash). Letters are compared without
// regard to ASCII case; the trail byte of a double-byte character is compared exactly.
#pragma once

#include "PathName.h"

// 0 when a and b match, else the difference of the first characters that do not.
int MatchWildcard(const char* a, const char* b, LeadByteTest lead = SystemLeadByte);

// Whether a byte is the lead byte of a double-byte character: the test that the functions over
// names and texts take, so that they can be run against any code page.
#pragma once

typedef bool (*LeadByteTest)(unsigned char c);

// The system code page's test (no lead bytes on the host build).
bool SystemLeadByte(unsigned char c);

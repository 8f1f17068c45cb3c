/*
 * Adapts the Windows lead-byte call to the LeadByteTest signature used as default.
 */
#include "LeadByte.h"

#include "winport.h"

bool SystemLeadByte(unsigned char c) {
#ifdef _WIN32
  return IsDBCSLeadByte(c) != 0;
#else
  (void)c;
  return false;
#endif
}

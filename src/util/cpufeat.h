// Processor features the pixel kernels choose their paths by. SSE2 is always there on x86-64.
#pragma once

#include <cpuid.h>

namespace tovixutl {

inline bool CpuHasSsse3() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSSE3);
}

// AVX2 instructions, and an operating system that saves the 256-bit registers on task switches
// (XCR0 bits 1 and 2: SSE and AVX state).
inline bool CpuHasAvx2() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 6) != 6) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// AVX-512 with byte permutes (F, BW and VBMI), and a system that saves the mask and 512-bit
// registers (XCR0 bits 5 to 7 beside 1 and 2).
inline bool CpuHasAvx512Vbmi() {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE)) return false;
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  if ((lo & 0xE6) != 0xE6) return false;
  return __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX512F) && (b & bit_AVX512BW) &&
         (c & bit_AVX512VBMI);
}

}  // namespace tovixutl

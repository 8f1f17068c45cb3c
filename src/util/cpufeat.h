// Processor features the pixel kernels choose their paths by. SSE2 is always there on x86-64.
#pragma once

#include <cpuid.h>

namespace tovixutl {

inline bool CpuHasSsse3() {
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (c & bit_SSSE3);
}

// Whether the operating system saves the register states of XCR0 bits `states` on task
// switches (1 and 2: SSE and AVX; 5 to 7: AVX-512 masks and 512-bit registers), and the
// processor has AVX (cpuid 1, ECX).
inline bool SystemSavesStates(unsigned states) {
  unsigned a, b, c, d;
  if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_OSXSAVE) || !(c & bit_AVX)) return false;
  unsigned lo, hi;
  __asm__ volatile("xgetbv" : "=a"(lo), "=d"(hi) : "c"(0));
  return (lo & states) == states;
}

// AVX2 instructions, with the 256-bit registers saved.
inline bool CpuHasAvx2() {
  unsigned a, b, c, d;
  return SystemSavesStates(0x6) && __get_cpuid_count(7, 0, &a, &b, &c, &d) && (b & bit_AVX2);
}

// AVX-512 with byte permutes (F, BW and VBMI), with the mask and 512-bit registers saved.
inline bool CpuHasAvx512Vbmi() {
  unsigned a, b, c, d;
  return SystemSavesStates(0xE6) && __get_cpuid_count(7, 0, &a, &b, &c, &d) &&
         (b & bit_AVX512F) && (b & bit_AVX512BW) && (c & bit_AVX512VBMI);
}

}  // namespace tovixutl

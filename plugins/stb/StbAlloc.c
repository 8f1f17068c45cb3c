/* stb_image's allocations. On Windows they are fixed global memory, which is its own handle, so
   that the decoded pixels become the picture's rows block without a copy (StbFilter.cpp). */
#include <stddef.h>

#ifdef _WIN32
#include <windows.h>

void *tovix_stbi_malloc(size_t n) { return GlobalAlloc(GMEM_FIXED, n ? n : 1); }
void *tovix_stbi_realloc(void *p, size_t n) { return p ? GlobalReAlloc(p, n ? n : 1, GMEM_MOVEABLE) : tovix_stbi_malloc(n); }
void tovix_stbi_free(void *p) { if (p) GlobalFree(p); }
#else
#include <stdlib.h>

void *tovix_stbi_malloc(size_t n) { return malloc(n ? n : 1); }
void *tovix_stbi_realloc(void *p, size_t n) { return realloc(p, n ? n : 1); }
void tovix_stbi_free(void *p) { free(p); }
#endif

// WebP through libwebp, for the filter of StbFilter.cpp: lossy, lossless, with alpha, and the
// first frame of an animation. Portable.
#pragma once

#include <cstddef>

#include "winport.h"

// Whether data (n bytes) starts as a WebP file does.
bool IsWebp(const BYTE* data, size_t n);

// The picture's size (the canvas of an animation), or a load error code of the plug-in
// interface.
int WebpSize(const BYTE* data, size_t n, int* w, int* h);

// Decodes into a 24-bit rows block of a DIB (blue, green, red, bottom-up, rows padded to 4
// bytes with zeros), transparent pixels composed over white, in a buffer from tovix_stbi_malloc
// that the caller frees. Returns a load error code; *px is set only on success.
int WebpDecode(const BYTE* data, size_t n, int* w, int* h, BYTE** px);

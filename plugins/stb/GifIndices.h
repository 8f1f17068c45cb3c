// The pixel indices of a GIF file's first image through giflib, for the filter of StbFilter.cpp.
// Portable.
#pragma once

#include <cstddef>
#include <vector>

#include "winport.h"

// The first image's colour indices, top-down rows of w bytes (interlaced files put in order),
// when that image covers the whole screen the file describes and its data is whole; false
// otherwise (the picture is then decoded another way).
bool GifFirstImageIndices(const BYTE* data, size_t n, int* w, int* h, std::vector<BYTE>* indices);

// JPEG through libjpeg-turbo, for the filter of StbFilter.cpp: baseline, progressive and
// arithmetic-coded files, grey, colour and CMYK (Adobe's inverted form too). Portable.
#pragma once

#include <cstddef>

#include "winport.h"

// The decoded picture: w * h pixels of comp bytes (1 grey, 3 colour) in a buffer from
// tovix_stbi_malloc that the caller frees. Plain: red, green, blue in top-down rows without
// padding. As DIB rows: blue, green, red in bottom-up rows padded to 4 bytes with zeros, the
// rows block of a DIB as it is.
struct JpegPixels {
  int w = 0, h = 0, comp = 0;
  BYTE* px = nullptr;
};
enum class JpegRows { Plain, Dib };

// The size and the channels the decode gives, from the headers alone; a load error code of the
// plug-in interface (0 when the file can be decoded so far).
int JpegTurboInfo(const BYTE* data, size_t n, int* w, int* h, int* comp);
// The whole decode. Sides beyond kMaxSide are refused before anything is allocated. Data that
// ends early gives the rows decoded so far (the rest grey, as the library fills it).
int JpegTurboDecode(const BYTE* data, size_t n, JpegRows rows, JpegPixels* out);

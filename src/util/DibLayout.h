// The layout of a packed device-independent bitmap, shared by the program, the pixel library and
// the plug-ins: the largest side, the bytes of a row and of all rows, and the header of a new DIB.
// Header only, so that every library and plug-in built apart from the program can use it.
#pragma once

#include <cstdint>

#include "winport.h"

// The largest width or height of a picture: the picture object and its windows keep 16-bit sides.
constexpr int32_t kMaxSide = 32767;

// The most bytes the rows of a DIB may take: their size is a 32-bit header field, and every rows
// block is allocated 4 bytes larger.
constexpr uint64_t kMaxDibBytes = 0xFFFFFFFFull - 4;
// The same for a DIB that crosses the plug-in interface, whose sizes are signed 32-bit numbers.
constexpr uint64_t kMaxPluginDibBytes = 0x7FFFFFFFull - 4;

// Bytes of a row of width pixels of bitCount bits, padded to a multiple of four; 0 for no pixels.
// In 64 bits, so that no width of 32 bits can wrap it.
constexpr int64_t DibStride(int64_t width, int bitCount) {
  return width > 0 ? (width * bitCount + 31) / 32 * 4 : 0;
}

// Bytes of the rows of a width x height DIB of bitCount bits (1 to 32), or 0 when a side is not
// positive or the rows would take more than most bytes (at most kMaxDibBytes).
constexpr DWORD DibImageBytes(int64_t width, int64_t height, int bitCount, uint64_t most = kMaxDibBytes) {
  if (width < 1 || height < 1 || bitCount < 1 || bitCount > 32 || width > (INT64_MAX - 31) / 32) return 0;
  const uint64_t stride = static_cast<uint64_t>(DibStride(width, bitCount));
  if (most > kMaxDibBytes) most = kMaxDibBytes;
  if (stride > most || static_cast<uint64_t>(height) > most / stride) return 0;
  return static_cast<DWORD>(stride * static_cast<uint64_t>(height));
}

// The header of a new DIB of width x height pixels of bitCount bits: 40 bytes, one plane, no
// compression, the image size of its rows (0 for a side that is not positive); resolution and
// colour counts 0.
inline BITMAPINFOHEADER DibHeader(LONG width, LONG height, int bitCount) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof h;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bitCount);
  h.biCompression = BI_RGB;
  h.biSizeImage = static_cast<DWORD>(DibStride(width, bitCount) * (height > 0 ? height : 0));
  return h;
}

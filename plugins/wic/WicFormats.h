// The portable half of the Windows Imaging Component filter: which of the system's decoders it
// offers, how a decoder's byte patterns are matched against the start of a file, the size limits
// and the conversion of the decoder's rows into DIB rows. Tested on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "winport.h"

// A decoder's signature: bytes at a position, compared under a mask.
struct WicPattern {
  uint64_t position = 0;
  std::vector<BYTE> bytes;
  std::vector<BYTE> mask;
  bool endOfStream = false;  // counted from the end of the file
};

// Whether the first n bytes of a file (its start) show the pattern. A pattern at the end of the
// file or beyond the bytes given cannot show.
bool WicPatternMatches(const WicPattern& p, const BYTE* data, size_t n);

// Whether a decoder with these file extensions (".tiff,.tif" as the system lists them) is
// offered: not when one of them is a format the program's own readers or the stb_image filter
// read (bitmaps, PNG, JPEG, GIF, TGA, PSD, HDR, PIC, PPM, WebP): that filter is the faster.
bool WicOffered(const std::string& extensions);

// The file patterns of the open dialog for the extensions: ".tiff,.tif" -> "*.tiff;*.tif",
// lower case; empty when there is none.
std::string WicFilePatterns(const std::string& extensions);

// 0 when a picture of width x height can be a DIB of the given depth (sides 1..32767, rows within
// the interface's signed 32-bit sizes), else UnknownType (2).
int WicCheckSize(uint64_t width, uint64_t height, int bits);

// DIB row of 24 bits from a row of 32-bit BGRA pixels, composed over white.
void WicRowFromBgra(const BYTE* bgra, BYTE* out, size_t width);

// One byte per pixel from a row of width pixels of bits (1, 2, 4 or 8) each, the leftmost in the
// highest bits of a byte.
void WicUnpackIndices(const BYTE* row, int bits, size_t width, BYTE* out);

// The colour table of an indexed picture from the decoder's 0xAARRGGBB colours, composed over
// white; entries past count are 0.
void WicTableFromColours(const uint32_t* colours, size_t count, RGBQUAD table[256]);

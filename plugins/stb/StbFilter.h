// The portable half of the stb_image import filter: which format a file is, its decode into a
// packed device-independent bitmap, and the text it carries. No Windows calls: the blocks come
// from GlobalAlloc, which the host build provides too, so all of this is tested and fuzzed there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "winport.h"

enum class StbFormat { None = -1, Png, Jpeg, Gif, Tga, Psd, Hdr, Pic, Webp };

struct StbFormatInfo {
  StbFormat format;
  const char* patterns;
  const char* description;
};
// One entry per format the filter reads, in the order of its format records.
extern const StbFormatInfo kStbFormats[];
extern const int kStbFormatCount;

// The format of a file from its first bytes (n of them; 2048 are enough), by signature. TGA has
// none: its header fields must make sense, and nothing else may match first.
StbFormat StbFormatOf(const BYTE* data, size_t n);

// Receives progress: done of total; a nonzero answer stops the decode (UserAborted).
struct StbProgress {
  int (*update)(void* context, int done, int total);
  void* context;
};

// Decodes the file image data (n bytes) into a header block (40-byte header, and for 8 bits a
// 256-entry colour table) and a rows block (bottom-up, rows padded to 4 bytes). 8 bits with the
// file's palette when the format stores one and every pixel is one of its colours; 8 bits with a
// grey ramp for grey pictures; 24 bits otherwise. Transparent pixels are composed over white
// (Compose.h). JPEG pictures are turned as their EXIF orientation says; resolutions come from
// PNG pHYs and JPEG JFIF. Returns a load error code; the blocks are the caller's only on
// success. progress may be null.
int StbDecode(const BYTE* data, size_t n, const StbProgress* progress, HGLOBAL* info, HGLOBAL* bits);

// The size of the picture in data as the file states it (before any turn), or a load error code.
int StbPictureSize(const BYTE* data, size_t n, int* width, int* height);

// The text that comes with a picture: PNG text chunks as "keyword: text" lines, the comment of a
// JPEG. Empty when there is none.
std::string StbPictureText(const BYTE* data, size_t n);

// The EXIF orientation (1 to 8) of a JPEG image, 1 when it has none or an invalid one.
int JpegOrientation(const BYTE* data, size_t n);

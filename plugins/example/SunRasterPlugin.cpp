// An example import filter for plug-in authors: Sun raster files (*.ras), as ImageMagick and
// netpbm write them. It needs nothing but tovixplg.h and the C library, and shows what Tovix
// expects of an import filter:
//   - GetPluginInfo's entries: the kind tag, the plug-in's name, then pattern and description
//     of each format;
//   - IsSupported deciding by the first bytes;
//   - GetPictureInfo and GetPicture checking every header field before anything is allocated,
//     so that a header that lies gets an error code and never a buffer overrun;
//   - the picture handed over as two GlobalAlloc blocks (header and colour table, rows bottom
//     row first) that belong to Tovix once GetPicture returns 0, and are freed by the plug-in
//     on every other return;
//   - the progress callback called once a row, and the decode stopped when it asks.
//
// The format: a 32-byte header of eight big-endian 32-bit numbers (magic 0x59A66A95, width,
// height, depth 1, 8, 24 or 32, length of the data, type, colour map type, colour map length),
// the colour map (all the reds, then all the greens, then all the blues), then the rows top row
// first, each padded to a multiple of 2 bytes. Type 0 and 1 store pixels as B, G, R, type 3 as
// R, G, B; type 2 is type 1 run-length encoded: 0x80 n v is n + 1 bytes v, 0x80 0 is one byte
// 0x80, every other byte stands for itself. A 32-bit pixel has a pad byte before its colour,
// which this plug-in skips. A 1-bit picture without a colour map is 1 black, 0 white; an 8-bit
// one without a map is grey.
//
// Build (see README): x86_64-w64-mingw32-g++ -shared -O2 -static -I src/plugin
//   plugins/example/SunRasterPlugin.cpp -o example.plg, or with MSVC, in an x64 prompt:
//   cl /LD /O2 /I src\plugin plugins\example\SunRasterPlugin.cpp /Fe:example.plg
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovixplg.h"

// The entry points are exported by their plain names. Tovix's tests build this same file on
// Linux, where there is no DLL to export from.
#ifdef _WIN32
#define EXPORT extern "C" __declspec(dllexport)
#else
#define EXPORT extern "C"
#endif

namespace {

const DWORD kMagic = 0x59A66A95;
const DWORD kHeaderBytes = 32;
const LONG kMaxSide = 32767;            // Tovix refuses larger pictures
const long kMaxFileBytes = 0x7FFFFFFF;  // the interface passes sizes in 32 signed bits
// The most bytes a run-length encoded byte can stand for: 0x80 255 v, 3 bytes, is 256 bytes.
const unsigned long long kMaxRunGrowth = 86;

enum { kOldType = 0, kStandard = 1, kRunLength = 2, kRgb = 3 };
enum { kNoMap = 0, kRgbMap = 1, kRawMap = 2 };

DWORD Be32(const BYTE* p) { return (DWORD)p[0] << 24 | (DWORD)p[1] << 16 | (DWORD)p[2] << 8 | p[3]; }

// The header, checked against the data it came with.
struct Raster {
  LONG width, height;
  int depth;          // 1, 8, 24 or 32
  int type;           // kOldType .. kRgb
  int colours;        // entries of an RGB colour map, 0 without one
  const BYTE* map;    // the colour map's reds; greens and blues follow
  const BYTE* data;   // the rows, maybe run-length encoded
  size_t dataBytes;   // what the file holds from there on
  size_t rowBytes;    // one row as stored, padded to 2 bytes
};

// Fills r from the size bytes at p; TOVIX_OK, or the code for what is wrong. Every size here
// is worked out in 64 bits from numbers checked first, so no product can wrap.
int ReadHeader(const BYTE* p, size_t size, Raster* r) {
  if (size < 4 || Be32(p) != kMagic) return TOVIX_ERR_UNKNOWNTYPE;
  if (size < kHeaderBytes) return TOVIX_ERR_ENDOFFILE;
  const DWORD width = Be32(p + 4), height = Be32(p + 8), depth = Be32(p + 12);
  // p + 16, the length of the data, is not needed: it is 0 in old files.
  const DWORD type = Be32(p + 20), mapType = Be32(p + 24), mapBytes = Be32(p + 28);
  // Kinds of file this plug-in does not read: an unknown type or depth, or sides Tovix
  // cannot show.
  if (type > kRgb || mapType > kRawMap) return TOVIX_ERR_UNKNOWNTYPE;
  if (depth != 1 && depth != 8 && depth != 24 && depth != 32) return TOVIX_ERR_UNKNOWNTYPE;
  if (width < 1 || width > (DWORD)kMaxSide || height < 1 || height > (DWORD)kMaxSide) return TOVIX_ERR_UNKNOWNTYPE;
  // An RGB map has three planes of at most 256 entries.
  if (mapType == kRgbMap && (mapBytes % 3 != 0 || mapBytes > 3 * 256)) return TOVIX_ERR_BROKENFILE;
  if ((unsigned long long)kHeaderBytes + mapBytes > size) return TOVIX_ERR_ENDOFFILE;

  r->width = (LONG)width;
  r->height = (LONG)height;
  r->depth = (int)depth;
  r->type = (int)type;
  r->colours = mapType == kRgbMap ? (int)(mapBytes / 3) : 0;
  r->map = p + kHeaderBytes;
  r->data = p + kHeaderBytes + mapBytes;
  r->dataBytes = size - kHeaderBytes - mapBytes;
  r->rowBytes = ((size_t)width * depth + 15) / 16 * 2;

  // The file must be able to hold every row it promises: checked here, before any block is
  // allocated for them, so that a few bytes claiming 32767 x 32767 pixels cost nothing.
  const unsigned long long need = (unsigned long long)r->rowBytes * height;
  const unsigned long long most = type == kRunLength ? r->dataBytes * kMaxRunGrowth : r->dataBytes;
  if (need > most) return TOVIX_ERR_ENDOFFILE;
  return TOVIX_OK;
}

// Hands out the stored rows one at a time, undoing the run-length encoding of type 2.
struct RowReader {
  const BYTE* at;
  const BYTE* end;
  bool encoded;
  int run;  // bytes of the current run still to give
  BYTE value;

  // Fills row with n bytes; false when the data end first.
  bool Next(BYTE* row, size_t n) {
    if (!encoded) {
      if ((size_t)(end - at) < n) return false;
      memcpy(row, at, n);
      at += n;
      return true;
    }
    for (size_t i = 0; i < n; ++i) {
      if (run == 0) {
        if (at == end) return false;
        value = *at++;
        run = 1;
        if (value == 0x80) {
          if (at == end) return false;
          const int count = *at++;
          if (count != 0) {
            if (at == end) return false;
            run = count + 1;
            value = *at++;
          }
        }
      }
      row[i] = value;
      --run;
    }
    return true;
  }
};

// The bytes of one row of the picture Tovix gets, padded to a multiple of 4.
size_t DibRowBytes(LONG width, int bits) { return ((size_t)width * bits + 31) / 32 * 4; }

// One stored row turned into a DIB row of bits 1, 8 or 24 (blue, green, red).
void ConvertRow(const Raster& r, const BYTE* in, BYTE* out) {
  if (r.depth == 1 || r.depth == 8) {
    memcpy(out, in, ((size_t)r.width * r.depth + 7) / 8);  // the same bits, MSB first in both
    return;
  }
  const int step = r.depth / 8;
  const int skip = step - 3;  // the pad byte of 32-bit pixels
  const bool rgb = r.type == kRgb;
  for (LONG x = 0; x < r.width; ++x) {
    const BYTE* px = in + (size_t)x * step + skip;
    out[3 * x + 0] = rgb ? px[2] : px[0];
    out[3 * x + 1] = px[1];
    out[3 * x + 2] = rgb ? px[0] : px[2];
  }
}

// The colour table Tovix gets for 1 and 8 bits (2^bits entries, zero beyond the file's map).
void FillTable(const Raster& r, RGBQUAD* table) {
  const int entries = 1 << r.depth;
  for (int i = 0; i < entries; ++i) {
    BYTE red, green, blue;
    if (r.colours) {
      if (i >= r.colours) break;
      red = r.map[i];
      green = r.map[r.colours + i];
      blue = r.map[2 * r.colours + i];
    } else if (r.depth == 1) {
      red = green = blue = i ? 0 : 255;  // 1 is black
    } else {
      red = green = blue = (BYTE)i;
    }
    table[i].rgbRed = red;
    table[i].rgbGreen = green;
    table[i].rgbBlue = blue;
    table[i].rgbReserved = 0;
  }
}

// The data the entry points are given: the file read into memory from the offset len (flag
// bit 0 clear), or the image Tovix already holds (bit 0 set). *copy is what the caller frees.
int GetData(LPCSTR buf, LONG len, UINT flag, const BYTE** data, size_t* size, BYTE** copy) {
  *copy = NULL;
  if (!buf) return TOVIX_ERR_READERROR;
  if (flag & TOVIX_FROM_MEMORY) {
    *data = (const BYTE*)buf;
    *size = len > 0 ? (size_t)len : 0;
    return TOVIX_OK;
  }
  FILE* f = fopen(buf, "rb");
  if (!f) return TOVIX_ERR_READERROR;
  int rc = TOVIX_OK;
  long end = -1;
  if (fseek(f, 0, SEEK_END) != 0 || (end = ftell(f)) < 0 || end < len || fseek(f, len, SEEK_SET) != 0)
    rc = TOVIX_ERR_READERROR;
  else if (end > kMaxFileBytes)
    rc = TOVIX_ERR_UNKNOWNTYPE;
  if (rc == TOVIX_OK) {
    const size_t bytes = (size_t)(end - len);
    *copy = (BYTE*)malloc(bytes ? bytes : 1);
    if (!*copy) rc = TOVIX_ERR_MEMORYEMPTY;
    else if (fread(*copy, 1, bytes, f) != bytes) rc = TOVIX_ERR_READERROR;
    *data = *copy;
    *size = bytes;
  }
  fclose(f);
  if (rc != TOVIX_OK) {
    free(*copy);
    *copy = NULL;
  }
  return rc;
}

// Copies text into a GetPluginInfo buffer of outlen bytes, cut to fit; its length.
int InfoText(const char* text, LPSTR out, int outlen) {
  if (!out || outlen <= 0) return 0;
  size_t n = strlen(text);
  if (n > (size_t)outlen - 1) n = (size_t)outlen - 1;
  memcpy(out, text, n);
  out[n] = '\0';
  return (int)n;
}

// The decode behind GetPicture, on data in memory.
int Decode(const BYTE* p, size_t size, HGLOBAL* info, HGLOBAL* bits, ProgressCallback cb, LONG_PTR lData) {
  Raster r;
  int rc = ReadHeader(p, size, &r);
  if (rc != TOVIX_OK) return rc;

  // Both blocks are allocated first, zeroed; sizes in 64 bits are below 2^32 because both
  // sides are below 2^15.
  const int bitCount = r.depth <= 8 ? r.depth : 24;
  const int entries = bitCount <= 8 ? 1 << bitCount : 0;
  const size_t dibRow = DibRowBytes(r.width, bitCount);
  const size_t imageBytes = dibRow * (size_t)r.height;
  HGLOBAL hInfo = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BITMAPINFOHEADER) + entries * sizeof(RGBQUAD));
  HGLOBAL hBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, imageBytes);
  BYTE* row = (BYTE*)malloc(r.rowBytes);
  BYTE* pi = hInfo ? (BYTE*)GlobalLock(hInfo) : NULL;
  BYTE* pb = hBits ? (BYTE*)GlobalLock(hBits) : NULL;
  if (!hInfo || !hBits || !row) rc = TOVIX_ERR_MEMORYEMPTY;
  else if (!pi || !pb) rc = TOVIX_ERR_MEMORYERROR;

  if (rc == TOVIX_OK) {
    BITMAPINFOHEADER h;
    memset(&h, 0, sizeof h);
    h.biSize = sizeof h;
    h.biWidth = r.width;
    h.biHeight = r.height;  // positive: the rows are stored bottom row first
    h.biPlanes = 1;
    h.biBitCount = (WORD)bitCount;
    h.biCompression = BI_RGB;
    h.biSizeImage = (DWORD)imageBytes;
    memcpy(pi, &h, sizeof h);
    if (entries) FillTable(r, (RGBQUAD*)(pi + sizeof h));

    RowReader in = {r.data, r.data + r.dataBytes, r.type == kRunLength, 0, 0};
    if (cb && cb(0, r.height, lData)) rc = TOVIX_ERR_ABORTED;
    for (LONG y = 0; y < r.height && rc == TOVIX_OK; ++y) {
      if (!in.Next(row, r.rowBytes)) {
        rc = TOVIX_ERR_ENDOFFILE;  // a run-length file that ends early
        break;
      }
      // The file's top row first; the DIB's bottom row first.
      ConvertRow(r, row, pb + (size_t)(r.height - 1 - y) * dibRow);
      if (cb && cb(y + 1, r.height, lData)) rc = TOVIX_ERR_ABORTED;
    }
  }

  // Blocks are handed over unlocked.
  if (pi) GlobalUnlock(hInfo);
  if (pb) GlobalUnlock(hBits);
  free(row);
  if (rc != TOVIX_OK) {
    // On failure the plug-in frees its blocks and leaves *info and *bits alone.
    if (hInfo) GlobalFree(hInfo);
    if (hBits) GlobalFree(hBits);
    return rc;
  }
  // From here on the blocks are Tovix's: it reads and frees them.
  *info = hInfo;
  *bits = hBits;
  return TOVIX_OK;
}

}  // namespace

// 0: the kind, 1: a line naming the plug-in, then pattern and description of each format.
EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  switch (index) {
    case 0: return InfoText(TOVIX_KIND_IMPORT, out, outlen);
    case 1: return InfoText("Example import filter: Sun raster", out, outlen);
    case 2: return InfoText("*.ras;*.sun", out, outlen);
    case 3: return InfoText("Sun raster", out, outlen);
    default: return 0;  // no more formats
  }
}

// data holds the file's first 2048 bytes: the magic number is enough.
EXPORT int WINAPI IsSupported(LPCSTR, void* data) { return data && Be32((const BYTE*)data) == kMagic; }

// The file has no text to give, so hText stays 0. A format with comments would copy one into a
// GlobalAlloc block, NUL-terminated, and set rec->hText: that block too is Tovix's to free.
EXPORT int WINAPI GetPictureInfo(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec) {
  if (!rec) return TOVIX_ERR_INTERNAL;
  const BYTE* data;
  size_t size;
  BYTE* copy;
  int rc = GetData(buf, len, flag, &data, &size, &copy);
  Raster r;
  if (rc == TOVIX_OK) rc = ReadHeader(data, size, &r);
  free(copy);
  if (rc == TOVIX_OK) rec->hText = NULL;
  return rc;
}

EXPORT int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                             ProgressCallback cb, LONG_PTR lData) {
  if (!info || !bits) return TOVIX_ERR_INTERNAL;
  const BYTE* data;
  size_t size;
  BYTE* copy;
  int rc = GetData(buf, len, flag, &data, &size, &copy);
  if (rc == TOVIX_OK) rc = Decode(data, size, info, bits, cb, lData);
  free(copy);
  return rc;
}

// No GetPreview: Tovix then decodes the whole picture for the open dialog's preview.

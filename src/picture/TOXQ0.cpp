/*
 * Reads raw rows of 24-bit colour or 8-bit grey pixels into a bottom-up DIB. With KindPpm set,
 * header and pixels come from one stream, either the memory image or the title's file; otherwise
 * the size stands in a .fal or .ipr file beside the picture and the title's file holds pixels
 * alone. Load reads the start of the header once, and both ParseQ0Header and PpmHeaderLength work
 * on that buffer. The new blocks stay in local guards until everything has succeeded, so a failed
 * load leaves dib empty.
 */
#include "TOXQ0.h"

#include <cstring>
#include <optional>
#include <string>

#include "bytestream.h"
#include "DibLayout.h"
#include "GlobalMemory.h"
#include "LoadError.h"
#include "PathName.h"
#include "TOXProgres.h"

namespace {
bool IsSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// All digits are consumed, but the value stops at 99999, which keeps it from overflowing:
// "1234567" reaches 12345, then 123456 is cut to 99999 and the 7 is passed over. Load then refuses
// such a size as above kMaxSide.
long Decimal(const unsigned char*& p) {
  long v = 0;
  while (*p >= '0' && *p <= '9') {
    if (v < 99999) v = v * 10 + (*p - '0');
    if (v > 99999) v = 99999;
    ++p;
  }
  return v;
}
}  // namespace

// The text must end with a zero byte, as no length is passed. "P6", a line feed and "640 480" give
// 640 and 480 with the first line skipped; a missing number comes out as 0, which Load refuses.
void ParseQ0Header(const char* buf, bool skipFirstLine, long* width, long* height) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(buf);
  *width = *height = 0;
  if (skipFirstLine)
    while (*p >= 32) ++p;
  if (!*p) return;
  while (IsSpace(*p)) ++p;
  *width = Decimal(p);
  while (*p && !IsSpace(*p)) ++p;
  while (IsSpace(*p)) ++p;
  *height = Decimal(p);
}

// Counts line feeds only: a header of "P6", "640 480" and "255" on three lines has 3 + 8 + 4 = 15
// bytes, so the pixels start at 15. Fewer than three line feeds give 0.
long PpmHeaderLength(const unsigned char* look, long n) {
  int lines = 0;
  for (long i = 0; i < n; ++i)
    if (look[i] == '\n' && ++lines == 3) return i + 1;
  return 0;
}

int TOXQ0::Load(const void* image, DWORD length, TOXProgres* progress) {
  FreePicture();
  // These two flags are found anew by each load, so those of an earlier one must not remain.
  kind &= ~(KindIpr | KindGrey);
  const bool ppm = kind & KindPpm;

  std::optional<bytestream> stream;
  if (ppm) {
    if (image)
      stream.emplace(image, length);
    else
      stream.emplace(Title());
  } else {
    stream.emplace(ReplaceExtension(Title(), ".fal").c_str());
    if (stream->Error()) {
      kind |= KindIpr;
      stream.emplace(ReplaceExtension(Title(), ".ipr").c_str());
    }
  }
  if (stream->Error()) return stream->Error();

  // The extra byte stays 0 and ends the text for ParseQ0Header.
  unsigned char look[kQ0HeaderLook + 1] = {};
  stream->Seek(startOffset, bytestream::FromStart);
  stream->Read(look, kQ0HeaderLook);
  // A header file shorter than the look is no failure.
  if (stream->Error() == EndOfFile) stream->ClearError();
  if (stream->Error()) return stream->Error();

  long w, h;
  ParseQ0Header(reinterpret_cast<const char*>(look), !(kind & KindIpr), &w, &h);
  long pixelStart = 0;
  if (ppm) {
    if (look[1] == '5') kind |= KindGrey;
    pixelStart = PpmHeaderLength(look, kQ0HeaderLook);
    if (!pixelStart) return UnknownType;
  } else {
    stream.reset();
  }
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return UnknownType;

  if (ppm) {
    stream->Seek(static_cast<LONG>(startOffset + pixelStart), bytestream::FromStart);
    if (stream->Error()) return stream->Error();
  } else {
    stream.emplace(Title());
    if (stream->Error()) return stream->Error();
  }
  bytestream& s = *stream;

  const bool grey = kind & KindGrey;
  const int depth = grey ? 8 : 24;
  // Rows in the file have no fill bytes, those of the DIB are padded to four: 5 colour pixels are
  // 15 bytes to read but 16 to step.
  const DWORD rowBytes = static_cast<DWORD>(grey ? w : w * 3);
  const DWORD stride = static_cast<DWORD>(DibStride(w, depth));
  const DWORD size = DibImageBytes(w, h, depth);  // at most 98304 x 32767: fits
  TGlobalBlock bitsBlock(GlobalAlloc(GHND, static_cast<SIZE_T>(size) + 4));
  if (!bitsBlock) return MemoryEmpty;

  int rc = LoadOk;
  {
    TGlobalLock<BYTE> bits(bitsBlock.get());
    if (!bits) return MemoryError;
    ProgressText(progress, kTextNowLoading);
    for (long y = 0; y < h; ++y) {
      if (y % 32 == 0 && ProgressCancelled(progress, y, h)) {
        rc = UserAborted;
        break;
      }
      // The file starts with the top row, the DIB with the bottom one, so row 0 goes to the end of
      // the block.
      BYTE* row = bits.get() + static_cast<size_t>(h - 1 - y) * stride;
      s.Read(row, rowBytes);
      if (s.Error()) {
        rc = ReadError;
        break;
      }
      // The file has red first, a DIB blue first.
      if (!grey)
        for (DWORD i = 0; i < rowBytes; i += 3) std::swap(row[i], row[i + 2]);
    }
  }
  stream.reset();

  TGlobalBlock info;
  if (!rc) {
    const int entries = grey ? 256 : 0;
    info.Reset(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * entries));
    if (TGlobalLock<BYTE> pi(info.get()); !pi) {
      rc = info ? MemoryError : MemoryEmpty;
    } else {
      const BITMAPINFOHEADER bih = DibHeader(w, h, depth);
      std::memcpy(pi.get(), &bih, sizeof bih);
      RGBQUAD* table = reinterpret_cast<RGBQUAD*>(pi.get() + sizeof bih);
      for (int i = 0; i < entries; ++i) {
        BYTE g = static_cast<BYTE>(i);
        table[i] = RGBQUAD{g, g, g, 0};
      }
    }
  }
  if (rc) return rc;
  dib = TDib(bitsBlock.Release(), info.Release(), static_cast<int16_t>(w), static_cast<int16_t>(h),
             static_cast<int16_t>(depth), size);
  aspect = 0x0101;
  return LoadOk;
}

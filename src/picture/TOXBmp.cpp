#include "TOXBmp.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <memory>
#include <optional>

#include "bytestream.h"
#include "DibLayout.h"
#include "DibRows.h"
#include "GlobalMemory.h"
#include "LoadError.h"
#include "TOXProgres.h"

namespace {
// Uncompressed pixels are read in blocks of this many bytes straight into the picture, with a
// progress step after each.
constexpr DWORD kChunk = 1 << 20;

DWORD Le32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | DWORD(p[3]) << 24; }
WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }

// What the file's headers say, before anything is allocated.
struct BmpHeader {
  BITMAPINFOHEADER bih;  // first 40 bytes (or the converted core header)
  bool core = false;
  DWORD offBits = 0;
  long long tablePos = 0;  // stream position of the colour table
  DWORD masks[3] = {};     // red, green, blue for 16 and 32 bits
  long width = 0, height = 0;
  bool topDown = false;
  int fileBits = 0;  // bits per pixel in the file
  int bits = 0;      // bits per pixel in memory
  DWORD compression = 0;
};

int ReadHeader(bytestream& s, LONG start, BmpHeader* h) {
  BYTE fh[14];
  s.Seek(start, bytestream::FromStart);
  s.Read(fh, sizeof fh);
  if (fh[0] != 'B' || fh[1] != 'M') return UnknownType;
  h->offBits = Le32(fh + 10);

  BYTE b[52] = {};
  s.Read(b, 12);
  BITMAPINFOHEADER& bih = h->bih;
  std::memset(&bih, 0, sizeof bih);
  WORD coreBits = Le16(b + 10);
  // An OS/2 core header is known by its fields, not by its size field.
  if (static_cast<LONG>(Le32(b + 4)) > 65536 && Le16(b + 8) == 1 &&
      (coreBits == 1 || coreBits == 4 || coreBits == 8 || coreBits == 24)) {
    h->core = true;
    bih.biSize = 40;
    bih.biWidth = Le16(b + 4);
    bih.biHeight = static_cast<int16_t>(Le16(b + 6));
    bih.biPlanes = 1;
    bih.biBitCount = coreBits;
    h->tablePos = static_cast<long long>(start) + 14 + 12;
  } else {
    // OS/2 2.x headers may stop after 16 to 36 bytes: the fields past their size are absent and
    // count as 0, and the table follows the header's own length.
    const DWORD size = Le32(b);
    const DWORD have = size >= 16 && size < 40 ? size : 40;
    s.Read(b + 12, have - 12);
    bih.biSize = Le32(b);
    bih.biWidth = static_cast<LONG>(Le32(b + 4));
    bih.biHeight = static_cast<LONG>(Le32(b + 8));
    bih.biPlanes = Le16(b + 12);
    bih.biBitCount = Le16(b + 14);
    bih.biCompression = Le32(b + 16);
    bih.biSizeImage = Le32(b + 20);
    bih.biXPelsPerMeter = static_cast<LONG>(Le32(b + 24));
    bih.biYPelsPerMeter = static_cast<LONG>(Le32(b + 28));
    bih.biClrUsed = Le32(b + 32);
    bih.biClrImportant = Le32(b + 36);
    if (s.Error()) return ReadError;  // cut short inside the header
    if (bih.biPlanes != 1 || bih.biCompression > BI_BITFIELDS) return UnknownType;
    // Longer headers (52 to 124 bytes) and shorter ones have the table after their own length.
    long long headerLen = bih.biSize > 40 ? bih.biSize : have;
    h->tablePos = static_cast<long long>(start) + 14 + headerLen;
    if (bih.biCompression == BI_BITFIELDS) {
      // The masks are inside headers of 52 bytes and more, else they follow the 40 bytes.
      s.Read(b + 40, 12);
      if (headerLen == 40) h->tablePos += 12;
      h->masks[0] = Le32(b + 40);
      h->masks[1] = Le32(b + 44);
      h->masks[2] = Le32(b + 48);
    }
  }
  if (s.Error()) return ReadError;

  h->compression = bih.biCompression;
  h->fileBits = bih.biBitCount;
  switch (h->fileBits) {
    case 1: case 4: case 8: case 24: h->bits = h->fileBits; break;
    case 16: case 32: h->bits = 24; break;
    default: return UnknownType;
  }
  bool ok;
  switch (h->compression) {
    case BI_RGB: ok = true; break;
    case BI_RLE8: ok = h->fileBits == 8; break;
    case BI_RLE4: ok = h->fileBits == 4; break;
    default: ok = h->fileBits == 16 || h->fileBits == 32; break;  // bit fields
  }
  if (!ok) return UnknownType;
  if (h->compression == BI_RGB && h->fileBits == 16) {
    h->masks[0] = 0x7C00, h->masks[1] = 0x03E0, h->masks[2] = 0x001F;
  } else if (h->compression == BI_RGB && h->fileBits == 32) {
    h->masks[0] = 0xFF0000, h->masks[1] = 0xFF00, h->masks[2] = 0xFF;
  }

  h->width = bih.biWidth;
  long long ht = bih.biHeight;
  h->topDown = ht < 0;
  if (h->topDown) ht = -ht;
  if (h->width < 1 || h->width > kMaxSide || ht < 1 || ht > kMaxSide) return UnknownType;
  h->height = static_cast<long>(ht);
  return LoadOk;
}

// Pels per metre to the aspect pair: both halved until each fits a byte.
uint16_t AspectOf(LONG xppm, LONG yppm) {
  // Negative resolutions mean nothing; they count as unknown.
  DWORD x = xppm > 0 ? static_cast<DWORD>(xppm) : 0;
  DWORD y = yppm > 0 ? static_cast<DWORD>(yppm) : 0;
  while (x > 255 || y > 255) {
    x /= 2;
    y /= 2;
    if (x == 0) x = 1;
    if (y == 0) y = 1;
  }
  return static_cast<uint16_t>(y * 256 + x);
}

// One mask's component scaled to 8 bits, the bits repeated to fill the byte.
struct Channel {
  int shift = 0, width = 0;
  explicit Channel(DWORD mask) {
    if (!mask) return;
    while (!(mask & 1)) mask >>= 1, ++shift;
    while (mask & 1) mask >>= 1, ++width;
  }
  BYTE Get(DWORD px) const {
    if (!width) return 0;
    DWORD v = (px >> shift) & ((width >= 32) ? 0xFFFFFFFFu : ((1u << width) - 1));
    if (width >= 8) return static_cast<BYTE>(v >> (width - 8));
    DWORD out = 0;
    int have = 0;
    while (have < 8) {
      out = (out << width) | v;
      have += width;
    }
    return static_cast<BYTE>(out >> (have - 8));
  }
};

int ReadMasked(bytestream& s, const BmpHeader& h, BYTE* bits, DWORD stride, TOXProgres* p) {
  Channel r(h.masks[0]), g(h.masks[1]), b(h.masks[2]);
  const DWORD inStride = static_cast<DWORD>(DibStride(h.width, h.fileBits));
  std::unique_ptr<BYTE[]> row(new (std::nothrow) BYTE[inStride]);
  if (!row) return MemoryError;
  int bpp = h.fileBits / 8;
  for (long y = 0; y < h.height; ++y) {
    s.Read(row.get(), inStride);
    if (s.Error()) break;  // data cut short: what was read stays
    BYTE* out = bits + static_cast<size_t>(y) * stride;
    const BYTE* in = row.get();
    for (long x = 0; x < h.width; ++x, in += bpp, out += 3) {
      DWORD px = bpp == 2 ? Le16(in) : Le32(in);
      out[0] = b.Get(px);
      out[1] = g.Get(px);
      out[2] = r.Get(px);
    }
    if ((y + 1) % 16 == 0 && ProgressCancelled(p, y + 1, h.height)) return UserAborted;
  }
  return LoadOk;
}

// The block is not zeroed first: every byte is read, or zeroed when the data is cut short.
int ReadPlain(bytestream& s, BYTE* bits, DWORD imageSize, TOXProgres* p) {
  int total = static_cast<int>(imageSize / kChunk);
  int chunk = 0;
  for (DWORD done = 0; done < imageSize;) {
    DWORD n = imageSize - done < kChunk ? imageSize - done : kChunk;
    s.Read(bits + done, n);
    done += n;
    if (s.Error()) {
      // Data cut short: what was read stays, the rest is black.
      std::memset(bits + done, 0, imageSize - done);
      break;
    }
    if (ProgressCancelled(p, ++chunk, total)) return UserAborted;
  }
  return LoadOk;
}

// Run-length decoding into rows of stride bytes; the block is zeroed, so whatever a row does not
// get (the end of a row, pixels passed over by a move) is 0.
int ReadRle(bytestream& s, bool rle4, BYTE* bits, DWORD stride, long height, TOXProgres* p) {
  const long long limit = rle4 ? 2LL * stride : stride;  // pixels a row can hold
  long long x = 0;
  long y = 0;
  auto put = [&](int v) {
    if (x < limit) {
      BYTE* row = bits + static_cast<size_t>(y) * stride;
      if (!rle4) {
        row[x] = static_cast<BYTE>(v);
      } else {
        BYTE& c = row[x >> 1];
        c = (x & 1) ? static_cast<BYTE>((c & 0xF0) | (v & 0x0F)) : static_cast<BYTE>((c & 0x0F) | (v << 4));
      }
    }
    ++x;
  };
  // Moves to the next row; true when the user cancels.
  auto nextRow = [&]() {
    ++y;
    return y % 16 == 0 && ProgressCancelled(p, y, height);
  };

  while (y < height) {
    int n = s.GetByte();
    int v = s.GetByte();
    if (n) {
      for (int i = 0; i < n; ++i) put(rle4 ? ((i & 1) ? v & 0x0F : v >> 4) : v);
    } else if (v == 0) {
      x = 0;
      if (nextRow()) return UserAborted;
    } else if (v == 1) {
      break;
    } else if (v == 2) {
      int dx = s.GetByte();
      int dy = s.GetByte();
      x += dx;
      for (int i = 0; i < dy && y < height; ++i)
        if (nextRow()) return UserAborted;
    } else {
      int bytes = rle4 ? (v + 1) / 2 : v;
      int cur = 0;
      for (int i = 0; i < v; ++i) {
        if (!rle4) {
          put(s.GetByte());
        } else {
          if (!(i & 1)) cur = s.GetByte();
          put((i & 1) ? cur & 0x0F : cur >> 4);
        }
      }
      if (bytes & 1) s.GetByte();
    }
  }
  return LoadOk;
}
}  // namespace

int TOXBmp::Load(const void* image, DWORD length, TOXProgres* progress) {
  FreePicture();
  std::optional<bytestream> stream;
  if (image)
    stream.emplace(image, length);
  else
    stream.emplace(Title());
  bytestream& s = *stream;
  if (s.Error()) return s.Error();

  BmpHeader h;
  int rc = ReadHeader(s, startOffset, &h);
  if (rc) return rc;

  const int entries = h.bits <= 8 ? 1 << h.bits : 0;
  const DWORD stride = static_cast<DWORD>(DibStride(h.width, h.bits));
  const DWORD size = DibImageBytes(h.width, h.height, h.bits);
  if (!size) return MemoryError;  // no block can hold it

  // The header kept in memory describes the DIB it belongs to.
  BITMAPINFOHEADER mem = h.bih;
  mem.biSize = 40;
  mem.biHeight = h.height;
  mem.biBitCount = static_cast<WORD>(h.bits);
  mem.biCompression = BI_RGB;
  mem.biSizeImage = size;
  if (entries) {
    if (mem.biClrUsed > static_cast<DWORD>(entries)) mem.biClrUsed = entries;
    if (mem.biClrImportant > static_cast<DWORD>(entries)) mem.biClrImportant = entries;
  } else {
    mem.biClrUsed = mem.biClrImportant = 0;
  }

  TGlobalBlock info(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + sizeof(RGBQUAD) * entries));
  if (!info) return MemoryError;
  {
    TGlobalLock<BYTE> pi(info.get());
    if (!pi) return MemoryError;
    std::memcpy(pi.get(), &mem, sizeof mem);
    if (entries) {
      DWORD n = h.bih.biClrUsed && h.bih.biClrUsed < static_cast<DWORD>(entries) ? h.bih.biClrUsed : entries;
      if (h.tablePos > 0x7FFFFFFF) {
        rc = ReadError;
      } else {
        s.Seek(static_cast<LONG>(h.tablePos), bytestream::FromStart);
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(pi.get() + sizeof mem);
        for (DWORD i = 0; i < n; ++i) {
          BYTE q[4] = {};
          s.Read(q, h.core ? 3 : 4);
          table[i] = RGBQUAD{q[0], q[1], q[2], 0};
        }
        if (s.Error()) rc = ReadError;
      }
    }
  }
  if (rc) return rc;

  aspect = AspectOf(h.bih.biXPelsPerMeter, h.bih.biYPelsPerMeter);

  const bool plain = h.compression == BI_RGB && h.fileBits == h.bits;
  TGlobalBlock bitsBlock(GlobalAlloc(plain ? GMEM_MOVEABLE : GHND, static_cast<SIZE_T>(size) + 4));
  if (TGlobalLock<BYTE> lock(bitsBlock.get()); !lock) {
    rc = MemoryError;
  } else {
    BYTE* pb = lock.get();
    if (plain) std::memset(pb + size, 0, 4);
    // An offset past what a stream can address lies past its end like any other: the pixels
    // read as cut short.
    long long pos = std::min<long long>(static_cast<long long>(startOffset) + h.offBits, 0x7FFFFFFF);
    s.Seek(static_cast<LONG>(pos), bytestream::FromStart);
    if (!rc && s.Error()) rc = s.Error();  // pixel data outside a memory image
    if (!rc) {
      ProgressText(progress, kTextNowLoading);
      if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        rc = ReadRle(s, h.compression == BI_RLE4, pb, stride, h.height, progress);
      else if (plain)
        rc = ReadPlain(s, pb, size, progress);
      else
        rc = ReadMasked(s, h, pb, stride, progress);
    }
    // Top-down files become the usual bottom-up rows.
    if (!rc && h.topDown) FlipRows(pb, stride, h.height);
  }
  if (rc) return rc;
  dib = TDib(bitsBlock.Release(), info.Release(), static_cast<int16_t>(h.width), static_cast<int16_t>(h.height),
             static_cast<int16_t>(h.bits), size);
  return LoadOk;
}

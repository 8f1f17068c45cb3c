/*
 * Turns catalog items into the byte records of the catalog file and back. For reading,
 * MakeItemForRecord makes an empty item from the type byte, and that item's Read checks the byte
 * again before it decodes the rest; Write picks the record type from the item's class and, for
 * archives, from whether there is a thumbnail. Both directions end in the shared short or
 * thumbnail helpers. Thumbnails have 8 or 24 bits and padded rows in memory, but 8, 16 or 24 bits
 * and unpadded rows in a record, so the helpers convert row by row.
 */
#include "catalogitem.h"

#include <cstring>
#include <ctime>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "tovixutl.h"

namespace {
void Put16(BYTE* p, unsigned v) { p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8); }
void Put32(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16), p[3] = static_cast<BYTE>(v >> 24);
}
// The result is signed, so a stored side of 0x8000 or more comes out negative and fails
// ReadThumb's test for sides above zero.
short Get16(const BYTE* p) { return static_cast<short>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
int32_t Get32(const BYTE* p) {
  return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                              static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}

// The length goes into one byte: a name of 256 bytes would be stored with length 0.
bool Storable(const std::string& name) { return !name.empty() && name.size() <= kStoredNameMax; }

// The name at offset of a record whose name length byte is at offset - 1; false when it runs
// past the record or is no plain file name.
bool ReadName(const BYTE* record, size_t size, size_t offset, const CatalogOptions& options,
              std::string* name) {
  // The length byte is the last byte of either header, so callers must have checked that size
  // covers the header before they come here.
  size_t n = record[offset - 1];
  if (offset + n > size) return false;
  const char* text = reinterpret_cast<const char*>(record + offset);
  if (!IsPlainFileName(text, n, options.lead)) return false;
  name->assign(text, n);
  return true;
}

int WriteShort(CatalogSink& out, BYTE type, int32_t time, const std::string& name) {
  // Answering 0 skips just this item; -1 is kept for a sink that did not take the bytes.
  if (!Storable(name)) return 0;
  BYTE h[kShortHeader];
  Put32(h, static_cast<uint32_t>(kShortHeader + name.size()));
  h[4] = type;
  Put32(h + 5, static_cast<uint32_t>(time));
  h[9] = static_cast<BYTE>(name.size());
  return out.Put(h, sizeof h) && out.Put(name.data(), name.size()) ? 0 : -1;
}

int ReadShort(const BYTE* record, size_t size, const CatalogOptions& options, fileitem* item) {
  if (size < kShortHeader) return -1;
  std::string name;
  if (!ReadName(record, size, kShortHeader, options, &name)) return -1;
  item->time = Get32(record + 5);
  item->name = std::move(name);
  return 0;
}

// The 24-bit rows of a width x height thumbnail reduced to 8 bits with the fixed palette; null
// when that fails.
HGLOBAL ReduceTo8(HGLOBAL bits24, long width, long height) {
  TGlobalBlock info(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER)));
  {
    // The inner block ends the lock on the header before the handle is passed to the conversion.
    TGlobalLock<BITMAPINFOHEADER> h(info.get());
    if (!h) return nullptr;
    *h.get() = DibHeader(width, height, 24);
  }
  HGLOBAL bits8 = nullptr, info8 = nullptr;
  const int rc = c24bto8b(&bits8, &info8, bits24, info.get(), nullptr, 0);
  // Both results get an owner before rc is looked at, so the 8-bit header is freed on either
  // outcome and the bits are freed on failure.
  TGlobalBlock reduced(bits8), reducedInfo(info8);
  return rc == 0 ? reduced.Release() : nullptr;
}

// The depth a thumbnail of memDepth bits is stored with. A 24-bit thumbnail while the setting
// asks for 8 bits (changed while a catalog stayed open) is stored with 24: the next read reduces
// it, and nothing is lost before then.
int StoredDepth(int memDepth, const CatalogOptions& options) {
  if (memDepth == 8) return 8;
  return options.thumbnailColor == 16 ? 16 : 24;
}

int WriteThumb(CatalogSink& out, BYTE type, const catalogitem& item, int32_t time,
               const CatalogThumb& thumb, const CatalogOptions& options) {
  if (!Storable(item.name) || !thumb.bits || item.width <= 0 || item.height <= 0 ||
      (thumb.depth != 8 && thumb.depth != 24))
    return 0;
  const int depth = StoredDepth(thumb.depth, options);
  const size_t w = static_cast<size_t>(item.width), rows = static_cast<size_t>(item.height);
  // Record rows have no padding, while stride is the padded row in memory: 3 pixels at 24 bits
  // take 9 bytes in the record and 12 in the block.
  const size_t rowBytes = w * depth / 8;
  const DWORD stride = static_cast<DWORD>(DibStride(item.width, thumb.depth));
  const uint64_t length = kThumbHeader + item.name.size() + static_cast<uint64_t>(rowBytes) * rows;
  // The sum is made in 64 bits so that it cannot wrap before the test. The block must also hold
  // all padded rows, since the loop below reads them without further checks.
  if (length > 0x7FFFFFFF || GlobalSize(thumb.bits) < static_cast<SIZE_T>(stride) * rows) return 0;

  BYTE h[kThumbHeader];
  Put32(h, static_cast<uint32_t>(length));
  h[4] = type;
  h[5] = static_cast<BYTE>(depth);
  Put16(h + 6, static_cast<unsigned>(item.width));
  Put16(h + 8, static_cast<unsigned>(item.height));
  Put32(h + 10, static_cast<uint32_t>(time));
  h[14] = static_cast<BYTE>(item.name.size());
  // Once the header may be out, a failure has to answer -1, because 0 would pass off a partial
  // record as a complete or skipped one.
  if (!out.Put(h, sizeof h) || !out.Put(item.name.data(), item.name.size())) return -1;

  TGlobalLock<const BYTE> pixels(thumb.bits);
  if (!pixels) return -1;
  const BYTE* src = pixels.get();
  std::vector<BYTE> scratch(depth == 16 ? 2 * w : 0);
  int rc = 0;
  for (size_t y = 0; y < rows && rc == 0; ++y, src += stride) {
    const BYTE* row = src;
    if (depth == 16) {
      for (size_t x = 0; x < w; ++x) {
        BYTE b = row[3 * x], g = row[3 * x + 1], r = row[3 * x + 2];
        // Five bits of blue, six of green and five of red go into two bytes, with green split
        // between them. Blue 0x47, green 0xB4, red 0xC9 give 0x45 and 0xB9; ReadThumb turns these
        // into 0x40, 0xB4, 0xC8, so only the low bits are lost and storing the result again gives
        // the same two bytes.
        scratch[2 * x] = static_cast<BYTE>((b & 0xF8) | (g >> 5));
        scratch[2 * x + 1] = static_cast<BYTE>(((g << 3) & 0xE0) | (r >> 3));
      }
      row = scratch.data();
    }
    if (!out.Put(row, rowBytes)) rc = -1;
  }
  return rc;
}

int ReadThumb(const BYTE* record, size_t size, const CatalogOptions& options, catalogitem* item,
              int32_t* time, CatalogThumb* thumb) {
  if (size < kThumbHeader) return -1;
  const int depth = record[5];
  if (depth != 8 && depth != 16 && depth != 24) return -1;
  const short width = Get16(record + 6), height = Get16(record + 8);
  if (width <= 0 || height <= 0) return -1;
  std::string name;
  if (!ReadName(record, size, kThumbHeader, options, &name)) return -1;
  const size_t w = static_cast<size_t>(width), rows = static_cast<size_t>(height);
  const size_t rowBytes = w * depth / 8;
  const BYTE* src = record + kThumbHeader + name.size();
  // ReadName has shown that header and name fit in size, so the subtraction cannot wrap below
  // zero. Bytes left over after the last row are tolerated.
  if (static_cast<uint64_t>(rowBytes) * rows > size - kThumbHeader - name.size()) return -1;

  const int memDepth = depth == 8 ? 8 : 24;
  const DWORD stride = static_cast<DWORD>(DibStride(width, memDepth));
  // The block is zero-filled, which leaves the padding at the end of each row zero. 16-bit rows
  // are widened to 24 bits here, as memory holds no 16-bit thumbnails.
  TGlobalBlock bits(GlobalAlloc(GHND, static_cast<SIZE_T>(stride) * rows));
  TGlobalLock<BYTE> dst(bits.get());
  if (!dst) return -1;
  for (size_t y = 0; y < rows; ++y, src += rowBytes) {
    BYTE* row = dst.get() + y * stride;
    if (depth != 16) {
      std::memcpy(row, src, rowBytes);
      continue;
    }
    for (size_t x = 0; x < w; ++x) {
      BYTE first = src[2 * x], second = src[2 * x + 1];
      row[3 * x] = static_cast<BYTE>(first & 0xF8);
      row[3 * x + 1] = static_cast<BYTE>(((first << 5) & 0xFF) | ((second & 0xE0) >> 3));
      row[3 * x + 2] = static_cast<BYTE>((second << 3) & 0xFF);
    }
  }
  // The pixels must be unlocked before the block is replaced by its 8-bit version or handed to the
  // item.
  dst.Unlock();

  int finalDepth = memDepth;
  if (memDepth == 24 && options.EightBit()) {
    bits.Reset(ReduceTo8(bits.get(), width, height));
    if (!bits) return -1;
    finalDepth = 8;
  }
  // Nothing below can fail, so a damaged record or a lack of memory leaves the item with its
  // former name, size and thumbnail.
  thumb->Clear();
  thumb->bits = bits.Release();
  thumb->depth = static_cast<WORD>(finalDepth);
  item->width = width;
  item->height = height;
  item->name = std::move(name);
  *time = Get32(record + 10);
  return 0;
}
}  // namespace

int32_t DosFileTime(WORD dosDate, WORD dosTime) {
  std::tm t{};
  // DOS counts years from 1980 and tm_year from 1900; DOS months start at 1 and seconds come in
  // steps of two. Date 0x2821 has year field 20, month 1 and day 1, giving tm_year 100 and tm_mon
  // 0: 1 January 2000.
  t.tm_year = 80 + (dosDate >> 9);
  t.tm_mon = ((dosDate >> 5) & 15) - 1;
  t.tm_mday = dosDate & 31;
  t.tm_hour = dosTime >> 11;
  t.tm_min = (dosTime >> 5) & 63;
  t.tm_sec = 2 * (dosTime & 31);
  t.tm_isdst = 0;
  // Kept to 32 bits by wrapping, so that times past 2038 still compare equal with themselves.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(std::mktime(&t))));
}

bool IsPlainFileName(const char* name, size_t length, LeadByteTest lead) {
  // A NUL inside the name has to be refused first, because NamePartOffset gets a C string and
  // would not see what follows it.
  if (length == 0 || std::memchr(name, 0, length)) return false;
  std::string s(name, length);
  if (s == "." || s == "..") return false;
  return NamePartOffset(s.c_str(), lead) == 0;
}

int catalogitem::Write(CatalogSink&, const CatalogOptions&) const { return 0; }
int catalogitem::Read(const BYTE*, size_t, const CatalogOptions&) { return -1; }

int fileitem::Write(CatalogSink& out, const CatalogOptions&) const {
  if (placeholder) return 0;
  return WriteShort(out, kRecordFile, time, name);
}
int fileitem::Read(const BYTE* record, size_t size, const CatalogOptions& options) {
  // The type byte follows the 32-bit length, so five bytes must be there before it is read.
  if (size < 5 || record[4] != kRecordFile) return -1;
  return ReadShort(record, size, options, this);
}

int pictureitem::Write(CatalogSink& out, const CatalogOptions& options) const {
  return WriteThumb(out, kRecordPicture, *this, time, thumb, options);
}
int pictureitem::Read(const BYTE* record, size_t size, const CatalogOptions& options) {
  if (size < 5 || record[4] != kRecordPicture) return -1;
  return ReadThumb(record, size, options, this, &time, &thumb);
}

bool pictureitem::TakePreview(TDib preview, const CatalogOptions& options) {
  BITMAPINFOHEADER h;
  // The header is read first because the later tests use its fields. A positive height also means
  // bottom-up rows, the order thumbnails are kept in; a top-down DIB is refused.
  bool ok = preview.ReadHeader(h) && preview.hBits && h.biWidth > 0 && h.biWidth <= kMaxSide &&
            h.biHeight > 0 && h.biHeight <= kMaxSide && (h.biBitCount == 8 || h.biBitCount == 24) &&
            GlobalSize(preview.hBits) >= static_cast<SIZE_T>(DibStride(h.biWidth, h.biBitCount)) *
                                             static_cast<SIZE_T>(h.biHeight);
  if (!ok) return false;
  int depth = h.biBitCount;
  if (depth == 24 && options.EightBit()) {
    HGLOBAL bits8 = ReduceTo8(preview.hBits, h.biWidth, h.biHeight);
    if (!bits8) return false;
    GlobalFree(preview.hBits);
    // The new block takes the old one's place in preview, so the DIB still owns exactly one pixel
    // block until Release.
    preview.hBits = bits8;
    depth = 8;
  }
  // The rows become the thumbnail; their header is not kept.
  const TDibHandles blocks = preview.Release();
  // After Release the DIB no longer frees anything: the header goes here and the pixels pass to
  // thumb, whose earlier block is cleared first.
  GlobalFree(blocks.info);
  thumb.Clear();
  thumb.bits = blocks.bits;
  thumb.depth = static_cast<WORD>(depth);
  width = static_cast<short>(h.biWidth);
  height = static_cast<short>(h.biHeight);
  return true;
}

int archiveitem::Write(CatalogSink& out, const CatalogOptions& options) const {
  if (!thumb.bits) return WriteShort(out, kRecordArchive, time, name);
  return WriteThumb(out, kRecordArchiveThumb, *this, time, thumb, options);
}
int archiveitem::Read(const BYTE* record, size_t size, const CatalogOptions& options) {
  if (size < 5) return -1;
  if (record[4] == kRecordArchiveThumb) return ReadThumb(record, size, options, this, &time, &thumb);
  // The short record is read before the thumbnail is dropped, so a damaged one leaves the old
  // thumbnail and its size in place.
  if (record[4] != kRecordArchive || ReadShort(record, size, options, this) != 0) return -1;
  thumb.Clear();
  width = height = 0;
  return 0;
}

std::unique_ptr<catalogitem> MakeItemForRecord(BYTE type) {
  switch (type) {
    case kRecordPicture: return std::make_unique<pictureitem>();
    case kRecordFile: return std::make_unique<fileitem>();
    // Both archive types make the same class; its Read tells them apart by the type byte.
    case kRecordArchive:
    case kRecordArchiveThumb: return std::make_unique<archiveitem>();
    default: return nullptr;
  }
}

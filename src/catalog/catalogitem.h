// The items of a catalog: one per file of the catalogued directory, each able to write itself
// to the catalog file "_thumbnl.tvx" as one record and to read itself back from one.
//
// A record starts with its total length (32 bits, little-endian) and a type byte:
//   short record, 10 + n bytes: type 2 (file that is neither picture nor archive) or 3 (archive
//     without thumbnail), file time (32), name length n (8), name;
//   thumbnail record, 15 + n + rowBytes * height bytes: type 1 (picture) or 4 (archive with
//     thumbnail), stored depth 8/16/24 (8), width (16), height (16), file time (32), name length
//     n (8), name, then the pixel rows bottom row first, each exactly width * depth / 8 bytes.
//
// Names: the length byte allows 255 bytes, the longest name component the system hands out in
// practice, and the whole name is stored and read back. A name that does not fit the byte is
// never written (its file simply gets a new thumbnail when the directory is next scanned), so a
// name is never cut into what might be another file's name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "PathName.h"
#include "TDib.h"
#include "winport.h"

enum CatalogItemFlags : WORD {
  kItemPicture = 1,  // shown with view mask bit 0
  kItemArchive = 2,  // shown with view mask bit 1
};

enum CatalogRecordType : BYTE {
  kRecordPicture = 1,
  kRecordFile = 2,
  kRecordArchive = 3,       // archive without thumbnail
  kRecordArchiveThumb = 4,  // archive with thumbnail
};

constexpr size_t kShortHeader = 10;
constexpr size_t kThumbHeader = 15;
constexpr size_t kStoredNameMax = 255;

constexpr const char kCatalogFileName[] = "_thumbnl.tvx";  // text 1540

// What decides the depth of thumbnails: Catalog/ThumbnailColor and the display's bits per pixel.
struct CatalogOptions {
  int thumbnailColor = 16;
  int displayBits = 24;
  LeadByteTest lead = SystemLeadByte;
  // True when thumbnails are kept with 8 bits (the fixed palette) in memory.
  bool EightBit() const { return thumbnailColor <= 8 || displayBits <= 8; }
};

// Where records are written; false when not every byte was taken (a full disk).
class CatalogSink {
 public:
  virtual ~CatalogSink() = default;
  virtual bool Put(const void* bytes, size_t count) = 0;
};

// A file's time as the catalog stores it: seconds since 1970-01-01 00:00 made by mktime from the
// DOS date and time as a local time without daylight saving, kept to 32 bits. Equal files give
// equal values from run to run; the value orders items by date.
int32_t DosFileTime(WORD dosDate, WORD dosTime);

// True when name can stand for a file of the catalogued directory: not empty, no NUL, no
// directory part ('\\', '/' or ':' outside double-byte characters), not "." or "..".
bool IsPlainFileName(const char* name, size_t length, LeadByteTest lead);

class catalogitem {
 public:
  virtual ~catalogitem() = default;
  catalogitem() = default;
  catalogitem(const catalogitem&) = delete;
  catalogitem& operator=(const catalogitem&) = delete;

  virtual int32_t FileTime() const { return 0; }
  // True for the stand-in of a file that was not read (its data is not on this disk).
  virtual bool Placeholder() const { return false; }
  // Writes the item's record: 0, or -1 when a write was short. An item that the file cannot
  // hold (a name longer than its length byte, no thumbnail bits) writes nothing and answers 0.
  virtual int Write(CatalogSink& out, const CatalogOptions& options) const;
  // Reads the item from one whole record (size bytes from its length field on, size at least
  // 5): 0, or -1 when the record is damaged or memory runs out.
  virtual int Read(const BYTE* record, size_t size, const CatalogOptions& options);

  std::string name;  // the file name without directory
  short width = 0;   // thumbnail size
  short height = 0;
  WORD flags = 0;    // CatalogItemFlags
};

class fileitem : public catalogitem {
 public:
  int32_t FileTime() const override { return time; }
  bool Placeholder() const override { return placeholder; }
  int Write(CatalogSink& out, const CatalogOptions& options) const override;
  int Read(const BYTE* record, size_t size, const CatalogOptions& options) override;

  int32_t time = 0;
  bool placeholder = false;  // never written: the file gets a real item once it is read
};

// A thumbnail: bottom-up DIB rows at DibStride(width, depth) in a movable global block, with no
// header; depth 8 (fixed palette) or 24. Frees its block.
struct CatalogThumb {
  HGLOBAL bits = nullptr;
  WORD depth = 0;

  CatalogThumb() = default;
  CatalogThumb(const CatalogThumb&) = delete;
  CatalogThumb& operator=(const CatalogThumb&) = delete;
  ~CatalogThumb() { Clear(); }
  void Clear() {
    if (bits) GlobalFree(bits);
    bits = nullptr;
    depth = 0;
  }
};

class pictureitem : public fileitem {
 public:
  pictureitem() { flags = kItemPicture; }
  int Write(CatalogSink& out, const CatalogOptions& options) const override;
  int Read(const BYTE* record, size_t size, const CatalogOptions& options) override;
  // Takes a preview (8- or 24-bit DIB) as the thumbnail; a 24-bit one is reduced to 8 bits at
  // once when the options keep thumbnails with 8 bits. The DIB's blocks belong to the item
  // afterwards (the header is freed). False, with the DIB freed, when it cannot be used.
  bool TakePreview(TDib preview, const CatalogOptions& options);

  CatalogThumb thumb;
};

class archiveitem : public fileitem {
 public:
  archiveitem() { flags = kItemArchive; }
  // Type 4 with thumbnail bits, else type 3.
  int Write(CatalogSink& out, const CatalogOptions& options) const override;
  // Type 3 or 4 by the type byte; type 3 clears the thumbnail.
  int Read(const BYTE* record, size_t size, const CatalogOptions& options) override;

  CatalogThumb thumb;
};

using CatalogList = std::vector<std::unique_ptr<catalogitem>>;

// An empty item for a record type; null for types that make none (0, 5 and up).
std::unique_ptr<catalogitem> MakeItemForRecord(BYTE type);

// The catalog file "_thumbnl.tvx" of a directory: "TVXCAT", 0x1A, a flags byte (bit 0: a
// window rectangle of four signed 16-bit numbers follows), the item records one after another,
// and four bytes of 0.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "catalogitem.h"


// The outer rectangle of a catalog window in screen coordinates.
struct CatalogRect {
  short left = 0, top = 0, width = 0, height = 0;
};

// Bytes a catalog is read from.
class CatalogSource {
 public:
  virtual ~CatalogSource() = default;
  // Copies up to count bytes; the number copied.
  virtual size_t Get(void* bytes, size_t count) = 0;
  // Bytes from the current position to the end.
  virtual uint64_t Remaining() const = 0;
};

class MemorySource : public CatalogSource {
 public:
  MemorySource(const void* bytes, size_t size) : data(static_cast<const BYTE*>(bytes)), size(size) {}
  size_t Get(void* bytes, size_t count) override;
  uint64_t Remaining() const override { return size - pos; }

 private:
  const BYTE* data;
  size_t size;
  size_t pos = 0;
};

struct CatalogContents {
  bool found = false;     // the file exists and starts with the magic
  bool hasRect = false;   // flag bit 0: the window takes rect and stops sizing itself
  CatalogRect rect;
  CatalogList items;      // the records that were sound, in file order
};

// Reads a catalog. Every length and size is checked against what the source still holds: a
// damaged record (unknown type, bad depth or size, name too long or not a plain file name) is
// skipped by its length, and a record whose length is below 5 or runs past the end ends the
// items.
CatalogContents ReadCatalog(CatalogSource& in, const CatalogOptions& options);
// ReadCatalog of the file at path; found is false when it cannot be opened.
CatalogContents LoadCatalog(const char* path, const CatalogOptions& options);

// The catalog file's path for a directory pattern or any path in the directory: the name part
// replaced by "_thumbnl.tvx".
std::string CatalogPath(const char* pattern, LeadByteTest lead = SystemLeadByte);

// The pattern a catalog window shows and scans for a directory: the path, a backslash when it
// does not end with one (a trail byte of a double-byte character is no backslash), and "*.*".
std::string CatalogPattern(const char* directory, LeadByteTest lead = SystemLeadByte);

// Writes a whole catalog: header, rect when given (null: the window sizes itself), the items
// from the first until one answers -1, terminator. False when a write was short.
bool WriteCatalog(CatalogSink& out, const CatalogRect* rect, const CatalogList& items,
                  const CatalogOptions& options);

// A failure is the id of the text to show with the path, as for the other files the program
// writes.
enum CatalogSaveResult {
  kCatalogSaved = 0,
  kCatalogCannotOpen = 1030,  // "Can't open '%s'."
  kCatalogNotWritten = 1032,  // "Cannot write '%s'.": a write failed, the old file stays as it was
};
// Saves a catalog to path through a temporary file beside it that replaces path only when every
// byte was written, so a full disk or a crash never leaves a damaged catalog.
CatalogSaveResult SaveCatalog(const char* path, const CatalogRect* rect, const CatalogList& items,
                              const CatalogOptions& options);

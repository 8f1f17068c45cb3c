// What the archive extractors we ship share: random access to an archive's bytes (a file or an
// image in memory) and the turning of UTF-8 member names into the ANSI code page. Portable: the
// extractors' cores are tested and fuzzed on the host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tovixplg.h"

// Random access to the bytes of an archive.
class ArchiveReader {
 public:
  virtual ~ArchiveReader() = default;
  virtual uint64_t Size() const = 0;
  // Exactly n bytes at offset into out; false when they are not all there or cannot be read.
  virtual bool Read(uint64_t offset, void* out, size_t n) = 0;
  // Names these bytes (a file, its size and time of writing) so that what was read of them can
  // be kept for the next call; empty when they cannot be named.
  virtual std::string Identity() const { return {}; }
};

// An archive image in memory.
class MemoryArchiveReader : public ArchiveReader {
 public:
  MemoryArchiveReader(const void* data, size_t size) : data_(static_cast<const BYTE*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t n) override;
  const BYTE* Data() const { return data_; }

 private:
  const BYTE* data_;
  size_t size_;
};

// Turns a UTF-8 name (as UTF-16) into the system's ANSI code page; false when a character has
// no exact counterpart there. Null: UTF-8 names stay as they are stored.
typedef bool (*AnsiName)(const std::u16string& name, std::string* ansi);

// UTF-8 to UTF-16; false for anything that is not well-formed UTF-8.
bool Utf8ToUtf16(const BYTE* s, size_t n, std::u16string* out);

// A UTF-8 name in the ANSI code page when every character has its exact counterpart there;
// else (and for a name that is not UTF-8) the name as stored. ASCII stays as it is.
std::string AnsiOrStored(const std::string& utf8, AnsiName ansi);

// Whether two member names are the same, '/' and a backslash alike, ASCII letters without
// case when foldCase is set.
bool ArchiveSameName(const std::string& a, const std::string& b, bool foldCase);

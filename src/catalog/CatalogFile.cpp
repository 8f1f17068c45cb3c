/*
 * Turns a catalog's bytes into items and back, working on an abstract source or sink so that the
 * format code doesn't depend on files. LoadCatalog opens a file and hands it to ReadCatalog, which
 * frames each record by its length and leaves the contents to the item's Read. SaveCatalog goes
 * the other way, with WriteCatalog filling a temporary file that takes the place of the old one
 * only after success.
 */
#include "CatalogFile.h"

#include <cstring>
#include <vector>

#include "TempFile.h"

namespace {
const BYTE kMagic[7] = {'T', 'V', 'X', 'C', 'A', 'T', 0x1A};  // text 1542 and 0x1A

class FileSource : public CatalogSource {
 public:
  FileSource(FILE* f, uint64_t size) : file(f), left(size) {}
  size_t Get(void* bytes, size_t count) override {
    size_t got = std::fread(bytes, 1, count, file);
    // Stops at 0 instead of wrapping round, in case the file has grown since its size was taken.
    left -= got <= left ? got : left;
    return got;
  }
  uint64_t Remaining() const override { return left; }

 private:
  FILE* file;
  uint64_t left;
};

class FileSink : public CatalogSink {
 public:
  explicit FileSink(FILE* f) : file(f) {}
  bool Put(const void* bytes, size_t count) override {
    return count == 0 || std::fwrite(bytes, 1, count, file) == count;
  }

 private:
  FILE* file;
};

// Leaves the file at its start for the reading that follows. A size that can't be found counts as
// 0, which makes ReadCatalog refuse any record longer than its five lead bytes.
uint64_t FileSize(FILE* f) {
#ifdef _WIN32
  if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
  long long end = _ftelli64(f);
  _fseeki64(f, 0, SEEK_SET);
#else
  if (fseeko(f, 0, SEEK_END) != 0) return 0;
  long long end = ftello(f);
  fseeko(f, 0, SEEK_SET);
#endif
  return end > 0 ? static_cast<uint64_t>(end) : 0;
}

// Low byte first, and signed: the bytes F6 FF give 0xFFF6, which is -10, as for a window left of
// the main screen.
short Get16(const BYTE* p) { return static_cast<short>(static_cast<uint16_t>(p[0] | p[1] << 8)); }
void Put16(BYTE* p, short v) {
  p[0] = static_cast<BYTE>(static_cast<uint16_t>(v)), p[1] = static_cast<BYTE>(static_cast<uint16_t>(v) >> 8);
}
}  // namespace

size_t MemorySource::Get(void* bytes, size_t count) {
  // Comparing with the rest, not adding count to pos, can't overflow; pos never passes size, so
  // the subtraction can't wrap.
  size_t n = count < size - pos ? count : size - pos;
  if (n) std::memcpy(bytes, data + pos, n);
  pos += n;
  return n;
}

CatalogContents ReadCatalog(CatalogSource& in, const CatalogOptions& options) {
  CatalogContents c;
  BYTE head[8];
  if (in.Get(head, 8) != 8 || std::memcmp(head, kMagic, sizeof kMagic) != 0) return c;
  if (head[7] & 1) {
    BYTE r[8];
    // A file that ends inside the rectangle counts as not found, since found is set only after
    // this.
    if (in.Get(r, 8) != 8) return c;
    c.hasRect = true;
    c.rect = {Get16(r), Get16(r + 2), Get16(r + 4), Get16(r + 6)};
  }
  c.found = true;
  std::vector<BYTE> record;
  for (;;) {
    BYTE lead[5];
    // Four length bytes and the type; the length counts these five as well. The terminator has
    // only four bytes, so a file that ends with it leaves the loop here.
    if (in.Get(lead, 5) != 5) break;
    int32_t length = static_cast<int32_t>(static_cast<uint32_t>(lead[0]) | static_cast<uint32_t>(lead[1]) << 8 |
                                          static_cast<uint32_t>(lead[2]) << 16 |
                                          static_cast<uint32_t>(lead[3]) << 24);
    // Below 5 is the terminator (or a lie nothing after can be found from); past the end, the
    // record was cut short.
    if (length < 5 || static_cast<uint64_t>(length) - 5 > in.Remaining()) break;
    // Allocated only after the length was checked against the rest of the source, so a false
    // length can't ask for more than the source reports.
    record.resize(static_cast<size_t>(length));
    std::memcpy(record.data(), lead, 5);
    if (in.Get(record.data() + 5, record.size() - 5) != record.size() - 5) break;
    std::unique_ptr<catalogitem> item = MakeItemForRecord(lead[4]);
    // The whole record has been consumed by now, so dropping a bad one leaves the source at the
    // next record.
    if (item && item->Read(record.data(), record.size(), options) == 0)
      c.items.push_back(std::move(item));
  }
  return c;
}

CatalogContents LoadCatalog(const char* path, const CatalogOptions& options) {
  FILE* f = std::fopen(path, "rb");
  if (!f) return {};
  FileSource in(f, FileSize(f));
  CatalogContents c = ReadCatalog(in, options);
  std::fclose(f);
  return c;
}

std::string CatalogPath(const char* pattern, LeadByteTest lead) {
  return std::string(pattern, NamePartOffset(pattern, lead)) + kCatalogFileName;
}

std::string CatalogPattern(const char* directory, LeadByteTest lead) {
  std::string p(directory ? directory : "");
  bool endsWithSeparator = false;
  for (size_t i = 0; i < p.size(); ++i) {
    endsWithSeparator = p[i] == '\\';
    // Steps over the trail byte, which may have the backslash's value: a path ending in the
    // Shift-JIS character 83 5C still gets a separator, while "C:\" gets none.
    if (lead(static_cast<unsigned char>(p[i])) && i + 1 < p.size()) ++i;
  }
  if (!endsWithSeparator) p += '\\';
  return p + "*.*";
}

bool WriteCatalog(CatalogSink& out, const CatalogRect* rect, const CatalogList& items,
                  const CatalogOptions& options) {
  BYTE head[16];
  std::memcpy(head, kMagic, sizeof kMagic);
  head[7] = rect ? 1 : 0;
  if (rect) {
    Put16(head + 8, rect->left);
    Put16(head + 10, rect->top);
    Put16(head + 12, rect->width);
    Put16(head + 14, rect->height);
  }
  bool ok = out.Put(head, rect ? 16 : 8);
  for (size_t i = 0; ok && i < items.size(); ++i) ok = items[i]->Write(out, options) == 0;
  static const BYTE kEnd[4] = {0, 0, 0, 0};
  // The terminator is put even after an item failed; ok keeps the result false then.
  return out.Put(kEnd, 4) && ok;
}

CatalogSaveResult SaveCatalog(const char* path, const CatalogRect* rect, const CatalogList& items,
                              const CatalogOptions& options) {
  TempFile temp;
  if (!temp.Create(path)) return kCatalogCannotOpen;
  FileSink out(temp.File());
  const bool ok = WriteCatalog(out, rect, items, options);
  switch (temp.Replace(ok)) {
    case TempFile::NotWritten: return kCatalogNotWritten;
    case TempFile::NotReplaced: return kCatalogCannotOpen;
    case TempFile::Replaced: break;
  }
  return kCatalogSaved;
}

// Reads any bytes as a catalog file, writes what was read, and reads that again: the second
// reading must find the same items. The first byte picks the settings, and with its bit 5 the
// rest follows the magic and 0x1A, so that most inputs reach the records.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "CatalogFile.h"

namespace {
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

class BytesSink : public CatalogSink {
 public:
  bool Put(const void* p, size_t n) override {
    out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return true;
  }
  std::vector<BYTE> out;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  CatalogOptions o;
  o.thumbnailColor = 8 * (1 + data[0] % 3);
  o.displayBits = data[0] & 0x80 ? 8 : 24;
  o.lead = data[0] & 0x40 ? ShiftJisLead : [](unsigned char) { return false; };
  std::vector<BYTE> file;
  if (data[0] & 0x20) file = {'T', 'V', 'X', 'C', 'A', 'T', 0x1A};
  file.insert(file.end(), data + 1, data + size);
  MemorySource in(file.data(), file.size());
  CatalogContents c = ReadCatalog(in, o);
  if (!c.found) return 0;
  BytesSink sink;
  if (!WriteCatalog(sink, c.hasRect ? &c.rect : nullptr, c.items, o)) std::abort();
  MemorySource again(sink.out.data(), sink.out.size());
  CatalogContents d = ReadCatalog(again, o);
  if (!d.found || d.items.size() != c.items.size()) std::abort();
  for (size_t i = 0; i < c.items.size(); ++i)
    if (d.items[i]->name != c.items[i]->name || d.items[i]->flags != c.items[i]->flags ||
        d.items[i]->FileTime() != c.items[i]->FileTime() || d.items[i]->width != c.items[i]->width)
      std::abort();
  return 0;
}

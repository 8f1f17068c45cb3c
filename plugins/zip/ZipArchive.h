// The portable half of the ZIP extractor: the container (end record, central directory, local
// headers) read by us, member data inflated by zlib. The Windows half (ZipPlugin.cpp) only reads
// files and converts names. Tested and fuzzed on the host.
//
// Positions are those of the reader: a member's position is where its local header lies in the
// bytes the reader gives, so that the same number finds it again in a file (from its start) or
// in an image in memory that begins at that header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "tovixplg.h"

using ZipReader = ArchiveReader;
using ZipMemoryReader = MemoryArchiveReader;
using ZipAnsiName = AnsiName;

// The central directory of the archive last unpacked from, kept between calls for readers that
// name their bytes: unpacking every member reads the directory once, not once per member.
struct ZipDirectory {
  std::string identity;  // of the bytes it was read from; empty: nothing kept
  std::vector<BYTE> bytes;
  int64_t shift = 0;  // reader position of a local header = its recorded offset + shift
  uint16_t entries = 0;
};

// Largest member the extractor unpacks.
constexpr uint64_t kZipMaxMember = 1ull << 30;

// Results beyond the interface's: members the extractor does not unpack (encrypted, ZIP64, other
// methods, larger than kZipMaxMember) and archives it does not read (ZIP64, spanned) get
// TOVIX_ERR_NOTSUPPORTED (-1), "NotSupported" to the user, never a wrong extraction.

struct ZipMember {
  std::string path;  // folder inside the archive with '\' separators and a final '\'; "" at the top
  std::string name;  // file name
  uint64_t position = 0;    // local header
  uint64_t packed = 0;      // compressed size
  uint64_t size = 0;        // size unpacked
  uint32_t crc = 0;
  uint16_t method = 0;
  uint16_t flags = 0;
  bool zip64 = false;       // sizes or position only in a ZIP64 field
};

// Whether the first bytes of a file (TOVIX_LOOK_BYTES, zero-filled) look like an archive: a
// local header at the start, or an end record whose central directory lies before it.
bool ZipSignature(const BYTE* look, size_t n);

// Where a file that starts with look (an executable stub, say) keeps an archive at its end:
// true when the last bytes (tail, the file's final tailSize bytes of fileSize) hold a plausible
// end record.
bool ZipTailSignature(const BYTE* tail, size_t tailSize, uint64_t fileSize);

// The members of the archive, in the order of its central directory; directories and members
// whose names do not fit the interface's records are left out. 0, or an error code.
int ZipList(ZipReader& in, ZipAnsiName ansi, std::vector<ZipMember>* out);

// The member named (folders separated by '\' or '/'; an exact match first, then letters in either
// case). 0 and *found true when it is there.
int ZipFind(ZipReader& in, ZipAnsiName ansi, const char* member, ZipMember* out, bool* found);

// Fills an interface record from a member.
void ZipFillEntry(const ZipMember& m, ArchiveEntry* rec);

// The member whose local header is at position, unpacked into a new movable block (*out), the
// CRC checked. progress(ctx, done, total) is called as it goes (may be null); nonzero stops
// with TOVIX_ERR_ABORTED. Nothing stays allocated on failure.
struct ZipProgress {
  int (*fn)(void* ctx, int done, int total);
  void* ctx;
};
// With kept, the directory is taken from it when it was read from the same bytes, else read and
// kept there.
int ZipExtract(ZipReader& in, uint64_t position, const ZipProgress* progress, HGLOBAL* out,
               ZipDirectory* kept = nullptr);

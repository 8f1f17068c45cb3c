// The portable half of the extractor for LZH, 7z, RAR, TAR (plain, gzip, bzip2, xz), CAB and
// ISO 9660 archives, on libarchive. The Windows half (LibArchivePlugin.cpp) only reads files and
// converts names. Tested and fuzzed on the host.
//
// A member's position is its place among the archive's headers (directories counted), so that
// every format, also those whose members lie in one compressed stream, names its members the
// same way. Reading is forward only: a session keeps the reader between calls and, for archives
// whose members cannot be reached without unpacking what lies before them (7z, RAR, compressed
// TAR), keeps the members it unpacked on the way, so that opening every member costs one pass
// in any order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveBytes.h"
#include "tovixplg.h"

// Largest member unpacked; a member that declares more gets TOVIX_ERR_NOTSUPPORTED.
constexpr uint64_t kLibArcMaxMember = 1ull << 30;
// Archives with more headers than this are not listed (TOVIX_ERR_NOTSUPPORTED).
constexpr uint32_t kLibArcMaxHeaders = 100000;
// Members unpacked on the way to another one and kept for the next calls, at most this much.
constexpr uint64_t kLibArcKeptBytes = 256ull << 20;

struct LibArcMember {
  std::string path;  // folder inside the archive with '\' separators and a final '\'; "" at the top
  std::string name;  // file name
  uint32_t position = 0;  // place among the archive's headers
  uint64_t size = 0;      // unpacked, as declared (0 when the format does not say)
  char method[6] = {};    // "-lh5-", "7z", "rar", "rar5", "tar", "tgz", "tbz", "txz", "cab", "iso"
};

struct LibArcProgress {
  int (*fn)(void* ctx, int done, int total);  // nonzero stops with TOVIX_ERR_ABORTED
  void* ctx;
};

// An archive image in memory whose identity is its content, so that a session keeps what it
// read of it while the same bytes are handed over again (at another address, too).
class LibArcMemoryReader : public MemoryArchiveReader {
 public:
  using MemoryArchiveReader::MemoryArchiveReader;
  std::string Identity() const override;
};

// What the first bytes of a file (TOVIX_LOOK_BYTES, zero-filled) say: the signature of a 7z,
// RAR, CAB or LZH archive or a TAR header, also at the start of a compressed stream, are ours;
// a gzip, bzip2 or xz stream whose first bytes do not unpack far enough (libarchive unpacks
// whole blocks) is known only from the whole file (LibArcHoldsTar).
enum { kLibArcOther, kLibArcOurs, kLibArcCompressed };
int LibArcSignature(const BYTE* look, size_t n);
// Whether the bytes, unpacked, start with a TAR header.
bool LibArcHoldsTar(ArchiveReader& in);
// Whether the bytes hold an ISO 9660 volume (its descriptor lies past the look bytes).
bool LibArcIsoSignature(ArchiveReader& in);

// A member name as the program gets it: '/' and '\' both separate folders; empty, "." and ".."
// folders and a drive are dropped, so that no name reaches outside the archive. False when
// nothing is left or the name does not fit the interface's records.
bool LibArcSplitName(const std::string& stored, std::string* path, std::string* name);

// The listing, the look-up by name and the extraction of members, keeping what it read of an
// archive between calls while the reader names the same bytes (ArchiveReader::Identity). Results
// beyond the interface's: encrypted members, unknown methods and members larger than
// kLibArcMaxMember give TOVIX_ERR_NOTSUPPORTED (-1), damaged data TOVIX_ERR_BROKENFILE.
class LibArcSession {
 public:
  LibArcSession();
  ~LibArcSession();
  LibArcSession(const LibArcSession&) = delete;
  LibArcSession& operator=(const LibArcSession&) = delete;

  // The regular files of the archive in its order; directories, links and names that cannot be
  // handed over are left out. 0, or an error code.
  int List(ArchiveReader& in, AnsiName ansi, const std::vector<LibArcMember>** out);
  // The member named (folders separated by '\' or '/'; an exact match first, then letters in
  // either case); *out is null when it is not there.
  int Find(ArchiveReader& in, AnsiName ansi, const char* member, const LibArcMember** out);
  // The member at position unpacked into a new movable block (*out), checked against its
  // declared size. Nothing stays allocated on failure.
  int Extract(ArchiveReader& in, uint32_t position, const LibArcProgress* progress, HGLOBAL* out);
  // Forgets the archive.
  void Clear();

  struct Reader;  // libarchive's reading state over an ArchiveReader

 private:
  void Take(ArchiveReader& in);
  int Walk(ArchiveReader& in, uint32_t position, bool keepPassed, const LibArcProgress* progress, HGLOBAL* out);

  std::string identity_;  // of the bytes kept; empty: nothing is kept past a call
  bool listed_ = false;
  std::vector<LibArcMember> members_;
  std::unique_ptr<Reader> reader_;  // open, with the next header at reader_->next
  std::map<uint32_t, HGLOBAL> kept_;  // members unpacked on the way, by position
  uint64_t keptBytes_ = 0;
};

// Fills an interface record from a member.
void LibArcFillEntry(const LibArcMember& m, ArchiveEntry* rec);

// An archive image in memory is handed to GetFile from a member's position on (the image's start
// plus the position): the position it names in the image last listed or searched, when the
// bytes given end where that image ends. False when they do not belong to it.
bool LibArcPositionIn(const BYTE* image, size_t imageSize, const BYTE* buf, size_t len, uint32_t* position);

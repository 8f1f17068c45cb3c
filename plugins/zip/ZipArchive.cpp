// ZIP container reading and member extraction (see ZipArchive.h).
#include "ZipArchive.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "GlobalMemory.h"

namespace {
// The signatures are written as Get32 returns them, low byte first in the file: 0x04034b50 is the
// bytes 50 4b 03 04.
constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr uint32_t kZip64LocatorSig = 0x07064b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xFFFF;
constexpr uint16_t kFlagEncrypted = 1 << 0;
constexpr uint16_t kFlagDescriptor = 1 << 3;
constexpr uint16_t kFlagStrongEncryption = 1 << 6;
constexpr uint16_t kFlagUtf8 = 1 << 11;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
// Deflate cannot make more than about 1032 bytes of one; more claimed is a broken header.
constexpr uint64_t kMaxInflateRatio = 1032;
// Packed data is read in pieces of 256 KiB; output and progress go in steps of four times that, 1
// MiB.
constexpr size_t kChunk = 1 << 18;
constexpr uint32_t kMaxText = sizeof(ArchiveEntry{}.path) - 1;
// Directories larger than this are read again for each member rather than kept.
constexpr size_t kMaxKept = 16u << 20;

uint16_t Get16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift, since a 16-bit value would be promoted to a signed
// int and could run into its sign bit.
uint32_t Get32(const BYTE* p) { return Get16(p) | static_cast<uint32_t>(Get16(p + 2)) << 16; }
uint64_t Get64(const BYTE* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }

struct End {
  uint64_t at = 0;  // of the end record, in the buffer's coordinates
  uint16_t disk = 0, cdDisk = 0, entriesHere = 0, entries = 0;
  uint32_t cdSize = 0, cdOffset = 0;
};

// The last end record in buf whose comment fits in what follows it.
bool FindEnd(const BYTE* buf, size_t n, End* e) {
  if (n < kEndSize) return false;
  // Searches backwards, so a later record wins. The test comes before the decrement, which lets
  // the unsigned index reach 0 and stop there: with n = 22 only p = 0 is tried.
  for (size_t p = n - kEndSize + 1; p-- > 0;) {
    if (Get32(buf + p) != kEndSig || p + kEndSize + Get16(buf + p + 20) > n) continue;
    e->at = p;
    e->disk = Get16(buf + p + 4);
    e->cdDisk = Get16(buf + p + 6);
    e->entriesHere = Get16(buf + p + 8);
    e->entries = Get16(buf + p + 10);
    e->cdSize = Get32(buf + p + 12);
    e->cdOffset = Get32(buf + p + 16);
    return true;
  }
  return false;
}

// An end record that belongs to a one-disk archive whose directory ends at the record.
bool Plausible(const End& e, const BYTE* buf) {
  // cdSize <= at must hold before the last line steps back from the record to the directory's
  // start, which therefore has to lie within buf too.
  if (e.disk || e.cdDisk || e.entriesHere != e.entries || e.cdSize > e.at) return false;
  if (e.entries == 0) return e.cdSize == 0;
  return e.cdSize >= kCentralSize * e.entries && Get32(buf + e.at - e.cdSize) == kCentralSig;
}

// One record of the central directory as it stands.
struct Central {
  // The name points into the directory's bytes, so a record is usable only as long as the
  // Directory it was read from is unchanged.
  uint16_t flags, method;
  uint32_t crc, externalAttrs;
  uint64_t packed, size, local;
  bool zip64;
  const BYTE* name;
  size_t nameLen;
};

using Directory = ZipDirectory;

// Reads the central directory. Archives whose directory does not end at the end record (self-
// extracting ones, data put in front) are read from where the directory really lies.
int ReadDirectory(ZipReader& in, Directory* d) {
  const uint64_t size = in.Size();
  // The end record is 22 bytes plus a comment of up to 65535, so the last 65557 bytes are enough
  // to find it.
  const size_t tailLen = static_cast<size_t>(std::min<uint64_t>(size, kEndSize + kMaxComment));
  std::vector<BYTE> tail(tailLen);
  if (tailLen < kEndSize || !in.Read(size - tailLen, tail.data(), tailLen)) return TOVIX_ERR_BROKENFILE;
  End e;
  if (!FindEnd(tail.data(), tailLen, &e)) return TOVIX_ERR_BROKENFILE;
  // From tail to file coordinates: in a file of 100000 bytes the tail starts at 34443, and a
  // record at 65535 in it lies at 99978.
  const uint64_t endAt = size - tailLen + e.at;
  if (endAt >= 20) {
    // A ZIP64 locator is 20 bytes long and stands directly before the end record; an archive that
    // has one is refused as a whole.
    BYTE loc[4];
    if (in.Read(endAt - 20, loc, 4) && Get32(loc) == kZip64LocatorSig) return TOVIX_ERR_NOTSUPPORTED;
  }
  if (e.disk || e.cdDisk || e.entriesHere != e.entries) return TOVIX_ERR_NOTSUPPORTED;  // spanned
  // Both limits come before the resize below, so the memory asked for never exceeds the part of
  // the file in front of the end record.
  if (e.cdSize > endAt || e.cdSize < static_cast<uint64_t>(e.entries) * kCentralSize)
    return TOVIX_ERR_BROKENFILE;
  const uint64_t cdAt = endAt - e.cdSize;
  d->bytes.resize(e.cdSize);
  if (e.cdSize && !in.Read(cdAt, d->bytes.data(), e.cdSize)) return TOVIX_ERR_BROKENFILE;
  // How far the data was moved from where its offsets say. With 1000 bytes put in front, a
  // directory recorded at 5000 is found at 6000, and the shift of 1000 is added to each local
  // offset later.
  d->shift = static_cast<int64_t>(cdAt) - static_cast<int64_t>(e.cdOffset);
  d->entries = e.entries;
  return TOVIX_OK;
}

// The sizes and offset a ZIP64 extra field carries for the 32-bit fields that are full.
void ReadZip64Extra(const BYTE* extra, size_t n, Central* c) {
  for (size_t p = 0; p + 4 <= n;) {
    const uint16_t id = Get16(extra + p), len = Get16(extra + p + 2);
    if (p + 4 + len > n) return;
    if (id == 1) {
      const BYTE* f = extra + p + 4;
      const BYTE* end = f + len;
      // The extra field holds values only for the fields that are full, in this fixed order. If
      // just packed is full, its value is the first 8 bytes, so f must not advance for a field
      // that is skipped.
      for (uint64_t* v : {&c->size, &c->packed, &c->local}) {
        if (*v != 0xFFFFFFFFu) continue;
        if (f + 8 > end) return;
        *v = Get64(f);
        f += 8;
      }
      return;
    }
    p += 4 + len;
  }
}

// Calls each(central) for every record; false from it stops the walk.
template <typename Each>
int WalkDirectory(const Directory& d, Each each) {
  // The result is TOVIX_OK when each stops the walk early; only a walk to the end compares the
  // number of records with the one in the end record.
  const BYTE* p = d.bytes.data();
  const size_t n = d.bytes.size();
  size_t at = 0;
  unsigned count = 0;
  while (at < n) {
    if (n - at < kCentralSize || Get32(p + at) != kCentralSig) return TOVIX_ERR_BROKENFILE;
    const BYTE* r = p + at;
    const size_t nameLen = Get16(r + 28), extraLen = Get16(r + 30), commentLen = Get16(r + 32);
    // The three lengths are checked against what is left before each sees the record, so its name
    // and extra field lie wholly inside the directory.
    if (n - at - kCentralSize < nameLen + extraLen + commentLen) return TOVIX_ERR_BROKENFILE;
    Central c;
    c.flags = Get16(r + 8);
    c.method = Get16(r + 10);
    c.crc = Get32(r + 16);
    c.packed = Get32(r + 20);
    c.size = Get32(r + 24);
    c.externalAttrs = Get32(r + 38);
    c.local = Get32(r + 42);
    // Stays true after the real values are filled in; ZipExtract refuses such members by it, while
    // the list still shows their sizes.
    c.zip64 = c.packed == 0xFFFFFFFFu || c.size == 0xFFFFFFFFu || c.local == 0xFFFFFFFFu;
    if (c.zip64) ReadZip64Extra(r + kCentralSize + nameLen, extraLen, &c);
    c.name = r + kCentralSize;
    c.nameLen = nameLen;
    ++count;
    if (!each(c)) return TOVIX_OK;
    at += kCentralSize + nameLen + extraLen + commentLen;
  }
  return count == d.entries ? TOVIX_OK : TOVIX_ERR_BROKENFILE;
}

// The name the program sees: as stored, or a UTF-8 name in the ANSI code page when it fits there.
std::string NameOf(const Central& c, ZipAnsiName ansi) {
  std::string stored(reinterpret_cast<const char*>(c.name), c.nameLen);
  return c.flags & kFlagUtf8 ? AnsiOrStored(stored, ansi) : stored;
}

// The member a record describes; false for directories and names that cannot be handed over.
bool MemberOf(const Central& c, int64_t shift, ZipAnsiName ansi, ZipMember* m) {
  std::string full = NameOf(c, ansi);
  // A zero inside a name would cut it short in the entry's text fields. A trailing backslash means
  // a directory only together with the directory attribute, 0x10.
  if (full.empty() || full.find('\0') != std::string::npos || full.back() == '/' ||
      (full.back() == '\\' && (c.externalAttrs & 0x10)))
    return false;
  const size_t slash = full.rfind('/');
  // "docs/img/a.png" becomes the path "docs\img\" and the name "a.png". The path keeps its last
  // backslash, so path + name is the full name again, as ZipFind compares it.
  m->path = slash == std::string::npos ? std::string() : full.substr(0, slash + 1);
  std::replace(m->path.begin(), m->path.end(), '/', '\\');
  m->name = full.substr(slash == std::string::npos ? 0 : slash + 1);
  if (m->path.size() > kMaxText || m->name.size() > kMaxText) return false;
  const int64_t position = static_cast<int64_t>(c.local) + shift;
  // The position is handed out as a 32-bit field and is what ZipExtract finds the member by, so
  // one that does not fit cannot be listed.
  if (position < 0 || position > 0xFFFFFFFFll) return false;
  m->position = static_cast<uint64_t>(position);
  m->packed = c.packed;
  m->size = c.size;
  m->crc = c.crc;
  m->method = c.method;
  m->flags = c.flags;
  m->zip64 = c.zip64;
  return true;
}

// A nonzero answer from the callback means stop and becomes TOVIX_ERR_ABORTED, which the callers
// pass straight on. Without a callback the work simply continues.
int Report(const ZipProgress* progress, uint64_t done, uint64_t total) {
  if (!progress || !progress->fn) return TOVIX_OK;
  return progress->fn(progress->ctx, static_cast<int>(done), static_cast<int>(total)) ? TOVIX_ERR_ABORTED
                                                                                       : TOVIX_OK;
}

// Copies in steps of 1 MiB, so that progress is told and an abort noticed between them. An empty
// member reads nothing and succeeds.
int Unstore(ZipReader& in, uint64_t at, const Central& c, const ZipProgress* progress, BYTE* out) {
  if (c.packed != c.size) return TOVIX_ERR_BROKENFILE;
  for (uint64_t done = 0; done < c.size;) {
    const size_t step = static_cast<size_t>(std::min<uint64_t>(c.size - done, 4 * kChunk));
    if (!in.Read(at + done, out + done, step)) return TOVIX_ERR_BROKENFILE;
    done += step;
    if (int rc = Report(progress, done, c.size)) return rc;
  }
  return TOVIX_OK;
}

// Owns one zlib stream and ends it on every way out of Inflate. A copy would end the same zlib
// state twice, hence no copying.
class Inflater {
 public:
  // Negative window bits select raw deflate: a ZIP member has neither the zlib header nor its
  // checksum.
  Inflater() { ok_ = inflateInit2(&z_, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok_) inflateEnd(&z_);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  bool Ok() const { return ok_; }
  z_stream* operator->() { return &z_; }
  z_stream* get() { return &z_; }

 private:
  z_stream z_{};
  bool ok_;
};

int Inflate(ZipReader& in, uint64_t at, const Central& c, const ZipProgress* progress, BYTE* out) {
  Inflater z;
  if (!z.Ok()) return TOVIX_ERR_MEMORYEMPTY;
  // The extra byte keeps the vector from being empty when packed is 0, so data() can still be
  // used.
  std::vector<BYTE> chunk(static_cast<size_t>(std::min<uint64_t>(c.packed, kChunk)) + 1);
  BYTE beyond = 0;  // where output past the declared size would go
  uint64_t read = 0, reported = 0;
  // Output is offered only up to the declared size, then a single byte in beyond. That lets
  // inflate reach the end mark of a correct stream, while a longer one shows itself by total_out
  // passing c.size, without a write outside the block.
  z->next_out = c.size ? out : &beyond;
  z->avail_out = c.size ? static_cast<uInt>(std::min<uint64_t>(c.size, 4 * kChunk)) : 1;
  for (;;) {
    if (z->avail_in == 0 && read < c.packed) {
      const size_t step = static_cast<size_t>(std::min<uint64_t>(c.packed - read, kChunk));
      if (!in.Read(at + read, chunk.data(), step)) return TOVIX_ERR_BROKENFILE;
      read += step;
      z->next_in = chunk.data();
      z->avail_in = static_cast<uInt>(step);
    }
    const int ret = inflate(z.get(), Z_NO_FLUSH);
    const uint64_t done = z->total_out;
    if (done > c.size) return TOVIX_ERR_BROKENFILE;  // more than the member's size
    if (ret == Z_STREAM_END) {
      if (done != c.size) return TOVIX_ERR_BROKENFILE;
      // Skips a second report of the same count; an empty member therefore makes no report here.
      return reported == done ? TOVIX_OK : Report(progress, done, c.size);
    }
    if (ret == Z_MEM_ERROR) return TOVIX_ERR_MEMORYEMPTY;
    // Z_BUF_ERROR only says that this call could not advance, which is harmless while input
    // remains. With all of it used up the stream is cut short, and going on would loop for ever.
    if (ret != Z_OK && !(ret == Z_BUF_ERROR && (z->avail_in || read < c.packed))) return TOVIX_ERR_BROKENFILE;
    // The next window starts where the last one ended. A member of 2.5 MiB gets windows of 1, 1
    // and 0.5 MiB, then the one byte of beyond.
    if (z->avail_out == 0) {
      if (done < c.size) {
        z->next_out = out + done;
        z->avail_out = static_cast<uInt>(std::min<uint64_t>(c.size - done, 4 * kChunk));
      } else {
        z->next_out = &beyond;
        z->avail_out = 1;
      }
    }
    if (done - reported >= 4 * kChunk) {
      reported = done;
      if (int rc = Report(progress, done, c.size)) return rc;
    }
  }
}
}  // namespace

bool ZipSignature(const BYTE* look, size_t n) {
  // A local header at the very start is enough. Otherwise, as for an empty archive, a plausible
  // end record has to be among the bytes given, together with its whole directory.
  if (n >= 4 && Get32(look) == kLocalSig) return true;
  End e;
  return FindEnd(look, n, &e) && Plausible(e, look);
}

bool ZipTailSignature(const BYTE* tail, size_t tailSize, uint64_t fileSize) {
  End e;
  // The first test keeps fileSize - tailSize from wrapping, and Plausible has shown that cdSize is
  // not above at. For a file of 10000, a tail of 4000, at = 3978 and cdSize = 500, the directory
  // starts at 9478, the highest cdOffset accepted.
  if (tailSize > fileSize || !FindEnd(tail, tailSize, &e) || !Plausible(e, tail)) return false;
  // The directory cannot claim to start past the bytes in front of it.
  return e.cdOffset <= fileSize - tailSize + e.at - e.cdSize;
}

int ZipList(ZipReader& in, ZipAnsiName ansi, std::vector<ZipMember>* out) {
  Directory d;
  if (int rc = ReadDirectory(in, &d)) return rc;
  std::vector<ZipMember> members;
  int rc = WalkDirectory(d, [&](const Central& c) {
    ZipMember m;
    // Directories and names that cannot be handed over are left out without an error; the walk
    // still goes on to the end, so the record count is checked.
    if (MemberOf(c, d.shift, ansi, &m)) members.push_back(std::move(m));
    return true;
  });
  if (rc) return rc;
  // Swapped in only after a complete walk, so a failure leaves the caller's list as it was.
  out->swap(members);
  return TOVIX_OK;
}

int ZipFind(ZipReader& in, ZipAnsiName ansi, const char* member, ZipMember* out, bool* found) {
  *found = false;
  std::vector<ZipMember> members;
  if (int rc = ZipList(in, ansi, &members)) return rc;
  const std::string want = member ? member : "";
  // The whole list is tried with fold false before fold true, so a match of the first kind wins
  // even over an earlier member that matches only by the second. Finding none is no error: the
  // result is TOVIX_OK with *found false.
  for (bool fold : {false, true}) {
    for (const ZipMember& m : members) {
      if (ArchiveSameName(m.path + m.name, want, fold)) {
        *out = m;
        *found = true;
        return TOVIX_OK;
      }
    }
  }
  return TOVIX_OK;
}

void ZipFillEntry(const ZipMember& m, ArchiveEntry* rec) {
  // The zeros also end the texts: the copies below write no terminator and stop at kMaxText
  // characters.
  std::memset(rec, 0, sizeof *rec);
  const char* method = m.method == kStored ? "store" : m.method == kDeflated ? "defl" : nullptr;
  if (method) {
    std::strcpy(rec->method, method);
  } else {
    // Other methods are shown by number, so method 12 reads "m12".
    rec->method[0] = 'm';
    std::string n = std::to_string(m.method);
    std::memcpy(rec->method + 1, n.data(), n.size());  // at most 5 digits
  }
  rec->position = static_cast<DWORD>(m.position);
  std::memcpy(rec->own1, &m.crc, 4);
  // A larger ZIP64 size is shown as the highest 32-bit value rather than its low bits.
  rec->size = static_cast<DWORD>(std::min<uint64_t>(m.size, 0xFFFFFFFFu));
  rec->own2[0] = static_cast<BYTE>(m.flags);
  rec->own2[1] = static_cast<BYTE>(m.flags >> 8);
  std::memcpy(rec->path, m.path.data(), std::min<size_t>(m.path.size(), kMaxText));
  std::memcpy(rec->filename, m.name.data(), std::min<size_t>(m.name.size(), kMaxText));
}

int ZipExtract(ZipReader& in, uint64_t position, const ZipProgress* progress, HGLOBAL* out, ZipDirectory* kept) {
  // An empty identity means nothing can be kept. It is also empty when kept is null, so the tests
  // below reach kept->identity only when kept is there.
  const std::string identity = kept ? in.Identity() : std::string();
  Directory read;
  if (identity.empty() || kept->identity != identity) {
    // Emptied before reading, so a failed read does not leave another archive's directory behind.
    if (kept) *kept = Directory();
    if (int rc = ReadDirectory(in, &read)) return rc;
    if (!identity.empty() && read.bytes.size() <= kMaxKept) {
      *kept = std::move(read);
      kept->identity = identity;
    }
  }
  // kept has an identity here only if it matched or was just filled. In the other cases, a
  // directory above kMaxKept among them, read still holds the bytes.
  const Directory& d = kept && !kept->identity.empty() ? *kept : read;
  Central c{};
  bool found = false;
  int rc = WalkDirectory(d, [&](const Central& r) {
    // The same sum as in MemberOf, so a position from the list leads back to its record. If two
    // records share a position, the first is taken.
    if (static_cast<int64_t>(r.local) + d.shift != static_cast<int64_t>(position)) return true;
    c = r;
    found = true;
    return false;
  });
  if (rc) return rc;
  if (!found) return TOVIX_ERR_BROKENFILE;
  if ((c.flags & (kFlagEncrypted | kFlagStrongEncryption)) || c.zip64 ||
      (c.method != kStored && c.method != kDeflated) || c.size > kZipMaxMember)
    return TOVIX_ERR_NOTSUPPORTED;

  BYTE local[kLocalSize];
  if (!in.Read(position, local, sizeof local) || Get32(local) != kLocalSig) return TOVIX_ERR_BROKENFILE;
  const uint16_t localFlags = Get16(local + 6);
  if (localFlags & (kFlagEncrypted | kFlagStrongEncryption)) return TOVIX_ERR_NOTSUPPORTED;
  // The directory and the local header must name the same method, since the choice of Unstore or
  // Inflate rests on it.
  if (Get16(local + 8) != c.method) return TOVIX_ERR_BROKENFILE;
  if (!(localFlags & kFlagDescriptor) && (Get32(local + 18) == 0xFFFFFFFFu || Get32(local + 22) == 0xFFFFFFFFu))
    return TOVIX_ERR_NOTSUPPORTED;
  // With the descriptor flag the local sizes and CRC are zero; the directory's are used always.
  const uint64_t data = position + kLocalSize + Get16(local + 26) + Get16(local + 28);
  // The data starts after the local header's own name and extra field, whose lengths need not be
  // those in the directory. Testing data first keeps the subtraction from wrapping.
  if (data > in.Size() || c.packed > in.Size() - data) return TOVIX_ERR_BROKENFILE;
  // Stops an impossible size before memory is asked for: 10 packed bytes may claim at most 10 *
  // 1032 + 64 = 10384.
  if (c.method == kDeflated && c.size > c.packed * kMaxInflateRatio + 64) return TOVIX_ERR_BROKENFILE;

  TGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(c.size)));
  if (!block) return TOVIX_ERR_MEMORYEMPTY;
  // A movable block of 0 bytes has no memory to lock, so an empty member goes on with a null
  // pointer, which neither Unstore nor Inflate then writes to.
  TGlobalLock<BYTE> bytes(c.size ? block.get() : nullptr);
  if (c.size && !bytes) return TOVIX_ERR_MEMORYERROR;
  if (int rc2 = Report(progress, 0, c.size)) return rc2;
  rc = c.method == kStored ? Unstore(in, data, c, progress, bytes.get()) : Inflate(in, data, c, progress, bytes.get());
  if (rc) return rc;
  uLong crc = crc32(0L, Z_NULL, 0);
  for (uint64_t done = 0; done < c.size;) {
    // The length zlib takes is a 32-bit uInt, so the block is summed in pieces of at most 1 GiB.
    const uInt step = static_cast<uInt>(std::min<uint64_t>(c.size - done, 1u << 30));
    crc = crc32(crc, bytes.get() + done, step);
    done += step;
  }
  if (crc != c.crc) return TOVIX_ERR_BROKENFILE;
  // Unlocked before the handle is released to the caller, who gets it only after size and CRC have
  // both matched.
  bytes.Unlock();
  *out = block.Release();
  return TOVIX_OK;
}

// Listing and unpacking through libarchive (see LibArchive.h).
#include "LibArchive.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "GlobalMemory.h"

namespace {
constexpr size_t kBlock = 1 << 18;  // bytes handed to libarchive per read
constexpr size_t kStep = 1 << 20;   // bytes unpacked between progress reports
// A member's block is made at once up to this many times the archive's size (deflate packs at most
// about 1 000 to 1; the rarer better packers grow the block as they unpack).
constexpr uint64_t kPlausibleRatio = 1024;
constexpr size_t kMaxText = sizeof(ArchiveEntry{}.path) - 1;
constexpr int kPassedFailed = 100;  // a member passed on the way to another did not unpack

bool Is(const BYTE* p, const char* s, size_t n) { return std::memcmp(p, s, n) == 0; }

// What an error of libarchive's means to the program: a member it cannot unpack (encrypted, a
// method or filter it does not have) is not supported, anything else is damage. Only reading a
// member's data can meet a method; a header that does not read is damage whatever it says.
int ErrorOf(struct archive* a, bool data) {
  const char* s = archive_error_string(a);
  if (!s) return TOVIX_ERR_BROKENFILE;
  static const char* const kEncrypted[] = {"ncrypt", "assword"};
  static const char* const kMethod[] = {"codec", "compression method", "CAB compression", "filter", "BCJ2"};
  for (const char* r : kEncrypted)
    if (std::strstr(s, r)) return TOVIX_ERR_NOTSUPPORTED;
  if (data)
    for (const char* r : kMethod)
      if (std::strstr(s, r) && (std::strstr(s, "nsupported") || std::strstr(s, "Unknown"))) return TOVIX_ERR_NOTSUPPORTED;
  return TOVIX_ERR_BROKENFILE;
}

int Report(const LibArcProgress* progress, uint64_t done, uint64_t total) {
  if (!progress || !progress->fn) return TOVIX_OK;
  const int d = static_cast<int>(std::min<uint64_t>(done, 0x7FFFFFFF));
  const int t = static_cast<int>(std::min<uint64_t>(total, 0x7FFFFFFF));
  return progress->fn(progress->ctx, d, t) ? TOVIX_ERR_ABORTED : TOVIX_OK;
}

std::string Utf16ToUtf8(const std::u16string& w) {
  std::string out;
  for (size_t i = 0; i < w.size(); ++i) {
    uint32_t c = w[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size() && w[i + 1] >= 0xDC00 && w[i + 1] <= 0xDFFF)
      c = 0x10000 + ((c - 0xD800) << 10) + (w[++i] - 0xDC00);
    else if (c >= 0xD800 && c <= 0xDFFF)
      c = 0xFFFD;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | c >> 6));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | c >> 12));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | c >> 18));
      out.push_back(static_cast<char>(0x80 | (c >> 12 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c >> 6 & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

bool Utf8(const std::string& s) {
  std::u16string ignored;
  return Utf8ToUtf16(reinterpret_cast<const BYTE*>(s.data()), s.size(), &ignored);
}
}  // namespace

// libarchive's reading state over an ArchiveReader: the callbacks read through `in`, which the
// session points at the reader of the current call (the bytes are the same, the object is not).
struct LibArcSession::Reader {
  ArchiveReader* in = nullptr;
  uint64_t at = 0;
  std::vector<BYTE> block;
  struct archive* a = nullptr;
  uint32_t next = 0;  // position of the header the next read returns
  bool solid = false;

  ~Reader() {
    if (a) archive_read_free(a);
  }

  static la_ssize_t ReadCb(struct archive*, void* self, const void** buf) {
    Reader* r = static_cast<Reader*>(self);
    const uint64_t size = r->in->Size();
    const size_t n = static_cast<size_t>(std::min<uint64_t>(kBlock, size - std::min(size, r->at)));
    if (n && !r->in->Read(r->at, r->block.data(), n)) return -1;
    r->at += n;
    *buf = r->block.data();
    return static_cast<la_ssize_t>(n);
  }
  static la_int64_t SeekCb(struct archive*, void* self, la_int64_t offset, int whence) {
    Reader* r = static_cast<Reader*>(self);
    const int64_t size = static_cast<int64_t>(r->in->Size());
    int64_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? static_cast<int64_t>(r->at) + offset : size + offset;
    if (to < 0) return ARCHIVE_FATAL;
    r->at = static_cast<uint64_t>(std::min(to, size));
    return static_cast<la_int64_t>(r->at);
  }
  static la_int64_t SkipCb(struct archive*, void* self, la_int64_t n) {
    Reader* r = static_cast<Reader*>(self);
    const uint64_t left = r->in->Size() - std::min(r->in->Size(), r->at);
    const uint64_t step = n > 0 ? std::min<uint64_t>(static_cast<uint64_t>(n), left) : 0;
    r->at += step;
    return static_cast<la_int64_t>(step);
  }

  // Opens libarchive on the reader's bytes with the formats and filters this extractor reads.
  int Open(ArchiveReader& bytes) {
    in = &bytes;
    block.resize(kBlock);
    a = archive_read_new();
    if (!a) return TOVIX_ERR_MEMORYEMPTY;
    archive_read_support_filter_gzip(a);
    archive_read_support_filter_bzip2(a);
    archive_read_support_filter_xz(a);
    archive_read_support_filter_lzma(a);
    archive_read_support_format_7zip(a);
    archive_read_support_format_rar(a);
    archive_read_support_format_rar5(a);
    archive_read_support_format_tar(a);
    archive_read_support_format_lha(a);
    // LZH names are bytes in the code page of the system that wrote them (Shift-JIS, mostly):
    // read as Latin-1 they come back unchanged (Name).
    archive_read_set_format_option(a, "lha", "hdrcharset", "ISO-8859-1");
    archive_read_support_format_cab(a);
    archive_read_support_format_iso9660(a);
    archive_read_set_read_callback(a, ReadCb);
    archive_read_set_seek_callback(a, SeekCb);
    archive_read_set_skip_callback(a, SkipCb);
    archive_read_set_callback_data(a, this);
    if (archive_read_open1(a) != ARCHIVE_OK) return TOVIX_ERR_UNKNOWNTYPE;
    return TOVIX_OK;
  }

  // The next header; 1 at the end, or an error code.
  int Next(struct archive_entry** e) {
    const int r = archive_read_next_header(a, e);
    if (r == ARCHIVE_EOF) return 1;
    if (r < ARCHIVE_WARN) return next == 0 && archive_format(a) == 0 ? TOVIX_ERR_UNKNOWNTYPE : ErrorOf(a, false);
    if (next == 0) {
      const int base = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
      solid = base == ARCHIVE_FORMAT_7ZIP || base == ARCHIVE_FORMAT_RAR || base == ARCHIVE_FORMAT_RAR_V5 ||
              archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE;
    }
    ++next;
    return TOVIX_OK;
  }

  const char* Method() {
    const int base = archive_format(a) & ARCHIVE_FORMAT_BASE_MASK;
    switch (base) {
      case ARCHIVE_FORMAT_7ZIP: return "7z";
      case ARCHIVE_FORMAT_RAR: return "rar";
      case ARCHIVE_FORMAT_RAR_V5: return "rar5";
      case ARCHIVE_FORMAT_CAB: return "cab";
      case ARCHIVE_FORMAT_ISO9660: return "iso";
      case ARCHIVE_FORMAT_LHA: return "lzh";
      default: break;
    }
    switch (archive_filter_code(a, 0)) {
      case ARCHIVE_FILTER_GZIP: return "tgz";
      case ARCHIVE_FILTER_BZIP2: return "tbz";
      case ARCHIVE_FILTER_XZ: return "txz";
      case ARCHIVE_FILTER_LZMA: return "tlz";
      default: return "tar";
    }
  }

  // The name the program sees. Names stored as bytes (LZH, TAR, RAR 4, CAB, Rock Ridge) pass as
  // they are stored (Shift-JIS, say), UTF-8 among them turned into the ANSI code page; names
  // stored in Unicode (7z, RAR 5, PAX, Joliet) go to the ANSI code page where every character is
  // there, else to UTF-8. False when there is no name.
  //
  // libarchive keeps a name as bytes and as wide characters, turning one into the other through
  // the C library's locale: the "C" locale of a Windows program reads bytes as Latin-1 and
  // writes '?' for what lies beyond it, so the bytes are exact for names stored as bytes and
  // the wide characters for names stored in Unicode.
  bool Name(struct archive_entry* e, AnsiName ansi, std::string* out) {
    const int format = archive_format(a);
    const int base = format & ARCHIVE_FORMAT_BASE_MASK;
    const char* raw = archive_entry_pathname(e);
    const wchar_t* w = archive_entry_pathname_w(e);
    std::u16string wide;
    if (w) {
      for (; *w; ++w) {
        const uint32_t c = static_cast<uint32_t>(*w);
        if (c >= 0x10000 && c <= 0x10FFFF) {
          wide.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
          wide.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
          wide.push_back(static_cast<char16_t>(c <= 0xFFFF ? c : 0xFFFD));
        }
      }
    }
    const bool latin1 = std::all_of(wide.begin(), wide.end(), [](char16_t c) { return c < 0x100; });
    if (base == ARCHIVE_FORMAT_LHA && w && latin1) {  // read as Latin-1 (Open): the stored bytes
      out->assign(wide.begin(), wide.end());
      return true;
    }
    const bool unicode = base == ARCHIVE_FORMAT_7ZIP || base == ARCHIVE_FORMAT_RAR_V5 ||
                         format == ARCHIVE_FORMAT_TAR_PAX_INTERCHANGE || format == ARCHIVE_FORMAT_TAR_PAX_RESTRICTED;
    if (w && (unicode || !latin1 || !raw)) {
      *out = AnsiOrStored(Utf16ToUtf8(wide), ansi);
      return true;
    }
    if (!raw) return false;
    *out = Utf8(raw) ? AnsiOrStored(raw, ansi) : std::string(raw);
    return true;
  }

  // The method an LZH header names ("-lh5-"), read where the header lies.
  bool LhaMethod(char out[6]) {
    if ((archive_format(a) & ARCHIVE_FORMAT_BASE_MASK) != ARCHIVE_FORMAT_LHA ||
        archive_filter_code(a, 0) != ARCHIVE_FILTER_NONE)
      return false;
    BYTE h[7];
    const la_int64_t at = archive_read_header_position(a);
    if (at < 0 || !in->Read(static_cast<uint64_t>(at), h, sizeof h) || h[2] != '-' || h[6] != '-') return false;
    for (int i = 0; i < 5; ++i) {
      if (h[2 + i] < 0x20 || h[2 + i] > 0x7E) return false;
      out[i] = static_cast<char>(h[2 + i]);
    }
    out[5] = 0;
    return true;
  }

  // The current member's data into a new block, checked against its declared size.
  int ReadData(struct archive_entry* e, const LibArcProgress* progress, HGLOBAL* out) {
    if (archive_entry_is_encrypted(e)) return TOVIX_ERR_NOTSUPPORTED;
    const bool known = archive_entry_size_is_set(e);
    const int64_t declared = archive_entry_size(e);
    if (known && declared < 0) return TOVIX_ERR_BROKENFILE;
    if (known && static_cast<uint64_t>(declared) > kLibArcMaxMember) return TOVIX_ERR_NOTSUPPORTED;
    std::vector<BYTE> grown;  // for a member of unknown size
    TGlobalBlock block;
    TGlobalLock<BYTE> bytes;
    uint64_t cap = 0;   // the declared size
    uint64_t room = 0;  // what the block holds so far
    if (known) {
      cap = static_cast<uint64_t>(declared);
      // Room at once for what the archive can plausibly unpack to; past that the block grows as
      // the data comes, so a member that declares a gigabyte in a few bytes of archive costs no
      // gigabyte before its data is seen to be missing.
      room = std::min<uint64_t>(cap, std::max<uint64_t>(kStep, kPlausibleRatio * (in ? in->Size() : 0)));
      block = TGlobalBlock(GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(room)));
      if (!block) return TOVIX_ERR_MEMORYEMPTY;
      if (room) {
        bytes = TGlobalLock<BYTE>(block.get());
        if (!bytes) return TOVIX_ERR_MEMORYERROR;
      }
    }
    if (int rc = Report(progress, 0, cap)) return rc;
    uint64_t done = 0, reported = 0;
    for (;;) {
      BYTE beyond;  // where data past the declared size would go
      BYTE* to = &beyond;
      size_t want = 1;
      if (known && done < cap) {
        if (done == room) {
          room = std::min<uint64_t>(cap, 2 * room);
          bytes.Unlock();
          HGLOBAL bigger = GlobalReAlloc(block.get(), static_cast<size_t>(room), GMEM_MOVEABLE);
          if (!bigger) return TOVIX_ERR_MEMORYEMPTY;
          block.Release();  // the old handle is no longer valid when the block moved
          block = TGlobalBlock(bigger);
          bytes = TGlobalLock<BYTE>(block.get());
          if (!bytes) return TOVIX_ERR_MEMORYERROR;
        }
        to = bytes.get() + done;
        want = static_cast<size_t>(std::min<uint64_t>(room - done, kStep));
      } else if (!known) {
        if (grown.size() > kLibArcMaxMember) return TOVIX_ERR_NOTSUPPORTED;
        grown.resize(static_cast<size_t>(done) + kStep);
        to = grown.data() + done;
        want = kStep;
      }
      const la_ssize_t n = archive_read_data(a, to, want);
      if (n < 0) return ErrorOf(a, true);
      if (n == 0) break;
      if (known && done >= cap) return TOVIX_ERR_BROKENFILE;  // more than it declared
      done += static_cast<uint64_t>(n);
      if (done - reported >= kStep) {
        reported = done;
        if (int rc = Report(progress, done, known ? cap : done)) return rc;
      }
    }
    if (known && done != cap) return TOVIX_ERR_BROKENFILE;
    if (!known) {
      if (done > kLibArcMaxMember) return TOVIX_ERR_NOTSUPPORTED;
      block = TGlobalBlock(GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(done)));
      if (!block) return TOVIX_ERR_MEMORYEMPTY;
      if (done) {
        bytes = TGlobalLock<BYTE>(block.get());
        if (!bytes) return TOVIX_ERR_MEMORYERROR;
        std::memcpy(bytes.get(), grown.data(), static_cast<size_t>(done));
      }
    }
    if (reported != done || done == 0)
      if (int rc = Report(progress, done, done)) return rc;
    bytes.Unlock();
    *out = block.Release();
    return TOVIX_OK;
  }
};

std::string LibArcMemoryReader::Identity() const {
  // FNV-1a over the bytes, eight at a time.
  uint64_t h = 0xcbf29ce484222325ull;
  const BYTE* p = Data();
  const size_t n = static_cast<size_t>(Size());
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = (h ^ w) * 0x100000001b3ull;
  }
  for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ull;
  char id[48];
  std::snprintf(id, sizeof id, "memory:%zx:%016llx", n, static_cast<unsigned long long>(h));
  return id;
}

int LibArcSignature(const BYTE* look, size_t n) {
  if (n < 512) return kLibArcOther;
  if (Is(look, "7z\xBC\xAF\x27\x1C", 6) || Is(look, "Rar!\x1A\x07\x00", 7) || Is(look, "Rar!\x1A\x07\x01\x00", 8) ||
      Is(look, "MSCF\0\0\0\0", 8))
    return kLibArcOurs;
  // LZH: "-lh5-" (or "-lzs-", ...) after the header's size and checksum, a header level of 0 to 2.
  if (look[2] == '-' && look[3] == 'l' && (look[4] == 'h' || look[4] == 'z') && look[6] == '-' && look[20] <= 2)
    return kLibArcOurs;
  MemoryArchiveReader bytes(look, n);
  if (LibArcHoldsTar(bytes)) return kLibArcOurs;
  const bool bz2 = Is(look, "BZh", 3) && look[3] >= '1' && look[3] <= '9' && Is(look + 4, "1AY&SY", 6);
  return bz2 || Is(look, "\x1F\x8B\x08", 3) || Is(look, "\xFD" "7zXZ\0", 6) ? kLibArcCompressed : kLibArcOther;
}

bool LibArcHoldsTar(ArchiveReader& in) {
  LibArcSession::Reader r;
  struct archive_entry* e;
  return r.Open(in) == TOVIX_OK && r.Next(&e) == TOVIX_OK &&
         (archive_format(r.a) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_TAR;
}

bool LibArcIsoSignature(ArchiveReader& in) {
  BYTE d[6];
  return in.Read(0x8000, d, sizeof d) && d[0] == 1 && Is(d + 1, "CD001", 5);
}

bool LibArcSplitName(const std::string& stored, std::string* path, std::string* name) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (size_t i = 0; i <= stored.size(); ++i) {
    if (i < stored.size() && stored[i] != '/' && stored[i] != '\\') continue;
    std::string part = stored.substr(from, i - from);
    from = i + 1;
    if (part.empty() || part == "." || part == "..") continue;
    if (parts.empty() && part.size() == 2 && part[1] == ':') continue;  // a drive
    parts.push_back(std::move(part));
  }
  if (parts.empty()) return false;
  name->swap(parts.back());
  parts.pop_back();
  path->clear();
  for (const std::string& p : parts) *path += p + '\\';
  return path->size() <= kMaxText && name->size() <= kMaxText;
}

LibArcSession::LibArcSession() = default;
LibArcSession::~LibArcSession() { Clear(); }

void LibArcSession::Clear() {
  identity_.clear();
  listed_ = false;
  members_.clear();
  reader_.reset();
  for (auto& k : kept_) GlobalFree(k.second);
  kept_.clear();
  keptBytes_ = 0;
}

void LibArcSession::Take(ArchiveReader& in) {
  std::string id = in.Identity();
  if (id.empty() || id != identity_) {
    Clear();
    identity_ = std::move(id);
  }
  if (reader_) reader_->in = &in;
}

int LibArcSession::List(ArchiveReader& in, AnsiName ansi, const std::vector<LibArcMember>** out) {
  Take(in);
  if (!listed_) {
    Reader r;
    if (int rc = r.Open(in)) return rc;
    std::vector<LibArcMember> members;
    for (;;) {
      struct archive_entry* e;
      const int rc = r.Next(&e);
      if (rc == 1) break;
      if (rc) return rc;
      if (r.next > kLibArcMaxHeaders) return TOVIX_ERR_NOTSUPPORTED;
      if (archive_entry_filetype(e) != AE_IFREG || archive_entry_hardlink(e)) continue;
      std::string stored;
      if (!r.Name(e, ansi, &stored)) continue;
      LibArcMember m;
      if (!LibArcSplitName(stored, &m.path, &m.name)) continue;
      m.position = r.next - 1;
      m.size = archive_entry_size_is_set(e) ? static_cast<uint64_t>(std::max<int64_t>(archive_entry_size(e), 0)) : 0;
      if (!r.LhaMethod(m.method)) std::strcpy(m.method, r.Method());
      members.push_back(std::move(m));
    }
    members_.swap(members);
    listed_ = true;
  }
  *out = &members_;
  const int rc = TOVIX_OK;
  if (identity_.empty()) listed_ = false;  // nothing is kept for bytes without a name
  return rc;
}

int LibArcSession::Find(ArchiveReader& in, AnsiName ansi, const char* member, const LibArcMember** out) {
  *out = nullptr;
  const std::vector<LibArcMember>* members;
  if (int rc = List(in, ansi, &members)) return rc;
  const std::string want = member ? member : "";
  for (bool fold : {false, true}) {
    for (const LibArcMember& m : *members) {
      if (ArchiveSameName(m.path + m.name, want, fold)) {
        *out = &m;
        return TOVIX_OK;
      }
    }
  }
  return TOVIX_OK;
}

int LibArcSession::Extract(ArchiveReader& in, uint32_t position, const LibArcProgress* progress, HGLOBAL* out) {
  Take(in);
  auto k = kept_.find(position);
  if (k != kept_.end()) {
    const SIZE_T n = GlobalSize(k->second);
    if (int rc = Report(progress, n, n)) return rc;
    *out = k->second;
    keptBytes_ -= n;
    kept_.erase(k);
    return TOVIX_OK;
  }
  int rc = Walk(in, position, true, progress, out);
  if (rc == kPassedFailed) {  // a member on the way did not unpack: the one asked for may
    reader_.reset();
    rc = Walk(in, position, false, progress, out);
  }
  if (rc || identity_.empty()) reader_.reset();  // a failed read leaves libarchive's state unusable
  return rc;
}

int LibArcSession::Walk(ArchiveReader& in, uint32_t position, bool keepPassed, const LibArcProgress* progress,
                        HGLOBAL* out) {
  if (reader_ && reader_->next > position) reader_.reset();
  if (!reader_) {
    reader_ = std::make_unique<Reader>();
    if (int rc = reader_->Open(in)) return rc;
  }
  for (;;) {
    struct archive_entry* e;
    const int rc = reader_->Next(&e);
    if (rc == 1) return TOVIX_ERR_BROKENFILE;  // no member there
    if (rc) return rc;
    const uint32_t at = reader_->next - 1;
    const bool file = archive_entry_filetype(e) == AE_IFREG && !archive_entry_hardlink(e);
    if (at == position) return file ? reader_->ReadData(e, progress, out) : TOVIX_ERR_BROKENFILE;
    // Passed on the way: where reaching a member unpacks all that lies before it anyway, the
    // members passed are kept for the calls that follow (the program opens every member of an
    // archive from the last one back), the ones nearest the member asked for first.
    if (!keepPassed || !file || !reader_->solid || identity_.empty() || !archive_entry_size_is_set(e) ||
        archive_entry_is_encrypted(e) || kept_.count(at))
      continue;
    const int64_t size = archive_entry_size(e);
    if (size < 0 || static_cast<uint64_t>(size) > kLibArcKeptBytes) continue;
    HGLOBAL h = nullptr;
    if (reader_->ReadData(e, nullptr, &h)) return kPassedFailed;
    keptBytes_ += static_cast<uint64_t>(size);
    kept_[at] = h;
    while (keptBytes_ > kLibArcKeptBytes) {
      keptBytes_ -= GlobalSize(kept_.begin()->second);
      GlobalFree(kept_.begin()->second);
      kept_.erase(kept_.begin());
    }
  }
}

void LibArcFillEntry(const LibArcMember& m, ArchiveEntry* rec) {
  std::memset(rec, 0, sizeof *rec);
  std::memcpy(rec->method, m.method, sizeof rec->method - 1);
  rec->position = m.position;
  rec->size = static_cast<DWORD>(std::min<uint64_t>(m.size, 0xFFFFFFFFu));
  std::memcpy(rec->path, m.path.data(), std::min<size_t>(m.path.size(), kMaxText));
  std::memcpy(rec->filename, m.name.data(), std::min<size_t>(m.name.size(), kMaxText));
}

bool LibArcPositionIn(const BYTE* image, size_t imageSize, const BYTE* buf, size_t len, uint32_t* position) {
  if (!image || !buf || buf < image || buf > image + imageSize) return false;
  const size_t at = static_cast<size_t>(buf - image);
  if (len != imageSize - at || at > 0xFFFFFFFFu) return false;
  *position = static_cast<uint32_t>(at);
  return true;
}

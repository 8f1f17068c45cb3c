// The ZIP archive extractor: lists and unpacks stored and deflated members of ZIP files, also
// of self-extracting ones. Files are read where they lie, never whole; the container work is in
// ZipArchive.cpp.
#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "GlobalMemory.h"
#include "ZipArchive.h"
#include "PluginInput.h"
#include "tovixplg.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {
class FileReader : public ZipReader {
 public:
  explicit FileReader(LPCSTR path)
      : path_(path), f_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER n;
    if (f_ != INVALID_HANDLE_VALUE && GetFileSizeEx(f_, &n)) size_ = static_cast<uint64_t>(n.QuadPart);
  }
  ~FileReader() override {
    if (f_ != INVALID_HANDLE_VALUE) CloseHandle(f_);
  }
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;
  bool Open() const { return f_ != INVALID_HANDLE_VALUE; }
  // The path as given, the size and the time of the last write (the volume's serial number would
  // cost Wine a look at the device on every call).
  std::string Identity() const override {
    FILETIME written;
    if (!GetFileTime(f_, nullptr, nullptr, &written)) return {};
    char id[64];
    wsprintfA(id, ":%08lx%08lx:%08lx%08lx", static_cast<unsigned long>(size_ >> 32),
              static_cast<unsigned long>(size_ & 0xFFFFFFFFu), written.dwHighDateTime, written.dwLowDateTime);
    return path_ + id;
  }
  uint64_t Size() const override { return size_; }
  bool Read(uint64_t offset, void* out, size_t n) override {
    if (offset > size_ || n > size_ - offset) return false;
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(offset);
    if (!SetFilePointerEx(f_, at, nullptr, FILE_BEGIN)) return false;
    BYTE* p = static_cast<BYTE*>(out);
    while (n) {
      DWORD got = 0;
      const DWORD want = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
      if (!ReadFile(f_, p, want, &got, nullptr) || got == 0) return false;
      p += got;
      n -= got;
    }
    return true;
  }

 private:
  std::string path_;
  HANDLE f_;
  uint64_t size_ = 0;
};

bool Ansi(const std::u16string& name, std::string* out) {
  const wchar_t* w = reinterpret_cast<const wchar_t*>(name.c_str());
  const int wn = static_cast<int>(name.size());
  BOOL lossy = FALSE;
  int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, wn, nullptr, 0, nullptr, &lossy);
  if (n <= 0 || lossy) return false;
  out->assign(static_cast<size_t>(n), '\0');
  n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w, wn, &(*out)[0], n, nullptr, &lossy);
  return n > 0 && !lossy;
}

struct Callback {
  ProgressCallback cb;
  LONG_PTR data;
};

int Forward(void* ctx, int done, int total) {
  const Callback* c = static_cast<const Callback*>(ctx);
  return c->cb(done, total, c->data);
}

// The records of GetArchiveInfo: one per member, then one whose first byte is 0.
HGLOBAL EntryList(const std::vector<ZipMember>& members) {
  TGlobalBlock h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (members.size() + 1) * sizeof(ArchiveEntry)));
  {
    TGlobalLock<ArchiveEntry> rec(h.get());
    if (!rec) return nullptr;
    ArchiveEntry* next = rec.get();
    for (const ZipMember& m : members) ZipFillEntry(m, next++);
  }
  return h.Release();
}

template <typename Work>
int WithReader(LPCSTR buf, LONG len, bool memory, Work work) {
  if (!buf) return TOVIX_ERR_READERROR;
  if (memory) {
    ZipMemoryReader in(buf, len > 0 ? static_cast<size_t>(len) : 0);
    return work(in);
  }
  // A file is read from its start whatever the offset: the archive finds its own data.
  FileReader in(buf);
  if (!in.Open()) return TOVIX_ERR_READERROR;
  return work(in);
}
}  // namespace

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  static const char* const kTexts[] = {TOVIX_KIND_ARCHIVE, "ZIP archive extractor (zlib " ZLIB_VERSION ")",
                                       "*.zip", "ZIP archives"};
  if (index < 0 || index >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return 0;
  return PluginInfoText(kTexts[index], out, outlen);
}

EXPORT int WINAPI IsSupported(LPCSTR name, void* data) {
  if (!data) return 0;
  const BYTE* look = static_cast<const BYTE*>(data);
  if (ZipSignature(look, TOVIX_LOOK_BYTES)) return 1;
  // A self-extracting archive is a program with the archive at its end: its file is looked at,
  // when it is the file whose first bytes were given.
  if (!name || look[0] != 'M' || look[1] != 'Z') return 0;
  FileReader in(name);
  if (!in.Open() || in.Size() < TOVIX_LOOK_BYTES) return 0;
  BYTE start[TOVIX_LOOK_BYTES];
  if (!in.Read(0, start, sizeof start) || memcmp(start, look, sizeof start) != 0) return 0;
  const size_t tailSize = static_cast<size_t>(in.Size() < 0x10000 + 22 ? in.Size() : 0x10000 + 22);
  std::vector<BYTE> tail(tailSize);
  return in.Read(in.Size() - tailSize, tail.data(), tailSize) && ZipTailSignature(tail.data(), tailSize, in.Size());
}

EXPORT int WINAPI GetArchiveInfo(LPCSTR buf, LONG len, UINT flag, HGLOBAL* list) {
  if (!list) return TOVIX_ERR_INTERNAL;
  return WithReader(buf, len, flag & TOVIX_FROM_MEMORY, [&](ZipReader& in) {
    std::vector<ZipMember> members;
    if (int rc = ZipList(in, Ansi, &members)) return rc;
    HGLOBAL h = EntryList(members);
    if (!h) return TOVIX_ERR_MEMORYEMPTY;
    *list = h;
    return TOVIX_OK;
  });
}

EXPORT int WINAPI GetFileInfo(LPCSTR buf, LONG len, LPCSTR member, UINT flag, ArchiveEntry* rec) {
  if (!rec || !member) return TOVIX_ERR_INTERNAL;
  return WithReader(buf, len, flag & TOVIX_FROM_MEMORY, [&](ZipReader& in) {
    ZipMember m;
    bool found = false;
    if (int rc = ZipFind(in, Ansi, member, &m, &found)) return rc;
    if (found) ZipFillEntry(m, rec);
    else memset(rec, 0, sizeof *rec);
    return TOVIX_OK;
  });
}

namespace {
// The directory of the archive file last unpacked from (the program calls from one thread).
ZipDirectory gKept;
}  // namespace

// In memory, buf is the member's local header and position the bytes that follow from there.
EXPORT int WINAPI GetFile(LPCSTR buf, LONG position, HGLOBAL* out, UINT flag, ProgressCallback cb, LONG_PTR lData) {
  if (!out) return TOVIX_ERR_INTERNAL;
  const bool memory = flag & TOVIX_FROM_MEMORY;
  Callback c{cb, lData};
  ZipProgress progress{Forward, &c};
  return WithReader(buf, position, memory, [&](ZipReader& in) {
    return ZipExtract(in, memory ? 0 : static_cast<DWORD>(position), cb ? &progress : nullptr, out,
                      memory ? nullptr : &gKept);
  });
}

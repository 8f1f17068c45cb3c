// The Windows halves of the archive extractors we ship: an archive file read where it lies, and
// the ANSI code page of member names. Windows only.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "AnsiName.h"
#include "ArchiveBytes.h"
#include "GlobalMemory.h"
#include "tovixplg.h"

// The records of GetArchiveInfo: one per member, filled by fill(member, record), then one whose
// first byte is 0. Null when memory runs out.
template <typename Member, typename Fill>
HGLOBAL ArchiveEntryList(const std::vector<Member>& members, Fill fill) {
  TGlobalBlock h(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (members.size() + 1) * sizeof(ArchiveEntry)));
  {
    TGlobalLock<ArchiveEntry> rec(h.get());
    if (!rec) return nullptr;
    ArchiveEntry* next = rec.get();
    for (const Member& m : members) fill(m, next++);
  }
  return h.Release();
}

class FileArchiveReader : public ArchiveReader {
 public:
  explicit FileArchiveReader(LPCSTR path)
      : path_(path), f_(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr)) {
    LARGE_INTEGER n;
    if (f_ != INVALID_HANDLE_VALUE && GetFileSizeEx(f_, &n)) size_ = static_cast<uint64_t>(n.QuadPart);
  }
  ~FileArchiveReader() override {
    if (f_ != INVALID_HANDLE_VALUE) CloseHandle(f_);
  }
  FileArchiveReader(const FileArchiveReader&) = delete;
  FileArchiveReader& operator=(const FileArchiveReader&) = delete;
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

// An AnsiName: the name in the ANSI code page, never by best fit: refused when a character
// would be replaced.
inline bool AnsiCodePageName(const std::u16string& name, std::string* out) {
  return !name.empty() && SystemAnsiCodePage().toAnsi(name, out);
}

// Progress as the extractors' cores report it, forwarded to the program's callback.
struct ArchiveCallback {
  ProgressCallback cb;
  LONG_PTR data;
  static int Forward(void* ctx, int done, int total) {
    const ArchiveCallback* c = static_cast<const ArchiveCallback*>(ctx);
    return c->cb(done, total, c->data);
  }
};

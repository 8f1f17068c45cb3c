// The ZIP archive extractor: lists and unpacks stored and deflated members of ZIP files, also
// of self-extracting ones. Files are read where they lie, never whole; the container work is in
// ZipArchive.cpp.
#include <windows.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "GlobalMemory.h"
#include "ArchiveFile.h"
#include "PluginInput.h"
#include "ZipArchive.h"
#include "tovixplg.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {

template <typename Work>
int WithReader(LPCSTR buf, LONG len, bool memory, Work work) {
  if (!buf) return TOVIX_ERR_READERROR;
  if (memory) {
    ZipMemoryReader in(buf, len > 0 ? static_cast<size_t>(len) : 0);
    return work(in);
  }
  // A file is read from its start whatever the offset: the archive finds its own data.
  FileArchiveReader in(buf);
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
  FileArchiveReader in(name);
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
    if (int rc = ZipList(in, AnsiCodePageName, &members)) return rc;
    HGLOBAL h = ArchiveEntryList(members, ZipFillEntry);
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
    if (int rc = ZipFind(in, AnsiCodePageName, member, &m, &found)) return rc;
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
  ArchiveCallback c{cb, lData};
  ZipProgress progress{ArchiveCallback::Forward, &c};
  return WithReader(buf, position, memory, [&](ZipReader& in) {
    return ZipExtract(in, memory ? 0 : static_cast<DWORD>(position), cb ? &progress : nullptr, out,
                      memory ? nullptr : &gKept);
  });
}

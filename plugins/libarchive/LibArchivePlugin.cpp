// The extractor for LZH, 7z, RAR, TAR, CAB and ISO 9660 archives: lists and unpacks their
// members through libarchive, into memory only. Files are read where they lie, never whole; the
// work is in LibArchive.cpp.
#include <windows.h>
#include <archive.h>

#include <vector>

#include "ArchiveFile.h"
#include "GlobalMemory.h"
#include "LibArchive.h"
#include "PluginInput.h"
#include "tovixplg.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {
// What was read of the archive last listed or unpacked from (the program calls from one thread),
// and the image in memory last listed or searched: GetFile is handed that image from a member's
// position on.
LibArcSession gSession;
const BYTE* gImage = nullptr;
size_t gImageSize = 0;

const char* const kTexts[] = {
    TOVIX_KIND_ARCHIVE, "LZH, 7z, RAR, TAR, CAB and ISO extractor (libarchive " ARCHIVE_VERSION_ONLY_STRING ")",
    "*.lzh;*.lha", "LZH archives",
    "*.7z", "7z archives",
    "*.rar", "RAR archives",
    "*.tar;*.tgz;*.tar.gz;*.tbz;*.tbz2;*.tar.bz2;*.txz;*.tar.xz", "TAR archives",
    "*.cab", "CAB archives",
    "*.iso", "ISO 9660 images",
};


template <typename Work>
int WithReader(LPCSTR buf, LONG len, bool memory, Work work) {
  if (!buf) return TOVIX_ERR_READERROR;
  if (memory) {
    gImage = reinterpret_cast<const BYTE*>(buf);
    gImageSize = len > 0 ? static_cast<size_t>(len) : 0;
    LibArcMemoryReader in(gImage, gImageSize);
    return work(in);
  }
  // A file is read from its start whatever the offset: the archive finds its own data.
  FileArchiveReader in(buf);
  if (!in.Open()) return TOVIX_ERR_READERROR;
  return work(in);
}
}  // namespace

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  if (index < 0 || index >= static_cast<int>(sizeof kTexts / sizeof kTexts[0])) return 0;
  return PluginInfoText(kTexts[index], out, outlen);
}

EXPORT int WINAPI IsSupported(LPCSTR name, void* data) {
  if (!data) return 0;
  const BYTE* look = static_cast<const BYTE*>(data);
  const int kind = LibArcSignature(look, TOVIX_LOOK_BYTES);
  if (kind == kLibArcOurs) return 1;
  // A compressed stream and an ISO 9660 volume are told by more than the first bytes: the file
  // is looked at, when it is the file whose first bytes were given. A compressed stream inside
  // another archive is taken on its signature.
  if (!name) return kind == kLibArcCompressed;
  FileArchiveReader in(name);
  BYTE start[TOVIX_LOOK_BYTES];
  if (!in.Open() || in.Size() < sizeof start || !in.Read(0, start, sizeof start) || memcmp(start, look, sizeof start))
    return kind == kLibArcCompressed;
  return kind == kLibArcCompressed ? LibArcHoldsTar(in) : LibArcIsoSignature(in);
}

EXPORT int WINAPI GetArchiveInfo(LPCSTR buf, LONG len, UINT flag, HGLOBAL* list) {
  if (!list) return TOVIX_ERR_INTERNAL;
  return WithReader(buf, len, flag & TOVIX_FROM_MEMORY, [&](ArchiveReader& in) {
    const std::vector<LibArcMember>* members;
    if (int rc = gSession.List(in, AnsiCodePageName, &members)) return rc;
    HGLOBAL h = ArchiveEntryList(*members, LibArcFillEntry);
    if (!h) return TOVIX_ERR_MEMORYEMPTY;
    *list = h;
    return TOVIX_OK;
  });
}

EXPORT int WINAPI GetFileInfo(LPCSTR buf, LONG len, LPCSTR member, UINT flag, ArchiveEntry* rec) {
  if (!rec || !member) return TOVIX_ERR_INTERNAL;
  return WithReader(buf, len, flag & TOVIX_FROM_MEMORY, [&](ArchiveReader& in) {
    const LibArcMember* m;
    if (int rc = gSession.Find(in, AnsiCodePageName, member, &m)) return rc;
    if (m) LibArcFillEntry(*m, rec);
    else memset(rec, 0, sizeof *rec);
    return TOVIX_OK;
  });
}

// In memory, buf is the image last listed or searched from the member's position on.
EXPORT int WINAPI GetFile(LPCSTR buf, LONG position, HGLOBAL* out, UINT flag, ProgressCallback cb, LONG_PTR lData) {
  if (!out || !buf) return TOVIX_ERR_INTERNAL;
  ArchiveCallback c{cb, lData};
  LibArcProgress progress{ArchiveCallback::Forward, &c};
  if (flag & TOVIX_FROM_MEMORY) {
    uint32_t at = 0;
    if (!LibArcPositionIn(gImage, gImageSize, reinterpret_cast<const BYTE*>(buf), position > 0 ? position : 0, &at))
      return TOVIX_ERR_BROKENFILE;
    LibArcMemoryReader in(gImage, gImageSize);
    return gSession.Extract(in, at, cb ? &progress : nullptr, out);
  }
  FileArchiveReader in(buf);
  if (!in.Open()) return TOVIX_ERR_READERROR;
  return gSession.Extract(in, static_cast<DWORD>(position), cb ? &progress : nullptr, out);
}

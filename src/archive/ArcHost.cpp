/*
 * Resolves paths that run through archives and hands out what lies in them. ExtractMember cuts the
 * path at its backslashes, takes the first leading part that is a file as the outer archive, then
 * lets each extracted block serve as the next archive until the path is used up.
 * ListArchiveDocuments reads an archive file directly, or gets a nested one through ExtractMember,
 * and matches its member names. Blocks go through PadBlock before a loader looks at them, and the
 * extractors' functions are called through CallPlugin.
 */
#include "ArcHost.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "ArcLoader.h"
#include "GlobalMemory.h"
#include "ImpFilter.h"
#include "LoadError.h"
#include "Loader.h"
#include "MatchWildcard.h"
#include "PluginOs.h"
#include "TOXFile.h"
#include "TOXProgres.h"

namespace {
ExtractProgressMaker gProgressMaker = nullptr;

constexpr int kTextExtracting = 1052;  // "Extracting from the archive.."

// Only an ordinary file can be an archive (a folder opens for reading on some systems).
FILE* OpenArchiveFile(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return nullptr;
  return std::fopen(path.c_str(), "rb");
}

// The extractor record of an open archive file and the offset it answered at, or null.
ArcLoader* ArchiveLoaderForFile(const std::string& path, FILE* f, LONG* offset) {
  *offset = 0;
  Loader* loader = FindLoaderForFile(path.c_str(), f, 0);
  // The second look happens only when no loader at all answered at 0. A loader that answers there
  // but is no archive extractor ends the search, and the cast gives null.
  if (!loader) {
    *offset = kSecondLookOffset;
    loader = FindLoaderForFile(path.c_str(), f, kSecondLookOffset);
  }
  return dynamic_cast<ArcLoader*>(loader);
}

// The same for an archive in a padded memory block of size bytes.
ArcLoader* ArchiveLoaderForMemory(const char* name, const char* data, DWORD size, DWORD* offset) {
  *offset = 0;
  Loader* loader = FindLoaderForMemory(name, data);
  // The size test keeps the second look off blocks that hold no real data at that offset, only
  // padding.
  if (!loader && size > static_cast<DWORD>(kSecondLookOffset)) {
    loader = FindLoaderForMemory(name, data + kSecondLookOffset);
    *offset = kSecondLookOffset;
  }
  return dynamic_cast<ArcLoader*>(loader);
}

// Looks for the member named by the path from begin on, one more component at a time (a member
// may lie in folders of its archive); the offset where the member's name ends, or npos.
template <typename Query>
size_t FindMember(const char* path, size_t begin, const std::vector<size_t>& cuts, size_t end,
                  ArchiveEntry* rec, Query query) {
  // Cuts at or before begin belong to the archive's own path. For C:\PICS\SET.ARC\SUB\A.BMP the
  // cuts are 2, 7, 15 and 19; with begin 16 the names tried are SUB (end 19), then SUB\A.BMP (end
  // 25).
  std::vector<size_t> ends;
  for (size_t c : cuts)
    if (c > begin) ends.push_back(c);
  ends.push_back(end);
  for (size_t e : ends) {
    std::string member(path + begin, e - begin);
    // An extractor may return 0 for a member it does not have, so a hit also needs a filled
    // method. Clearing rec first keeps an earlier answer from counting as one.
    std::memset(rec, 0, sizeof *rec);
    if (query(member.c_str(), rec) == 0 && rec->method[0] != 0) return e;
  }
  return std::string::npos;
}

// The block can be larger than the member, as GlobalAlloc may round up, and a declared size can
// exceed the block. The smaller of the two is what may be read.
DWORD BlockBytes(HGLOBAL h, DWORD declared) {
  SIZE_T n = GlobalSize(h);
  return declared < n ? declared : static_cast<DWORD>(n);
}

void FreeBlock(HGLOBAL* h) {
  if (*h) GlobalFree(*h);
  *h = nullptr;
}
}  // namespace

void SetExtractProgressMaker(ExtractProgressMaker maker) { gProgressMaker = maker; }

std::vector<ArchiveEntry> ReadEntries(HGLOBAL list) {
  std::vector<ArchiveEntry> out;
  if (!list) return out;
  TGlobalLock<const char> p(list);
  if (!p) return out;
  const SIZE_T bytes = p.Bytes();
  // A record cut short by the block's end is not read. The terminators are written into the copy,
  // so the list block itself stays unchanged.
  for (SIZE_T at = 0; at + sizeof(ArchiveEntry) <= bytes && p.get()[at]; at += sizeof(ArchiveEntry)) {
    ArchiveEntry e;
    std::memcpy(&e, p.get() + at, sizeof e);
    e.method[sizeof e.method - 1] = 0;
    e.path[sizeof e.path - 1] = 0;
    e.filename[sizeof e.filename - 1] = 0;
    out.push_back(e);
  }
  return out;
}

std::string MemberName(const ArchiveEntry& e) {
  // "\SUB\" and "A.BMP" give SUB\A.BMP, the form in which FindMember passes names to the
  // extractors.
  const char* path = e.path[0] == '\\' ? e.path + 1 : e.path;
  return std::string(path) + e.filename;
}

std::vector<size_t> ArchiveCuts(const char* path, LeadByteTest lead) {
  std::vector<size_t> cuts;
  if (!path) return cuts;
  for (size_t i = 0; path[i]; ++i) {
    unsigned char c = static_cast<unsigned char>(path[i]);
    // The second byte of a double-byte character can equal a backslash, so both bytes are skipped.
    // A lead byte right before the terminator is taken as a single byte, else the scan would run
    // past the end.
    if (lead && lead(c) && path[i + 1]) {
      ++i;
      continue;
    }
    if (c == '\\') cuts.push_back(i);
  }
  return cuts;
}

// The block must not be locked here, since reallocation may move it and replace the handle. size
// must not exceed the block's size, which BlockBytes ensures for the callers.
bool PadBlock(HGLOBAL* block, DWORD size) {
  if (GlobalSize(*block) >= kArchiveLook) return true;
  HGLOBAL bigger = GlobalReAlloc(*block, kArchiveLook, GMEM_MOVEABLE | GMEM_ZEROINIT);
  if (!bigger) return false;
  *block = bigger;
  TGlobalLock<char> p(bigger);
  if (!p) return false;
  // GMEM_ZEROINIT clears only the bytes added. Those between size and the old end of the block
  // need this too.
  std::memset(p.get() + size, 0, kArchiveLook - size);
  return true;
}

int ExtractMember(const char* path, HGLOBAL* out, DWORD* size) {
  *out = nullptr;
  *size = 0;
  if (!path) return ReadError;
  const size_t len = std::strlen(path);
  if (len >= kMaxArchivePath) return ReadError;
  const std::vector<size_t> cuts = ArchiveCuts(path);

  // The archive: the first leading part of the path that is a file.
  FILE* f = nullptr;
  size_t cut = 0;
  // Parts such as C: or C:\PICS fail as folders, and the search goes on to the next cut. The whole
  // path is never tried, so a plain file outside an archive gives ReadError.
  for (size_t c : cuts) {
    if ((f = OpenArchiveFile(std::string(path, c)))) {
      cut = c;
      break;
    }
  }
  if (!f) return ReadError;
  const std::string archive(path, cut);
  LONG offset = 0;
  ArcLoader* arc = ArchiveLoaderForFile(archive, f, &offset);
  // The handle served only to choose the extractor, which is given the archive's name and opens it
  // by itself.
  std::fclose(f);
  if (!arc) return UnknownType;
  auto getFileInfo = PluginProc<GetFileInfoProc>(arc->Library(), "GetFileInfo");
  auto getFile = PluginProc<GetFileProc>(arc->Library(), "GetFile");
  if (!getFileInfo || !getFile) return UnknownType;

  ArchiveEntry rec;
  size_t end = FindMember(path, cut + 1, cuts, len, &rec, [&](const char* member, ArchiveEntry* r) {
    return CallPlugin(arc->Library(), [&] { return getFileInfo(archive.c_str(), offset, member, TOVIX_FILEINFO_FILE, r); });
  });
  if (end == std::string::npos) return ReadError;

  TOXProgres* progress = gProgressMaker ? gProgressMaker() : nullptr;
  ProgressText(progress, kTextExtracting);
  // Without a progress window the extractors get no callback, and data is 0.
  ProgressCallback cb = progress ? PluginProgress : nullptr;
  LONG_PTR data = reinterpret_cast<LONG_PTR>(progress);

  HGLOBAL block = nullptr;
  int rc = CallPlugin(arc->Library(), [&] {
    return getFile(archive.c_str(), static_cast<LONG>(rec.position), &block, TOVIX_GETFILE_FILE, cb, data);
  });
  std::string container = archive;
  // The member just extracted is itself an archive while the path goes on.
  while (rc == 0 && end < len) {
    if (!block) {
      rc = ReadError;
      break;
    }
    // rec still describes the member held in block; the next FindMember overwrites it, so the size
    // is taken now.
    DWORD bytes = BlockBytes(block, rec.size);
    if (!PadBlock(&block, bytes)) {
      rc = MemoryError;
      break;
    }
    HGLOBAL next = nullptr;
    size_t begin = 0;
    {
      // This scope ends the lock before the block is freed below. Image points into the block, so
      // the inner extractor must be done with it by then.
      TGlobalLock<const char> mem(block);
      if (!mem) {
        rc = MemoryError;
        break;
      }
      DWORD at = 0;
      ArcLoader* inner = ArchiveLoaderForMemory(container.c_str(), mem.get(), bytes, &at);
      auto innerInfo = inner ? PluginProc<GetFileInfoProc>(inner->Library(), "GetFileInfo") : nullptr;
      auto innerFile = inner ? PluginProc<GetFileProc>(inner->Library(), "GetFile") : nullptr;
      if (!innerInfo || !innerFile || at > bytes) {
        rc = UnknownType;
        break;
      }
      const char* image = mem.get() + at;
      const LONG imageBytes = static_cast<LONG>(bytes - at);
      // The next name starts after the backslash at end, and end then moves to where the inner
      // member's name stops. When it reaches len, the loop is over.
      begin = end + 1;
      end = FindMember(path, begin, cuts, len, &rec, [&](const char* member, ArchiveEntry* r) {
        return CallPlugin(inner->Library(), [&] { return innerInfo(image, imageBytes, member, TOVIX_FILEINFO_MEMORY, r); });
      });
      if (end == std::string::npos) {
        rc = ReadError;
        break;
      }
      // Keeps both the pointer and the remaining length passed to the extractor within the image:
      // with 1000 bytes and position 900, it gets 100.
      if (rec.position > static_cast<DWORD>(imageBytes)) {
        rc = BrokenFile;
        break;
      }
      rc = CallPlugin(inner->Library(), [&] {
        return innerFile(image + rec.position, imageBytes - static_cast<LONG>(rec.position), &next,
                         TOVIX_GETFILE_MEMORY, cb, data);
      });
    }
    FreeBlock(&block);
    // The new block becomes the archive of the next round, or the result. After a failure block is
    // null, so the cleanup at the end frees nothing twice.
    block = rc == 0 ? next : nullptr;
    if (rc != 0 && next) GlobalFree(next);
    container.assign(path + begin, end - begin);
  }
  // Deleted only after the last extraction, because data points to it during the callbacks.
  delete progress;
  if (rc == 0 && !block) rc = ReadError;
  if (rc != 0) {
    FreeBlock(&block);
    return rc;
  }
  *out = block;
  *size = BlockBytes(block, rec.size);
  return 0;
}

int ListArchiveDocuments(const char* archive, const char* member, const char* extensions,
                         bool docList, TOXFile* picture) {
  if (!archive || !member || !picture) return -1;
  if (!extensions) extensions = "";
  HGLOBAL list = nullptr;
  if (FILE* f = OpenArchiveFile(archive)) {
    LONG offset = 0;
    ArcLoader* arc = ArchiveLoaderForFile(archive, f, &offset);
    std::fclose(f);
    auto info = arc ? PluginProc<GetArchiveInfoProc>(arc->Library(), "GetArchiveInfo") : nullptr;
    if (info) CallPlugin(arc->Library(), [&] { return info(archive, offset, TOVIX_FROM_FILE, &list); });
  } else {
    // The archive lies inside another archive.
    HGLOBAL block = nullptr;
    DWORD size = 0;
    // ExtractMember needs a file among the leading parts of the path, so an archive that is
    // neither a file nor inside one ends here with -1.
    if (ExtractMember(archive, &block, &size) != 0) return -1;
    if (PadBlock(&block, size)) {
      if (TGlobalLock<const char> mem(block); mem) {
        DWORD at = 0;
        ArcLoader* arc = ArchiveLoaderForMemory(archive, mem.get(), size, &at);
        auto info = arc ? PluginProc<GetArchiveInfoProc>(arc->Library(), "GetArchiveInfo") : nullptr;
        if (info && at <= size)
          CallPlugin(arc->Library(),
                     [&] { return info(mem.get() + at, static_cast<LONG>(size - at), TOVIX_FROM_MEMORY, &list); });
      }
    }
    GlobalFree(block);
  }
  if (!list) return 0;

  // The pattern: the picture's name with its extension open (with docList, any name in its
  // folder).
  std::string pattern(member);
  // For SUB\A.BMP the open pattern is SUB\A. or, with docList, SUB\*. and each extension is then
  // appended to it.
  if (docList) {
    pattern.resize(NamePartOffset(member));
    pattern += "*.";
  } else {
    size_t dot = LastDotInName(member);
    if (dot == std::string::npos)
      pattern += '.';
    else
      pattern.resize(dot + 1);
  }
  const size_t stem = pattern.size();

  int count = 0;
  for (const ArchiveEntry& e : ReadEntries(list)) {
    const std::string name = MemberName(e);
    for (const char* p = extensions; *p;) {
      const char* sep = std::strchr(p, ';');
      size_t n = sep ? static_cast<size_t>(sep - p) : std::strlen(p);
      // Empty entries, as in "TXT;;DOC", are skipped; they would otherwise match names that end in
      // a dot.
      if (n) {
        pattern.resize(stem);
        pattern.append(p, n);
        // MatchWildcard returns 0 for a match. The whole member path is compared, so the folder
        // must fit too, but only the name part is added.
        if (MatchWildcard(name.c_str(), pattern.c_str()) == 0 &&
            picture->AddDocument(name.c_str() + NamePartOffset(name.c_str()))) {
          ++count;
          break;  // one node per member
        }
      }
      p += n;
      if (*p == ';') ++p;
    }
  }
  GlobalFree(list);
  return count;
}

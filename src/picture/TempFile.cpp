#include "TempFile.h"

#include <fcntl.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#ifdef _WIN32
#include <io.h>
#else
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "PathName.h"
#include "winport.h"

bool IsTemporaryName(const char* leaf) {
  if (!leaf || std::strlen(leaf) != 12) return false;
  for (int i = 0; i < 4; ++i)
    if (std::tolower(static_cast<unsigned char>(leaf[i])) != "~tvx"[i]) return false;
  for (int i = 4; i < 8; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(leaf[i]))) return false;
  for (int i = 8; i < 12; ++i)
    if (std::tolower(static_cast<unsigned char>(leaf[i])) != ".tmp"[i - 8]) return false;
  return true;
}

#ifdef _WIN32

namespace {
// Opened by its writer with write access and without letting others in exclusively: while a
// save runs, an exclusive open of its temporary fails. FILE_SHARE_DELETE lets the writer's own
// move go through while the handle is still open.
HANDLE CreateOwned(const char* name) {
  return CreateFileA(name, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Deletes the file when nobody has it open: the exclusive open fails with a sharing violation
// while its save runs, and the deletion happens as the handle closes.
bool DeleteIfUnowned(const std::string& name) {
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}
}  // namespace

int RemoveLeftoverTemporaries(const std::string& folder) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((folder + "~tvx????.tmp").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return 0;
  int removed = 0;
  do {
    // The pattern also matches short aliases of other names: only our own long names count.
    if (found.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) continue;
    if (IsTemporaryName(found.cFileName) && DeleteIfUnowned(folder + found.cFileName)) ++removed;
  } while (FindNextFileA(search, &found));
  FindClose(search);
  return removed;
}

bool TempFile::Create(const char* path) {
  Discard();
  target = path;
  const std::string folder(path, NamePartOffset(path));
  RemoveLeftoverTemporaries(folder);
  static unsigned counter = GetTickCount();
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~tvx%04X.tmp", (counter++ + attempt * 7919u) & 0xFFFF);
    name = folder + leaf;
    HANDLE h = CreateOwned(name.c_str());
    if (h == INVALID_HANDLE_VALUE) {
      const DWORD err = GetLastError();
      if (err == ERROR_FILE_EXISTS || err == ERROR_ALREADY_EXISTS || err == ERROR_SHARING_VIOLATION) continue;
      return false;
    }
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY | _O_BINARY);
    FILE* f = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (!f) {
      if (fd >= 0)
        _close(fd);
      else
        CloseHandle(h);
      DeleteFileA(name.c_str());
      return false;
    }
    file = f;
    handle = h;
    return true;
  }
  return false;
}

TempFile::Result TempFile::Replace(bool written) {
  if (!file) return NotWritten;
  // The data reaches the disk before the name does: after a power cut the target is either the
  // old file or the whole new one.
  written = std::fflush(file) == 0 && written;
  written = written && FlushFileBuffers(static_cast<HANDLE>(handle));
  if (!written) {
    Discard();
    return NotWritten;
  }
  // The move happens while the handle is open, so no other save can take the file for a
  // leftover between the last byte and the move. The target's own attributes stay with it.
  const DWORD kept = GetFileAttributesA(target.c_str());
  const bool moved =
      MoveFileExA(name.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
  constexpr DWORD kKept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
  if (moved && kept != INVALID_FILE_ATTRIBUTES && (kept & kKept))
    SetFileAttributesA(target.c_str(), (kept & kKept) | FILE_ATTRIBUTE_ARCHIVE);
  FILE* f = file;
  file = nullptr;
  handle = nullptr;
  const bool closed = std::fclose(f) == 0;
  if (!moved) {
    DeleteFileA(name.c_str());
    return NotReplaced;
  }
  (void)closed;  // every byte was flushed before the move: a late close error loses nothing
  return Replaced;
}

void TempFile::Discard() {
  if (!file) return;
  std::fclose(file);
  file = nullptr;
  handle = nullptr;
  DeleteFileA(name.c_str());
}

#else  // the host build: an advisory lock held by the writer stands for the open handle

namespace {
bool DeleteIfUnowned(const std::string& name) {
  const int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return false;
  const bool unowned = flock(fd, LOCK_EX | LOCK_NB) == 0;
  if (unowned) unlink(name.c_str());
  close(fd);
  return unowned;
}
}  // namespace

int RemoveLeftoverTemporaries(const std::string& folder) {
  DIR* d = opendir(folder.empty() ? "." : folder.c_str());
  if (!d) return 0;
  int removed = 0;
  while (dirent* e = readdir(d)) {
    if (!IsTemporaryName(e->d_name)) continue;
    const std::string full = folder + e->d_name;
    struct stat st;
    if (stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) && DeleteIfUnowned(full)) ++removed;
  }
  closedir(d);
  return removed;
}

bool TempFile::Create(const char* path) {
  Discard();
  target = path;
  const std::string folder(path, NamePartOffset(path));
  RemoveLeftoverTemporaries(folder);
  static unsigned counter = static_cast<unsigned>(getpid());
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~tvx%04X.tmp", (counter++ + attempt * 7919u) & 0xFFFF);
    name = folder + leaf;
    const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    // Another save may have taken the new file for a leftover before it was locked.
    struct stat st;
    if (flock(fd, LOCK_EX) != 0 || fstat(fd, &st) != 0 || st.st_nlink == 0) {
      close(fd);
      continue;
    }
    FILE* f = fdopen(fd, "wb");
    if (!f) {
      close(fd);
      unlink(name.c_str());
      return false;
    }
    file = f;
    return true;
  }
  return false;
}

TempFile::Result TempFile::Replace(bool written) {
  if (!file) return NotWritten;
  written = std::fflush(file) == 0 && written;
  written = written && fsync(fileno(file)) == 0;
  if (!written) {
    Discard();
    return NotWritten;
  }
  const bool moved = std::rename(name.c_str(), target.c_str()) == 0;
  FILE* f = file;
  file = nullptr;
  std::fclose(f);
  if (!moved) {
    unlink(name.c_str());
    return NotReplaced;
  }
  return Replaced;
}

void TempFile::Discard() {
  if (!file) return;
  std::fclose(file);
  file = nullptr;
  unlink(name.c_str());
}

#endif

TempFile::~TempFile() { Discard(); }

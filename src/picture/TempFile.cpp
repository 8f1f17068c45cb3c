/*
 * Supplies the two ends of a safe write: a new file beside the target, and the move that puts it
 * in the target's place. Sharing a folder keeps that move on one volume.
 */
#include "TempFile.h"

#include <fcntl.h>

#include <cerrno>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "PathName.h"
#include "winport.h"

bool ReplaceFileWith(const std::string& from, const char* to) {
#ifdef _WIN32
  return MoveFileExA(from.c_str(), to, MOVEFILE_REPLACE_EXISTING) != 0;
#else
  return std::rename(from.c_str(), to) == 0;
#endif
}

FILE* CreateTemporaryBeside(const char* path, std::string* name) {
  const std::string folder(path, NamePartOffset(path));
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 0x10000; ++attempt) {
    char leaf[16];
    // The first call tries ~tvx0000.tmp; if that is taken, 1 + 7919 gives ~tvx1EF0.tmp.
    std::snprintf(leaf, sizeof leaf, "~tvx%04X.tmp", (counter++ + attempt * 7919u) & 0xFFFF);
    *name = folder + leaf;
#ifdef _WIN32
    // Exclusive creation tests and creates in one step, so another process cannot take the name in
    // between.
    int fd = _open(name->c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, 0666);
#else
    int fd = open(name->c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
#endif
    if (fd >= 0) {
#ifdef _WIN32
      FILE* f = _fdopen(fd, "wb");
      if (!f) _close(fd);
#else
      FILE* f = fdopen(fd, "wb");
      if (!f) close(fd);
#endif
      if (!f) std::remove(name->c_str());
      return f;
    }
    // Only a name clash is worth another try.
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}

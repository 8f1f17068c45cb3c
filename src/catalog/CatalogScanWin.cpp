#include "CatalogScanWin.h"

#include <windows.h>

#include "AnsiName.h"

#ifndef FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS
#define FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS 0x00400000  // Windows 10 1709 on; older headers lack it
#endif

std::vector<CatalogEntry> ListCatalogDirectory(const char* pattern) {
  std::vector<CatalogEntry> out;
  // Listed wide: a name the code page cannot hold is listed by its short alias, or not at all.
  const std::wstring wide = WideOfAnsi(pattern);
  if (wide.empty()) return out;
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW(wide.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    if (fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    std::string name;
    if (AnsiNameOf(fd.cFileName, fd.cAlternateFileName, &name) == TAnsiNameKind::NotHeld) continue;
    FILETIME local;
    WORD date = 0, time = 0;
    if (!FileTimeToLocalFileTime(&fd.ftLastWriteTime, &local) || !FileTimeToDosDateTime(&local, &date, &time))
      date = time = 0;
    // Online-only files of a synced folder: reading one would download it.
    const bool remote = (fd.dwFileAttributes & (FILE_ATTRIBUTE_OFFLINE | FILE_ATTRIBUTE_RECALL_ON_DATA_ACCESS)) != 0;
    out.push_back({name, DosFileTime(date, time), remote});
  } while (FindNextFileW(h, &fd));
  FindClose(h);
  return out;
}

#include "PluginScan.h"

#include <windows.h>

#include "ImpFilter.h"
#include "PluginOs.h"
#include "OwnWindows.h"

namespace {
class Win32PluginOs : public PluginOs {
 public:
  void* Load(const char* path) override {
    // A file that is no library (or one for another processor) must fail quietly, and the
    // libraries a plug-in needs are looked for beside it.
    DWORD old = 0;
    SetThreadErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX, &old);
    HMODULE h = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    SetThreadErrorMode(old, nullptr);
    return h;
  }
  void Release(void* library) override { FreeLibrary(static_cast<HMODULE>(library)); }
  void* Proc(void* library, const char* name) override {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
  }
  std::vector<std::string> List(const char* pattern) override {
    std::vector<std::string> names;
    WIN32_FIND_DATAA fd;
    HANDLE find = FindFirstFileA(pattern, &fd);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
      if (!(fd.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        names.emplace_back(fd.cFileName);
    } while (FindNextFileA(find, &fd));
    FindClose(find);
    return names;
  }
  void Message(const char* text) override { ShowError(text); }
};

Win32PluginOs gWin32;
}  // namespace

void ScanPlugins() {
  SetPluginOs(&gWin32);
  char path[1024];
  DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
  if (n == 0 || n >= sizeof path) return;  // a cut path names no folder of ours
  ScanPluginFolder(path);
}

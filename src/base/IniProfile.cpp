/*
 * Reads and writes settings through the system's profile calls and chooses the folder for their
 * file. One object serves the whole program; SetProfilePath assigns to it, so references from
 * Profile() stay valid and use the new path. Before that it holds a bare name, which the profile
 * calls look for in the Windows directory.
 */
#include "IniProfile.h"

#include <windows.h>
#include <shlobj.h>

#include <vector>

namespace {
// A default no value can equal: tells a missing key from an empty one.
const char kMissing[] = "\x01\x02missing";
TIniProfile gProfile("Tovix.ini");

bool CanWriteIn(const std::string& dir, const char* fileName) {
  std::string file = dir + "\\" + fileName;
  HANDLE h = CreateFileA(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    CloseHandle(h);
    return true;
  }
  // The file exists but refuses writing, so a probe beside it would prove nothing.
  if (GetFileAttributesA(file.c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  std::string probe = dir + "\\~tovix.tmp";
  // CREATE_NEW fails rather than overwrite a file of that name, and closing the handle deletes the
  // probe.
  h = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                  FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  CloseHandle(h);
  return true;
}
}  // namespace

bool TIniProfile::Read(const char* section, const char* key, std::string& value) const {
  std::vector<char> buf(1024);
  for (;;) {
    DWORD n = GetPrivateProfileStringA(section, key, kMissing, buf.data(), (DWORD)buf.size(), Path.c_str());
    // A result of size - 1 means the value was cut off: the buffer grows from 1024 fourfold up to
    // 65536, where whatever fitted is taken.
    if (n + 1 < buf.size() || buf.size() >= 65536) {
      if (lstrcmpA(buf.data(), kMissing) == 0) return false;
      value.assign(buf.data(), n);
      return true;
    }
    buf.resize(buf.size() * 4);
  }
}

void TIniProfile::Write(const char* section, const char* key, const char* value) {
  WritePrivateProfileStringA(section, key, value, Path.c_str());
}

std::string SettingsFilePath(const char* fileName) {
  char dir[MAX_PATH];
  UINT n = GetWindowsDirectoryA(dir, sizeof dir);
  if (n > 0 && n < sizeof dir && CanWriteIn(dir, fileName)) return std::string(dir) + "\\" + fileName;
  char appData[MAX_PATH];
  if (SUCCEEDED(SHGetFolderPathA(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData)))
    return std::string(appData) + "\\" + fileName;
  return std::string(dir) + "\\" + fileName;
}

TIniProfile& Profile() { return gProfile; }
void SetProfilePath(const std::string& path) { gProfile = TIniProfile(path); }

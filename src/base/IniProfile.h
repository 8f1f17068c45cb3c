// The settings file "Tovix.ini" through the system's profile functions.
#pragma once

#include <string>

#include "Settings.h"

class TIniProfile : public TProfile {
 public:
  explicit TIniProfile(std::string path) : Path(std::move(path)) {}
  bool Read(const char* section, const char* key, std::string& value) const override;
  void Write(const char* section, const char* key, const char* value) override;
  const std::string& GetPath() const { return Path; }

 private:
  std::string Path;
};

// The full path of the settings file: fileName in the Windows directory when that directory (or
// the file in it) can be written, else in the user's application-data folder, so that settings
// are never silently lost on a locked-down system.
std::string SettingsFilePath(const char* fileName);

// The program's settings file (set up at start from text 1026).
TIniProfile& Profile();
void SetProfilePath(const std::string& path);

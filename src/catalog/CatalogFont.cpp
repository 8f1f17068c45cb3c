/*
 * Holds one logical font at the screen's resolution, which each new font object is scaled from and
 * the dialog changes in place.
 */
#include "CatalogFont.h"

#include <string>

#include "IniProfile.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "SettingsFont.h"
#include "WindowClasses.h"

namespace {
LOGFONTA Font;
bool Made = false;

void MakeFont(const char* defaultFace) {
  // The first caller's default face holds for the whole run; later calls ignore theirs.
  if (Made) return;
  TIniProfile& p = Profile();
  std::string face = ReadProfileString(p, "Catalog", "FontName", defaultFace, LF_FACESIZE);
  const int size = ReadProfileInt(p, "Catalog", "FontSize", 0);
  const int style = ReadProfileInt(p, "Catalog", "FontStyle", 0);
  Font = SettingsLogFont(face.c_str(), size, style);
  Made = true;
}
}  // namespace

HFONT CreateCatalogFont(unsigned dpi) {
  MakeFont("System");
  const LOGFONTA lf = FontAtDpi(Font, dpi);
  return CreateFontIndirectA(&lf);
}

void ChooseCatalogFont() {
  MakeFont("FixedSys");
  // Font already holds the choice when the windows are told, so fonts they create from then on use
  // it.
  if (ChooseSettingsFont("Catalog", Font, nullptr, nullptr)) SendToOwnWindows(kFileClass, UM_SETTINGSCHANGED, 0, 0);
}

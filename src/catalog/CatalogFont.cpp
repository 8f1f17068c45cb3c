#include "CatalogFont.h"

#include <commdlg.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "GdiScope.h"
#include "IniProfile.h"
#include "Messages.h"
#include "OwnWindows.h"
#include "Texts.h"
#include "WindowClasses.h"
#include "resource.h"

namespace {
LOGFONTA Font;
bool Made = false;

void MakeFont(const char* defaultFace) {
  if (Made) return;
  TIniProfile& p = Profile();
  std::string face = ReadProfileString(p, "Catalog", "FontName", defaultFace, LF_FACESIZE);
  const int size = ReadProfileInt(p, "Catalog", "FontSize", 0);
  const int style = ReadProfileInt(p, "Catalog", "FontStyle", 0);
  std::memset(&Font, 0, sizeof Font);
  TMemoryDC dc(nullptr);
  Font.lfHeight = -MulDiv(size, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
  Font.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
  Font.lfItalic = (style & 2) ? TRUE : FALSE;
  Font.lfCharSet = SHIFTJIS_CHARSET;
  lstrcpynA(Font.lfFaceName, face.c_str(), LF_FACESIZE);
  Made = true;
}
}  // namespace

HFONT CreateCatalogFont() {
  MakeFont("System");
  return CreateFontIndirectA(&Font);
}

void ChooseCatalogFont() {
  MakeFont("FixedSys");
  LOGFONTA chosen = Font;
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = MainWindowHandle();
  cf.lpLogFont = &chosen;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&cf)) {
    if (DWORD err = CommDlgExtendedError()) {
      char format[128], text[160];
      LoadText(IDS_DLGERROR, format, sizeof format);
      std::snprintf(text, sizeof text, format, (long)err);
      ShowCaution(text);
    }
    return;
  }
  Font = chosen;
  TIniProfile& p = Profile();
  p.Write("Catalog", "FontName", chosen.lfFaceName);
  WriteProfileInt(p, "Catalog", "FontSize", (cf.iPointSize + 5) / 10);
  WriteProfileInt(p, "Catalog", "FontStyle", (chosen.lfWeight == FW_BOLD ? 1 : 0) | (chosen.lfItalic ? 2 : 0));
  SendToOwnWindows(kFileClass, UM_SETTINGSCHANGED, 0, 0);
}

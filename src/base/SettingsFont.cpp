/*
 * Converts between stored font settings (face, points, style bits) and the LOGFONT that Windows
 * works with. SettingsLogFont builds one for the screen's resolution and FontAtDpi rescales it for
 * another display; ChooseSettingsFont lets the user pick a font and writes the choice to the given
 * profile section.
 */
#include "SettingsFont.h"

#include <commdlg.h>

#include <cstdio>

#include "GdiScope.h"
#include "IniProfile.h"
#include "OwnWindows.h"
#include "Texts.h"
#include "resource.h"

BYTE AnsiCharSet() {
  CHARSETINFO info;
  const UINT_PTR codePage = GetACP();
  // With TCI_SRCCODEPAGE the first argument is the code page number itself, passed in place of a
  // pointer.
  if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(codePage), &info, TCI_SRCCODEPAGE))
    return static_cast<BYTE>(info.ciCharset);
  return DEFAULT_CHARSET;
}

LOGFONTA SettingsLogFont(const char* face, int size, int style) {
  LOGFONTA lf{};
  TMemoryDC dc(nullptr);
  // A negative height asks for a character height without internal leading: 12 points at 96 dpi
  // give -16. Size 0 gives 0, the face's default height.
  lf.lfHeight = -MulDiv(size, dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96, 72);
  lf.lfWeight = (style & 1) ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = (style & 2) ? TRUE : FALSE;
  lf.lfCharSet = AnsiCharSet();
  lstrcpynA(lf.lfFaceName, face, LF_FACESIZE);
  return lf;
}

LOGFONTA FontAtDpi(LOGFONTA lf, unsigned dpi) {
  TMemoryDC dc(nullptr);
  const int screen = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
  if (dpi && screen > 0 && static_cast<int>(dpi) != screen) {
    // A height of 0 would stay 0 when scaled, so it is measured first.
    if (lf.lfHeight == 0 && dc) {
      // The face's own height: the one the screen gives it, scaled like the others.
      if (HFONT own = CreateFontIndirectA(&lf)) {
        TEXTMETRICA tm{};
        {
          TSelectedObject selected(dc, own);
          if (GetTextMetricsA(dc, &tm)) lf.lfHeight = tm.tmHeight;
        }
        DeleteObject(own);
      }
    }
    lf.lfHeight = MulDiv(lf.lfHeight, static_cast<int>(dpi), screen);
    lf.lfWidth = MulDiv(lf.lfWidth, static_cast<int>(dpi), screen);
  }
  return lf;
}

bool ChooseSettingsFont(const char* section, LOGFONTA& font, int* size, int* style) {
  // The dialog works on a copy, so cancelling leaves the caller's font alone.
  LOGFONTA chosen = font;
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.hwndOwner = MainWindowHandle();
  cf.lpLogFont = &chosen;
  cf.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT;
  if (!ChooseFontA(&cf)) {
    // The error code is 0 when the user merely cancelled.
    if (DWORD err = CommDlgExtendedError()) {
      char format[128], text[160];
      LoadText(IDS_DLGERROR, format, sizeof format);
      std::snprintf(text, sizeof text, format, (long)err);
      ShowCaution(text);
    }
    return false;
  }
  font = chosen;
  // iPointSize counts tenths of a point, rounded here: 115 gives 12.
  const int points = (cf.iPointSize + 5) / 10;
  const int bits = (chosen.lfWeight == FW_BOLD ? 1 : 0) | (chosen.lfItalic ? 2 : 0);
  TIniProfile& p = Profile();
  p.Write(section, "FontName", chosen.lfFaceName);
  WriteProfileInt(p, section, "FontSize", points);
  WriteProfileInt(p, section, "FontStyle", bits);
  if (size) *size = points;
  if (style) *style = bits;
  return true;
}

// The fonts the user chooses for a kind of window (the catalogs', the text browsers'): kept in
// the settings file under that kind's section as FontName, FontSize (points; 0: the face's own
// height) and FontStyle (bit 0 bold, bit 1 italic), and made in the character set of the system's
// ANSI code page, the one the program's names and texts are in (Shift-JIS on a Japanese system).
#pragma once

#include <windows.h>

// The character set of the system's ANSI code page (DEFAULT_CHARSET when it has none).
BYTE AnsiCharSet();

// The logical font of a face, a size in points at the screen's resolution and a style.
LOGFONTA SettingsLogFont(const char* face, int size, int style);

// lf, made at the screen's resolution, for a window shown at dpi dots per inch (0: the screen's).
LOGFONTA FontAtDpi(LOGFONTA lf, unsigned dpi);

// The system font dialog, owned by the main window, opened on font. On OK font becomes the
// choice, its face, size and style are written under section, *size and *style (when not null)
// get the size and style, and the result is true. Cancel gives false, and so does a dialog that
// fails, after text 1288 with its error code.
bool ChooseSettingsFont(const char* section, LOGFONTA& font, int* size, int* style);

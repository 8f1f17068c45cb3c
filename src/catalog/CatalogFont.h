// The catalog font: one logical font for the whole run, made on first use from Catalog/FontName,
// Catalog/FontSize and Catalog/FontStyle; a font object is made from it whenever a catalog
// measures or paints, and deleted after use.
#pragma once

#include <windows.h>

// A new font object of the catalog font (the caller deletes it); made from the settings on the
// first call, with the face "System" when none is set.
// For a window at dpi dots per inch (0: the screen's resolution).
HFONT CreateCatalogFont(unsigned dpi = 0);

// The system font dialog for the catalog font ("FixedSys" when the run has no catalog font
// yet). On OK the choice is stored in the settings file and every "TovixFile" window is told;
// a failed dialog shows text 1288 with its error code.
void ChooseCatalogFont();

#include "Toolbar.h"

// Provisional: the toolbar window comes with its own module; until then windows take the
// activation and the toolbar ownership without a toolbar.
Toolbar* CreateToolbar(TSmartMenuWin*, bool, bool) { return nullptr; }
void DestroyToolbar(Toolbar*) {}
void PlaceToolbar(Toolbar*, bool) {}
void ResetToolbarPlacement() {}

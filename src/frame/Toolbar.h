// The program's one floating toolbar, handed to the active window.
#pragma once

class TSmartMenuWin;
class Toolbar;

// Makes the toolbar for owner, placed against the work area or against the owner window,
// horizontal or vertical; null when this build has no toolbar or it could not be made.
Toolbar* CreateToolbar(TSmartMenuWin* owner, bool againstWorkArea, bool horizontal);
void DestroyToolbar(Toolbar* toolbar);
void PlaceToolbar(Toolbar* toolbar, bool againstWorkArea);
// Puts the toolbar's stored positions back to their defaults ("Init.Position"); the toolbar
// takes them the next time it is placed.
void ResetToolbarPlacement();

// The scroll keys of the picture and text windows (the catalog window takes all but the arrows):
// the arrows one unit (with Shift half a page, with Control to that axis's edge; Control wins),
// Page Up and Page Down a page, Home to the top left, End to the bottom right. Shift and Control
// are read as they are at the moment.
#pragma once

#include <windows.h>

#include "TScroller.h"

// Scrolls for the virtual key; false (nothing scrolled) for any other key.
bool ScrollByKey(TScroller& scroller, WPARAM key, long unit);

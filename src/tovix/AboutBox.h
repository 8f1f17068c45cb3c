// The about box: the program's icon, name and version, one line per installed plug-in and a line
// describing the display.
#pragma once

#include <windows.h>

// Shows the about box modally over the main window.
void ShowAboutBox(HWND owner);

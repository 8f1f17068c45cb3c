// The program's own window messages (all above WM_USER) and their meanings per receiver.
#pragma once

#include "resource.h"  // CM_CLOSETOOLBAR and the other command ids

enum : unsigned {
  UM_RUNQUEUE = 0x500,          // load queue window: process the queue
  UM_OPENBYTITLE = 0x500,       // picture windows: wParam is a window whose title names a file
  UM_SETTINGSCHANGED = 0x501,   // picture, catalog, browser windows: re-read display settings
  UM_ACTIVATED = 0x503,         // wParam 1: this window became active; 0: another took over
  UM_GETMENUNAME = 0x504,       // returns the window's menu resource name or null
  UM_MENUCHANGED = 0x505,       // main window: rebuild the system menu
  UM_MENUIDLE = 0x506,          // main window: a menu or dialog of another window waits (the eye)
  UM_DROPSWAITING = 0x507,      // own windows: files dropped through the drop target wait
  UM_MAININITMENU = 0x509,      // main window: its own WM_INITMENUPOPUP handling of popup wParam
  UM_MAINMENUATMOUSE = 0x50E,   // main window: show its menu as a popup at the mouse
};


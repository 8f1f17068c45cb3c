// The common menu bar window, shown when MenuBar/Mode is on.
#pragma once

class TWindow;

// Whether this build has the common menu bar window (it comes with the toolbar work).
constexpr bool kHaveCommonMenuBar = false;

// Creates the common menu bar window; null when it could not be made.
TWindow* CreateCommonMenuBar();

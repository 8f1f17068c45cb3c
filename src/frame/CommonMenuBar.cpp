/*
 * Creates nothing and returns null to each caller, in line with kHaveCommonMenuBar being false.
 */
#include "CommonMenuBar.h"

TWindow* CreateCommonMenuBar() { return nullptr; }

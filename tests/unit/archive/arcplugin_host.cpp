// The test extractor built into the host tests (the host port of the Windows types is C++).
#include "arcplugin.c"

#include "PluginScan.h"

// Provisional: the plug-in registry scans the program's folder for import filters and archive
// extractors here. Until it lands the program has only its built-in readers.
void ScanPlugins() {}

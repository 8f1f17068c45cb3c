// The scan for plug-in libraries ("*.plg" beside the program) at start-up.
#pragma once

// Installs the system's library calls for the plug-in host and registers the formats of every
// import filter in the program's folder.
void ScanPlugins();

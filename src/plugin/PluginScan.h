// The scan for plug-in libraries ("*.plg" beside the program) at start-up.
#pragma once

void ScanPlugins();

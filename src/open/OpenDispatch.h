// The one entry through which every file is opened.
#pragma once

// Opens (or queues) the file, directory or pattern named by text; the text may end with the
// open-all marker. first is 0 for names from the command line and DDE.
void OpenByName(const char* text, int first);

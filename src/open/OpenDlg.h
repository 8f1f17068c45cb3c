// Command 101: the system's open dialog with the program's template "OPENDLG" (a Preview check
// box, the preview box and the Catalog button) and its hook. The chosen file goes to
// OpenByName; the Catalog button opens the current directory's catalog instead. The directory
// is remembered as History/LastDir.
#pragma once

#include <windows.h>

// Shows the dialog owned by owner and returns when it closes; while it is up, a second call
// only raises it. Installed as the program dialog TProgramDialog::Open.
void CmFileOpen(HWND owner);

// The open dialog, the setting dialog and the about box, which the menus of every window open.
// Each is installed by the part of the program that shows it; a command for one that is not
// installed in this build does nothing.
#pragma once

#include <windows.h>

enum class TProgramDialog { Open, Setting, About, Count };

using TProgramDialogOpener = void (*)(HWND owner);

void InstallProgramDialog(TProgramDialog which, TProgramDialogOpener opener);
void OpenProgramDialog(TProgramDialog which, HWND owner);

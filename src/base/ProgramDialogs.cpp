/*
 * Keeps one function pointer per dialog in a table indexed by the enum; installing again replaces
 * the pointer, and installing null takes the dialog out.
 */
#include "ProgramDialogs.h"

namespace {
TProgramDialogOpener Openers[static_cast<int>(TProgramDialog::Count)] = {};
}  // namespace

void InstallProgramDialog(TProgramDialog which, TProgramDialogOpener opener) {
  if (which < TProgramDialog::Count) Openers[static_cast<int>(which)] = opener;
}

void OpenProgramDialog(TProgramDialog which, HWND owner) {
  if (which < TProgramDialog::Count && Openers[static_cast<int>(which)]) Openers[static_cast<int>(which)](owner);
}

// Texts from the program's string table.
#include <windows.h>

#include "Settings.h"
#include "Texts.h"

// The null module name means the running executable, so texts come from its own string table.
// LoadStringA cuts a text to size - 1 characters and terminates it.
int ResourceText(unsigned id, char* buf, int size) { return LoadStringA(GetModuleHandleA(nullptr), id, buf, size); }

int LoadText(unsigned id, char* buf, int size) { return LoadTextFrom(ResourceText, Settings.Japanese, id, buf, size); }

int ShowCaution(const char* text) {
  char caption[64];
  LoadText(1046, caption, sizeof caption);
  MessageBoxA(nullptr, text, caption, MB_OK | MB_ICONINFORMATION);
  return -1;
}

int ShowCautionId(unsigned id) {
  char text[256];
  // A text of 256 bytes or more is cut to fit.
  LoadText(id, text, sizeof text);
  return ShowCaution(text);
}

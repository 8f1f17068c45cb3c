// Texts loaded by number: English at even ids, Japanese at the next odd id.
#pragma once

#include <cstddef>

// The string source (the resources on Windows; a table in tests): copies text id into buf and
// returns its length, 0 when the id does not exist.
using TextSource = int (*)(unsigned id, char* buf, int size);

// With the Japanese flag on, id | 1 is tried first, then id; with the flag off the even id
// (id & ~1) is loaded. Returns the number of characters copied (buf always terminated when size > 0).
int LoadTextFrom(TextSource source, bool japanese, unsigned id, char* buf, int size);

// The program's string table as a source (the Windows build).
int ResourceText(unsigned id, char* buf, int size);

// The same over the program's resources and the effective Japanese flag.
int LoadText(unsigned id, char* buf, int size);

// A message box without owner, caption text 1046, information icon; returns -1.
int ShowCaution(const char* text);
// LoadText(id) into 256 bytes, then ShowCaution.
int ShowCautionId(unsigned id);

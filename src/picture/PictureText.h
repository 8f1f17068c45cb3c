// Texts of the string table as this subsystem needs them. The application installs its text
// loader at start-up; until then every text is empty and callers use their built-in English.
#pragma once

// Copies text id into out (at most outlen bytes with the terminator); returns its length.
typedef int (*PictureTextSource)(int id, char* out, int outlen);
void SetPictureTextSource(PictureTextSource source);
int PictureText(int id, char* out, int outlen);

constexpr int kTextNoname = 1290;  // "noname%02d"

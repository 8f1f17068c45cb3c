/*
 * Forwards text requests to the installed source and leaves a terminated string in any usable
 * buffer.
 */
#include "PictureText.h"

namespace {
PictureTextSource gSource = nullptr;
}

void SetPictureTextSource(PictureTextSource source) { gSource = source; }

int PictureText(int id, char* out, int outlen) {
  if (!out || outlen <= 0) return 0;
  out[0] = '\0';
  if (!gSource) return 0;
  int n = gSource(id, out, outlen);
  // Ends the text even if the source filled the buffer.
  out[outlen - 1] = '\0';
  return n < 0 ? 0 : n;
}

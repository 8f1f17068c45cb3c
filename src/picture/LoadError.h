// Error codes of loading and of the picture operations. The same numbers are the results of the
// plug-in interface and of the pixel library, so a foreign result is reported unchanged.
#pragma once

enum LoadError : int {
  NotSupported = -1,
  LoadOk = 0,
  UserAborted = 1,
  UnknownType = 2,
  BrokenFile = 3,
  MemoryEmpty = 4,
  MemoryError = 5,
  ReadError = 6,
  WindowError = 7,
  InternalErr = 8,
  WriteError = 9,
  EndOfFile = 10,
  D0 = 11,
  D1 = 12,
  D2 = 13,
  D3 = 14,
  D4 = 15,
  D5 = 16,
};

// Text id of a code's report text (the Japanese text is at the odd id above it), or 0 for a
// code that has none.
inline int LoadErrorTextId(int code) {
  return (code >= NotSupported && code <= D5) ? 2048 + 2 * code : 0;
}

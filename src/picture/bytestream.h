// Sequential reader over an open file or a memory block, used by the built-in readers.
//
// The first failure stays in the error field (ReadError when a path cannot be opened,
// MemoryError when a block cannot be had, InternalErr for a seek outside a memory block,
// EndOfFile for reading past the end); readers test it at their own check points. Reading past
// the end yields zeros.
#pragma once

#include <cstdio>

#include "GlobalMemory.h"
#include "winport.h"

class bytestream {
 public:
  enum Origin { FromStart = 0, FromCurrent = 1, FromEnd = 2 };

  // Extracts a path that runs through an archive into a new memory block; returns 0 when the
  // path is not an archive member. Installed by the archive host; without one a path that is not
  // a file gives ReadError.
  typedef HGLOBAL (*ArchiveExtractor)(const char* path, DWORD* length);
  static void SetArchiveExtractor(ArchiveExtractor extractor);

  // Opens a path for reading: the file, or else the archive member the path names (then the
  // stream owns the extracted block).
  explicit bytestream(const char* path);
  // Over a memory image the caller keeps.
  bytestream(const void* data, DWORD length);
  // Over a file the caller opened; closed at the end when ownsFile.
  bytestream(FILE* file, bool ownsFile);
  ~bytestream();

  bytestream(const bytestream&) = delete;
  bytestream& operator=(const bytestream&) = delete;

  int GetByte();
  // Always returns count; a short source leaves zeros in the rest of dest and EndOfFile.
  DWORD Read(void* dest, DWORD count);
  // Returns the new position (the unchanged one when the move is refused).
  LONG Seek(LONG offset, int origin);
  LONG Tell() const;

  int Error() const { return error; }
  // Forgets a failure once the caller has dealt with it.
  void ClearError() { error = 0; }
  bool InMemory() const { return file == nullptr; }

 private:
  static constexpr DWORD kBufferSize = 65536;

  void Fail(int code) {
    if (!error) error = code;
  }
  bool Fill();
  void InitFile(FILE* f, bool owns);

  DWORD available = 0;     // bytes left in the buffer (file) or the block (memory)
  DWORD length = 0;        // memory: total length of the block
  FILE* file = nullptr;    // null in memory mode
  int error = 0;
  const BYTE* bufStart = nullptr;  // buffer (file) or block (memory)
  const BYTE* readPos = nullptr;
  LONG bufFilePos = 0;     // file: file position of bufStart
  BYTE* buffer = nullptr;  // file: owned read buffer
  TGlobalBlock block;                // memory: extracted block owned by the stream,
  TGlobalLock<const BYTE> blockLock;  // locked while the stream lives
  bool ownsFile = false;
};

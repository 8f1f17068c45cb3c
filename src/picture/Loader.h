// Loader records and the one loader list. Each record stands for one file format; a file is
// matched by content: the first record from the head whose Supports accepts the file's first
// 2048 bytes wins. The patterns and descriptions serve the open dialog and the about box.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "winport.h"

class TDib;
class TOXFile;
class TOXProgres;
class TWindow;

class Loader {
 public:
  // The strings are copied; when a string is null its text id is used by the caller.
  Loader(WORD patternId, WORD descriptionId, const char* pattern = nullptr,
         const char* description = nullptr);
  virtual ~Loader();
  Loader(const Loader&) = delete;
  Loader& operator=(const Loader&) = delete;

  // data is at least kLoaderLook bytes; nonzero = the format is this record's.
  virtual int Supports(const char* name, const void* data);
  virtual TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent);
  // A reduced picture cheaper to make than a full load, into *preview; NotSupported when the
  // format has no preview.
  virtual int Preview(const char* name, LONG offset, TDib* preview, TOXProgres* progress);
  // The same from the file's bytes already read (image is the file from offset on, length bytes
  // long), so that the file is not opened again; a record that only reads files reads it.
  virtual int PreviewImage(const char* name, LONG offset, const void* image, DWORD length, TDib* preview,
                           TOXProgres* progress);
  virtual int Describe(int index, char* out, int outlen);

  WORD patternId;
  WORD descriptionId;
  char* pattern;
  char* description;
  Loader* next = nullptr;
};

constexpr int kLoaderLook = 2048;
// The second place a picture may start in a file (after a 128-byte preamble).
constexpr LONG kSecondLookOffset = 128;

// Puts a record at the head of the list: the last registered is tried first.
void RegisterLoader(Loader* record);
// Reads up to 2048 bytes at offset (the rest of the look is zero) and asks the records.
Loader* FindLoaderForFile(const char* name, FILE* file, LONG offset);
Loader* FindLoaderForMemory(const char* name, const void* data);
// Destroys every record and leaves the list empty.
void DestroyLoaders();
Loader* FirstLoader();
// Describe(index) of every record from the head, each nonzero answer's text (up to 127 bytes)
// in list order: with index 1 one line per plug-in, the last loaded first.
std::vector<std::string> LoaderDescriptions(int index);

// The built-in records, registered before the program's main function: PPM, raw, BMP.
void RegisterBuiltinLoaders();

// The first arguments of a plug-in's picture or archive call for an object opened from a file
// or from a memory image.
#pragma once

#include "tovixplg.h"
#include "winport.h"

struct PluginSource {
  const char* buf;  // the file's name, or the image
  LONG len;         // the start offset in the file, or the image's length
  UINT flag;        // TOVIX_FROM_FILE or TOVIX_FROM_MEMORY
};

// False when the image is longer than the interface's 32 signed bits can pass.
inline bool MakePluginSource(const char* path, LONG startOffset, const void* image, DWORD length,
                             PluginSource* s) {
  if (!image) {
    *s = {path, startOffset, TOVIX_FROM_FILE};
    return true;
  }
  if (length > 0x7FFFFFFF) return false;
  *s = {static_cast<const char*>(image), static_cast<LONG>(length), TOVIX_FROM_MEMORY};
  return true;
}

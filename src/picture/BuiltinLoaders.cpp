/*
 * Recognises the built-in formats and creates their picture objects. BMP and PPM are told by their
 * first bytes, while raw data is told by its extension and a companion file. Raw and PPM pictures
 * share the class TOXQ0, and the last constructor argument tells them apart.
 */
#include "BuiltinLoaders.h"

#include <cctype>
#include <new>
#include <string>

#include "bytestream.h"
#include "PathName.h"
#include "TOXBmp.h"
#include "TOXQ0.h"

namespace {
bool Opens(const std::string& path) {
  bytestream s(path.c_str());
  return s.Error() == 0;
}

// Equal when both strings end together, so "rgb" does not match "rgba"; case is ignored.
bool SameText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b)))
      return false;
  return *a == *b;
}
}  // namespace

int BmpLoader::Supports(const char*, const void* data) {
  const unsigned char* d = static_cast<const unsigned char*>(data);
  return d[0] == 'B' && d[1] == 'M';
}

TOXFile* BmpLoader::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  return new (std::nothrow) TOXBmp(name, offset, parent);
}

int Q0Loader::Supports(const char* name, const void*) {
  // Raw data cannot be matched without a name.
  if (!name) return 0;
  size_t dot = LastDotInName(name);
  if (dot == std::string::npos) return 0;
  const char* ext = name + dot + 1;
  if (!SameText(ext, "q0") && !SameText(ext, "rgb")) return 0;
  // For "x.rgb" either "x.ipr" or "x.fal" must open; otherwise the file is left to the records
  // further down the list.
  return Opens(ReplaceExtension(name, ".ipr")) || Opens(ReplaceExtension(name, ".fal"));
}

TOXFile* Q0Loader::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  return new (std::nothrow) TOXQ0(name, offset, parent, 0);
}

int PpmLoader::Supports(const char*, const void* data) {
  const unsigned char* d = static_cast<const unsigned char*>(data);
  // The newline must follow directly: a header starting "P6" and a space is not taken.
  return d[0] == 'P' && (d[1] == '6' || d[1] == '5') && d[2] == '\n';
}

TOXFile* PpmLoader::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  return new (std::nothrow) TOXQ0(name, offset, parent, TOXQ0::KindPpm);
}

void RegisterBuiltinLoaders() {
  // Each goes to the head, so the search meets BMP first, then raw, then PPM.
  RegisterLoader(new PpmLoader);
  RegisterLoader(new Q0Loader);
  RegisterLoader(new BmpLoader);
}

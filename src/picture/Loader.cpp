/*
 * Keeps the format records in a linked list headed by gHead, with base-class defaults that
 * decline. Registration pushes at the head; lookup and description walk from there through next.
 * The file search reads a block and hands it to the in-memory search, so both apply the same test.
 */
#include "Loader.h"

#include <cstring>
#include <new>

#include "LoadError.h"

namespace {
// Null by constant initialization, so it is ready before gBuiltins registers its records.
Loader* gHead = nullptr;

char* Copy(const char* s) {
  if (!s) return nullptr;
  size_t n = std::strlen(s) + 1;
  char* c = new (std::nothrow) char[n];
  if (c) std::memcpy(c, s, n);
  return c;
}

// The built-in readers are in the list before main runs.
struct BuiltinRegistration {
  BuiltinRegistration() { RegisterBuiltinLoaders(); }
} gBuiltins;
}  // namespace

Loader::Loader(WORD pid, WORD did, const char* p, const char* d)
    : patternId(pid), descriptionId(did), pattern(Copy(p)), description(Copy(d)) {}

Loader::~Loader() {
  delete[] pattern;
  delete[] description;
}

int Loader::Supports(const char*, const void*) { return 0; }

TOXFile* Loader::CreatePicture(const char*, LONG, TWindow*) { return nullptr; }

int Loader::Preview(const char*, LONG, TDib*, TOXProgres*) { return NotSupported; }

int Loader::PreviewImage(const char* name, LONG offset, const void*, DWORD, TDib* preview, TOXProgres* progress) {
  return Preview(name, offset, preview, progress);
}

int Loader::Describe(int, char* out, int outlen) {
  if (out && outlen > 0) out[0] = '\0';
  return 0;
}

std::vector<std::string> LoaderDescriptions(int index) {
  std::vector<std::string> lines;
  for (Loader* l = FirstLoader(); l; l = l->next) {
    char text[128] = "";
    // The bounded length copes with an answer that fills all 128 bytes without a zero.
    if (l->Describe(index, text, sizeof text)) lines.emplace_back(text, strnlen(text, sizeof text));
  }
  return lines;
}

// The record must come from new, as DestroyLoaders deletes it, and be added once, or next would
// form a loop.
void RegisterLoader(Loader* record) {
  if (!record) return;
  record->next = gHead;
  gHead = record;
}

Loader* FirstLoader() { return gHead; }

Loader* FindLoaderForMemory(const char* name, const void* data) {
  for (Loader* l = gHead; l; l = l->next)
    if (l->Supports(name, data)) return l;
  return nullptr;
}

Loader* FindLoaderForFile(const char* name, FILE* file, LONG offset) {
  if (!file || offset < 0 || std::fseek(file, offset, SEEK_SET) != 0) return nullptr;
  unsigned char look[kLoaderLook] = {};
  size_t got = std::fread(look, 1, sizeof look, file);
  (void)got;  // bytes past a short file stay zero and carry no meaning
  return FindLoaderForMemory(name, look);
}

void DestroyLoaders() {
  while (gHead) {
    // Read before the delete, which ends the record holding the link.
    Loader* next = gHead->next;
    delete gHead;
    gHead = next;
  }
}

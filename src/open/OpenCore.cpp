#include "OpenCore.h"

#include <cstring>
#include <new>

#include "GlobalMemory.h"
#include "QueueCore.h"
#include "LoadError.h"
#include "PathName.h"

int16_t LoadDepth = 0;
TPendingOpens PendingOpens;

namespace {
TOpenHost* Host = nullptr;
TLoadQueue* Queue = nullptr;

bool SameAsciiText(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b) {
    char x = (*a >= 'A' && *a <= 'Z') ? *a - 'A' + 'a' : *a;
    char y = (*b >= 'A' && *b <= 'Z') ? *b - 'A' + 'a' : *b;
    if (x != y) return false;
  }
  // Both must end together: "abc" against "abcd" leaves a zero against 'd' and is unequal.
  return *a == *b;
}

// Whether a name with a wildcard in its name part names a member inside an archive: its folder
// part is not a folder (it runs through an archive file), and '*' and '?' are then characters
// of the member's name, never a pattern.
bool InsideArchive(const char* name, size_t directoryLength) {
  if (directoryLength == 0 || !std::strpbrk(name + directoryLength, "*?")) return false;
  std::string folder(name, directoryLength);
  // "C:\dir\" is looked at as "C:\dir"; a root ("C:\", "\", "C:") as it is.
  if (folder.size() > 1 && (folder.back() == '\\' || folder.back() == '/') && folder[folder.size() - 2] != ':')
    folder.pop_back();
  return !Host->IsDirectory(folder.c_str());
}

void OpenOne(const char* name, const std::string& catalogFile) {
  // A name without a character (an empty DDE poke) names nothing: it must not read as the
  // current directory and open one more catalog of it each time.
  if (!Host || FileNameLength(name) == 0) return;
  if (Host->IsDirectory(name)) {
    Host->OpenCatalog(name, name);
    return;
  }
  size_t dir = 0;
  if (NameOpensCatalog(name, catalogFile.c_str(), &dir, SystemLeadByte) && !InsideArchive(name, dir)) {
    std::string directory(name, dir);
    Host->OpenCatalog(directory.c_str(), name);
    return;
  }
  int error = Host->LoadAndShow(name);
  if (error) Host->Report(error, name);
}
}  // namespace

bool TPendingOpens::Push(const char* name) {
  size_t len = std::strlen(name);
  TGlobalBlock copy(GlobalAlloc(GMEM_MOVEABLE, len + 1));
  if (!copy) return false;
  {
    TGlobalLock<char> p(copy.get());
    if (!p) return false;
    std::memcpy(p.get(), name, len + 1);
  }
  Node* node = new (std::nothrow) Node{copy.get(), nullptr};
  if (!node) return false;
  copy.Release();  // the node holds it now
  if (tail)
    tail->next = node;
  else
    head = node;
  tail = node;
  return true;
}

bool TPendingOpens::Pop(std::string& name) {
  while (head) {
    Node* node = head;
    head = node->next;
    if (!head) tail = nullptr;
    bool ok;
    {
      TGlobalLock<const char> p(node->name);
      ok = static_cast<bool>(p);
      if (ok) name = p.get();
    }
    GlobalFree(node->name);
    delete node;
    if (ok) return true;  // a copy that cannot be read is dropped, the next one is taken
  }
  return false;
}

void TPendingOpens::Clear() {
  while (head) {
    Node* node = head;
    head = node->next;
    GlobalFree(node->name);
    delete node;
  }
  tail = nullptr;
}

void SetOpenHost(TOpenHost* host) { Host = host; }

bool NameOpensCatalog(const char* name, const char* catalogFile, size_t* directoryLength,
                      LeadByteTest lead) {
  size_t at = NamePartOffset(name, lead);
  const char* part = name + at;
  if (directoryLength) *directoryLength = at;
  if (!*part) return true;
  if (std::strpbrk(part, "*?")) return true;
  return catalogFile && *catalogFile && SameAsciiText(part, catalogFile);
}

size_t FileNameLength(const char* name) {
  // Compared unsigned, so bytes from 128 up do not end the name; the terminating zero does.
  // "a.gif" followed by a line feed and "@" gives 5.
  size_t n = 0;
  while (static_cast<unsigned char>(name[n]) >= 32) ++n;
  return n;
}

int OpenNow(const char* name) {
  if (LoadDepth != 0) {
    if (!name) return -1;
    if (!PendingOpens.Push(name) && Host) Host->Report(MemoryEmpty, name);
    return 0;
  }
  ++LoadDepth;
  std::string catalogFile = Host ? Host->CatalogFileName() : std::string();
  std::string next;
  if (name) OpenOne(name, catalogFile);
  while (PendingOpens.Pop(next)) OpenOne(next.c_str(), catalogFile);
  --LoadDepth;
  return 0;
}

void SetLoadQueue(TLoadQueue* queue) { Queue = queue; }
TLoadQueue* ActiveLoadQueue() { return Queue; }

int OpenByName(const char* name, int first) {
  if (Queue)
    Queue->Add(name, first != 0);
  else if (name)
    OpenNow(name);
  return 0;
}

int HoldQueue() { return LoadDepth++; }

void ReleaseQueue() {
  // Only the release that brings the count to 0 goes on: from 2 it drops to 1 and returns. A
  // release at 0 changes nothing, so the count does not go negative here.
  if (LoadDepth <= 0 || --LoadDepth != 0) return;
  // Names that arrived for OpenNow while the queue was held would otherwise wait for the next
  // open: they go to the queue (or open) now.
  std::string name;
  while (PendingOpens.Pop(name)) OpenByName(name.c_str(), 0);
  OpenByName(nullptr, 0);
}

// The member-path resolver over any path and any archive bytes: the first byte gives the length
// of the path inside the archive, the rest is the archive file. Extraction, the byte stream over a
// member and the document listing must never read or write out of bounds or leak a block.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "ArcHost.h"
#include "ArcLoader.h"
#include "TOXFile.h"
#include "arcfixture.h"

namespace {
FakeOs gOs;
std::string gDir, gArchive;

void RemoveArchive() {
  std::remove(gArchive.c_str());
  rmdir(gDir.c_str());
}

void Init() {
  SetPluginOs(&gOs);
  InstallArchivePlugin(gOs, "arc.plg");
  RegisterArchivePlugin("arc.plg");
  char tmpl[] = "/tmp/tovix-fuzzarc-XXXXXX";
  const char* dir = mkdtemp(tmpl);
  if (!dir) std::abort();
  gDir = dir;
  gArchive = gDir + "/a.tva";
  std::atexit(RemoveArchive);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = (Init(), true);
  (void)ready;
  if (size < 1) return 0;
  size_t n = data[0];
  if (n > size - 1) n = size - 1;
  std::string member(reinterpret_cast<const char*>(data + 1), n);
  for (char& c : member)
    if (c == 0) c = '\\';
  FILE* f = std::fopen(gArchive.c_str(), "wb");
  if (!f) std::abort();
  std::fwrite(data + 1 + n, 1, size - 1 - n, f);
  std::fclose(f);

  const int before = hostmem::LiveBlocks();
  std::string path = gArchive + "\\" + member;
  HGLOBAL h = nullptr;
  DWORD bytes = 0;
  if (ExtractMember(path.c_str(), &h, &bytes) == 0) {
    if (!h || bytes > GlobalSize(h)) std::abort();
    GlobalFree(h);
  }
  // The leading part of the member path as an archive inside the archive, the rest as the picture.
  std::vector<size_t> cuts = ArchiveCuts(path.c_str(), nullptr);
  size_t cut = cuts.size() > 1 ? cuts[1] : gArchive.size();
  {
    TOXFile pic("p", 0, nullptr);
    ListArchiveDocuments(path.substr(0, cut).c_str(), path.c_str() + std::min(cut + 1, path.size()),
                         "DOC;TXT;*", true, &pic);
    ListArchiveDocuments(path.substr(0, cut).c_str(), member.c_str(), "TXT", false, &pic);
  }
  if (hostmem::LiveBlocks() != before) std::abort();
  return 0;
}

// Archives of the test extractor (tests/e2e/arcplugin) made in memory, and the extractor
// installed through a fake system as a plug-in in a scanned folder.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "fakeos.h"
#include "tovixplg.h"

extern "C" {
int WINAPI GetPluginInfo(int index, LPSTR out, int outlen);
int WINAPI IsSupported(LPCSTR name, void* data);
int WINAPI GetArchiveInfo(LPCSTR buf, LONG len, UINT flag, HGLOBAL* list);
int WINAPI GetFileInfo(LPCSTR buf, LONG len, LPCSTR member, UINT flag, ArchiveEntry* rec);
int WINAPI GetFile(LPCSTR buf, LONG position, HGLOBAL* out, UINT flag, ProgressCallback cb,
                   LONG_PTR lData);
}

typedef std::vector<std::pair<std::string, std::string>> Members;

// The image is the 8-byte mark, then for each member a 2-byte name length, the name, a 4-byte size
// and the data, with numbers low byte first. MakeArchive({{"x", "1"}}) is thus 8 + 2 + 1 + 4 + 1 =
// 16 bytes. The result can itself be member data, which is how archives are nested.
inline std::string MakeArchive(const Members& members) {
  std::string out = "TVXARC1\n";
  for (const auto& m : members) {
    // The length field has 16 bits, so a member name must stay below 65536 bytes.
    uint16_t n = static_cast<uint16_t>(m.first.size());
    out += static_cast<char>(n & 255);
    out += static_cast<char>(n >> 8);
    out += m.first;
    uint32_t s = static_cast<uint32_t>(m.second.size());
    for (int i = 0; i < 4; ++i) out += static_cast<char>((s >> (8 * i)) & 255);
    out += m.second;
  }
  return out;
}

// Without withArchiveInfo that one export is absent, as in an extractor lacking the entry point.
inline void InstallArchivePlugin(FakeOs& os, const std::string& path, bool withArchiveInfo = true) {
  FakeLibrary& lib = os.files[path];
  lib.exports["GetPluginInfo"] = reinterpret_cast<void*>(GetPluginInfo);
  lib.exports["IsSupported"] = reinterpret_cast<void*>(IsSupported);
  if (withArchiveInfo) lib.exports["GetArchiveInfo"] = reinterpret_cast<void*>(GetArchiveInfo);
  lib.exports["GetFileInfo"] = reinterpret_cast<void*>(GetFileInfo);
  lib.exports["GetFile"] = reinterpret_cast<void*>(GetFile);
}

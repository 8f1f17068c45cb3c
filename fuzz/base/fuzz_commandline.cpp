// The command line, DDE pokes and settings values are outside input: tokenize, copy and parse
// arbitrary bytes, with the buffers sized exactly so that any overrun is caught; the parts of
// each name are taken as the open path takes them.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CommandLine.h"
#include "PathName.h"
#include "Settings.h"

namespace {
class OneValue : public TProfile {
 public:
  explicit OneValue(std::string v) : value(std::move(v)) {}
  bool Read(const char*, const char*, std::string& out) const override {
    out = value;
    return true;
  }
  void Write(const char*, const char*, const char*) override {}
  std::string value;
};

// The parts of a name taken from the command line, with double-byte characters: every offset
// lies inside the name and on the byte it names.
void CheckNameParts(const char* name, size_t n) {
  const size_t part = NamePartOffset(name, IsShiftJisLeadByte);
  if (part > n || (part && !std::strchr("\\/:", name[part - 1]))) __builtin_trap();
  for (size_t dot : {LastDotInName(name, IsShiftJisLeadByte), FirstDotInName(name, IsShiftJisLeadByte)})
    if (dot != std::string::npos && (dot < part || dot >= n || name[dot] != '.')) __builtin_trap();
  size_t last = 0;
  for (size_t at : SeparatorOffsets(name, IsShiftJisLeadByte)) {
    if (at >= n || at < last || (name[at] != '\\' && name[at] != '/')) __builtin_trap();
    last = at + 1;
  }
  if (ReplaceExtension(name, ".fal", IsShiftJisLeadByte).compare(0, part, name, part)) __builtin_trap();
  for (size_t room : {size_t(0), size_t(1), n / 2, n})
    if (WholeCharLength(name, room, IsShiftJisLeadByte) > room) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);  // stops at the first zero
  for (size_t buffer : {kNameTokenBuffer, size_t(240), size_t(4)}) {
    TokenizeCommandLine(line.c_str(), buffer, IsShiftJisLeadByte, [&](const char* token) {
      const size_t n = std::strlen(token);
      if (n >= buffer) __builtin_trap();
      CheckNameParts(token, n);
    });
  }
  std::vector<char> poke(kPokeBuffer);
  size_t n = CopyPokedText(data, size, poke.data(), IsShiftJisLeadByte);
  if (n >= kPokeBuffer || poke[n] != 0) __builtin_trap();

  OneValue p(line);
  int v = ReadProfileInt(p, "S", "K", 7);
  if (v < -32768 || v > 32767) __builtin_trap();
  TRecentFiles history;
  history.Add(line.c_str());
  history.Read(p);
  return 0;
}

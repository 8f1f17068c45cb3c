// The command line, DDE pokes and settings values are outside input: tokenize, copy and parse
// arbitrary bytes, with the buffers sized exactly so that any overrun is caught.
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "CommandLine.h"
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
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);  // stops at the first zero
  for (size_t buffer : {kNameTokenBuffer, size_t(240), size_t(4)}) {
    TokenizeCommandLine(line.c_str(), buffer, IsShiftJisLeadByte, [&](const char* token) {
      if (std::strlen(token) >= buffer) __builtin_trap();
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

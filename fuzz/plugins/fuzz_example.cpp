// The example import filter (Sun raster) over arbitrary bytes, through its entry points as the
// program calls them on an image in memory: the signature test on the first 2048 bytes, the
// picture's information, the decode (cancelled at a point the input chooses). Whatever it hands
// back must pass the host's checks of a plug-in's picture unchanged, and on failure nothing may
// be handed over or left allocated.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "PluginDib.h"
#include "tovixplg.h"

extern "C" {
int WINAPI IsSupported(LPCSTR name, void* data);
int WINAPI GetPictureInfo(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec);
int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits, ProgressCallback cb,
                      LONG_PTR lData);
}

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

struct Cancel {
  int at, n;  // the call that asks to stop (0: never), the calls so far
};

int WINAPI Progress(int done, int total, LONG_PTR lData) {
  Cancel* c = reinterpret_cast<Cancel*>(lData);
  Check(done >= 0 && done <= total);
  return ++c->n == c->at ? 1 : 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 0x7FFFFFFF) return 0;
  uint8_t look[TOVIX_LOOK_BYTES] = {};
  std::memcpy(look, data, size < sizeof look ? size : sizeof look);
  const bool supported = IsSupported("fuzz.ras", look) != 0;
  const LPCSTR buf = reinterpret_cast<LPCSTR>(data);
  const LONG len = static_cast<LONG>(size);

  PluginPictureInfo rec{};
  const int infoRc = GetPictureInfo(buf, len, TOVIX_FROM_MEMORY, &rec);
  Check(infoRc != TOVIX_OK || (supported && rec.hText == nullptr));

  Cancel cancel{static_cast<int>(data[size - 1] % 4), 0};
  const int live = hostmem::LiveBlocks();
  HGLOBAL info = nullptr, bits = nullptr;
  const int rc = GetPicture(buf, len, TOVIX_FROM_MEMORY, &info, &bits, Progress, reinterpret_cast<LONG_PTR>(&cancel));
  if (rc == TOVIX_OK) {
    Check(supported && infoRc == TOVIX_OK);
    Check(hostmem::OpenLocks() == 0);
    const SIZE_T infoBytes = GlobalSize(info), bitsBytes = GlobalSize(bits);
    TDib dib(bits, info, 0, 0, 0, 0);
    Check(AcceptPluginDib(&dib, nullptr) == 0);
    Check(GlobalSize(dib.hInfo) == infoBytes && GlobalSize(dib.hBits) == bitsBytes);  // nothing to complete
  } else {
    // The header's verdict comes first; a cancel or the end of the data only after it.
    Check(rc == infoRc || infoRc == TOVIX_OK);
    Check(rc == TOVIX_ERR_ABORTED || rc == TOVIX_ERR_UNKNOWNTYPE || rc == TOVIX_ERR_BROKENFILE ||
          rc == TOVIX_ERR_ENDOFFILE || rc == TOVIX_ERR_MEMORYEMPTY);
    Check(!info && !bits);
    Check(hostmem::LiveBlocks() == live);
  }
  return 0;
}

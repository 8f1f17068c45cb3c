// The BMP reader over arbitrary bytes: no crash, no access outside the blocks, and what it
// returns is a DIB that describes itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "BmpWrite.h"
#include "LoadError.h"
#include "TOXBmp.h"
#include "TOXProgres.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}

// Cancels at an update chosen by the input.
class Progress : public TOXProgres {
 public:
  explicit Progress(int at) : at_(at) {}
  // Counts from 1, so 3 answers 1 on the third update only and 0 never matches.
  int Update(int, int) override { return ++n_ == at_; }

 private:
  int at_, n_ = 0;
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int cancelAt = size ? data[size - 1] % 8 : 0;  // 0: never
  Progress progress(cancelAt);
  int live = hostmem::LiveBlocks();
  {
    TOXBmp pic("fuzz.bmp", 0, nullptr);
    int rc = pic.LoadGuarded(data, static_cast<DWORD>(size), &progress);
    if (rc == LoadOk) {
      Check(pic.dib.hInfo && pic.dib.hBits);
      const BITMAPINFOHEADER* bih = static_cast<const BITMAPINFOHEADER*>(GlobalLock(pic.dib.hInfo));
      Check(bih != nullptr);
      Check(bih->biSize == 40 && bih->biCompression == BI_RGB && bih->biPlanes == 1);
      Check(bih->biWidth == pic.dib.width && bih->biHeight == pic.dib.height && pic.dib.height > 0);
      Check(bih->biBitCount == 1 || bih->biBitCount == 4 || bih->biBitCount == 8 ||
            bih->biBitCount == 24);
      DWORD stride = ((bih->biWidth * bih->biBitCount + 31) / 32) * 4;
      Check(bih->biSizeImage == stride * static_cast<DWORD>(bih->biHeight));
      Check(GlobalSize(pic.dib.hBits) == pic.dib.imageSize + 4u && pic.dib.imageSize == bih->biSizeImage);
      SIZE_T table = bih->biBitCount <= 8 ? SIZE_T(4) << bih->biBitCount : 0;
      Check(GlobalSize(pic.dib.hInfo) == 40 + table);
      Check(bih->biClrUsed <= table / 4);
      GlobalUnlock(pic.dib.hInfo);
      BmpSavePlan plan;
      Check(PlanBmpSave(pic, &plan));
    } else {
      Check(!pic.dib.hInfo && !pic.dib.hBits);
      Check(rc == UnknownType || rc == ReadError || rc == MemoryError || rc == InternalErr ||
            rc == UserAborted);
    }
    Check(hostmem::OpenLocks() == 0);
  }
  Check(hostmem::LiveBlocks() == live);
  return 0;
}

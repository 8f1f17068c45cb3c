#include "TOXImpFltr.h"

#include "ImpFilter.h"
#include "PluginOs.h"
#include "LoadError.h"
#include "plugindib.h"
#include "TOXProgres.h"
#include "tovixplg.h"

const char kNoGetPictureMessage[] = "Cannot find the function 'GetPicture'.";

namespace {
void FreeBlock(HGLOBAL* h) {
  if (*h) GlobalFree(*h);
  *h = nullptr;
}
}  // namespace

int TOXImpFltr::Load(const void* image, DWORD length, TOXProgres* progress) {
  FreePicture();
  const char* buf;
  LONG len;
  UINT flag;
  if (!image) {
    buf = Title();
    len = startOffset;
    flag = TOVIX_FROM_FILE;
  } else {
    if (length > 0x7FFFFFFF) return UnknownType;  // the interface passes the size in 32 signed bits
    buf = static_cast<const char*>(image);
    len = static_cast<LONG>(length);
    flag = TOVIX_FROM_MEMORY;
  }

  if (auto pictureInfo = PluginProc<GetPictureInfoProc>(library_, "GetPictureInfo")) {
    FreeBlock(&hText);
    PluginPictureInfo rec{};
    if (pictureInfo(buf, len, flag, &rec) == LoadOk && rec.hText) {
      hText = rec.hText;
      // The text is shown as a NUL-terminated string.
      if (!TerminatePluginText(&hText)) FreeBlock(&hText);
    }
  }

  auto getPicture = PluginProc<GetPictureProc>(library_, "GetPicture");
  if (!getPicture) {
    if (PluginOs* os = ThePluginOs()) os->Message(kNoGetPictureMessage);
    return InternalErr;
  }
  ProgressText(progress, kTextNowLoading);
  HGLOBAL info = nullptr, bits = nullptr;
  int rc = getPicture(buf, len, flag, &info, &bits, progress ? PluginProgress : nullptr,
                      reinterpret_cast<LONG_PTR>(progress));
  PluginDib accepted;
  if (rc == LoadOk) rc = AcceptPluginDib(&info, &bits, &accepted);
  if (rc != LoadOk) {
    FreeBlock(&info);
    FreeBlock(&bits);
    return rc;
  }
  dib.hInfo = info;
  dib.hBits = bits;
  width = origWidth = accepted.width;
  height = origHeight = accepted.height;
  bitCount = origBitCount = accepted.bitCount;
  imageSize = accepted.imageSize;
  aspect = accepted.aspect;
  return LoadOk;
}

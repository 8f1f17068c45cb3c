#include "TOXImpFltr.h"

#include <utility>

#include "ImpFilter.h"
#include "PluginOs.h"
#include "LoadError.h"
#include "PluginSource.h"
#include "PluginDib.h"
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
  PluginSource src;
  if (!MakePluginSource(Title(), startOffset, image, length, &src)) return UnknownType;

  if (auto pictureInfo = PluginProc<GetPictureInfoProc>(library_, "GetPictureInfo")) {
    FreeBlock(&hText);
    PluginPictureInfo rec{};
    int rc = LoadOk;
    // A plug-in that faulted is not trusted with the picture of that file either.
    if (!RunPlugin(library_, [&] { rc = pictureInfo(src.buf, src.len, src.flag, &rec); })) return InternalErr;
    if (rc == LoadOk && rec.hText) {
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
  // What the plug-in hands over is freed with got unless it is accepted.
  TDib got;
  int rc = CallPlugin(library_, [&] {
    return getPicture(src.buf, src.len, src.flag, &got.hInfo, &got.hBits, progress ? PluginProgress : nullptr,
                      reinterpret_cast<LONG_PTR>(progress));
  });
  uint16_t pair = 0;
  if (rc == LoadOk) rc = AcceptPluginDib(&got, &pair);
  if (rc != LoadOk) return rc;
  dib = std::move(got);
  aspect = pair;
  return LoadOk;
}

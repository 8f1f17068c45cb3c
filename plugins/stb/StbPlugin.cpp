// The stb_image import filter: the entry points of the plug-in interface over the portable
// decoder of StbFilter.cpp.
#include <windows.h>

#include "PluginInput.h"
#include "StbFilter.h"
#include "tovixplg.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {
// Carries the host's callback and its lData through the single context pointer that StbProgress
// offers.
struct Callback {
  ProgressCallback cb;
  LONG_PTR lData;
};

// The host's answer goes back unchanged, so its nonzero value is what stops the decode.
int Forward(void* context, int done, int total) {
  Callback* c = static_cast<Callback*>(context);
  return c->cb(done, total, c->lData);
}
}  // namespace

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  if (index == 0) return PluginInfoText(TOVIX_KIND_IMPORT, out, outlen);
  if (index == 1)
    return PluginInfoText("Import filter: PNG, GIF, TGA, PSD, HDR, PIC (stb_image), JPEG (libjpeg-turbo), WebP (libwebp)",
                          out, outlen);
  // From index 2 on, each format takes two indices, even for patterns and odd for description: 5
  // gives k = 1 and the second format's description. Past the last pair the answer is 0.
  int k = (index - 2) / 2;
  if (index < 2 || k >= kStbFormatCount) return 0;
  return PluginInfoText(index % 2 ? kStbFormats[k].description : kStbFormats[k].patterns, out, outlen);
}

// No length is passed, so data must hold at least TOVIX_LOOK_BYTES readable bytes.
EXPORT int WINAPI IsSupported(LPCSTR, void* data) {
  return data && StbFormatOf(static_cast<const BYTE*>(data), TOVIX_LOOK_BYTES) != StbFormat::None;
}

// rec is written only on success; every error return leaves hText as it was.
EXPORT int WINAPI GetPictureInfo(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec) {
  if (!rec) return TOVIX_ERR_INTERNAL;
  PluginInput in(buf, len, flag);
  if (in.Error()) return in.Error();
  if (StbFormatOf(in.Data(), in.Size()) == StbFormat::None) return TOVIX_ERR_UNKNOWNTYPE;
  std::string text = StbPictureText(in.Data(), in.Size());
  rec->hText = PluginTextBlock(text.data(), text.size());
  return TOVIX_OK;
}

EXPORT int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                             ProgressCallback cb, LONG_PTR lData) {
  if (!info || !bits) return TOVIX_ERR_INTERNAL;
  PluginInput in(buf, len, flag);
  if (in.Error()) return in.Error();
  // Both structs live on this stack frame, so their pointers must not outlast the StbDecode call.
  Callback c{cb, lData};
  StbProgress progress{Forward, &c};
  // Without a cb no progress is passed, which keeps Forward from calling a null pointer.
  return StbDecode(in.Data(), in.Size(), cb ? &progress : nullptr, info, bits);
}

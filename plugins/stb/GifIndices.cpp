/*
 * Decodes the first image of an in-memory GIF to palette indices with giflib, which pulls its
 * bytes through a callback over a moving cursor. Records are walked in file order, skipping
 * extensions, until the first image descriptor settles the result. Later records are not read.
 */
#include "GifIndices.h"

#include <climits>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "DibLayout.h"

namespace {
struct Source {
  const BYTE* p;
  size_t left;
};

// At the end of the data this returns fewer bytes than asked, which giflib takes as a read error,
// so truncated rows give false.
int Read(GifFileType* g, GifByteType* out, int want) {
  Source* s = static_cast<Source*>(g->UserData);
  size_t n = want > 0 ? static_cast<size_t>(want) : 0;
  if (n > s->left) n = s->left;
  std::memcpy(out, s->p, n);
  s->p += n, s->left -= n;
  return static_cast<int>(n);
}

void Close(GifFileType* g) {
  int error = 0;
  DGifCloseFile(g, &error);
}
}  // namespace

bool GifFirstImageIndices(const BYTE* data, size_t n, int* w, int* h, std::vector<BYTE>* indices) {
  if (!data || n > INT_MAX) return false;
  Source src{data, n};
  int error = 0;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> g(DGifOpen(&src, Read, &error), Close);
  if (!g) return false;
  const int sw = g->SWidth, sh = g->SHeight;
  if (sw < 1 || sh < 1 || sw > kMaxSide || sh > kMaxSide || !DibImageBytes(sw, sh, 8, kMaxPluginDibBytes))
    return false;
  for (;;) {
    GifRecordType type;
    if (DGifGetRecordType(g.get(), &type) == GIF_ERROR) return false;
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(g.get(), &code, &ext) == GIF_ERROR) return false;
      // Sub-blocks must be drained up to the terminator, where ext becomes null, before the next
      // record type can be read.
      while (ext)
        if (DGifGetExtensionNext(g.get(), &ext) == GIF_ERROR) return false;
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) return false;
    if (DGifGetImageDesc(g.get()) == GIF_ERROR) return false;
    const GifImageDesc& d = g->Image;
    if (d.Left != 0 || d.Top != 0 || d.Width != sw || d.Height != sh) return false;
    // From here a failure leaves indices partly filled, while *w and *h are still untouched.
    indices->assign(static_cast<size_t>(sw) * sh, 0);
    BYTE* rows = indices->data();
    if (d.Interlace) {
      // Rows arrive in four passes; with sh = 10 they are 0, 8, then 4, then 2, 6, then 1, 3, 5,
      // 7, 9.
      static const int kStart[] = {0, 4, 2, 1}, kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass)
        for (int y = kStart[pass]; y < sh; y += kStep[pass])
          if (DGifGetLine(g.get(), rows + static_cast<size_t>(y) * sw, sw) == GIF_ERROR) return false;
    } else {
      for (int y = 0; y < sh; ++y)
        if (DGifGetLine(g.get(), rows + static_cast<size_t>(y) * sw, sw) == GIF_ERROR) return false;
    }
    *w = sw, *h = sh;
    return true;
  }
}

#include "catalogitemWin.h"

#include <cstring>
#include <string>

#include "DibLayout.h"
#include "FixedPalette.h"
#include "GdiScope.h"
#include "GlobalMemory.h"
#include "TextFit.h"

namespace {
// The room a label leaves at each side of its cell, where the widest frame is drawn.
constexpr int kLabelMargin = 4;

// The archive bitmap ("bmArchive"): loaded with the first archive drawn, kept for the run.
HBITMAP ArchiveBitmap = nullptr;
int ArchiveWidth = 0, ArchiveHeight = 0;

bool LoadArchiveBitmap() {
  // A failed load leaves the handle null, so the next archive drawn tries again.
  if (ArchiveBitmap) return true;
  ArchiveBitmap = static_cast<HBITMAP>(LoadImageA(GetModuleHandleA(nullptr), "bmArchive", IMAGE_BITMAP, 0, 0, 0));
  BITMAP bm;
  if (!ArchiveBitmap || !GetObjectA(ArchiveBitmap, sizeof bm, &bm)) return false;
  ArchiveWidth = bm.bmWidth;
  ArchiveHeight = bm.bmHeight;
  return true;
}

// Laid out like BITMAPINFO, which declares room for a single colour, but with the 256 entries an
// 8-bit DIB needs.
struct ThumbInfo {
  BITMAPINFOHEADER h;
  RGBQUAD table[256];
};

void DrawThumb(HDC dc, const catalogitem& item, const CatalogThumb& thumb, int x, int y) {
  if (!thumb.bits || item.width <= 0 || item.height <= 0) return;
  ThumbInfo info;
  std::memset(&info, 0, sizeof info);
  info.h = DibHeader(item.width, item.height, thumb.depth);
  if (thumb.depth == 8) {
    info.h.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
      TRgb c = FixedPaletteColour(i);
      info.table[i] = {c.b, c.g, c.r, 0};
    }
  }
  if (GlobalSize(thumb.bits) < info.h.biSizeImage) return;
  TGlobalLock<const BYTE> bits(thumb.bits);
  if (!bits) return;
  SetDIBitsToDevice(dc, x, y, item.width, item.height, 0, 0, 0, item.height, bits.get(),
                    reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
}
}  // namespace

void DrawCatalogItem(HDC dc, const catalogitem& item, int left, int top, int cellWidth, int cellHeight,
                     int textHeight) {
  const pictureitem* picture = dynamic_cast<const pictureitem*>(&item);
  const archiveitem* archive = dynamic_cast<const archiveitem*>(&item);
  const CatalogThumb* thumb = picture ? &picture->thumb : archive ? &archive->thumb : nullptr;
  if (thumb && thumb->bits) {
    DrawThumb(dc, item, *thumb, left + (cellWidth - item.width) / 2, top + 4 + (64 - item.height) / 2);
  } else if (archive && LoadArchiveBitmap()) {
    if (TMemoryDC mem(dc); mem) {
      TSelectedObject bitmap(mem, ArchiveBitmap);
      BitBlt(dc, left + (cellWidth - ArchiveWidth) / 2, top + 4 + (64 - ArchiveHeight) / 2, ArchiveWidth,
             ArchiveHeight, mem, 0, 0, SRCAND);
    }
  }
  // The name is centred on the cell inside the frames; a long one ends with an ellipsis where
  // the room ends, so it never runs into the neighbours.
  auto measure = [dc](const char* text, size_t length) {
    SIZE size{0, 0};
    GetTextExtentPoint32A(dc, text, static_cast<int>(length), &size);
    return static_cast<int>(size.cx);
  };
  const std::string label = FitTextEnd(item.name, cellWidth - 2 * kLabelMargin, measure);
  const int width = measure(label.data(), label.size());
  RECT room{left + kLabelMargin, top, left + cellWidth - kLabelMargin, top + cellHeight};
  ExtTextOutA(dc, left + (cellWidth - width) / 2, top + cellHeight - textHeight - 4, ETO_CLIPPED, &room, label.data(),
              static_cast<UINT>(label.size()), nullptr);
}

// The frame is four filled bands with square corners: a wide pen's round joins would leave the
// corner pixels of a thinner frame standing when it erases one.
void DrawCatalogFrame(HDC dc, int left, int top, int cellWidth, int cellHeight, CatalogFrameKind kind) {
  const int width = kind == kFrameSelected ? 1 : 4;
  HBRUSH brush = GetSysColorBrush(kind == kFrameErase ? COLOR_WINDOW : COLOR_WINDOWTEXT);
  const int right = left + cellWidth, bottom = top + cellHeight;
  const RECT bands[4] = {{left, top, right, top + width},
                         {left, bottom - width, right, bottom},
                         {left, top + width, left + width, bottom - width},
                         {right - width, top + width, right, bottom - width}};
  for (const RECT& band : bands) FillRect(dc, &band, brush);
}

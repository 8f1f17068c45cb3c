// The GDI objects of a picture file object: its palette and its icon bitmap.
#include <windows.h>

#include <cstdlib>

#include "GlobalMemory.h"
#include "LoadError.h"
#include "TOXFile.h"

void TOXFile::DeletePalette() {
  if (hPalette) DeleteObject(hPalette);
  hPalette = nullptr;
}

void TOXFile::DeleteGdiObjects() {
  DeletePalette();
  if (iconBitmap) DeleteObject(iconBitmap);
  iconBitmap = nullptr;
}

// The old palette goes first, so hPalette is null on every return that made no new one. A result
// of 0 does not mean that a palette exists: without a header block, or above 8 bits, there is
// none.
int TOXFile::MakePalette() {
  DeletePalette();
  if (!dib.hInfo) return 0;
  PalEntry entries[256];
  int n;
  {
    TGlobalLock<const BYTE> info(dib.hInfo);
    if (!info) return MemoryError;
    n = PaletteFromInfo(info.get(), info.Bytes(), entries);
  }
  if (n == 0) return 0;  // more than 8 bits: no palette

  // LOGPALETTE already contains one entry, so only n - 1 more are added; n is at least 1 here.
  LOGPALETTE* lp = static_cast<LOGPALETTE*>(
      std::malloc(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * (n - 1)));
  if (!lp) return MemoryError;
  lp->palVersion = 0x300;
  lp->palNumEntries = static_cast<WORD>(n);
  for (int i = 0; i < n; ++i) {
    lp->palPalEntry[i].peRed = entries[i].red;
    lp->palPalEntry[i].peGreen = entries[i].green;
    lp->palPalEntry[i].peBlue = entries[i].blue;
    lp->palPalEntry[i].peFlags = 0;
  }
  hPalette = CreatePalette(lp);
  std::free(lp);
  return hPalette ? 0 : MemoryError;
}

// The result is 0 in all cases; a null iconBitmap is the sign that no icon was made.
int TOXFile::MakeIcon() {
  if (iconBitmap) DeleteObject(iconBitmap);
  iconBitmap = nullptr;
  IconSize(dib.width, dib.height, &iconWidth, &iconHeight);
  if (dib.Empty()) return 0;

  HDC screen = GetDC(nullptr);
  if (!screen) return 0;
  iconBitmap = CreateBitmap(iconWidth, iconHeight, 1, GetDeviceCaps(screen, BITSPIXEL), nullptr);
  HDC mem = iconBitmap ? CreateCompatibleDC(screen) : nullptr;
  if (mem) {
    HPALETTE oldPal = nullptr;
    if (hPalette) {
      oldPal = SelectPalette(mem, hPalette, FALSE);
      RealizePalette(mem);
    }
    HGDIOBJ oldBmp = SelectObject(mem, iconBitmap);
    TDibLock lock(dib);
    if (lock.Ok()) {
      SetStretchBltMode(mem, COLORONCOLOR);
      StretchDIBits(mem, 0, 0, iconWidth, iconHeight, 0, 0, dib.width, dib.height, lock.Bits(),
                    reinterpret_cast<const BITMAPINFO*>(lock.Info()), DIB_RGB_COLORS, SRCCOPY);
    }
    // The bitmap has to leave the DC before the object hands it out: while selected it could be
    // neither deleted nor selected into another DC.
    SelectObject(mem, oldBmp);
    if (oldPal) SelectPalette(mem, oldPal, FALSE);
    DeleteDC(mem);
  }
  ReleaseDC(nullptr, screen);
  return 0;
}

// The caller gets a pointer to the field, and the bitmap stays this object's to delete. An icon
// already made is returned as it is.
HBITMAP* TOXFile::GetIcon() {
  if (!iconBitmap) MakeIcon();
  return &iconBitmap;
}

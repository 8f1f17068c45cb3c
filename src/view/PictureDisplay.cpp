// Display preparation of a picture file object: the displayed copy of a true-colour picture
// (colour reduction on 256-colour displays, aspect correction on deeper ones) and the picture
// window that shows it. The pixel work is the pixel library's.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "PictureDisplay.h"

#include "Messages.h"
#include "OwnWindows.h"
#include "PictureDocuments.h"
#include "Settings.h"
#include "TFileWindow.h"
#include "TPictureWin.h"
#include "PelRatio.h"
#include "LoadError.h"
#include "PathName.h"
#include "TBusyHold.h"
#include "TOXFile.h"
#include "tovixutl.h"

namespace {
void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}

int Reduce(TOXFile* f, bool diffused) {
  BITMAPINFOHEADER h;
  if (!f->orig.ReadHeader(h)) return MemoryError;
  f->width = static_cast<int16_t>(h.biWidth);
  f->height = static_cast<int16_t>(h.biHeight);
  int target = AspectWidth(h.biWidth, f->aspect);
  f->dib.Free();
  int rc = diffused ? c24bto8b_e(f->orig.hBits, f->orig.hInfo, target, &f->dib.hBits, &f->dib.hInfo, f->hOptPalette,
                                 f->optColours, nullptr, 0)
                    : c24bto8b(f->orig.hBits, f->orig.hInfo, target, &f->dib.hBits, &f->dib.hInfo, nullptr, 0);
  if (rc == 0) {
    BITMAPINFOHEADER out;
    if (f->dib.ReadHeader(out)) {
      f->width = static_cast<int16_t>(out.biWidth);
      f->imageSize = out.biSizeImage;
    }
  } else {
    // The library hands back what it made even on failure; the loaded copy is shown again.
    f->dib.Free();
    f->dib = f->orig;
    f->orig = TDib{};
    f->width = f->origWidth;
    f->height = f->origHeight;
  }
  return rc;
}

int ConvertForDisplay(TOXFile& f) {
  f.orig = f.dib;
  f.dib = TDib{};
  switch (Settings.DisplayMode) {
    case 0:
      return Reduce(&f, false);
    case 1:
      return Reduce(&f, true);
    case 2: {
      Free(f.hOptPalette);
      int n = mkOptPalette(f.origWidth, f.origHeight, f.orig.hBits, &f.hOptPalette, 256, nullptr, 0);
      if (n <= 0) {
        f.optColours = 0;
        Free(f.hOptPalette);
        // Back to the plain state: nothing of the picture is lost.
        f.dib = f.orig;
        f.orig = TDib{};
        return MemoryEmpty;
      }
      f.optColours = static_cast<int16_t>(n);
      return Reduce(&f, true);
    }
    default:
      f.dib = f.orig;
      f.orig = TDib{};
      return 0;
  }
}

int ApplyAspect(TOXFile& f) {
  const int target = AspectWidth(f.width, f.aspect);
  TDib made;
  int rc = aspect_conv(f.width, f.height, target, f.dib.hBits, &made.hBits, nullptr, 0);
  if (rc != 0) {
    made.Free();
    return rc;
  }
  BITMAPINFOHEADER h;
  made.hInfo = GlobalAlloc(GMEM_MOVEABLE, sizeof h);
  void* p = made.hInfo && f.dib.ReadHeader(h) ? GlobalLock(made.hInfo) : nullptr;
  if (!p) {
    made.Free();
    return MemoryEmpty;
  }
  const DWORD size = DibStride(target, 24) * static_cast<DWORD>(f.height);
  h.biSize = sizeof h;
  h.biWidth = target;
  h.biSizeImage = size;
  std::memcpy(p, &h, sizeof h);
  GlobalUnlock(made.hInfo);
  f.orig = f.dib;
  f.dib = made;
  f.width = static_cast<int16_t>(target);
  f.imageSize = size;
  return 0;
}
}  // namespace

namespace {
// The display copy a true-colour picture needs: reduced for a palette display, or widened for a
// non-square pixel ratio; 0 when the picture is shown as loaded.
int PrepareDisplay(TOXFile& f) {
  if (f.origBitCount <= 8) return 0;
  if (Screen.DisplayBits <= 8) return ConvertForDisplay(f);
  return NonSquareAspect(f.aspect) ? ApplyAspect(f) : 0;
}
}  // namespace

// The palette follows every new displayed copy: a changed colour table needs its own.
int PrepareDisplayAndPalette(TOXFile& f) {
  int rc = PrepareDisplay(f);
  return rc == 0 ? f.MakePalette() : rc;
}

int ShowInWindow(TOXFile& f) {
  TBusyHold hold(f);
  int rc = PrepareDisplayAndPalette(f);
  if (rc == 0) {
    if (TPictureWin* w = PictureWindowOf(&f); w && w->GetHandle()) {
      w->FitWindowToPicture();
      w->UpdateTitle();
      InvalidateRect(w->GetHandle(), nullptr, FALSE);
    } else {
      f.OpenPictureWindow();
      w = PictureWindowOf(&f);
      if (!w || !w->GetHandle()) rc = WindowError;
    }
  }
  return rc;
}

int OpenPictureWindowOf(TOXFile& f) {
  TFileWindow* owner = FileWindowOf(&f);
  if (!owner) return WindowError;
  if (owner->PictureWindow) {
    TWindow::SafeDelete(owner->PictureWindow);
    owner->PictureWindow = nullptr;
  }
  f.FindDocuments(Settings.DocExtension.c_str());
  if (Settings.BrowserOpenAll) OpenDocuments(f);
  char caption[256];
  const char* path = f.Title();
  std::snprintf(caption, sizeof caption, "%s (%dx%dx%d)", path + NamePartOffset(path), f.origWidth, f.origHeight,
                f.origBitCount);
  TPictureWin* w = new TPictureWin(&f, owner, caption);
  owner->PictureWindow = w;
  if (!w->Create()) {
    owner->PictureWindow = nullptr;
    delete w;
    return 0;
  }
  SetWindowPos(w->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PostMessageA(w->GetHandle(), UM_ACTIVATED, 1, 0);
  return 0;
}


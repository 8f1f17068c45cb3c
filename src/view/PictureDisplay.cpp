// Display preparation of a picture file object: the displayed copy of a true-colour picture
// (colour reduction on 256-colour displays, aspect correction on deeper ones) and the picture
// window that shows it. The pixel work is the pixel library's.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <utility>

#include "PictureDisplay.h"

#include "Messages.h"
#include "OwnWindows.h"
#include "PictureDocuments.h"
#include "Settings.h"
#include "TFileWindow.h"
#include "TPictureWin.h"
#include "PelRatio.h"
#include "DibLayout.h"
#include "GlobalMemory.h"
#include "LoadError.h"
#include "PathName.h"
#include "PictureGeometry.h"
#include "TBusyHold.h"
#include "TOXFile.h"
#include "tovixutl.h"

namespace {
void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}

// The loaded picture (in f.orig) reduced to 8 bits into the displayed DIB, narrowed or widened
// for the pixel ratio; on failure the loaded picture is shown again.
int Reduce(TOXFile& f, bool diffused) {
  BITMAPINFOHEADER h;
  if (!f.orig.ReadHeader(h)) {
    f.ToPlainState();
    return MemoryError;
  }
  const int target = AspectWidth(h.biWidth, f.aspect);
  // The library hands back what it made even on failure: reduced frees it then.
  TDib reduced;
  int rc = diffused ? c24bto8b_e(f.orig.hBits, f.orig.hInfo, target, &reduced.hBits, &reduced.hInfo, f.hOptPalette,
                                 f.optColours, nullptr, 0)
                    : c24bto8b(f.orig.hBits, f.orig.hInfo, target, &reduced.hBits, &reduced.hInfo, nullptr, 0);
  if (rc == 0 && !reduced.ReadSizes()) rc = MemoryError;
  if (rc != 0) {
    f.ToPlainState();
    return rc;
  }
  f.dib = std::move(reduced);
  return 0;
}

int ConvertForDisplay(TOXFile& f) {
  f.orig = std::move(f.dib);
  switch (Settings.DisplayMode) {
    case 0:
      return Reduce(f, false);
    case 1:
      return Reduce(f, true);
    case 2: {
      Free(f.hOptPalette);
      int n = mkOptPalette(f.orig.width, f.orig.height, f.orig.hBits, &f.hOptPalette, 256, nullptr, 0);
      if (n <= 0) {
        f.optColours = 0;
        Free(f.hOptPalette);
        // Back to the plain state: nothing of the picture is lost.
        f.ToPlainState();
        return MemoryEmpty;
      }
      f.optColours = static_cast<int16_t>(n);
      return Reduce(f, true);
    }
    default:
      f.ToPlainState();
      return 0;
  }
}

// The displayed true-colour picture widened (or narrowed) for its pixel ratio: the loaded one
// moves to f.orig, the copy is shown.
int ApplyAspect(TOXFile& f) {
  const int target = AspectWidth(f.dib.width, f.aspect);
  HGLOBAL widened = nullptr;
  const int rc = aspect_conv(f.dib.width, f.dib.height, target, f.dib.hBits, &widened, nullptr, 0);
  TGlobalBlock bits(widened);  // the library hands back what it made even on failure
  if (rc != 0) return rc;
  // The loaded picture's header with the copy's width and image size.
  BITMAPINFOHEADER h;
  TGlobalBlock info(GlobalAlloc(GMEM_MOVEABLE, sizeof h));
  if (!info || !f.dib.ReadHeader(h)) return MemoryEmpty;
  const DWORD size = DibImageBytes(target, f.dib.height, 24);
  h.biSize = sizeof h;
  h.biWidth = target;
  h.biSizeImage = size;
  {
    TGlobalLock<BITMAPINFOHEADER> copy(info.get());
    if (!copy) return MemoryEmpty;
    *copy.get() = h;
  }
  f.orig = std::move(f.dib);
  f.dib = TDib(bits.Release(), info.Release(), static_cast<int16_t>(target), f.orig.height, f.orig.bitCount, size);
  return 0;
}
}  // namespace

namespace {
// The display copy a true-colour picture needs: reduced for a palette display, or widened for a
// non-square pixel ratio; 0 when the picture is shown as loaded.
int PrepareDisplay(TOXFile& f) {
  if (f.origBitCount() <= 8) return 0;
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
  const char* path = f.Title();
  const std::string caption =
      PictureCaption(path + NamePartOffset(path), f.origWidth(), f.origHeight(), f.origBitCount(), kZoomActual);
  TPictureWin* w = new TPictureWin(&f, owner, caption.c_str());
  owner->PictureWindow = w;
  if (!w->Create()) {
    owner->PictureWindow = nullptr;
    delete w;
    return 0;
  }
  SetWindowPos(w->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  BringForwardIfClaimed(w->GetHandle());
  PostMessageA(w->GetHandle(), UM_ACTIVATED, 1, 0);
  return 0;
}


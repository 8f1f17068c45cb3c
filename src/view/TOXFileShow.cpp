// Display preparation of a picture file object: the displayed copy of a true-colour picture
// (colour reduction on 256-colour displays, aspect correction on deeper ones) and the picture
// window that shows it. The pixel work is the pixel library's.
#include <windows.h>

#include <cstring>

#include "OwnWindows.h"
#include "Settings.h"
#include "TFileWindow.h"
#include "TPictureWin.h"
#include "pelratio.h"
#include "loaderror.h"
#include "pathname.h"
#include "toxfile.h"
#include "tovixutl.h"

namespace {
// Clearing the handle makes a second call harmless, which the failure paths below rely on.
void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}

// Copies the header out, so no lock is held while the caller frees or replaces the block. False
// when the handle is null or cannot be locked.
bool ReadHeader(HGLOBAL info, BITMAPINFOHEADER& out) {
  const void* p = info ? GlobalLock(info) : nullptr;
  if (!p) return false;
  std::memcpy(&out, p, sizeof out);
  GlobalUnlock(info);
  return true;
}
}  // namespace

namespace {
// The display copy a true-colour picture needs: reduced for a palette display, or widened for a
// non-square pixel ratio; 0 when the picture is shown as loaded.
int PrepareDisplay(TOXFile& f) {
  if (f.origBitCount <= 8) return 0;
  if (Screen.DisplayBits <= 8) return f.ConvertForDisplay();
  return NonSquareAspect(f.aspect) ? f.ApplyAspect() : 0;
}
}  // namespace

int TOXFile::Show() {
  // While the count is above zero TFileWindow neither closes the picture nor drops it for having
  // no window, both of which could otherwise happen during the creation below.
  ++busyCount;
  int rc = PrepareDisplay(*this);
  if (rc == 0) rc = MakePalette();
  if (rc == 0) {
    if (pictureWindow && pictureWindow->GetHandle()) {
      pictureWindow->FitWindowToPicture();
      pictureWindow->UpdateTitle();
      InvalidateRect(pictureWindow->GetHandle(), nullptr, FALSE);
    } else {
      OpenPictureWindow();
      // OpenPictureWindow returns 0 even when creation fails; the missing window is what tells.
      if (!pictureWindow || !pictureWindow->GetHandle()) rc = WindowError;
    }
  }
  --busyCount;
  return rc;
}

int TOXFile::OpenPictureWindow() {
  if (pictureWindow) {
    TWindow::SafeDelete(pictureWindow);
    pictureWindow = nullptr;
  }
  FindDocuments(Settings.DocExtension.c_str());
  char caption[256];
  const char* path = Title();
  std::snprintf(caption, sizeof caption, "%s (%dx%dx%d)", path + NamePartOffset(path), origWidth, origHeight,
                origBitCount);
  TPictureWin* w = new TPictureWin(this, FileWindowOf(this), caption);
  // Set before Create so that messages handled during creation already find the window; taken back
  // if creation fails.
  pictureWindow = w;
  if (!w->Create()) {
    pictureWindow = nullptr;
    delete w;
    return 0;
  }
  SetWindowPos(w->GetHandle(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  PostMessageA(w->GetHandle(), 0x503 /* UM_ACTIVATED */, 1, 0);
  return 0;
}

// Moves the loaded picture to hOrigBits and hOrigInfo and leaves hBits and hInfo empty for the
// reduced copy. On the paths that make no copy the handles must move back, or the picture would
// have nothing to show.
int TOXFile::ConvertForDisplay() {
  hOrigBits = hBits;
  hOrigInfo = hInfo;
  hBits = hInfo = nullptr;
  switch (Settings.DisplayMode) {
    case 0:
      return ReduceStandard();
    case 1:
      return ReduceDiffused();
    case 2: {
      Free(hOptPalette);
      int n = mkOptPalette(origWidth, origHeight, hOrigBits, &hOptPalette, 256, nullptr, 0);
      if (n <= 0) {
        optColours = 0;
        Free(hOptPalette);
        // Back to the plain state: nothing of the picture is lost.
        hBits = hOrigBits;
        hInfo = hOrigInfo;
        hOrigBits = hOrigInfo = nullptr;
        return MemoryEmpty;
      }
      optColours = static_cast<int16_t>(n);
      return ReduceDiffused();
    }
    default:
      hBits = hOrigBits;
      hInfo = hOrigInfo;
      hOrigBits = hOrigInfo = nullptr;
      return 0;
  }
}

namespace {
// Makes the 8-bit copy from the hOrig handles, correcting the pixel ratio in the same pass through
// the target width, so a palette display needs no ApplyAspect.
int Reduce(TOXFile* f, bool diffused) {
  BITMAPINFOHEADER h;
  if (!ReadHeader(f->hOrigInfo, h)) return MemoryError;
  f->width = static_cast<int16_t>(h.biWidth);
  f->height = static_cast<int16_t>(h.biHeight);
  int target = AspectWidth(h.biWidth, f->aspect);
  Free(f->hBits);
  Free(f->hInfo);
  int rc = diffused ? c24bto8b_e(f->hOrigBits, f->hOrigInfo, target, &f->hBits, &f->hInfo, f->hOptPalette,
                                 f->optColours, nullptr, 0)
                    : c24bto8b(f->hOrigBits, f->hOrigInfo, target, &f->hBits, &f->hInfo, nullptr, 0);
  if (rc == 0) {
    BITMAPINFOHEADER out;
    if (ReadHeader(f->hInfo, out)) {
      // The width is read back from the header the library made rather than taken from target; the
      // height stays that of the loaded picture.
      f->width = static_cast<int16_t>(out.biWidth);
      f->imageSize = out.biSizeImage;
    }
  } else {
    // The library hands back what it made even on failure; the loaded copy is shown again.
    Free(f->hBits);
    Free(f->hInfo);
    f->hBits = f->hOrigBits;
    f->hInfo = f->hOrigInfo;
    f->hOrigBits = f->hOrigInfo = nullptr;
    f->width = f->origWidth;
    f->height = f->origHeight;
  }
  return rc;
}
}  // namespace

int TOXFile::ReduceStandard() { return Reduce(this, false); }
int TOXFile::ReduceDiffused() { return Reduce(this, true); }

// Nothing in the object changes until both new blocks exist, so a failure leaves the picture as it
// was. The hOrig handles must be empty on entry, since they are overwritten at the end.
int TOXFile::ApplyAspect() {
  const int target = AspectWidth(width, aspect);
  HGLOBAL newBits = nullptr;
  int rc = aspect_conv(width, height, target, hBits, &newBits, nullptr, 0);
  if (rc != 0) {
    Free(newBits);
    return rc;
  }
  BITMAPINFOHEADER h;
  HGLOBAL newInfo = GlobalAlloc(GMEM_MOVEABLE, sizeof h);
  void* p = newInfo && ReadHeader(hInfo, h) ? GlobalLock(newInfo) : nullptr;
  if (!p) {
    Free(newBits);
    Free(newInfo);
    return MemoryEmpty;
  }
  // Rows of three bytes a pixel are padded to a multiple of four: a target of 101 gives 303 bytes,
  // rounded up to 304, times the height.
  const DWORD size = static_cast<DWORD>(((static_cast<int64_t>(target) * 3 + 3) & ~int64_t(3)) * height);
  h.biSize = sizeof h;
  h.biWidth = target;
  h.biSizeImage = size;
  std::memcpy(p, &h, sizeof h);
  GlobalUnlock(newInfo);
  hOrigBits = hBits;
  hOrigInfo = hInfo;
  hBits = newBits;
  hInfo = newInfo;
  width = static_cast<int16_t>(target);
  imageSize = size;
  return 0;
}

// Works as a transaction: the old state is saved, the display copy is made anew from the loaded
// picture, and any failure puts everything saved here back.
int TOXFile::SetAspect(uint16_t newAspect) {
  const uint16_t oldAspect = aspect;
  const int16_t oldWidth = width, oldHeight = height, oldBitCount = bitCount;
  const DWORD oldImageSize = imageSize;
  HGLOBAL bits = hBits, info = hInfo, origBits = hOrigBits, origInfo = hOrigInfo;
  HGLOBAL asideBits = nullptr, asideInfo = nullptr;
  // A display copy exists, so it is set aside, not freed, and the loaded picture becomes current
  // again. Converting the old copy instead would apply one ratio on top of another.
  if (hOrigBits) {
    asideBits = hBits;
    asideInfo = hInfo;
    hBits = hOrigBits;
    hInfo = hOrigInfo;
    hOrigBits = hOrigInfo = nullptr;
    width = origWidth;
    height = origHeight;
    bitCount = origBitCount;
  }
  aspect = newAspect;
  const int rc = PrepareDisplay(*this);
  if (rc != 0) {
    // Only blocks made by the failed attempt are freed. The current handle may be the old copy or
    // the loaded picture, and both are still needed for the restore.
    if (hBits != bits && hBits != origBits) Free(hBits);
    if (hInfo != info && hInfo != origInfo) Free(hInfo);
    aspect = oldAspect;
    width = oldWidth;
    height = oldHeight;
    bitCount = oldBitCount;
    imageSize = oldImageSize;
    hBits = bits;
    hInfo = info;
    hOrigBits = origBits;
    hOrigInfo = origInfo;
    return rc;
  }
  // The old copy is released only now that its replacement stands; both handles are null if there
  // was none.
  Free(asideBits);
  Free(asideInfo);
  if (pictureWindow) pictureWindow->FitWindowToPicture();
  return 0;
}

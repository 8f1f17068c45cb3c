// The commands of the picture a window shows (menu, accelerators, popup and the main window's
// system menu) and the menu updates when a popup opens. The commands that need no picture are
// the program's (TProgramWin).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "GlobalMemory.h"
#include "OwnWindows.h"
#include "PictureDocuments.h"
#include "PictureGeometry.h"
#include "SaveAsBmp.h"
#include "Settings.h"
#include "TFileWindow.h"
#include "TPictureWin.h"
#include "TProgramWin.h"
#include "Texts.h"
#include "RatioTexts.h"
#include "RatioDialog.h"
#include "TBusyHold.h"
#include "TDConcat.h"
#include "UndoSteps.h"
#include "WindowList.h"
#include "resource.h"
#include "TOXFile.h"
#include "WindowClasses.h"

namespace {
// Deletes the items first, first + 1, ... up to the first one that is missing.
void DeleteRun(HMENU popup, UINT first, UINT last) {
  for (UINT id = first; id <= last && DeleteMenu(popup, id, MF_BYCOMMAND); ++id) {
  }
}

// The list ends the popup, the topmost window first: entry 0 is appended, each further entry
// goes before the one made just before it.
void FillWindowList(HMENU popup) {
  DeleteRun(popup, CM_WINDOWLISTFIRST, CM_WINDOWLISTLAST);
  const std::vector<TListEntry> list = OwnWindowList(true);
  for (size_t n = 0; n < list.size(); ++n) {
    const UINT id = CM_WINDOWLISTFIRST + static_cast<UINT>(n);
    if (n == 0)
      AppendMenuA(popup, MF_STRING, id, list[n].text.c_str());
    else
      InsertMenuA(popup, id - 1, MF_BYCOMMAND | MF_STRING, id, list[n].text.c_str());
  }
}

// The windows of a picture (its picture window and its documents' windows: the windows its file
// window owns), the one made last first. At most 256.
std::vector<HWND> OwnWindowsOf(HWND file) {
  std::vector<HWND> out;
  if (!file) return out;
  for (HWND h : OwnedWindows(file))
    if (TWindow::FromHandle(h)) out.push_back(h);
  std::stable_sort(out.begin(), out.end(), [](HWND a, HWND b) {
    return TWindow::FromHandle(a)->CreationOrder() > TWindow::FromHandle(b)->CreationOrder();
  });
  if (out.size() > CM_OWNWINDOWLAST - CM_OWNWINDOWFIRST + 1) out.resize(CM_OWNWINDOWLAST - CM_OWNWINDOWFIRST + 1);
  return out;
}

// Item 1536 and those after it become the picture's windows in the order they were made, the
// last one made at id 1536. They stand where "This" stands, after Restore all and its separator.
void FillOwnWindows(HMENU popup, HWND file) {
  DeleteRun(popup, CM_OWNWINDOWFIRST + 1, CM_OWNWINDOWLAST);
  const std::vector<HWND> own = OwnWindowsOf(file);
  for (size_t n = 0; n < own.size(); ++n) {
    char title[1024] = "";
    GetWindowTextA(own[n], title, sizeof title);
    const UINT id = CM_OWNWINDOWFIRST + static_cast<UINT>(n);
    if (n > 0) {
      InsertMenuA(popup, id - 1, MF_BYCOMMAND | MF_STRING, id, title);
    } else if (!ModifyMenuA(popup, id, MF_BYCOMMAND | MF_STRING, id, title)) {
      // "This" went when the popup was shown without a picture.
      int at = -1;
      for (int i = 0, count = GetMenuItemCount(popup); i < count; ++i)
        if (GetMenuItemID(popup, i) == CM_RESTOREALL) at = i + 2;
      InsertMenuA(popup, at < 0 ? (UINT)-1 : (UINT)at, MF_BYPOSITION | MF_STRING, id, title);
    }
  }
}
}  // namespace

void TPictureWin::CmOwnWindow(UINT id) {
  const std::vector<HWND> own = OwnWindowsOf(FileWindowHandle(Picture));
  const size_t n = id - CM_OWNWINDOWFIRST;
  if (n < own.size()) BringToTop(own[n]);
}

void TPictureWin::CmZoomTo(UINT id) { SetZoom(ZoomOfCommand(id)); }

namespace {
// A picture the history may change now: not while a load, a dialog or another operation holds it.
TOXFile* Changeable(TOXFile* f) { return f && f->busyCount == 0 ? f : nullptr; }

// Runs a picture operation and records its step when it worked; a step that cannot be made is
// simply not recorded.
template <typename Step>
void Transform(TOXFile* f, int (TOXFile::*op)()) {
  if (!Changeable(f)) return;
  if ((f->*op)() != 0) return;
  if (UndoNOP* step = new (std::nothrow) Step) RecordStep(f, step);
}
}  // namespace

void TPictureWin::CmUndo() {
  if (TOXFile* f = Changeable(Picture)) UndoStep(f);
}

void TPictureWin::CmRedo() {
  if (TOXFile* f = Changeable(Picture)) RedoStep(f);
}

// The aspect dialog: the new pair is set and recorded; an unchanged or unusable pair does nothing.
void TPictureWin::CmAspect() {
  TOXFile* f = Changeable(Picture);
  if (!f || f->origBitCount() <= 8) return;  // the pair matters to true-colour pictures only
  TDAspect::TTransferBuffer buf;
  std::snprintf(buf.first, sizeof buf.first, "%3d", f->aspect >> 8);
  std::snprintf(buf.second, sizeof buf.second, "%3d", f->aspect & 0xFF);
  TDAspect dialog(this);
  dialog.SetTransferBuffer(&buf);
  INT_PTR answer;
  {
    TBusyHold hold(*f);  // the picture stays while the dialog is up
    answer = dialog.Execute();
  }
  uint16_t pair;
  if (answer != IDOK || !AspectFromTexts(buf.first, buf.second, f->aspect, &pair)) return;
  const uint16_t old = f->aspect;
  if (f->SetAspect(pair) != 0) return;
  if (UndoNOP* step = new (std::nothrow) UndoAspect(old, pair)) RecordStep(f, step);
}

// The concatenation dialog: the two chosen pictures are joined into one and the step recorded.
// "Virtical" puts the picture chosen first on top, which joins the second to it from below.
void TPictureWin::CmConcate() {
  if (!Changeable(Picture)) return;
  TDConcat dialog(this);
  INT_PTR answer;
  {
    TBusyHold hold(*Picture);
    answer = dialog.Execute();
  }
  if (answer != IDOK) return;
  TPictureWin* first = dialog.ChosenFirst;
  TPictureWin* second = dialog.ChosenSecond;
  if (!first || !second || !Changeable(first->Picture) || !Changeable(second->Picture)) return;
  if (first->Picture->origBitCount() != second->Picture->origBitCount()) return;
  if (dialog.ChosenHorizontal)
    JoinPictures(first->Picture, second->Picture, true);
  else
    JoinPictures(second->Picture, first->Picture, false);
}

void TPictureWin::CmFlip() { Transform<UndoFlip>(Picture, &TOXFile::Flip); }
void TPictureWin::CmMirror() { Transform<UndoMirror>(Picture, &TOXFile::Mirror); }
void TPictureWin::CmRotateLeft() { Transform<UndoCCW>(Picture, &TOXFile::RotateLeft); }
void TPictureWin::CmRotateRight() { Transform<UndoCW>(Picture, &TOXFile::RotateRight); }

void TPictureWin::CmClose() {
  if (HWND file = FileWindowHandle(Picture)) PostMessageA(file, WM_CLOSE, 0, 0);
}

void TPictureWin::CmSaveAs() { SaveAsBmp(this); }

void TPictureWin::CmCopy() { CopyToClipboard(); }

void TPictureWin::CmRealSize() { SetZoom(2); }
void TPictureWin::CmZoomIn() { SetZoom(Zoom + 1); }
void TPictureWin::CmZoomOut() { SetZoom(Zoom - 1); }

bool TPictureWin::WheelZoom(int steps) {
  if (!Picture) return false;
  SetZoom(Zoom + steps);
  return true;
}

void TPictureWin::CmAutoResize() {
  if (!Picture) return;
  WindowFlags ^= AutoResize;
  if (WindowFlags & AutoResize) FitWindowToPicture();
}

void TPictureWin::CmIncludedDoc() {
  if (Picture) OpenDocument(*Picture, nullptr);
}

void TPictureWin::CmDocument(UINT id) {
  if (!Picture) return;
  UINT n = id - CM_INCLUDEDDOC;  // 1 = the first document
  DocNode* d = Picture->documents;
  for (UINT i = 1; d && i < n; ++i) d = d->next;
  if (!d) return;
  std::string name = d->name;  // the list may be rebuilt while the document opens
  OpenDocument(*Picture, name.c_str());
}

// Copies the displayed picture to the clipboard as a device-independent bitmap. The header part
// follows the displayed copy's own depth (a true-colour picture shown in 8 bits has a 256-entry
// table), and biClrUsed is 0 because the full table follows.
void TPictureWin::CopyToClipboard() {
  TOXFile* f = Picture;
  if (!f || f->dib.Empty()) return;
  if (!OpenClipboardPatiently(HWindow)) return;
  EmptyClipboard();
  TDibLock lock(f->dib);
  if (lock.Ok()) {
    BITMAPINFOHEADER h;
    std::memcpy(&h, lock.Info(), sizeof h);
    const int bc = h.biBitCount;
    const SIZE_T tableBytes = bc <= 8 ? (SIZE_T)4 << bc : 0;
    const SIZE_T headerBytes = sizeof(BITMAPINFOHEADER) + tableBytes;
    SIZE_T image = f->dib.imageSize ? f->dib.imageSize : (SIZE_T)DibStride(h.biWidth, bc) * (DWORD)h.biHeight;
    image = std::min(image, lock.BitsBytes());
    TGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, headerBytes + image));
    if (TGlobalLock<BYTE> out(block.get()); out) {
      std::memcpy(out.get(), lock.Info(), std::min(headerBytes, lock.InfoBytes()));
      BITMAPINFOHEADER* oh = reinterpret_cast<BITMAPINFOHEADER*>(out.get());
      oh->biSize = sizeof(BITMAPINFOHEADER);
      oh->biCompression = BI_RGB;
      oh->biClrUsed = 0;
      oh->biSizeImage = (DWORD)image;
      std::memcpy(out.get() + headerBytes, lock.Bits(), image);
      out.Unlock();
      // The clipboard owns the block once it has taken it.
      if (SetClipboardData(CF_DIB, block.get())) block.Release();
    }
  }
  CloseClipboard();
}

namespace {
void Check(HMENU m, UINT id, bool on) { CheckMenuItem(m, id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED)); }
void Enable(HMENU m, UINT id, bool on) { EnableMenuItem(m, id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED)); }

TPictureWin* FirstPictureWindow() {
  return dynamic_cast<TPictureWin*>(TWindow::FromHandle(FindOwnWindow(kPictureClass)));
}
}  // namespace

void TPictureWin::InitMenuPopup(HMENU popup) {
  if (!popup || GetMenuItemCount(popup) <= 0) return;
  switch (GetMenuItemID(popup, 0)) {
    case CM_FILEOPEN: {
      for (UINT id = CM_RECENTFIRST; id <= CM_RECENTLAST; ++id) DeleteMenu(popup, id, MF_BYCOMMAND);
      for (int i = 0; i < TRecentFiles::kSlots; ++i)
        if (!RecentFiles[i].empty()) AppendMenuA(popup, MF_STRING, CM_RECENTFIRST + i, RecentFiles[i].c_str());
      break;
    }
    case CM_UNDO: {
      const TEditItems items = EditItemTexts(Picture, ResourceText, Settings.Japanese != 0);
      ModifyMenuA(popup, CM_UNDO, MF_BYCOMMAND | MF_STRING | (items.canUndo ? MF_ENABLED : MF_GRAYED), CM_UNDO,
                  items.undo.c_str());
      ModifyMenuA(popup, CM_REDO, MF_BYCOMMAND | MF_STRING | (items.canRedo ? MF_ENABLED : MF_GRAYED), CM_REDO,
                  items.redo.c_str());
      bool dib = IsClipboardFormatAvailable(CF_DIB) != 0;
      bool grayed = (GetMenuState(popup, CM_CLEARCLIPBOARD, MF_BYCOMMAND) & MF_GRAYED) != 0;
      if (dib == grayed) Enable(popup, CM_CLEARCLIPBOARD, dib);
      break;
    }
    case CM_MODESTANDARD: {
      for (UINT id = CM_MODESTANDARD; id <= CM_MODEOPTIMIZE; ++id)
        Check(popup, id, (int)(id - CM_MODESTANDARD) == Settings.DisplayMode);
      TOXFile* f = Picture;
      if (!f)
        if (TPictureWin* first = FirstPictureWindow()) f = first->Picture;
      Enable(popup, CM_ASPECT, f && f->origBitCount() > 8);
      break;
    }
    case CM_AUTORESIZE: {
      FillWindowList(popup);
      // The picture's own windows stand where "This" is; without a picture there are none.
      if (Picture)
        FillOwnWindows(popup, FileWindowHandle(Picture));
      else
        DeleteMenu(popup, CM_OWNWINDOWFIRST, MF_BYCOMMAND);
      TPictureWin* w = Picture ? this : FirstPictureWindow();
      Enable(popup, CM_AUTORESIZE, w != nullptr);
      Check(popup, CM_AUTORESIZE, w && (w->WindowFlags & AutoResize));
      break;
    }
    case CM_FLIP: {
      // A 1-bit picture can be flipped, but neither mirrored nor turned.
      const bool turns = Picture && Picture->CanMirrorAndTurn();
      Enable(popup, CM_MIRROR, turns);
      Enable(popup, CM_ROTATECCW, turns);
      Enable(popup, CM_ROTATECW, turns);
      for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i)  // and the Rotate popup itself
        if (HMENU sub = GetSubMenu(popup, i); sub && GetMenuItemID(sub, 0) == CM_ROTATECCW)
          EnableMenuItem(popup, i, MF_BYPOSITION | (turns ? MF_ENABLED : MF_GRAYED));
      break;
    }
    case CM_INCLUDEDDOC: {
      Enable(popup, CM_INCLUDEDDOC, Picture && Picture->hText);
      for (UINT id = CM_DOCFIRST; id <= CM_DOCLAST && DeleteMenu(popup, id, MF_BYCOMMAND); ++id) {
      }
      UINT id = CM_DOCFIRST;
      for (DocNode* d = Picture ? Picture->documents : nullptr; d && id <= CM_DOCLAST; d = d->next, ++id)
        InsertMenuA(popup, id - CM_INCLUDEDDOC, MF_BYPOSITION | MF_STRING, id, d->name);
      break;
    }
    case CM_ZOOM_X05: {
      int n = GetMenuItemCount(popup);
      for (int i = 0; i < n; ++i) {
        UINT id = GetMenuItemID(popup, i);
        CheckMenuItem(popup, i, MF_BYPOSITION | (id == CommandOfZoom(Zoom) ? MF_CHECKED : MF_UNCHECKED));
      }
      break;
    }
    default:
      break;
  }
}

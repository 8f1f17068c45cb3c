// The window that shows one picture: sizes itself to the picture, zooms in half steps, scrolls
// with bars, keys and a grab-and-drag hand, paints the picture centred on black and realises its
// palette. The main window is a picture window without a picture.
#pragma once

#include <windows.h>

#include <string>

#include "TSmartMenuWin.h"
#include "WindowClasses.h"

class TOXFile;

// Flags of WindowFlags used by picture windows (besides the smart-menu ones).
enum : uint16_t {
  AutoResize = 0x0008,      // the window follows the picture's size
  FitPending = 0x0010,      // the next restored WM_SIZE grows the window under a wrapped menu bar
  InScrollUpdate = 0x0020,  // UpdateScrollRanges is running
};

// The outer height of a window with caption, system menu, minimise box and menu bar (set when
// the main window is made), and the counter that places the next picture window (0..31).
extern int CascadeStep;
extern int CascadeIndex;

void ComputeCascadeStep();

class TPictureWin : public TSmartMenuWin {
 public:
  // With a parent (the picture's file window) the window is placed in the cascade and sized to
  // the picture; the main window is built without parent and picture.
  TPictureWin(TOXFile* picture, TWindow* parent, const char* caption);
  ~TPictureWin() override;

  virtual int SetZoom(int z);
  // Paints the part area (display coordinates: client plus scroll position) of the picture.
  virtual void Paint(HDC dc, RECT area);
  virtual void EnableBusy(bool enable);
  // Inverts the outline of one drop zone (DropRules.h); drawn twice, the picture is as it was.
  virtual void DrawDropZone(int zone);

  void FitWindowToPicture();
  void OnDpiChanged(const RECT& suggested) override;
  void UpdateScrollRanges();
  void UpdateTitle();

  TPictureWin* PictureWindowFor() override { return this; }
  // The wheel scrolls as the arrow keys do, 8 pixels a line, and zooms with Control.
  long WheelLine(bool) const override { return 8; }
  bool WheelZoom(int steps) override;
  long OnActivated(int wParam) override;
  const char* MenuResourceName() override;

  // Files dragged over the picture: the outline follows the zone under the cursor; at the drop
  // the files open, or one picture is joined to this one on the edge it was dropped on.
  void TrackDrop(bool over, POINT screen) override;
  int EndDropTracking() override;
  void HandleDrop(const TDroppedFiles& drop) override;
  // Keeps the outline of the zone under the screen point; tracking false removes it.
  void TrackDropZone(bool tracking, POINT screen);

  TOXFile* Picture;
  int Zoom = 2;
  int DisplayWidth = 0;
  int DisplayHeight = 0;
  int DisableCount = 0;
  int DropZone = 0;
  int LastWidth = 0;
  int LastHeight = 0;

 protected:
  const char* GetClassName() const override { return kPictureClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  void SetupWindow() override;
  void InitMenuPopup(HMENU popup);

  // The commands of the picture shown (PictureCommands.cpp); the main window, which shows none,
  // hands them on to the active window.
  void CmZoomTo(UINT id);
  void CmOwnWindow(UINT id);
  void CmClose();
  void CmSaveAs();
  void CmCopy();
  void CmRealSize();
  void CmZoomIn();
  void CmZoomOut();
  void CmAutoResize();
  void CmUndo();
  void CmRedo();
  void CmAspect();
  void CmConcate();
  void CmFlip();
  void CmMirror();
  void CmRotateLeft();
  void CmRotateRight();
  void CmIncludedDoc();
  void CmDocument(UINT id);

  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvEraseBkgnd(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvPaletteChanged(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvKeyDown(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvEnterIdle(WPARAM, LPARAM);
  LRESULT EvSettingsChanged(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvOpenByTitle(WPARAM, LPARAM);

 private:
  void JoinDropped(const std::string& name, int zone);
  void ComputeDisplaySize();
  void ShowThumbnailIcon();
  void CopyToClipboard();
  void ShowSiblings(bool show);

  HICON Thumbnail = nullptr;
  DECLARE_RESPONSE_TABLE(TPictureWin);
};

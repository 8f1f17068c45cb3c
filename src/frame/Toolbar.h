// The program's one floating toolbar: a bordered popup without caption with seven bitmap buttons
// and a grip to drag it by. It belongs to the active window (its owner) and sends its commands
// there; it stays at a corner of the work area ("Stay") or follows a corner of its owner
// ("Homing"), hides behind a screen edge leaving a 2-pixel strip and pops out when the mouse
// touches it, and drops down a menu when a button is held.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "TFrameWindow.h"
#include "ToolbarCore.h"
#include "WindowClasses.h"

class TDropTarget;
class TSmartMenuWin;

// An owner-drawn push button with one bitmap from the program's resources; its mouse moves go
// to the toolbar too (they pop a hidden toolbar out).
class TBMPButton {
 public:
  TBMPButton(HWND toolbar, int id, const char* bitmap, const TRect16& cell);
  ~TBMPButton();
  TBMPButton(const TBMPButton&) = delete;
  TBMPButton& operator=(const TBMPButton&) = delete;

  // Draws the raised or sunken face; nothing without a bitmap.
  void Draw(const DRAWITEMSTRUCT& d) const;
  HWND Handle() const { return Button; }

 private:
  static LRESULT CALLBACK ButtonProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
  HWND Button = nullptr;
  WNDPROC BaseProc = nullptr;
  HBITMAP Bitmap = nullptr;
  int Width = 0, Height = 0;
};

class Toolbar : public TFrameWindow {
 public:
  Toolbar(TSmartMenuWin* owner, bool absolute, bool horizontal);
  ~Toolbar() override;

  // Puts the toolbar against its reference corner, hidden behind an edge when pushed there.
  void PlaceToolbar();
  // Against the work area (absolute) or the owner window, then placed.
  void SetPlacementMode(bool absolute);

  uint16_t Absolute = 0;
  uint16_t OwnerCaptionActive = 0;
  uint16_t EdgeFlags = 0;
  UINT_PTR ToolbarTimer = 0;

 protected:
  const char* GetClassName() const override { return kToolbarClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  HWND OwnerHandle() const;
  TRect16 ReferenceRect(int& origin, TPoint16*& pos) const;
  void StartTimer(UINT id, UINT ms);
  void StopTimer();
  void Pulldown(int row);
  void Drag(POINT click);

  void CmAny(UINT id);
  LRESULT EvSysCommand(WPARAM, LPARAM);
  LRESULT EvKeyDown(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvActivateApp(WPARAM, LPARAM);
  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvRButtonDown(WPARAM, LPARAM);
  LRESULT EvQueryDropObject(WPARAM, LPARAM);
  LRESULT EvDropFiles(WPARAM, LPARAM);
  LRESULT EvDrawItem(WPARAM, LPARAM);
  LRESULT EvTimer(WPARAM, LPARAM);

  TSmartMenuWin* Owner;
  bool Horizontal;
  std::vector<TBMPButton*> Buttons;
  TDropTarget* DropTarget = nullptr;
  DECLARE_RESPONSE_TABLE(Toolbar);
};

// Makes the toolbar for owner, placed against the work area or against the owner window,
// horizontal or vertical; null when its window could not be made.
Toolbar* CreateToolbar(TSmartMenuWin* owner, bool againstWorkArea, bool horizontal);
// Destroys the toolbar's window and deletes it.
void DestroyToolbar(Toolbar* toolbar);
// SetPlacementMode of the toolbar.
void PlaceToolbar(Toolbar* toolbar, bool againstWorkArea);
// Puts the toolbar's stored positions back to their defaults ("Init.Position"); the toolbar
// takes them the next time it is placed.
void ResetToolbarPlacement();

// The frame-window base of the program's top-level windows: menu modes and the smart menu, the
// whole menu as a popup on the right button, dropped files, the toolbar hand-over on activation,
// the scroll bars and bringing the next window forward when one goes away; the program-wide
// commands come with its base (TProgramWin).
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "MouseWheel.h"
#include "Settings.h"  // TPlacement
#include "TProgramWin.h"
#include "TScroller.h"
#include "WindowClasses.h"

class TDropTarget;
class Toolbar;

// Files dropped on a window: their names in the order the drop lists them, whether Ctrl was held
// at the drop, and the zone outlined last during the drag (0: none). A name the program's code
// page cannot hold (and that has no short alias that can) is not opened: it is reported as not
// found under the form the user is shown, in notHeld.
struct TDroppedFiles {
  std::vector<std::string> names;
  std::vector<std::string> notHeld;
  bool ctrl = false;
  int zone = 0;
};

// Flags of TSmartMenuWin::WindowFlags used by this base.
enum : uint16_t {
  MenuShown = 0x0100,     // menu attached permanently (mode 2, or mode 1 while maximised)
  MenuDropped = 0x0400,   // menu attached for a while (smart menu, keyboard)
  WantsToolbar = 0x0800,  // takes the toolbar when activated
  BarsHidden = 0x1000,    // the scroll bars are hidden while the window is minimised
};

// Id and period of the smart-menu timer.
constexpr UINT kMenuTimerId = 1024;
constexpr UINT kMenuTimerMs = 500;

class TSmartMenuWin : public TProgramWin {
 public:
  TSmartMenuWin(TWindow* parent, const char* title);
  ~TSmartMenuWin() override;
  bool Create() override;

  // The window's place when it was last neither minimised nor maximised (screen coordinates):
  // what is stored for it, also while it is an icon.
  TPlacement RestoredPlacement() const;
  // The dots per inch of the display the window is on (0: the screen's); fonts are made for it.
  unsigned WindowDpi() const { return Dpi; }
  // The window moved to a display of another resolution; suggested is the system's rectangle
  // for it there. This base takes that rectangle.
  virtual void OnDpiChanged(const RECT& suggested);

  // The picture window this window belongs to (a picture window answers with itself), or null.
  virtual TSmartMenuWin* PictureWindowFor();
  virtual long OnActivated(int wParam);
  virtual const char* QueryMenuName() { return MenuResourceName(); }
  virtual void AttachToolbar();
  virtual void DetachToolbar();
  virtual const char* MenuResourceName() { return nullptr; }

  // Files dragged over the window: over is true while they enter or move (screen point), false
  // when they leave. Nothing here; picture windows outline the zone a drop would hit.
  virtual void TrackDrop(bool /*over*/, POINT /*screen*/) {}
  // At the drop: the zone outlined last (0 here), its outline removed.
  virtual int EndDropTracking() { return 0; }
  // Opens the dropped files. This base hands them to the main window, which opens them all.
  virtual void HandleDrop(const TDroppedFiles& drop);
  // A drop from the drop target: handled once the drop has returned to its sender.
  void DropLater(TDroppedFiles drop);

  // The distance one line of a wheel's turn scrolls, in the scroller's units: the bars' line
  // here; windows whose keys scroll by another unit give that.
  virtual long WheelLine(bool /*horizontal*/) const { return Scroller.YLine; }
  // Control with the wheel: zoom by steps (positive: in); false where nothing zooms.
  virtual bool WheelZoom(int /*steps*/) { return false; }

  uint16_t WindowFlags = 0;

  // The other top-level windows of this program with the same owner (the picture's text
  // documents for a picture window), top of the Z order first.
  std::vector<HWND> Siblings() const;

 protected:
  const char* GetClassName() const override { return kSmartClass; }
  void SetupWindow() override;
  void CleanupWindow() override;

  // Closes the program's toolbar and makes one for this window, placed against the work area or
  // against this window; nothing when this window has one.
  void AttachToolbarPlaced(bool againstWorkArea);
  // Attaches the named menu for a while and (re)starts the timer that removes it.
  void DropMenu(const char* name);
  void RemoveDroppedMenu();
  // Menu mode 1: the menu bar is attached while the window is maximised (from WM_SIZE).
  void FollowMaximizedMenu(WPARAM sizeType);
  // A minimised window's scroll bars would be drawn over its title bar: they are hidden when it
  // is minimised and come back as the ranges have them when it is restored (the positions stay).
  void HideBarsWhileMinimised(WPARAM sizeType);
  // Realises PALETTE in this window (on a palette display only). When that changes system
  // colours: in the foreground the window is repainted at once; in the background it is
  // repainted later or its colours are mapped, as DisplayUpdate says. True when it changed.
  bool RealizeWindowPalette(HPALETTE palette, bool foreground);

  LRESULT EvMouseMove(WPARAM, LPARAM);
  LRESULT EvNcMouseMove(WPARAM, LPARAM);
  LRESULT EvTimer(WPARAM, LPARAM);
  LRESULT EvSysCommand(WPARAM, LPARAM);
  LRESULT EvRButtonDown(WPARAM, LPARAM);
  LRESULT EvNcRButtonDown(WPARAM, LPARAM);
  LRESULT EvDropFiles(WPARAM, LPARAM);
  LRESULT EvActivate(WPARAM, LPARAM);
  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvMove(WPARAM, LPARAM);
  LRESULT EvActivated(WPARAM, LPARAM);
  LRESULT EvGetMenuName(WPARAM, LPARAM);
  LRESULT EvDropsWaiting(WPARAM, LPARAM);
  LRESULT EvHScroll(WPARAM, LPARAM);
  LRESULT EvVScroll(WPARAM, LPARAM);
  LRESULT EvWindowPosChanged(WPARAM, LPARAM);
  LRESULT EvDisplayChange(WPARAM, LPARAM);
  LRESULT EvDpiChanged(WPARAM, LPARAM);
  LRESULT EvMouseWheel(WPARAM, LPARAM);
  LRESULT EvMouseHWheel(WPARAM, LPARAM);
  void ScrollByWheel(bool horizontal, long lines, unsigned linesPerNotch);
  void CmCloseToolbar();

  UINT_PTR MenuTimer = 0;
  Toolbar* OwnToolbar = nullptr;
  // Scrolls the client area with the window's bars (WM_HSCROLL, WM_VSCROLL); bound to the window
  // once it exists. A window that does not scroll leaves its ranges at 0, so the bars stay away
  // and scroll messages move nothing.
  TScroller Scroller{nullptr};

 private:
  RECT Restored{};
  unsigned Dpi = 0;
  // What is left of the wheel's turns: scrolling down, sideways, and zooming.
  TWheelTurn WheelDown, WheelAcross, WheelZoomTurn;
  TDropTarget* DropTarget = nullptr;
  std::deque<TDroppedFiles> WaitingDrops;

  DECLARE_RESPONSE_TABLE(TSmartMenuWin);
};

// The window that owns the toolbar and the activation; null at start.
extern TSmartMenuWin* ToolbarOwner;

// Shows every top-level popup of the named menu resource as one popup menu centred on the
// screen point, owned by owner, tracking the right button. Nothing when the name is null or the
// resource is missing.
void ShowResourcePopup(HWND owner, const char* name, POINT screenPoint);

// A deep copy of a popup menu: separators, nested popups, texts (63 characters) and states.
HMENU CopyPopup(HMENU source);
// The same copy of source's items appended to the menu copy.
void AppendMenuCopy(HMENU copy, HMENU source);

// Brings forward the next window whose class begins with "TovixSMW" other than except: the first
// not minimised, else the first minimised one. False when there is none.
bool BringNextSmartWindowForward(HWND except);

// Screen measurement and the search over the program's own top-level windows.
#pragma once

#include <windows.h>

#include "ScreenMetrics.h"

class TWindow;

// The main window (the framework's), and its handle; null before it exists and from its close on.
TWindow* MainWindowObject();
HWND MainWindowHandle();

// A message box with a fixed English text and the caption "Error" (start-up failures).
void ShowError(const char* text);

// The fixed palette of 256-colour displays, made by the main window when DisplayBits <= 8.
extern HPALETTE FixedPalette;
// Makes FixedPalette: 0, or 5 when the palette cannot be made. FreeFixedPalette deletes it.
int MakeFixedPalette();
void FreeFixedPalette();

// The interface font of the notice and queue windows; 0 when it could not be made.
extern HFONT UiFont;
// Makes UiFont from the face and size texts (1166, 1168); FreeUiFont deletes it.
void MakeUiFont();
void FreeUiFont();

// Refreshes WorkArea and Screen from the display and the system metrics.
void MeasureScreen();

// The dots per inch of the display a window is shown on (Windows 10 on), 0 where the system
// does not tell (then the screen's resolution holds).
unsigned WindowDpiOf(HWND window);

// The displays of the system, the primary marked.
std::vector<TMonitorArea> ListMonitors();
// The work area of the display a placement, or a window where it is now, lies on most: WorkArea
// on the primary display (and so on a system with one display), the display's own elsewhere.
TWorkArea WorkAreaFor(const TPlacement& p);
TWorkArea WorkAreaOf(HWND window);
// Section/X, Y, W, H with the given defaults, kept inside the work area of the display it lies
// on (the primary's when that display is gone).
TPlacement ReadPlacementOnDisplay(const TProfile& p, const char* section, const TPlacement& defaults);

// The first top-level window, from the top of the Z order, of this process whose class name
// begins with prefix; 0 while the main window does not exist.
HWND FindOwnWindow(const char* prefix);
// The next such window below after in Z order, or 0.
HWND FindNextOwnWindow(HWND after, const char* prefix);
// Sends the message to each such window, top to bottom; returns how many got it.
int SendToOwnWindows(const char* prefix, UINT msg, WPARAM wp, LPARAM lp);
// Whether h is a top-level window of this process whose class name begins with prefix.
bool IsOwnWindow(HWND h, const char* prefix);
// The first such window other than except that is not minimised; with orMinimised, failing
// that, the first minimised one. 0 when there is none.
HWND FindOtherOwnWindow(const char* prefix, HWND except, bool orMinimised);

// Makes an icon of a colour bitmap and its mask (both stay the caller's), gives it to the
// window as its big and small icon or as one of them, destroys previous and returns the new
// icon (previous when none could be made).
enum class IconSlot { Both, Big, Small };
HICON SetWindowIconFrom(HWND window, HBITMAP color, HBITMAP mask, HICON previous,
                        IconSlot slot = IconSlot::Both);

// A second start handed names over and passed its right to the foreground on: the next window
// the program shows for them (within a few seconds) comes forward. BringForwardIfClaimed takes
// the claim, if there is one, for window.
void ClaimForegroundForNextWindow();
void BringForwardIfClaimed(HWND window);

// Opens the clipboard for owner, trying again for about a second while another program holds it
// (clipboard history, remote desktop and clipboard managers do so briefly). When it stays held,
// tells the user so (nothing was done) and returns false.
bool OpenClipboardPatiently(HWND owner);

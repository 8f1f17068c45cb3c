// The text browser: a window that shows a text read-only, cut into display lines at the wrap
// column (Browser/Column) in the browser font, scrolls by lines, is dragged with the grip, copies
// its text to the clipboard and hands it to the user's editor. Its parent is the window that
// asked for it (a picture's file window, or an archive's window for a member opened as text);
// commands it does not handle, beside the program-wide ones (TProgramWin), go there.
#pragma once

#include <windows.h>

#include "TSmartMenuWin.h"
#include "WindowClasses.h"

class TBrowserWin : public TSmartMenuWin {
 public:
  // text is a global block ended by a zero byte; with ownsText the window frees it when it goes.
  // The text is measured and the window placed here; the caller then creates the window.
  TBrowserWin(TWindow* parent, const char* title, HGLOBAL text, bool ownsText);
  ~TBrowserWin() override;

  const char* MenuResourceName() override;
  // With a menu bar that wraps onto more lines than the size allowed for, the window grows (within
  // the work area) until its client shows every line again. Called once the window exists.
  void FitClientToText();

  long LineCount = 0;
  long TextWidth = 0;   // widest display line in pixels plus 8
  long LineHeight = 0;  // tallest display line in pixels; also the scroll unit
  size_t TextStart = 0;

 protected:
  const char* GetClassName() const override { return kBrowserClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  void SetupWindow() override;

 private:
  void Measure();
  void UpdateScrollRanges();
  long Unit() const { return LineHeight > 0 ? LineHeight : 1; }

  LRESULT EvSize(WPARAM, LPARAM);
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvLButtonDown(WPARAM, LPARAM);
  LRESULT EvKeyDown(WPARAM, LPARAM);
  LRESULT EvInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvSettingsChanged(WPARAM, LPARAM);
  void OnDpiChanged(const RECT& suggested) override;
  void CmCopy();
  void CmLaunchEditor();
  void CmClose();
  void CmParentCommand(UINT id);

  HGLOBAL Text;
  bool OwnsText;
  DECLARE_RESPONSE_TABLE(TBrowserWin);
};

// The whole file, or archive member, at path in a zeroed block one byte longer (so ended by a
// zero byte), or 0 with the load error in *error when error is not null.
HGLOBAL ReadBrowserText(const char* path, int* error);

// Opens a text browser on text (a global block ended by a zero byte) for parent, with title as
// its caption. With ownsText the window takes the block over, also when it cannot be opened.
// False when the window could not be made.
bool OpenTextBrowser(TWindow* parent, const char* title, HGLOBAL text, bool ownsText);

// The browser font dialog: on OK the choice is stored in Browser/FontName, FontSize, FontStyle
// and every browser measures and paints again.
void ChooseBrowserFont();

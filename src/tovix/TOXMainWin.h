// The main window: a minimised picture window without a picture that stands for the program.
// Its system menu carries the active picture's menu (or a short one with no picture open), its
// icon blinks an eye in idle time, and it owns every other top-level window.
#pragma once

#include "EyeAnimation.h"
#include "TPictureWin.h"
#include "WindowClasses.h"

class TOXMainWin : public TPictureWin {
 public:
  explicit TOXMainWin(const char* title);
  ~TOXMainWin() override;

  // Puts the popups of the named menu resource into the system menu (nothing when it is the
  // one shown already).
  void SetSystemMenuFrom(const char* name);
  // One step of the eye animation; true while a blink is under way.
  bool AnimateEye();
  // Milliseconds until the eye's next frame is due.
  DWORD EyeWait(uint32_t now) const;

  const char* QueryMenuName() override;
  long OnActivated(int wParam) override;

 protected:
  const char* GetClassName() const override { return kMainClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  LRESULT EvQueryOpen(WPARAM, LPARAM);
  LRESULT EvMenuAtMouse(WPARAM, LPARAM);
  LRESULT EvClose(WPARAM, LPARAM);
  LRESULT EvDestroy(WPARAM, LPARAM);
  LRESULT EvWinIniChange(WPARAM, LPARAM);
  LRESULT EvSysCommand(WPARAM, LPARAM);
  LRESULT EvMainActivate(WPARAM, LPARAM);
  LRESULT EvMenuChanged(WPARAM, LPARAM);
  LRESULT EvMainInitMenuPopup(WPARAM, LPARAM);
  LRESULT EvMainOwnInitMenu(WPARAM, LPARAM);
  LRESULT EvMainKeyDown(WPARAM, LPARAM);
  LRESULT EvMainSize(WPARAM, LPARAM);
  LRESULT EvPaintIcon(WPARAM, LPARAM);
  LRESULT EvMenuIdle(WPARAM, LPARAM);
  void RouteCommand(UINT id);
  void DrawEyeFrame(int x);

  HWND MenuOwner = nullptr;      // the window whose menu the system menu shows
  HWND LastActivated = nullptr;  // the picture window whose caption stays active meanwhile
  const char* CurrentMenuName = nullptr;
  TEyeAnimation Eye;
  HICON EyeIcon = nullptr, EyeSmallIcon = nullptr;
  DECLARE_RESPONSE_TABLE(TOXMainWin);
};

// Makes the common menu bar if it is missing, restores it and puts it on top.
void ShowCommonMenuBar();


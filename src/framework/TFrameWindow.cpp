#include "TFrameWindow.h"

TFrameWindow::TFrameWindow(TWindow* parent, const char* title) : TWindow(parent, title) {}

TFrameWindow::~TFrameWindow() {
  // A menu still attached to a live window is destroyed with it; a detached one is ours.
  if (Menu && !(HWindow && GetMenu(HWindow) == Menu)) DestroyMenu(Menu);
}

void TFrameWindow::SetupWindow() {
  TWindow::SetupWindow();
  if (Menu) SetMenu(HWindow, Menu);
}

void TFrameWindow::CleanupWindow() {
  // The menu bar goes with the window.
  if (Menu && GetMenu(HWindow) == Menu) Menu = nullptr;
  TWindow::CleanupWindow();
}

bool TFrameWindow::AssignMenu(const char* name) {
  HMENU next = nullptr;
  if (name && *name) {
    next = LoadMenuA(GetModuleHandleA(nullptr), name);
    if (!next) return false;
  }
  HMENU old = Menu;
  Menu = next;
  MenuName = name ? name : "";
  if (HWindow) SetMenu(HWindow, Menu);
  if (old) DestroyMenu(old);
  return true;
}

// A top-level window with a menu bar that it assigns by resource name.
#pragma once

#include <string>

#include "TWindow.h"

class TFrameWindow : public TWindow {
 public:
  TFrameWindow(TWindow* parent, const char* title);
  ~TFrameWindow() override;

  // Loads the menu resource of that name and makes it the menu bar, destroying the previous one;
  // a null or empty name removes the menu bar. False when the resource does not exist.
  bool AssignMenu(const char* name);
  const char* GetMenuName() const { return MenuName.c_str(); }

 protected:
  void SetupWindow() override;
  void CleanupWindow() override;

 private:
  std::string MenuName;
  HMENU Menu = nullptr;
};

// The title picture shown while the program starts: "bmTitle1", then "bmTitle", drawn
// transparently over the screen through "bmTitleMask".
#pragma once

#include "TWindow.h"
#include "WindowClasses.h"

class TTitleWin : public TWindow {
 public:
  // Creates the window centred in the work area and paints both pictures in turn; the window
  // stays up until the object is deleted. Shows "Cannot load bitmap." when the picture is missing.
  static TTitleWin* Make();
  ~TTitleWin() override;

 protected:
  const char* GetClassName() const override { return kTitleClass; }
  void GetWindowClass(WNDCLASSEXA& wc) const override;

 private:
  TTitleWin();
  LRESULT EvPaint(WPARAM, LPARAM);
  LRESULT EvNcPaint(WPARAM, LPARAM);
  void PaintNow();

  HBITMAP Picture = nullptr;
  HBITMAP Mask = nullptr;
  DECLARE_RESPONSE_TABLE(TTitleWin);
};

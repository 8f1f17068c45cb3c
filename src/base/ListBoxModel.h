// A list box as a TListModel, measured in a given font.
//
// Quick runs of changes are drawn together: a list box redraws itself and its scroll bar at
// every insertion, removal and selection, which costs milliseconds a change under a busy queue.
// A change that comes soon after the last drawing holds the drawing off, and a timer draws the
// list once kRedrawDelay milliseconds later; a change after a quiet time is drawn at once.
#pragma once

#include <windows.h>

#include <vector>

#include "GdiScope.h"
#include "ListModel.h"

class TListBoxModel : public TListModel {
 public:
  TListBoxModel() = default;
  TListBoxModel(const TListBoxModel&) = delete;
  TListBoxModel& operator=(const TListBoxModel&) = delete;
  ~TListBoxModel() {
    if (Box && IsWindow(Box)) SetWindowLongPtrA(Box, GWLP_USERDATA, 0);
  }
  void Attach(HWND box, HFONT font) {
    Box = box;
    Font = font;
    if (Box) SetWindowLongPtrA(Box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  HWND Handle() const { return Box; }

  int Count() const override {
    LRESULT n = SendMessageA(Box, LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
  }
  int Insert(int index, const char* text) override {
    Changing();
    LRESULT i = SendMessageA(Box, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return i < 0 ? -1 : static_cast<int>(i);
  }
  void Delete(int index) override {
    Changing();
    SendMessageA(Box, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  }
  bool Text(int index, std::string& out) const override {
    LRESULT len = SendMessageA(Box, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    if (len == LB_ERR) return false;
    std::vector<char> buf(static_cast<size_t>(len) + 1, 0);
    if (SendMessageA(Box, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buf.data())) == LB_ERR)
      return false;
    out.assign(buf.data());
    return true;
  }
  int Selected() const override {
    LRESULT i = SendMessageA(Box, LB_GETCURSEL, 0, 0);
    return i == LB_ERR ? -1 : static_cast<int>(i);
  }
  void Select(int index) override {
    Changing();
    SendMessageA(Box, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  int Measure(const char* text) const override {
    SIZE size{0, 0};
    if (TWindowDC dc(Box); dc) {
      TSelectedObject font(dc, Font);
      GetTextExtentPoint32A(dc, text, lstrlenA(text), &size);
    }
    return size.cx + LOWORD(GetDialogBaseUnits());
  }
  void SetExtent(int pixels) override { SendMessageA(Box, LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(pixels), 0); }

 private:
  static constexpr UINT_PTR kRedrawTimer = 0x5244;
  static constexpr DWORD kRedrawDelay = 100;

  void Changing() {
    if (Held || !Box) return;
    if (GetTickCount() - LastDrawn >= kRedrawDelay) {
      LastDrawn = GetTickCount();
      return;
    }
    if (!SetTimer(Box, kRedrawTimer, kRedrawDelay, DrawHeld)) return;
    SendMessageA(Box, WM_SETREDRAW, FALSE, 0);
    Held = true;
  }
  static void CALLBACK DrawHeld(HWND box, UINT, UINT_PTR id, DWORD) {
    KillTimer(box, id);
    auto* model = reinterpret_cast<TListBoxModel*>(GetWindowLongPtrA(box, GWLP_USERDATA));
    if (!model || !model->Held) return;
    model->Held = false;
    SendMessageA(box, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(box, nullptr, TRUE);
    model->LastDrawn = GetTickCount();
  }

  HWND Box = nullptr;
  HFONT Font = nullptr;
  bool Held = false;
  DWORD LastDrawn = 0;
};

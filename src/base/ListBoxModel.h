// A list box as a TListModel, measured in a given font.
#pragma once

#include <windows.h>

#include <vector>

#include "GdiScope.h"
#include "ListModel.h"

class TListBoxModel : public TListModel {
 public:
  TListBoxModel() = default;
  void Attach(HWND box, HFONT font) {
    Box = box;
    Font = font;
  }
  HWND Handle() const { return Box; }

  int Count() const override {
    LRESULT n = SendMessageA(Box, LB_GETCOUNT, 0, 0);
    return n == LB_ERR ? 0 : static_cast<int>(n);
  }
  int Insert(int index, const char* text) override {
    LRESULT i = SendMessageA(Box, LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
    return i < 0 ? -1 : static_cast<int>(i);
  }
  void Delete(int index) override { SendMessageA(Box, LB_DELETESTRING, static_cast<WPARAM>(index), 0); }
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
  void Select(int index) override { SendMessageA(Box, LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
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
  HWND Box = nullptr;
  HFONT Font = nullptr;
};

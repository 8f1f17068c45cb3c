// A list box stand-in: lines in a vector, one selection, widths of 7 pixels a character plus a
// base unit of 6, and a switch that makes insertion fail.
#pragma once

#include <string>
#include <vector>

#include "ListModel.h"

class TFakeList : public TListModel {
 public:
  int Count() const override { return static_cast<int>(Lines.size()); }
  int Insert(int index, const char* text) override {
    if (FailInsert) return -1;
    if (index < 0 || index > Count()) index = Count();
    Lines.insert(Lines.begin() + index, text);
    if (Sel >= index) ++Sel;
    return index;
  }
  void Delete(int index) override {
    if (index < 0 || index >= Count()) return;
    Lines.erase(Lines.begin() + index);
    // Like a list box: deleting the selected line leaves none selected.
    if (Sel == index)
      Sel = -1;
    else if (Sel > index)
      --Sel;
  }
  bool Text(int index, std::string& out) const override {
    if (index < 0 || index >= Count() || index == Unreadable) return false;
    out = Lines[index];
    return true;
  }
  int Selected() const override { return Sel; }
  void Select(int index) override { Sel = (index >= 0 && index < Count()) ? index : -1; }
  int Measure(const char* text) const override { return 7 * static_cast<int>(std::string(text).size()) + 6; }
  void SetExtent(int pixels) override { Extents.push_back(pixels); }

  std::vector<std::string> Lines;
  std::vector<int> Extents;
  int Sel = -1;
  int Unreadable = -2;
  bool FailInsert = false;
};

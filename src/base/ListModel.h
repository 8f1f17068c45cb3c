// A list of text lines as the notice window and the load queue keep them: the list box on
// Windows, a plain vector in tests. Portable.
#pragma once

#include <string>

class TListModel {
 public:
  virtual ~TListModel() = default;
  virtual int Count() const = 0;
  // Inserts text at index (-1: at the end); returns its index, or -1 when it could not be added.
  virtual int Insert(int index, const char* text) = 0;
  virtual void Delete(int index) = 0;
  // The text at index; false when it cannot be read.
  virtual bool Text(int index, std::string& out) const = 0;
  // The selected index, or -1.
  virtual int Selected() const = 0;
  virtual void Select(int index) = 0;
  // The scrollable width a line of this text needs: its width in the list's font plus the
  // horizontal dialog base unit.
  virtual int Measure(const char* text) const = 0;
  virtual void SetExtent(int pixels) = 0;
};

// Widens the list's scrollable width to what text needs; it never shrinks. widest is the
// widest line so far.
inline void WidenFor(TListModel& list, int& widest, const char* text) {
  int w = list.Measure(text);
  if (w > widest) {
    widest = w;
    list.SetExtent(w);
  }
}

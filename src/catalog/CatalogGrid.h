// The grid of a catalog window: cells of one size laid out left to right, top to bottom, 4
// pixels in from the content's top-left corner; which cell a point hits, which cells a strip
// of the content meets, where the arrow keys move the selection and how far the view scrolls to
// show a cell. All in pixels of the scrolled content.
#pragma once

#include "Settings.h"  // TWorkArea, TPlacement

struct CatalogRectI {
  int left = 0, top = 0, right = 0, bottom = 0;
};

class CatalogGrid {
 public:
  // A cell for a file-name sample of textWidth x textHeight in the catalog font: the sample's
  // width + 8 (at least 72) by a 64-pixel thumbnail area, the text and their margins.
  static CatalogGrid ForText(int textWidth, int textHeight);

  int cellWidth = 72;
  int cellHeight = 76;
  int columns = 1;
  int visible = 0;  // the number of cells

  // Rows of the grid: one when there are no cells.
  int Rows() const;
  // The whole grid's height with its margins.
  int ContentHeight() const { return Rows() * cellHeight + 8; }
  CatalogRectI Cell(int index) const;
  // The cell under (x, y) inside a usable width, or -1 (the margins, right of the last column,
  // past the last cell).
  int HitTest(int x, int y, int usableWidth) const;
  // The cells whose rows meet content rows top .. bottom - 1: [*first, *last).
  void CellsMeeting(int top, int bottom, int* first, int* last) const;

  // Columns for a window first opened (and sized again by Update): the smallest n with n * n at
  // least the number of cells, but no more than workWidth / cell width - 1, and at least 1.
  int StartColumns(int workWidth) const;
  // Columns that fit a usable width (at least 1).
  int ColumnsFor(int usableWidth) const;
};

enum class CatalogKey { Left, Right, Up, Down };

// Where an arrow key moves the selection among n cells in c columns; with no selection (-1) the
// first press selects cell 0. Left and Right wrap around the ends; Up from the first row goes
// to the same column in the last row (the row above it when the last row is too short), Down
// from the last row to the same column in the first row (the last cell when there is none).
int ArrowTarget(CatalogKey key, int selection, int n, int c);

// The scroll position that shows [start, end) in a view of size at pos with the least
// movement; the start wins when the cell is larger than the view.
long ScrollToShow(long pos, long view, int start, int end);

// The fill of a progress bar of width pixels for done of total (clamped to 0..width).
int BarFill(long done, long total, int width);

// The client size of a catalog window that shows the whole grid.
struct CatalogSize {
  int width, height;
};
inline CatalogSize GridClientSize(const CatalogGrid& g) {
  return {g.columns * g.cellWidth + 8, g.Rows() * g.cellHeight + 8};
}

// Keeps a catalog window's outer rectangle in the work area. A window at least as wide as the
// area takes its left and width and grows by a horizontal bar's height; a narrower one whose
// right edge passes the area moves left. A window at least as high takes its top and height and
// grows by a vertical bar's width (and is then treated for its width as before); a lower one
// whose bottom passes the area moves up. One left of or above the area moves inside it.
TPlacement FitCatalogWindow(TPlacement p, const TWorkArea& work, int vScrollWidth, int hScrollHeight);

/*
 * Computes a catalog window's layout, selection moves, scrolling and placement as plain
 * arithmetic, without touching a window. The grid's methods derive everything from the cell size,
 * the column count and the number of cells, so the caller must set those first. A column count
 * below 1 is taken as 1 wherever the code divides by it.
 */
#include "CatalogGrid.h"

CatalogGrid CatalogGrid::ForText(int textWidth, int textHeight) {
  CatalogGrid g;
  g.cellWidth = textWidth + 8 < 72 ? 72 : textWidth + 8;
  g.cellHeight = textHeight + 76;
  return g;
}

int CatalogGrid::Rows() const {
  if (visible <= 0) return 1;
  const int c = columns < 1 ? 1 : columns;
  // Rounds up, so a part-filled row counts: 10 cells in 4 columns give 13 / 4 = 3 rows.
  return (visible + c - 1) / c;
}

CatalogRectI CatalogGrid::Cell(int index) const {
  const int c = columns < 1 ? 1 : columns;
  const int x = index % c * cellWidth + 4, y = index / c * cellHeight + 4;
  return {x, y, x + cellWidth, y + cellHeight};
}

int CatalogGrid::HitTest(int x, int y, int usableWidth) const {
  // Keeps x - 4 and y - 4 from going negative; division rounds toward zero and would put such
  // points in the first column or row.
  if (!(x > 3 && x < usableWidth - 4 && y > 3 && y < ContentHeight() - 4)) return -1;
  const int c = columns < 1 ? 1 : columns;
  const int column = (x - 4) / cellWidth, row = (y - 4) / cellHeight;
  if (column >= c) return -1;
  const long index = static_cast<long>(row) * c + column;
  return index < visible ? static_cast<int>(index) : -1;
}

void CatalogGrid::CellsMeeting(int top, int bottom, int* first, int* last) const {
  const int c = columns < 1 ? 1 : columns;
  *first = *last = 0;
  if (visible <= 0 || bottom <= 4 || top >= ContentHeight() - 4 || bottom <= top) return;
  int r0 = top <= 4 ? 0 : (top - 4) / cellHeight;
  // Rounds up so that a row met by a single pixel counts: with cells 90 high, bottom 95 gives 180
  // / 90 = 2, rows 0 and 1.
  int r1 = (bottom - 4 + cellHeight - 1) / cellHeight;  // one past the last row met
  long f = static_cast<long>(r0) * c, l = static_cast<long>(r1) * c;
  *first = f < visible ? static_cast<int>(f) : visible;
  *last = l < visible ? static_cast<int>(l) : visible;
}

int CatalogGrid::StartColumns(int workWidth) const {
  int n = 1;
  while (static_cast<long>(n) * n < visible) ++n;
  // One column fewer than the work area holds. 10 cells ask for 4 columns, but an area 4 cells
  // wide allows 3.
  const int most = workWidth / cellWidth - 1;
  if (n > most) n = most;
  return n < 1 ? 1 : n;
}

int CatalogGrid::ColumnsFor(int usableWidth) const {
  const int n = usableWidth / cellWidth;
  return n < 1 ? 1 : n;
}

int ArrowTarget(CatalogKey key, int selection, int n, int c) {
  if (n <= 0) return -1;
  if (selection < 0 || selection >= n) return 0;
  if (c < 1) c = 1;
  const int i = selection;
  switch (key) {
    case CatalogKey::Left: return i == 0 ? n - 1 : i - 1;
    case CatalogKey::Right: return i == n - 1 ? 0 : i + 1;
    case CatalogKey::Up: {
      if (i - c >= 0) return i - c;
      const int column = i % c, lastRow = (n - 1) / c;
      const int below = lastRow * c + column;
      if (below < n) return below;
      // 10 cells in 4 columns: Up from cell 3 would land on 11, which doesn't exist, so it goes to
      // 7.
      return lastRow > 0 ? (lastRow - 1) * c + column : i;
    }
    case CatalogKey::Down: {
      if (i + c < n) return i + c;
      // Also reached from the row above a short last row: in that same grid, Down from 7 finds no
      // cell 11 and goes to 3.
      const int column = i % c;
      return column < n ? column : n - 1;
    }
  }
  return i;
}

long ScrollToShow(long pos, long view, int start, int end) {
  if (end > pos + view) pos = end - view;
  // Must come second, so that the start wins over the end when the cell is larger than the view.
  if (start < pos) pos = start;
  return pos;
}

int BarFill(long done, long total, int width) {
  if (total <= 0 || width <= 0) return 0;
  // Multiplied in 64 bits, since done * width can pass the range of a 32-bit long for a large
  // file.
  long long fill = static_cast<long long>(done) * width / total;
  return fill < 0 ? 0 : fill > width ? width : static_cast<int>(fill);
}

TPlacement FitCatalogWindow(TPlacement p, const TWorkArea& work, int vScrollWidth, int hScrollHeight) {
  const int workW = work.right - work.left, workH = work.bottom - work.top;
  auto fitWidth = [&]() {
    if (p.w >= workW) {
      p.x = work.left;
      p.w = workW;
      return true;
    }
    if (p.x + p.w > work.right) p.x = work.right - p.w;
    return false;
  };
  // The width goes first because a horizontal bar adds height, which may then fill the area; the
  // vertical bar's width in turn needs a second fit.
  if (fitWidth()) p.h += hScrollHeight;
  if (p.h >= workH) {
    p.y = work.top;
    p.h = workH;
    p.w += vScrollWidth;
    fitWidth();
  } else if (p.y + p.h > work.bottom) {
    p.y = work.bottom - p.h;
  }
  // A place left of or above the area (one saved while the window was parked off the screen)
  // comes inside it too.
  if (p.x < work.left) p.x = work.left;
  // Can't push the bottom out again, as the height is at most the area's by now.
  if (p.y < work.top) p.y = work.top;
  return p;
}

// Drawing the catalog's items in their cells: the thumbnail (or the archive bitmap) centred in
// the 64-row area 4 below the cell's top, the name centred under it, and the frames around a
// cell.
#pragma once

#include <windows.h>

#include "catalogitem.h"

// Draws the item in the cell at (left, top) with the device context's font, colours and
// palette; textHeight is the font's height.
void DrawCatalogItem(HDC dc, const catalogitem& item, int left, int top, int cellWidth, int cellHeight,
                     int textHeight);

enum CatalogFrameKind {
  kFrameErase = 0,     // 4 pixels in the window colour: erases the others
  kFrameSelected = 1,  // 1 pixel in the window-text colour
  kFrameOpening = 2,   // 4 pixels in the window-text colour: the file being opened
};
// The frame lies inside the cell, so it never touches a neighbour's.
void DrawCatalogFrame(HDC dc, int left, int top, int cellWidth, int cellHeight, CatalogFrameKind kind);

// The pixel aspect pair of a picture: low byte X, high byte Y, proportional to the horizontal
// and vertical pixels per metre; a picture is shown with its width multiplied by Y / X.
#pragma once

#include <cstdint>

// Y * 128 / X, at least 1; 128 (square) when either byte is 0.
int AspectFactor(uint16_t aspect);
// Whether the pair asks for a widened or narrowed display (both bytes set and different).
bool NonSquareAspect(uint16_t aspect);
// The displayed width of a picture width pixels wide, (width * factor) / 128. A result beyond
// 32767, which no displayed picture can hold, gives the width unchanged (square pixels); a
// picture never narrows to nothing (at least 1 pixel).
int AspectWidth(int width, uint16_t aspect);

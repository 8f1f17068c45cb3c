/*
 * Computes toolbar geometry from one fixed button table and plain integers: callers pass
 * rectangles and cursor positions and get places back. The edge bits ClampToolbar returns are what
 * PopOutPlace tests to choose a fully visible place, and StaysPoppedOut judges the cursor against
 * the resulting rectangle. NearerAnchor picks a corner number that AnchorOf turns into a point.
 * Placement values pass through "x,y" text on the way to and from the profile, and saving does
 * nothing until a load or reset has marked them loaded.
 */
#include "ToolbarCore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "resource.h"

// Row order is the order on screen, since cells are laid out by index.
const TToolbarButtonSpec ToolbarButtons[kToolbarButtonCount] = {
    {CM_FILEOPEN, "bmOpen", TPulldown::RecentFiles, false, false},
    {CM_FILECLOSE, "bmClose", TPulldown::CloseList, false, false},
    {CM_ROTATECW, "bmCw", TPulldown::None, true, false},
    {CM_ROTATECCW, "bmCcw", TPulldown::None, true, false},
    {CM_ZOOMIN, "bmZoomUp", TPulldown::Zoom, true, false},
    {CM_ZOOMOUT, "bmZoomDown", TPulldown::Zoom, true, false},
    {kFirstPrivateCommand, "bmMenu", TPulldown::OwnerMenu, false, true},
};

namespace {
constexpr int kCell = 32, kCellHigh = 24, kHorizontalGrip = 16, kVerticalGrip = 12;
}  // namespace

TPoint16 ToolbarClientSize(bool horizontal) {
  int narrow = 0;
  for (const auto& b : ToolbarButtons) narrow += b.narrow ? 1 : 0;
  // With one narrow button this gives 7 * 32 - 16 + 16 = 224 wide; the vertical form gives 7 * 24
  // - 8 + 12 = 172 high.
  if (horizontal) return {kToolbarButtonCount * kCell - narrow * 16 + kHorizontalGrip, kCellHigh};
  return {kCell, kToolbarButtonCount * kCellHigh - narrow * 8 + kVerticalGrip};
}

TRect16 ToolbarButtonCell(int index, bool horizontal) {
  int at = horizontal ? kHorizontalGrip : kVerticalGrip;
  // Vertically each earlier button counts as a full 24 pixels, so the narrow button must stay last
  // for the cells to meet. Its cell then runs from 156 to 172, the end of the client area.
  for (int i = 0; i < index; ++i) at += horizontal ? (ToolbarButtons[i].narrow ? 16 : kCell) : kCellHigh;
  const bool narrow = ToolbarButtons[index].narrow;
  if (horizontal) return {at, 0, at + (narrow ? 16 : kCell), kCellHigh};
  return {0, at, kCell, at + (narrow ? 16 : kCellHigh)};
}

TRect16 ToolbarGrip(bool horizontal) {
  return horizontal ? TRect16{0, 0, kHorizontalGrip, kCellHigh} : TRect16{0, 0, kCell, kVerticalGrip};
}

int ToolbarButtonOf(int command) {
  for (int i = 0; i < kToolbarButtonCount; ++i)
    if (ToolbarButtons[i].command == command) return i;
  return -1;
}

TPoint16 AnchorOf(const TRect16& r, int origin) {
  return {(origin & 1) ? r.right : r.left, (origin & 2) ? r.bottom : r.top};
}

TToolbarPlace ClampToolbar(int x, int y, int w, int h, const TWorkArea& a) {
  uint16_t e = 0;
  if (x < a.left) {
    e |= EdgeLeft;
    // With a.left 0 and w 224, a wanted x of -223 would leave 1 pixel showing, so x becomes -222.
    if (x + w < a.left + 2) e |= EdgeHidden, x = a.left - w + 2;
  }
  if (x + w > a.right) {
    e |= EdgeRight;
    if (x > a.right - 2) e |= EdgeHidden, x = a.right - 2;
  }
  if (y < a.top) {
    e |= EdgeTop;
    if (y + h < a.top + 2) e |= EdgeHidden, y = a.top - h + 2;
  }
  if (y + h > a.bottom) {
    e |= EdgeBottom;
    if (y > a.bottom - 2) e |= EdgeHidden, y = a.bottom - 2;
  }
  if (e) e |= EdgeOutside;
  return {x, y, e};
}

// Writes x or y only for an axis whose edge is crossed, so the caller must pass in the current
// position. Left wins over right, and top over bottom, when both are set.
bool PopOutPlace(uint16_t edges, TPoint16 c, int w, int h, const TWorkArea& a, int& x, int& y) {
  if (!(edges & EdgeOutside) || (edges & EdgePoppedOut)) return false;
  const bool inside = c.x >= a.left + 3 && c.x < a.right - 3 && c.y >= a.top + 3 && c.y < a.bottom - 3;
  if (inside) return false;
  if (edges & EdgeLeft)
    x = a.left;
  else if (edges & EdgeRight)
    x = a.right - w;
  if (edges & EdgeTop)
    y = a.top;
  else if (edges & EdgeBottom)
    y = a.bottom - h;
  return true;
}

bool StaysPoppedOut(TPoint16 c, const TRect16& r) {
  return c.x > r.left - 3 && c.x < r.right + 2 && c.y > r.top - 3 && c.y < r.bottom + 2;
}

int NearerAnchor(const TRect16& ref, int anchor, TPoint16 q) {
  auto dist = [&](int corner) {
    const TPoint16 p = AnchorOf(ref, corner);
    // 64-bit differences keep the squares from overflowing an int.
    const int64_t dx = q.x - p.x, dy = q.y - p.y;
    return static_cast<uint64_t>(dx * dx + dy * dy);
  };
  int best = -1;
  uint64_t bestDist = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == anchor) continue;
    const uint64_t d = dist(i);
    if (best < 0 || d < bestDist) best = i, bestDist = d;
  }
  // Squared distances make the factor 4 mean half the distance, which stops the anchor flickering
  // between corners. At distance 10 against 21, 400 < 441 switches; against 20 the anchor stays.
  return bestDist * 4 < dist(anchor) ? best : anchor;
}

namespace {
int Int16(long v) { return v < INT16_MIN ? INT16_MIN : v > INT16_MAX ? INT16_MAX : static_cast<int>(v); }
}  // namespace

void ParseToolbarPos(const char* text, TPoint16& p) {
  if (!text) return;
  // Text without a leading number gives 0, and 70000 is held to 32767.
  p.x = Int16(std::strtol(text, nullptr, 10));
  for (const char* c = text; *c; ++c)
    if (*c == ',') {
      p.y = Int16(std::strtol(c + 1, nullptr, 10));
      break;
    }
}

std::string FormatToolbarPos(TPoint16 p) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%d,%d", p.x, p.y);
  return buf;
}

TToolbarPlacement ToolbarPlacement;

void LoadToolbarPlacement(const TProfile& p, TToolbarPlacement& v) {
  v.loaded = true;
  ParseToolbarPos(ReadProfileString(p, "ToolBar", "apos", "24,0", 32).c_str(), v.absolutePos);
  ParseToolbarPos(ReadProfileString(p, "ToolBar", "rpos", "24,0", 32).c_str(), v.relativePos);
  // The mask keeps any stored number a valid corner, 0 to 3; 5 becomes 1.
  v.relativeOrigin = ReadProfileInt(p, "ToolBar", "rorigin", 0) & 3;
  v.absoluteOrigin = ReadProfileInt(p, "ToolBar", "aorigin", 0) & 3;
}

void SaveToolbarPlacement(TProfile& p, const TToolbarPlacement& v) {
  if (!v.loaded) return;
  p.Write("ToolBar", "apos", FormatToolbarPos(v.absolutePos).c_str());
  p.Write("ToolBar", "rpos", FormatToolbarPos(v.relativePos).c_str());
  p.Write("ToolBar", "aorigin", std::to_string(v.absoluteOrigin).c_str());
  p.Write("ToolBar", "rorigin", std::to_string(v.relativeOrigin).c_str());
}

void ResetToolbarPlacement(TToolbarPlacement& v) {
  v.relativePos = {16, 0};
  v.absolutePos = {24, 0};
  v.absoluteOrigin = v.relativeOrigin = 0;
  v.loaded = true;
}

TPoint16 PulldownPlace(const TRect16& r, int index, bool horizontal) {
  // The 16 here, like the 12 below, is the grip's length, so these numbers must follow the cell
  // constants. Index 2 opens 80 pixels from the left.
  if (horizontal) return {r.left + index * 32 + 16, r.bottom};
  return {r.right, r.top + index * 24 + 12};
}

TButtonFace ButtonFace(int w, int h, int bw, int bh, bool pressed) {
  TButtonFace f{};
  if (pressed) {
    // Pressing shifts the bitmap 2 pixels right and down: a 16 x 16 bitmap on a 32 x 24 face moves
    // from (8, 4) to (10, 6).
    f.bitmap = {(w - bw) / 2 + 2, (h - bh) / 2 + 2};
    f.shadow[0] = {1, 1, w, 3};
    f.shadow[1] = {1, 1, 3, h};
    f.highlight = false;
  } else {
    f.bitmap = {(w - bw) / 2, (h - bh) / 2};
    f.shadow[0] = {w - 3, 1, w, h};
    f.shadow[1] = {1, h - 3, w, h};
    f.highlight = true;
    f.light[0][0] = {1, h - 3}, f.light[0][1] = {1, 1}, f.light[0][2] = {w - 2, 1};
    f.light[1][0] = {2, h - 4}, f.light[1][1] = {2, 2}, f.light[1][2] = {w - 3, 2};
  }
  return f;
}

TWorkArea MenuBarAreaFor(int screenWidth, int screenHeight, const TRect16* bar) {
  return CutWorkArea(screenWidth, screenHeight, bar);
}

bool SnapsBackTo(const TWorkArea& area, int x, int y) { return std::abs(x - area.left) < 32 && std::abs(y - area.top) < 32; }

/*
 * Settles a drop on a picture window by arithmetic and tests, keeping no state between calls.
 * During the drag the cursor gives a zone and the zone an outline. At the drop, that zone, Ctrl
 * and the settings choose between joining and opening, and the edge then fixes the order of the
 * two pictures.
 */
#include "DropRules.h"

#include <cstdint>
#include <cstring>

#include "CommandLine.h"

namespace {
// The inner rectangle's inset: an eighth, as the 16-bit sizes shift.
int Inset(int size) { return static_cast<int16_t>(size) >> 3; }
}  // namespace

int DropZoneAt(int x, int y, int w, int h) {
  if (w <= 0 || h <= 0) return ZoneNone;
  // In 256ths of the client size, truncated toward zero (points left of or above the client
  // area give negative values).
  const int32_t px = static_cast<int32_t>(x) * 256 / w;
  const int32_t py = static_cast<int32_t>(y) * 256 / h;
  if (px > 32 && px < 224 && py > 32 && py < 224) return ZoneCentre;
  // The two tests add up to the zone's value: 1 bottom, 2 left, 3 right, 4 top. With px 128 and py
  // 10 both hold, giving 4; a point exactly on a diagonal fails that diagonal's test.
  int zone = ZoneBottom;
  if (px > py) zone += 2;        // right of the falling diagonal
  if (256 - px > py) zone += 1;  // above the rising one
  return zone;
}

TZoneOutline DropZoneOutline(int zone, int w, int h) {
  TZoneOutline o;
  if (w <= 0 || h <= 0) return o;
  const int x1 = Inset(w), x2 = w - x1, y1 = Inset(h), y2 = h - y1;
  auto line = [&](TPointXY a, TPointXY b, TPointXY c, TPointXY d) {
    o.count = 5;
    o.points[0] = a;
    o.points[1] = b;
    o.points[2] = c;
    o.points[3] = d;
    o.points[4] = a;
  };
  switch (zone) {
    case ZoneBottom: line({0, h - 1}, {x1, y2}, {x2, y2}, {w - 1, h - 1}); break;
    case ZoneLeft: line({0, 0}, {x1, y1}, {x1, y2}, {0, h - 1}); break;
    case ZoneRight: line({w - 1, 0}, {x2, y1}, {x2, y2}, {w - 1, h - 1}); break;
    case ZoneTop: line({0, 0}, {x1, y1}, {x2, y1}, {w - 1, 0}); break;
    case ZoneCentre:
      o.rectangle = true;
      o.left = x1;
      o.top = y1;
      o.right = x2;
      o.bottom = y2;
      break;
    default: break;
  }
  return o;
}

bool DropJoins(const TDropState& s) {
  if (s.zone < ZoneBottom || s.zone > ZoneTop) return false;
  if (s.concate != 0 && !s.ctrl) return false;
  return s.files == 1 && s.loadDepth == 0;
}

// Archive turns the meaning of Ctrl round: 0 marks drops without it, 1 drops with it, and another
// value marks none.
bool DropMarksOpenAll(const TDropState& s) { return (!s.ctrl && s.archive == 0) || (s.ctrl && s.archive == 1); }

std::string DropOpenName(const char* name, bool openAll) {
  std::string out = name ? name : "";
  if (openAll) out += OpenAllMarker;
  return out;
}

// The first picture is the lower one of a stack or the left one of a row. On false, roles is left
// untouched.
bool JoinRolesFor(int zone, TJoinRoles* roles) {
  switch (zone) {
    case ZoneBottom: *roles = {true, false}; return true;
    case ZoneLeft: *roles = {true, true}; return true;
    case ZoneRight: *roles = {false, true}; return true;
    case ZoneTop: *roles = {false, false}; return true;
    default: return false;
  }
}

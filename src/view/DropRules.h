// What a drop of files on a picture window does: the zone under the cursor (an edge or the
// centre), the outline that shows it, whether the dropped file is joined to the picture or
// opened, on which side, and the name handed to the open path. Portable; the window code
// (TPictureWin) applies it to the platform's drag events.
#pragma once

#include <string>

enum TDropZone : int {
  ZoneNone = 0,
  ZoneBottom = 1,
  ZoneLeft = 2,
  ZoneRight = 3,
  ZoneTop = 4,
  ZoneCentre = 5,
};

// The zone of the client point (x, y) in a client area w x h. The centre is the inner rectangle
// one eighth in from every side; the edges are the trapezoids between it and the border, parted
// by the lines from each corner. Points outside the client area (frame, caption) fall in the
// nearest edge. ZoneNone for an empty client area.
int DropZoneAt(int x, int y, int w, int h);

// The outline of a zone in a client area w x h: a closed line through points (the last point
// equals the first), or for the centre a rectangle (left, top, right, bottom as Rectangle takes
// them). Nothing for ZoneNone, unknown zones and an empty client area.
struct TPointXY {
  int x, y;
};
struct TZoneOutline {
  int count = 0;  // points of the line; 0 for none
  TPointXY points[5] = {};
  bool rectangle = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};
TZoneOutline DropZoneOutline(int zone, int w, int h);

// The settings and state a drop is judged by.
struct TDropState {
  int zone = ZoneNone;  // the zone outlined last during the drag
  int files = 0;        // how many files the drop carries
  bool ctrl = false;    // Ctrl held at the drop
  int concate = 0;      // DragAndDrop/Concate: 1 joins only with Ctrl
  int archive = 1;      // DragAndDrop/Archive: 1 marks the names of a drop with Ctrl to open all
  int loadDepth = 0;    // an open in progress
};

// Whether the dropped file is loaded to be joined (when it turns out to be a picture of the
// same depth) rather than opened through the load queue.
bool DropJoins(const TDropState& s);
// Whether the open-all marker follows the dropped names (an archive then opens every member).
bool DropMarksOpenAll(const TDropState& s);
// The name handed on: the file name up to its first zero byte, then the marker when asked.
std::string DropOpenName(const char* name, bool openAll);

// The two roles of a join by drop on an edge: whether the dropped picture is the first one
// (which receives the result) and whether the pictures go side by side. False for the centre
// and ZoneNone.
struct TJoinRoles {
  bool droppedFirst = false;
  bool sideBySide = false;
};
bool JoinRolesFor(int zone, TJoinRoles* roles);

#include <gtest/gtest.h>

#include <cstring>

#include "DropRules.h"

TEST(DropZone, EdgesCornersAndCentre) {
  struct Case {
    int x, y, w, h, zone;
  } cases[] = {
      // 256 wide, half-way down: the centre starts right of x = 32 and ends before x = 224.
      {32, 128, 256, 256, ZoneLeft},
      {33, 128, 256, 256, ZoneCentre},
      {223, 128, 256, 256, ZoneCentre},
      {224, 128, 256, 256, ZoneRight},
      {128, 32, 256, 256, ZoneTop},
      {128, 224, 256, 256, ZoneBottom},
      // The corners of the client area.
      {0, 0, 256, 256, ZoneLeft},
      {255, 0, 256, 256, ZoneTop},
      {255, 255, 256, 256, ZoneBottom},
      {0, 255, 256, 256, ZoneLeft},
      // Not square: the diagonals run corner to corner, the scale per side.
      {560, 5, 640, 100, ZoneTop},
      {600, 10, 640, 100, ZoneRight},
      {630, 50, 640, 100, ZoneRight},
      {100, 50, 640, 100, ZoneCentre},
      // Over the caption and the frame (negative or beyond the client area).
      {128, -20, 256, 256, ZoneTop},
      {-3, 128, 256, 256, ZoneLeft},
      {260, 128, 256, 256, ZoneRight},
      {128, 300, 256, 256, ZoneBottom},
      // Large pictures: 32-bit products, no overflow of 16 bits.
      {16000, 1000, 32000, 2000, ZoneCentre},
      {31999, 1000, 32000, 2000, ZoneRight},
      // No client area: no zone.
      {0, 0, 0, 100, ZoneNone},
      {5, 5, 100, 0, ZoneNone},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DropZoneAt(c.x, c.y, c.w, c.h), c.zone) << c.x << "," << c.y << " in " << c.w << "x" << c.h;
}

TEST(DropZone, OutlinesTraceEachZonesBorder) {
  // 100 x 60: the inner rectangle runs from (12, 7) to (88, 53).
  struct Case {
    int zone;
    TPointXY p[4];
  } lines[] = {
      {ZoneBottom, {{0, 59}, {12, 53}, {88, 53}, {99, 59}}},
      {ZoneLeft, {{0, 0}, {12, 7}, {12, 53}, {0, 59}}},
      {ZoneRight, {{99, 0}, {88, 7}, {88, 53}, {99, 59}}},
      {ZoneTop, {{0, 0}, {12, 7}, {88, 7}, {99, 0}}},
  };
  for (const Case& c : lines) {
    TZoneOutline o = DropZoneOutline(c.zone, 100, 60);
    ASSERT_EQ(o.count, 5) << c.zone;
    EXPECT_FALSE(o.rectangle);
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(o.points[i].x, c.p[i % 4].x) << c.zone << " point " << i;
      EXPECT_EQ(o.points[i].y, c.p[i % 4].y) << c.zone << " point " << i;
    }
  }
  TZoneOutline centre = DropZoneOutline(ZoneCentre, 100, 60);
  EXPECT_TRUE(centre.rectangle);
  EXPECT_EQ(centre.count, 0);
  EXPECT_EQ((centre.left == 12) + (centre.top == 7) + (centre.right == 88) + (centre.bottom == 53), 4);
  for (int zone : {0, 6, -1}) {
    TZoneOutline none = DropZoneOutline(zone, 100, 60);
    EXPECT_EQ(none.count, 0);
    EXPECT_FALSE(none.rectangle);
  }
  EXPECT_EQ(DropZoneOutline(ZoneLeft, 0, 60).count, 0);
}

TEST(DropAction, JoinOnlyForOneFileOnAnEdgeWhileNothingLoads) {
  struct Case {
    int zone, files;
    bool ctrl;
    int concate, loadDepth;
    bool joins;
  } cases[] = {
      {ZoneRight, 1, false, 0, 0, true},
      {ZoneBottom, 1, true, 0, 0, true},  // Concate 0: with or without Ctrl
      {ZoneCentre, 1, false, 0, 0, false},
      {ZoneNone, 1, false, 0, 0, false},  // the main window, a minimised window
      {ZoneLeft, 2, false, 0, 0, false},  // two files: both open
      {ZoneTop, 1, false, 1, 0, false},   // Concate 1: a plain drop opens ...
      {ZoneTop, 1, true, 1, 0, true},     // ... and Ctrl joins
      {ZoneLeft, 1, false, 0, 1, false},  // a load in progress: queued
      {ZoneLeft, 1, true, 1, 2, false},
  };
  for (const Case& c : cases) {
    TDropState s;
    s.zone = c.zone;
    s.files = c.files;
    s.ctrl = c.ctrl;
    s.concate = c.concate;
    s.loadDepth = c.loadDepth;
    EXPECT_EQ(DropJoins(s), c.joins) << "zone " << c.zone << " files " << c.files << " ctrl " << c.ctrl
                                     << " concate " << c.concate << " depth " << c.loadDepth;
  }
}

TEST(DropAction, ArchiveSettingDecidesWhichDropOpensAll) {
  struct Case {
    bool ctrl;
    int archive;
    bool marks;
  } cases[] = {
      {true, 1, true}, {false, 1, false}, {true, 0, false}, {false, 0, true},
      {true, 2, false}, {false, 2, false},  // neither of the two documented values
  };
  for (const Case& c : cases) {
    TDropState s;
    s.ctrl = c.ctrl;
    s.archive = c.archive;
    EXPECT_EQ(DropMarksOpenAll(s), c.marks) << c.ctrl << " " << c.archive;
  }
  const std::string marked = DropOpenName("C:\\a\\b.zip", true);
  EXPECT_EQ(marked, std::string("C:\\a\\b.zip\t@"));
  EXPECT_EQ(DropOpenName("C:\\a\\b.zip", false), "C:\\a\\b.zip");
  // A double-byte name ending in a lead byte stops at its zero byte all the same.
  EXPECT_EQ(DropOpenName("C:\\\x83\x81\x83", true), std::string("C:\\\x83\x81\x83\t@"));
  EXPECT_EQ(DropOpenName(nullptr, false), "");
}

TEST(DropAction, JoinRolesPerEdge) {
  struct Case {
    int zone;
    bool ok, droppedFirst, sideBySide;
  } cases[] = {
      {ZoneBottom, true, true, false}, {ZoneLeft, true, true, true},  {ZoneRight, true, false, true},
      {ZoneTop, true, false, false},   {ZoneCentre, false, false, false}, {ZoneNone, false, false, false},
  };
  for (const Case& c : cases) {
    TJoinRoles r;
    ASSERT_EQ(JoinRolesFor(c.zone, &r), c.ok) << c.zone;
    if (!c.ok) continue;
    EXPECT_EQ(r.droppedFirst, c.droppedFirst) << c.zone;
    EXPECT_EQ(r.sideBySide, c.sideBySide) << c.zone;
  }
}

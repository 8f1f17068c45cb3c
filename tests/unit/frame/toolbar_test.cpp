/*
 * Checks the geometry of the toolbar and the menu bar window, and the toolbar's saved settings,
 * with plain numbers for screen and cursor. The placement tests follow one chain: ClampToolbar
 * turns a wanted position into a place plus edge bits, PopOutPlace reads those bits to bring a
 * hidden toolbar back, and StaysPoppedOut tells whether it may remain out. Corner numbers 0 to 3
 * mean the same corners in AnchorOf and NearerAnchor. The settings tests take one placement
 * through load, change and save, where the loaded flag decides whether anything is written.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ToolbarCore.h"
#include "resource.h"
#include "mem_profile.h"

namespace {

const TWorkArea kWork{0, 0, 1024, 768};
// The horizontal client size of 224 x 24 plus 6 pixels each way. With it, the clamp limits at the
// left and top come out as 2 - 230 = -228 and 2 - 30 = -28.
constexpr int W = 230, H = 30;  // an outer size
}  // namespace

// The cells add up to 16 + 6 * 32 + 16 = 224 across and 12 + 6 * 24 + 16 = 172 down: the grip, six
// full buttons, then the narrow last one.
TEST(ToolbarLayout, SevenButtonsAfterTheGripOneOfThemNarrow) {
  EXPECT_EQ(ToolbarClientSize(true), (TPoint16{224, 24}));
  EXPECT_EQ(ToolbarClientSize(false), (TPoint16{32, 172}));
  const int commands[] = {CM_FILEOPEN, CM_FILECLOSE, CM_ROTATECW, CM_ROTATECCW, CM_ZOOMIN, CM_ZOOMOUT, 4096};
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ToolbarButtons[i].command, commands[i]);
    // The lookup must return the index it started from, so no two buttons may share a command.
    EXPECT_EQ(ToolbarButtonOf(commands[i]), i);
    const TRect16 h = ToolbarButtonCell(i, true), v = ToolbarButtonCell(i, false);
    EXPECT_EQ(h.left, 16 + 32 * i);
    EXPECT_EQ(h.right - h.left, i == 6 ? 16 : 32);
    EXPECT_EQ(h.bottom, 24);
    EXPECT_EQ(v.top, 12 + 24 * i);
    EXPECT_EQ(v.bottom - v.top, i == 6 ? 16 : 24);
    EXPECT_EQ(v.right, 32);
  }
  // The last cell ends the client area.
  EXPECT_EQ(ToolbarButtonCell(6, true).right, 224);
  EXPECT_EQ(ToolbarButtonCell(6, false).bottom, 172);
  // A command without a button gives -1, which must not be used as an index into ToolbarButtons.
  EXPECT_EQ(ToolbarButtonOf(CM_EXIT), -1);
  EXPECT_EQ(ToolbarGrip(true).right, 16);
  EXPECT_EQ(ToolbarGrip(false).bottom, 12);
  // The rotations have no pull-down; the zooms share one; the menu button needs no picture.
  EXPECT_EQ(ToolbarButtons[2].pulldown, TPulldown::None);
  EXPECT_EQ(ToolbarButtons[4].pulldown, TPulldown::Zoom);
  EXPECT_TRUE(ToolbarButtons[5].needsPicture);
  EXPECT_FALSE(ToolbarButtons[6].needsPicture);
}

// Bit 0 of the origin picks right over left and bit 1 picks bottom over top, so 1 is the top right
// corner and 2 the bottom left.
TEST(ToolbarPlacement, AnchorsAtTheCornerTheOriginBitsName) {
  const TRect16 r{100, 50, 400, 300};
  EXPECT_EQ(AnchorOf(r, 0), (TPoint16{100, 50}));
  EXPECT_EQ(AnchorOf(r, 1), (TPoint16{400, 50}));
  EXPECT_EQ(AnchorOf(r, 2), (TPoint16{100, 300}));
  EXPECT_EQ(AnchorOf(r, 3), (TPoint16{400, 300}));
}

// A position is changed only when fewer than 2 pixels would stay visible, and EdgeHidden marks
// exactly that change. At x = -228 two pixels still show, so the place is kept without the bit; at
// -500 it is moved to -228 and gets it.
TEST(ToolbarPlacement, ClampKeepsTwoPixelsInsideAndNamesTheEdges) {
  struct Case {
    int x, y;
    TToolbarPlace want;
  } cases[] = {
      {24, 0, {24, 0, 0}},                                                   // inside
      {-10, 0, {-10, 0, EdgeOutside | EdgeLeft}},                            // partly beyond the left
      {-W + 2, 0, {-W + 2, 0, EdgeOutside | EdgeLeft}},                      // exactly 2 pixels left
      {-500, 0, {-W + 2, 0, EdgeOutside | EdgeLeft | EdgeHidden}},           // pushed: the strip
      {1024 - W + 5, 0, {1024 - W + 5, 0, EdgeOutside | EdgeRight}},
      {1023, 0, {1022, 0, EdgeOutside | EdgeRight | EdgeHidden}},
      {24, -5, {24, -5, EdgeOutside | EdgeTop}},
      {24, -100, {24, -H + 2, EdgeOutside | EdgeTop | EdgeHidden}},
      {24, 767, {24, 766, EdgeOutside | EdgeBottom | EdgeHidden}},
      {-900, 900, {-W + 2, 766, EdgeOutside | EdgeLeft | EdgeBottom | EdgeHidden}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    const TToolbarPlace p = ClampToolbar(c.x, c.y, W, H, kWork);
    EXPECT_EQ(p.x, c.want.x);
    EXPECT_EQ(p.y, c.want.y);
    EXPECT_EQ(p.edges, c.want.edges);
  }
  // Against a work area that does not start at 0 (a taskbar on the left).
  const TToolbarPlace p = ClampToolbar(-300, 10, W, H, TWorkArea{60, 0, 1024, 768});
  // The limit counts from the work area's left edge, not from the screen's: 60 - 230 + 2 = -168.
  EXPECT_EQ(p.x, 62 - W);
  EXPECT_EQ(p.edges, EdgeOutside | EdgeLeft | EdgeHidden);
}

TEST(ToolbarPlacement, PopsOutOnlyWhenTheCursorTouchesAnEdge) {
  const TToolbarPlace hidden = ClampToolbar(-500, 300, W, H, kWork);
  // x and y go in as the current place and are overwritten on success. A refused call must leave
  // them alone, as the check after the first one shows.
  int x = hidden.x, y = hidden.y;
  EXPECT_FALSE(PopOutPlace(hidden.edges, {3, 300}, W, H, kWork, x, y));  // 3 pixels in: no
  EXPECT_EQ(x, hidden.x);
  EXPECT_TRUE(PopOutPlace(hidden.edges, {2, 300}, W, H, kWork, x, y));
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 300);
  // Already out, or not outside at all: nothing.
  EXPECT_FALSE(PopOutPlace(hidden.edges | EdgePoppedOut, {0, 300}, W, H, kWork, x, y));
  EXPECT_FALSE(PopOutPlace(0, {0, 300}, W, H, kWork, x, y));
  // Hidden in the bottom right corner it comes out to both edges.
  const TToolbarPlace corner = ClampToolbar(2000, 2000, W, H, kWork);
  x = corner.x, y = corner.y;
  // The clamp left the toolbar at (1022, 766) with both the right and bottom bits set, so both
  // coordinates are corrected in one call, to (794, 738).
  EXPECT_TRUE(PopOutPlace(corner.edges, {1023, 767}, W, H, kWork, x, y));
  EXPECT_EQ(x, 1024 - W);
  EXPECT_EQ(y, 768 - H);
}

// The rectangle is widened by 2 pixels on each side, and its right and bottom stay exclusive. With
// right = 230, x = 231 still counts as beside the toolbar and 232 does not; on the left -2 counts
// and -3 does not.
TEST(ToolbarPlacement, APoppedOutToolbarStaysWhileTheCursorIsOnItOrJustBeside) {
  const TRect16 r{0, 300, W, 300 + H};
  EXPECT_TRUE(StaysPoppedOut({10, 310}, r));
  EXPECT_TRUE(StaysPoppedOut({-2, 298}, r));
  EXPECT_FALSE(StaysPoppedOut({-3, 310}, r));
  EXPECT_TRUE(StaysPoppedOut({W + 1, 300 + H + 1}, r));
  EXPECT_FALSE(StaysPoppedOut({W + 2, 310}, r));
  EXPECT_FALSE(StaysPoppedOut({10, 300 + H + 2}, r));
}

TEST(ToolbarDrag, TheAnchorMovesToACornerMuchNearerThanItself) {
  const TRect16 owner{100, 100, 500, 400};
  // Near the top left the anchor stays there.
  EXPECT_EQ(NearerAnchor(owner, 0, {124, 100}), 0);
  // Near the bottom right corner: that corner.
  EXPECT_EQ(NearerAnchor(owner, 0, {480, 390}), 3);
  // Half way is not enough: another corner must be four times nearer in squared distance.
  EXPECT_EQ(NearerAnchor(owner, 0, {300, 100}), 0);
  // The present corner is 300 pixels away, squared 90000, and the top right one 100, squared
  // 10000. That is nine times nearer, so the anchor moves; at (300, 100) both are 40000 and it
  // stays.
  EXPECT_EQ(NearerAnchor(owner, 0, {400, 100}), 1);
  // From the bottom right back to the top left.
  EXPECT_EQ(NearerAnchor(owner, 3, {110, 90}), 0);
  // Equal distances to two other corners: the first one wins.
  EXPECT_EQ(NearerAnchor(TRect16{0, 0, 100, 1000}, 2, {50, 0}), 0);
  // Corners 2 and 3 are both 50 pixels away, and the lower number is taken, as with 0 and 1 above.
  EXPECT_EQ(NearerAnchor(TRect16{0, 0, 100, 1000}, 0, {50, 1000}), 2);
}

TEST(ToolbarSettings, PositionsReadAndWrittenAsInTheSettingsFile) {
  struct Case {
    const char* text;
    TPoint16 before, want;
  } cases[] = {
      {"24,0", {0, 0}, {24, 0}},
      {"-120,35", {0, 0}, {-120, 35}},
      {"16", {1, 7}, {16, 7}},           // no comma: y stays
      {" 5 , 9", {0, 0}, {5, 9}},
      {"x,3", {1, 1}, {0, 3}},           // no number at the start reads 0
      {"1,2,3", {0, 0}, {1, 2}},         // after the first comma
      {"99999,-99999", {0, 0}, {32767, -32768}},  // held to 16 bits
      {"", {4, 4}, {0, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TPoint16 p = c.before;
    // The point is both input and output: a text without a comma leaves y as it was, so the
    // starting value matters.
    ParseToolbarPos(c.text, p);
    EXPECT_EQ(p, c.want);
  }
  EXPECT_EQ(FormatToolbarPos({-120, 35}), "-120,35");
  TPoint16 back{0, 0};
  // The two 16-bit limits must survive writing and reading back, or a toolbar parked at an extreme
  // place would move at the next start.
  ParseToolbarPos(FormatToolbarPos({-32768, 32767}).c_str(), back);
  EXPECT_EQ(back, (TPoint16{-32768, 32767}));
  const TToolbarPlacement defaults;
  EXPECT_EQ(defaults.absolutePos, (TPoint16{24, 0}));
  EXPECT_EQ(defaults.relativePos, (TPoint16{24, 0}));
  EXPECT_FALSE(defaults.loaded);
}

TEST(ToolbarSettings, LoadedValuesGoBackAtExitAndOnlyOnceLoaded) {
  MemProfile p;
  TToolbarPlacement v;
  // A save before any load must not put the defaults over the user's stored values.
  SaveToolbarPlacement(p, v);
  EXPECT_TRUE(p.values.empty()) << "nothing written before the values are read";
  // An empty profile still counts as loaded, with the defaults in place.
  LoadToolbarPlacement(p, v);
  EXPECT_TRUE(v.loaded);
  EXPECT_EQ(v.absolutePos, (TPoint16{24, 0}));
  EXPECT_EQ(v.relativePos, (TPoint16{24, 0}));
  // The incomplete entries are deliberate: "300" has no y, so 0 remains from before, and "junk"
  // reads as origin 0.
  p.values = {{"ToolBar/apos", "-3,700"}, {"ToolBar/rpos", "300"}, {"ToolBar/aorigin", "3"},
              {"ToolBar/rorigin", "junk"}};
  LoadToolbarPlacement(p, v);
  EXPECT_EQ(v.absolutePos, (TPoint16{-3, 700}));
  EXPECT_EQ(v.relativePos, (TPoint16{300, 0}));
  EXPECT_EQ(v.absoluteOrigin, 3);
  EXPECT_EQ(v.relativeOrigin, 0);
  v.relativeOrigin = 2;
  SaveToolbarPlacement(p, v);
  const std::map<std::string, std::string> written{
      {"ToolBar/apos", "-3,700"}, {"ToolBar/rpos", "300,0"}, {"ToolBar/aorigin", "3"}, {"ToolBar/rorigin", "2"}};
  // Comparing the whole map also proves that no extra key is written. The position read as "300"
  // goes back in full as "300,0".
  EXPECT_EQ(p.values, written);
  // Init.Position: the places of a fresh start.
  TToolbarPlacement r;
  // A reset marks the values as loaded, and its relative place is 16,0 rather than the 24,0 of a
  // newly made placement.
  ResetToolbarPlacement(r);
  EXPECT_TRUE(r.loaded);
  EXPECT_EQ(r.relativePos, (TPoint16{16, 0}));
  EXPECT_EQ(r.absolutePos, (TPoint16{24, 0}));
  EXPECT_EQ(r.absoluteOrigin + r.relativeOrigin, 0);
}

TEST(ToolbarPulldown, MenusOpenBelowOrBesideTheirButton) {
  const TRect16 r{50, 60, 50 + W, 60 + H};
  // The button's cell offset is added to the outer rectangle: 50 + 16 = 66 for the first button,
  // 50 + 16 + 32 = 98 for the second. The menu's top is the toolbar's outer bottom, 90.
  EXPECT_EQ(PulldownPlace(r, 0, true), (TPoint16{66, 60 + H}));
  EXPECT_EQ(PulldownPlace(r, 1, true), (TPoint16{98, 60 + H}));
  EXPECT_EQ(PulldownPlace(r, 6, false), (TPoint16{50 + W, 60 + 6 * 24 + 12}));
}

TEST(ToolbarButtonFace, ReleasedRaisedPressedSunken) {
  // The picture is centred, (32 - 20) / 2 = 6 and (24 - 16) / 2 = 4, and a pressed button moves it
  // 2 pixels right and down. The shadow entries change meaning with the state: right and bottom
  // when released, top and left when pressed.
  const TButtonFace up = ButtonFace(32, 24, 20, 16, false);
  EXPECT_EQ(up.bitmap, (TPoint16{6, 4}));
  EXPECT_TRUE(up.highlight);
  EXPECT_EQ(up.shadow[0].left, 29);  // right
  EXPECT_EQ(up.shadow[1].top, 21);   // bottom
  EXPECT_EQ(up.light[0][0], (TPoint16{1, 21}));
  EXPECT_EQ(up.light[1][2], (TPoint16{29, 2}));
  const TButtonFace down = ButtonFace(32, 24, 20, 16, true);
  EXPECT_EQ(down.bitmap, (TPoint16{8, 6}));
  EXPECT_FALSE(down.highlight);
  EXPECT_EQ(down.shadow[0].bottom, 3);  // top
  EXPECT_EQ(down.shadow[1].right, 3);   // left
  // A narrow button and an odd size round toward zero.
  EXPECT_EQ(ButtonFace(16, 24, 11, 16, false).bitmap, (TPoint16{2, 4}));
}

TEST(MenuBarWindow, TakesTheScreenLessTheTaskbarAndSnapsBackWithin32Pixels) {
  const TRect16 top{0, 0, 1024, 30}, bottom{0, 738, 1024, 768}, left{0, 0, 60, 768};
  const TWorkArea underTop = MenuBarAreaFor(1024, 768, &top);
  EXPECT_EQ(underTop.top, 30);
  EXPECT_EQ(underTop.right - underTop.left, 1024);
  EXPECT_EQ(MenuBarAreaFor(1024, 768, &bottom).top, 0);
  EXPECT_EQ(MenuBarAreaFor(1024, 768, &left).left, 60);
  EXPECT_EQ(MenuBarAreaFor(1024, 768, nullptr).bottom, 768);
  // Both distances from the area's top left corner (0, 30) must be under 32. Here they are 31 and
  // 31; a distance of 32 in either direction, as in the last two checks, is too far.
  EXPECT_TRUE(SnapsBackTo(underTop, 31, 30 + 31));
  EXPECT_TRUE(SnapsBackTo(underTop, -31, 0));
  EXPECT_FALSE(SnapsBackTo(underTop, 32, 30));
  EXPECT_FALSE(SnapsBackTo(underTop, 0, 62));
}

// Quarter turns, flip, mirror, joins and cut-outs of the picture object, pixel for pixel against
// the geometry they stand for.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dibpic.h"
#include "fake_view.h"
#include "TOXFile.h"

namespace {
using dibpic::Pixels;

// Every pixel different from its neighbours, in the range of the depth.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>(x * 7 + y * 13 + 1) * 0x010305u; }

enum class Op { CW, CCW, Flip, Mirror };

// What the operation does to the pixels, by its definition.
Pixels Expected(const Pixels& p, Op op) {
  switch (op) {
    // y counts from the top. The old bottom left corner becomes the top left one: for 5x3, (0,0)
    // reads At(0,2) and (2,0) reads At(0,0).
    case Op::CW: return dibpic::Make(p.h, p.w, p.d, [&](int x, int y) { return p.At(y, p.h - 1 - x); });
    // Here the old top right corner comes to the top left: for 5x3, (0,0) reads At(4,0).
    case Op::CCW: return dibpic::Make(p.h, p.w, p.d, [&](int x, int y) { return p.At(p.w - 1 - y, x); });
    case Op::Flip: return dibpic::Make(p.w, p.h, p.d, [&](int x, int y) { return p.At(x, p.h - 1 - y); });
    default: return dibpic::Make(p.w, p.h, p.d, [&](int x, int y) { return p.At(p.w - 1 - x, y); });
  }
}

int Apply(TOXFile& f, Op op) {
  switch (op) {
    case Op::CW: return f.RotateRight();
    case Op::CCW: return f.RotateLeft();
    case Op::Flip: return f.Flip();
    default: return f.Mirror();
  }
}

TEST(PictureGeometry, EachOperationOnEachDepth) {
  struct Case {
    // 1-bit pictures refuse whatever moves pixels within a row, with -1, and allow Flip, which
    // only exchanges whole rows. At 4 bits the odd widths 5 and 7 leave half a byte unused at the
    // row end, which a turn or mirror must not carry into the picture; width 6 has no such half.
    int depth, w, h;
    Op op;
    int result;
    bool changes;  // false: the picture stays as it was
  } cases[] = {
      {1, 13, 5, Op::CW, -1, false}, {1, 13, 5, Op::CCW, -1, false}, {1, 13, 5, Op::Flip, 0, true},
      {1, 13, 5, Op::Mirror, -1, false},
      {4, 5, 3, Op::CW, 0, true},    {4, 5, 3, Op::CCW, 0, true},    {4, 6, 3, Op::CW, 0, true},
      {4, 5, 3, Op::Flip, 0, true},  {4, 5, 3, Op::Mirror, 0, true}, {4, 7, 4, Op::CCW, 0, true},
      {8, 5, 3, Op::CW, 0, true},    {8, 5, 3, Op::CCW, 0, true},    {8, 5, 3, Op::Flip, 0, true},
      {8, 5, 3, Op::Mirror, 0, true},
      {24, 5, 3, Op::CW, 0, true},   {24, 5, 3, Op::CCW, 0, true},   {24, 5, 3, Op::Flip, 0, true},
      {24, 5, 3, Op::Mirror, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.depth << "-bit " << c.w << "x" << c.h << " op " << static_cast<int>(c.op));
    // Declared before the picture, so it is destroyed after it.
    fakeview::Scope views;
    TOXFile f(nullptr);
    f.MakeView();
    const Pixels before = dibpic::Make(c.w, c.h, c.depth, Pattern);
    dibpic::Fill(f, before);
    // What the menu offers: Mirror and the turns only where they can change the picture.
    EXPECT_EQ(f.CanMirrorAndTurn(), c.depth != 1);
    EXPECT_EQ(Apply(f, c.op), c.result);
    // After a refusal the picture must be exactly as before, not partly changed.
    const Pixels want = c.changes ? Expected(before, c.op) : before;
    EXPECT_EQ(dibpic::Read(f), want);
    // Byte for byte, fill bytes and table included, what a picture of those pixels holds.
    TOXFile expected(nullptr);
    dibpic::Fill(expected, want);
    EXPECT_EQ(dibpic::Bytes(f), dibpic::Bytes(expected));
    EXPECT_EQ(f.dib.width, want.w);
    EXPECT_EQ(f.dib.height, want.h);
    EXPECT_EQ(f.dib.imageSize, DibStride(want.w, c.depth) * static_cast<DWORD>(want.h));
    EXPECT_EQ(fakeview::ViewOf(&f)->busyDepth, 0);  // every disabling undone
  }
}

TEST(PictureGeometry, FourBitFiveByThreeTurnsIntoThreeByFiveWithFourByteRows) {
  TOXFile f(nullptr);
  dibpic::Fill(f, dibpic::Make(5, 3, 4, Pattern));
  ASSERT_EQ(f.RotateRight(), 0);
  BITMAPINFOHEADER h;
  ASSERT_TRUE(f.dib.ReadHeader(h));
  EXPECT_EQ(h.biWidth, 3);
  EXPECT_EQ(h.biHeight, 5);
  // Three 4-bit pixels take 12 bits, padded to 4 bytes, times five rows.
  EXPECT_EQ(h.biSizeImage, 4u * 5);
  EXPECT_EQ(f.dib.imageSize, 4u * 5);
  // The turned picture gets a block with four bytes to spare, as a loaded one has.
  EXPECT_GE(GlobalSize(f.dib.hBits), 4u * 5 + 4);
  // The loaded DIB is the one that turned: the caption's size turns too.
  EXPECT_EQ(f.origWidth(), 3);
  EXPECT_EQ(f.origHeight(), 5);
}

TEST(PictureGeometry, TurnsSwapTheAspectPair) {
  struct Case {
    // The two bytes change places, 0x3C28 becoming 0x283C, whichever way the picture turns. Equal
    // bytes and 0 stay as they are.
    uint16_t before, after;
  } cases[] = {{0x0201, 0x0102}, {0x0101, 0x0101}, {0x0000, 0x0000}, {0x3C28, 0x283C}};
  for (const Case& c : cases) {
    for (bool right : {true, false}) {
      TOXFile f(nullptr);
      dibpic::Fill(f, dibpic::Make(4, 2, 8, Pattern));
      f.aspect = c.before;
      ASSERT_EQ(right ? f.RotateRight() : f.RotateLeft(), 0);
      EXPECT_EQ(f.aspect, c.after) << std::hex << c.before;
    }
  }
}

TEST(PictureGeometry, NoPictureNothingToTurn) {
  TOXFile f(nullptr);
  EXPECT_EQ(f.RotateRight(), -1);
  EXPECT_EQ(f.RotateLeft(), -1);
  // Without a picture Flip and Mirror answer 0 while the turns answer -1, so a 0 from them does
  // not prove that there is a picture.
  EXPECT_EQ(f.Flip(), 0);
  EXPECT_EQ(f.Mirror(), 0);
  EXPECT_FALSE(f.CanMirrorAndTurn());
}

// The name of a join is the common start of both names.
TEST(PictureGeometry, JoinNames) {
  // The common start of pic_1 and pic_2 is "pic_"; the separator at its end is dropped, and the
  // folder comes from the first picture. The names a-1 and b-1 have nothing in common, so the
  // first keeps its full name, extension included. Two characters are enough, as "ab" shows.
  struct Case {
    const char *a, *b, *joined;
  } cases[] = {
      {"C:\\p\\pic_1.bmp", "C:\\q\\pic_2.bmp", "C:\\p\\pic"},
      {"C:\\p\\a-1.bmp", "C:\\p\\b-1.bmp", "C:\\p\\a-1.bmp"},
      {"scan01.bmp", "scan02.bmp", "scan0"},
      {"ab-c.bmp", "ab-d.bmp", "ab"},
      {"x1.bmp", "x2.bmp", "x1.bmp"},  // one common character is not a name
      {"pic.bmp", "pic.bmp", "pic"},   // the '.' ends the comparison
      {"d:\\pics\\set_a.bmp", "set_b.bmp", "d:\\pics\\set"},
  };
  for (const Case& c : cases) {
    fakeview::Scope views;
    TOXFile* a = new TOXFile(c.a, 0, nullptr);
    TOXFile* b = new TOXFile(c.b, 0, nullptr);
    a->MakeView();
    b->MakeView();
    dibpic::Fill(*a, dibpic::Make(3, 2, 8, Pattern));
    dibpic::Fill(*b, dibpic::Make(2, 2, 8, Pattern));
    auto* view = static_cast<fakeview::FakeView*>(a->view);
    ASSERT_EQ(a->Concatenate(b, true), 0);
    EXPECT_STREQ(a->Title(), c.joined) << c.a << " + " << c.b;
    // Renamed, the picture's documents may open; keeping its name, nothing changes.
    const bool renamed = std::strcmp(c.a, c.joined) != 0;
    EXPECT_EQ(view->joinRenames, renamed ? 1 : 0) << c.a << " + " << c.b;
  }
}

TEST(PictureGeometry, JoiningWithItselfDoublesIt) {
  for (int depth : {1, 4, 8, 24}) {
    for (bool side : {true, false}) {
      SCOPED_TRACE(testing::Message() << depth << "-bit " << (side ? "side by side" : "stacked"));
      TOXFile f("a.bmp", 0, nullptr);
      const Pixels p = dibpic::Make(5, 3, depth, Pattern);
      dibpic::Fill(f, p);
      // Source and target are the same object, so its old pixels have to stay readable until both
      // copies are written.
      ASSERT_EQ(f.Concatenate(&f, side), 0);
      // Five pixels end inside a byte at 1 and 4 bits, so the second copy beside the first cannot
      // be joined by copying whole bytes.
      const Pixels want = side ? dibpic::Make(10, 3, depth, [&](int x, int y) { return p.At(x % 5, y); })
                               : dibpic::Make(5, 6, depth, [&](int x, int y) { return p.At(x, y % 3); });
      EXPECT_EQ(dibpic::Read(f), want);
      EXPECT_EQ(f.origWidth(), want.w);
      EXPECT_EQ(f.origHeight(), want.h);
    }
  }
}

TEST(PictureGeometry, JoinPlacesTheSecondPictureAtTheTop) {
  // Side by side the widths add up and the larger height counts: 640x480 and 320x200 give 960x480.
  // Stacked it is the other way round: 3x2 and 5x1 give 5x3.
  struct Case {
    int wa, ha, wb, hb;
    bool side;
    int w, h;
  } cases[] = {{640, 480, 320, 200, true, 960, 480},
               {3, 2, 2, 4, true, 5, 4},
               {3, 2, 5, 1, false, 5, 3},
               {4, 4, 2, 2, false, 4, 6}};
  for (int depth : {4, 8, 24}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << depth << "-bit " << c.wa << "x" << c.ha << " + " << c.wb << "x" << c.hb);
      TOXFile a("a.bmp", 0, nullptr), b("b.bmp", 0, nullptr);
      const Pixels pa = dibpic::Make(c.wa, c.ha, depth, Pattern);
      // Swapped coordinates and the XOR give the second picture a pattern of its own, so that a
      // mix-up of the two shows.
      const Pixels pb = dibpic::Make(c.wb, c.hb, depth, [](int x, int y) { return Pattern(y, x) ^ 0x5A5A5A; });
      dibpic::Fill(a, pa);
      dibpic::Fill(b, pb);
      ASSERT_EQ(a.Concatenate(&b, c.side), 0);
      const Pixels got = dibpic::Read(a);
      ASSERT_EQ(got.w, c.w);
      ASSERT_EQ(got.h, c.h);
      // A at the bottom left, B with its top row at the top, right of A or above it.
      const int bx = c.side ? c.wa : 0;
      // Ends both loops at the first wrong pixel; otherwise one misplaced picture of 960x480 could
      // report up to 460 800 failures.
      bool same = true;
      for (int y = 0; y < c.h && same; ++y)
        for (int x = 0; x < c.w && same; ++x) {
          uint32_t want = 0;
          // Rows count from the top, so a picture standing at the bottom starts at row c.h - c.ha:
          // 3x2 beside 2x4 starts at row 2. The two rows above it belong to neither picture and
          // are 0.
          if (x < c.wa && y >= c.h - c.ha) want = pa.At(x, y - (c.h - c.ha));
          if (x >= bx && x < bx + c.wb && y < c.hb) want = pb.At(x - bx, y);
          same = got.At(x, y) == want;
          EXPECT_EQ(got.At(x, y), want) << "at " << x << "," << y;
        }
    }
  }
}

TEST(PictureGeometry, CutOutTakesTheRectangleIntoAnUnnamedPicture) {
  for (int depth : {1, 4, 8, 24}) {
    TOXFile f("a.bmp", 0, nullptr);
    const Pixels p = dibpic::Make(11, 7, depth, Pattern);
    dibpic::Fill(f, p);
    f.aspect = 0x0102;
    TOXFile* cut = nullptr;
    // The rectangle is given as left, top, width and height, with top counted from the upper edge.
    // Left = 3 falls inside a byte at 1 and 4 bits, so there the pixels have to be shifted into
    // place.
    ASSERT_EQ(f.CutOut(&cut, 3, 2, 5, 4), 0);
    ASSERT_NE(cut, nullptr);
    const Pixels want = dibpic::Make(5, 4, depth, [&](int x, int y) { return p.At(x + 3, y + 2); });
    EXPECT_EQ(dibpic::Read(*cut), want);
    TOXFile expected(nullptr);
    dibpic::Fill(expected, want);
    EXPECT_EQ(dibpic::Bytes(*cut), dibpic::Bytes(expected)) << depth;  // nothing of the neighbours
    EXPECT_EQ(cut->origBitCount(), depth);
    EXPECT_EQ(cut->aspect, 0x0102);
    // Only the first six characters are compared; what follows them is left open here.
    EXPECT_EQ(std::string(cut->Title()).substr(0, 6), "noname");
    EXPECT_EQ(dibpic::Read(f), p);  // the source keeps its pixels
    // The cut-out belongs to the caller.
    delete cut;
  }
}

TEST(PictureGeometry, ResizeCropsAndExtends) {
  struct Case {
    // The sizes cover no change, smaller and larger in both directions, and a change in only one
    // of them.
    int w, h;
  } cases[] = {{5, 3}, {3, 2}, {9, 6}, {7, 3}, {5, 1}};
  for (int depth : {4, 8, 24})
    for (const Case& c : cases) {
      TOXFile f(nullptr);
      const Pixels p = dibpic::Make(5, 3, depth, Pattern);
      dibpic::Fill(f, p);
      ASSERT_EQ(f.Resize(c.w, c.h), 0);
      // Pixels keep their place from the bottom left; new ones are 0.
      const Pixels want = dibpic::Make(c.w, c.h, depth, [&](int x, int y) {
        // Turns a row of the result into a row of the source, both counted from the top. Growing
        // from 3 to 6 rows gives y - 3, so rows 0 to 2 are new; shrinking to 2 gives y + 1, so the
        // old top row is lost.
        int sy = y - (c.h - 3);
        return x < 5 && sy >= 0 && sy < 3 ? p.At(x, sy) : 0u;
      });
      EXPECT_EQ(dibpic::Read(f), want) << depth << "-bit to " << c.w << "x" << c.h;
      EXPECT_EQ(f.dib.imageSize, DibStride(c.w, depth) * static_cast<DWORD>(c.h));
    }
}

TEST(PictureGeometry, CopyHandleCopiesTheBlock) {
  HGLOBAL h = GlobalAlloc(GHND, 10);
  // The mark sits in the last of the ten bytes, so a copy that stops early is noticed.
  static_cast<BYTE*>(GlobalLock(h))[9] = 42;
  GlobalUnlock(h);
  HGLOBAL c = TOXFile::CopyHandle(h);
  ASSERT_NE(c, nullptr);
  EXPECT_NE(c, h);
  EXPECT_EQ(GlobalSize(c), 10u);
  EXPECT_EQ(static_cast<BYTE*>(GlobalLock(c))[9], 42);
  GlobalUnlock(c);
  // The copy is a block of its own and is freed apart from the original.
  GlobalFree(c);
  GlobalFree(h);
  EXPECT_EQ(TOXFile::CopyHandle(nullptr), nullptr);
}
}  // namespace

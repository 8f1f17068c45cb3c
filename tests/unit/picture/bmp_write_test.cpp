/*
 * Checks that pictures loaded from BMP bytes go out to disk in the expected form, and that a save
 * which cannot succeed leaves the folder as it was. Each test shapes a small picture, loads it
 * into a TOXBmp with LoadGuarded, then calls WriteBmp or PlanBmpSave and looks at the file, the
 * plan or the returned code. The load has to come first: a plan is refused while nothing is
 * loaded. Files go to a TempDir, whose listing also shows whether a save left something behind.
 */
#include "BmpWrite.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <csignal>
#include <sys/resource.h>
#include <utility>

#include "LoadError.h"
#include "pictest.h"
#include "TOXBmp.h"

using namespace picfix;
using pictest::Dib;
using pictest::TempDir;

namespace {
// The mask keeps the top byte of each entry zero; entry 0 is 3 * 0x2A1B0C = 0x7E5124.
std::vector<uint32_t> Colours(int n) {
  std::vector<uint32_t> p;
  for (int i = 0; i < n; ++i) p.push_back((0x2A1B0Cu * (i + 3)) & 0xFFFFFF);
  return p;
}
// Because 31 is odd, 256 successive bytes all differ, so shifted or swapped rows show up in a
// comparison. Callers pass the padded size, so padding bytes are filled too.
Bytes Fill(size_t n, int seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed);
  return b;
}
}  // namespace

TEST(BmpWrite, ReadWriteReadKeepsHeaderAndRows) {
  struct Case {
    const char* what;
    BmpShape shape;
  };
  std::vector<Case> cases;
  {
    BmpShape s;
    // Nine 1-bit pixels need two bytes, padded to four per row; three rows make the 12 bytes
    // below.
    s.width = 9, s.height = 3, s.bits = 1, s.palette = Colours(2), s.clrUsed = 2;
    s.pixels = Fill(12, 1);
    cases.push_back({"1 bit", s});
  }
  {
    BmpShape s;
    s.width = 5, s.height = 2, s.bits = 4, s.palette = Colours(5), s.clrUsed = 5;
    // Five 4-bit pixels take three bytes and one of padding. The indices run 0 to 4 and back, so
    // none points outside the five-entry palette.
    s.pixels = {0x01, 0x23, 0x40, 0, 0x43, 0x21, 0x00, 0};
    s.xppm = 3780, s.yppm = 200;
    cases.push_back({"4 bit, 5 colours used", s});
  }
  {
    BmpShape s;
    s.width = 3, s.height = 3, s.bits = 8, s.palette = Colours(256);
    s.pixels = Fill(12, 2);
    cases.push_back({"8 bit", s});
  }
  {
    BmpShape s;
    s.width = 3, s.height = 2, s.bits = 24, s.xppm = s.yppm = 2835;
    s.pixels = Fill(24, 3);
    cases.push_back({"24 bit odd width", s});
  }
  {
    BmpShape s;
    // A 12-byte core header has no field for colours used or resolution. The file written from it
    // must still have the 40-byte header, which the offset check below requires.
    s.headerSize = 12;
    s.width = 2, s.height = 2, s.bits = 8, s.palette = Colours(256);
    s.pixels = {1, 2, 0, 0, 3, 4, 0, 0};
    cases.push_back({"OS/2 core", s});
  }
  {
    BmpShape s;
    s.width = 4, s.height = 2, s.bits = 8, s.compression = 1, s.palette = Colours(256);
    // Two run-length rows: four pixels of 7, end of line, two pixels of 9, end of bitmap. The
    // second row stops two pixels short of the width.
    s.pixels = {4, 7, 0, 0, 2, 9, 0, 1};
    cases.push_back({"RLE8", s});
  }
  TempDir d;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes file = MakeBmp(c.shape);
    TOXBmp first("a.bmp", 0, nullptr);
    ASSERT_EQ(first.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
    std::string out = d / "out.bmp";
    ASSERT_EQ(WriteBmp(first, out.c_str(), false), BmpWritten);

    Bytes written = pictest::ReadFile(out);
    // A zero clrUsed means the full table for the depth: 8 bits give 4 * 256 = 1024 bytes, while
    // the 4-bit case with 5 colours gives 20. Above 8 bits there is no table.
    DWORD table = c.shape.bits <= 8 ? 4 * (c.shape.clrUsed ? c.shape.clrUsed : 1u << c.shape.bits) : 0;
    // Stops here on a short file, because the header bytes are indexed directly below.
    ASSERT_GE(written.size(), 54u);
    EXPECT_EQ(written[0], 'B');
    EXPECT_EQ(written[1], 'M');
    // Both fields are little-endian: the file size at byte 2 and the offset of the pixels at byte
    // 10.
    DWORD size = written[2] | written[3] << 8 | written[4] << 16 | written[5] << 24;
    DWORD off = written[10] | written[11] << 8 | written[12] << 16 | written[13] << 24;
    EXPECT_EQ(off, 54 + table);
    EXPECT_EQ(size, written.size());
    EXPECT_EQ(written.size(), 54 + table + first.dib.imageSize);

    // No bytes are passed this time, so the reader takes them from the file just written.
    TOXBmp second(out.c_str(), 0, nullptr);
    ASSERT_EQ(second.LoadGuarded(nullptr, 0, nullptr), LoadOk);
    Dib a = pictest::Snapshot(first), b = pictest::Snapshot(second);
    EXPECT_EQ(std::memcmp(&a.bih, &b.bih, sizeof a.bih), 0);
    EXPECT_EQ(second.aspect, first.aspect);
    // The sizes must agree before the memcmp, which reads as many entries from b as a has.
    ASSERT_EQ(a.table.size(), b.table.size());
    EXPECT_EQ(std::memcmp(a.table.data(), b.table.data(), a.table.size() * 4), 0);
    for (int y = 0; y < a.bih.biHeight; ++y) EXPECT_EQ(a.Row(y), b.Row(y)) << y;
  }
}

// A round trip cannot notice a mistake that the reader and the writer share, so here the bytes are
// spelled out. The size 58 is 14 + 40 bytes of headers plus one row of three bytes padded to four.
TEST(BmpWrite, ExactBytesOfATinyPicture) {
  BmpShape s;
  s.width = 1, s.height = 1, s.bits = 24, s.pixels = {0x10, 0x20, 0x30, 0};
  Bytes file = MakeBmp(s);
  TOXBmp pic("a.bmp", 0, nullptr);
  ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
  TempDir d;
  ASSERT_EQ(WriteBmp(pic, (d / "t.bmp").c_str(), false), BmpWritten);
  Bytes want = {'B', 'M', 58, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                40, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                0x10, 0x20, 0x30, 0};
  EXPECT_EQ(pictest::ReadFile(d / "t.bmp"), want);
}

TEST(BmpWrite, LoadedCopyWhenAskedAndKept) {
  BmpShape s;
  s.width = 2, s.height = 1, s.bits = 24, s.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
  Bytes f24 = MakeBmp(s);
  BmpShape g;
  g.width = 2, g.height = 1, g.bits = 8, g.palette = Colours(256), g.pixels = {7, 8, 0, 0};
  Bytes f8 = MakeBmp(g);
  TOXBmp loaded("a.bmp", 0, nullptr), shown("b.bmp", 0, nullptr);
  ASSERT_EQ(loaded.LoadGuarded(f24.data(), static_cast<DWORD>(f24.size()), nullptr), LoadOk);
  ASSERT_EQ(shown.LoadGuarded(f8.data(), static_cast<DWORD>(f8.size()), nullptr), LoadOk);
  TempDir d;
  std::string out = d / "o.bmp";
  // Without a loaded copy the flag writes the displayed picture.
  ASSERT_EQ(WriteBmp(shown, out.c_str(), true), BmpWritten);
  // Byte 28 is the low byte of the bit count: 14 bytes of file header, then 14 into the info
  // header.
  EXPECT_EQ(pictest::ReadFile(out)[28], 8);
  // The picture keeps its 24-bit copy apart while an 8-bit one is shown.
  shown.orig = std::move(loaded.dib);
  ASSERT_EQ(WriteBmp(shown, out.c_str(), true), BmpWritten);
  EXPECT_EQ(pictest::ReadFile(out)[28], 24);
  ASSERT_EQ(WriteBmp(shown, out.c_str(), false), BmpWritten);
  EXPECT_EQ(pictest::ReadFile(out)[28], 8);

  BmpSavePlan plan;
  ASSERT_TRUE(PlanBmpSave(shown, &plan));
  // The displayed picture is listed first and the loaded copy second, and the index counts from 1,
  // so 2 preselects the 24-bit copy. The explicit length is needed because a string built from the
  // bare array would end at the first zero.
  const char two[] = "BITMAP(2x1x8bit)\0*.bmp\0BITMAP(2x1x24bit)\0*.bmp\0";
  EXPECT_EQ(plan.filter, std::string(two, sizeof two));  // with the final terminator
  EXPECT_EQ(plan.filterIndex, 2);
}

TEST(BmpWrite, SavePlanNamesAndDirectory) {
  BmpShape s;
  s.width = 3, s.height = 2, s.bits = 24, s.pixels = Fill(24, 0);
  Bytes file = MakeBmp(s);
  // The name is cut at its first dot (my.pic.tga becomes my.bmp), a root folder keeps its
  // backslash, and a dot in a folder's name is not taken for an extension. The pictures load from
  // memory, so these paths need not exist.
  struct {
    const char* path;
    const char* dir;
    const char* name;
  } cases[] = {
      {"C:\\pics\\my.pic.tga", "C:\\pics", "my.bmp"},
      {"C:\\readme", "C:\\", "readme.bmp"},
      {"pic.bmp", "", "pic.bmp"},
      {"/home/u/x.y/photo", "/home/u/x.y", "photo.bmp"},
  };
  for (const auto& c : cases) {
    TOXBmp pic(c.path, 0, nullptr);
    BmpSavePlan plan;
    EXPECT_FALSE(PlanBmpSave(pic, &plan));  // nothing loaded yet
    ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
    ASSERT_TRUE(PlanBmpSave(pic, &plan));
    EXPECT_EQ(plan.initialDir, c.dir) << c.path;
    EXPECT_EQ(plan.initialName, c.name) << c.path;
    const char one[] = "BITMAP(3x2x24bit)\0*.bmp\0";
    EXPECT_EQ(plan.filter, std::string(one, sizeof one));
    EXPECT_EQ(plan.filterIndex, 1);
  }
}

TEST(BmpWrite, FailedWriteLeavesTheExistingFile) {
  BmpShape s;
  // A row is 600 bytes, so the file needs 60054, far above the 4096 allowed below: the write fails
  // part way and not at the open.
  s.width = 200, s.height = 100, s.bits = 24, s.pixels = Fill(60000, 5);
  Bytes file = MakeBmp(s);
  TOXBmp pic("a.bmp", 0, nullptr);
  ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
  TempDir d;
  std::string out = d / "keep.bmp";
  Bytes old = Text("the picture that was here");
  pictest::WriteFile(out, old);

  // A file size limit makes the writes fail the way a full disk does.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved;
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  // Only the soft limit is lowered; with the hard limit untouched the process may raise it again.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  int rc = WriteBmp(pic, out.c_str(), false);
  // Restored before anything is checked, since the last save below needs the full size.
  setrlimit(RLIMIT_FSIZE, &saved);
  EXPECT_EQ(rc, BmpCannotWrite);
  EXPECT_EQ(pictest::ReadFile(out), old);
  EXPECT_EQ(pictest::ListDir(d.path()), std::vector<std::string>{"keep.bmp"});  // nothing left

  // A missing folder is told apart from a write that fails: nothing could be opened at all.
  EXPECT_EQ(WriteBmp(pic, (d / "no/such/dir.bmp").c_str(), false), BmpCannotOpen);
  ASSERT_EQ(WriteBmp(pic, out.c_str(), false), BmpWritten);
  EXPECT_EQ(pictest::ReadFile(out).size(), file.size());
}

TEST(BmpWrite, TheTemporaryFileIsNewShortAndInTheSameFolder) {
  BmpShape s = {};
  s.width = 2, s.height = 2, s.bits = 24, s.pixels = Fill(16, 9);
  Bytes file = MakeBmp(s);
  TOXBmp pic("a.bmp", 0, nullptr);
  ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
  TempDir d;
  // Files that look like temporaries stay as they are, and so do temporaries of saves that
  // are still running (they hold theirs locked): the new one is never a file that exists.
  const Bytes mine = Text("someone's file");
  pictest::WriteFile(d / "out.bmp.~tovix", mine);
  std::vector<int> held;
  for (int n = 0; n < 4; ++n) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~tvx%04X.tmp", n);
    pictest::WriteFile(d / leaf, mine);
    // A flock belongs to the open file, not to the process, so these locks also count against a
    // save made by this same process. The descriptors must stay open until the checks are done, as
    // closing one drops its lock.
    held.push_back(open((d / leaf).c_str(), O_RDONLY));
    ASSERT_EQ(flock(held.back(), LOCK_SH), 0);
  }
  // A name near the length limit of a folder's entries (255 here) still gets its temporary.
  const std::string longName(250, 'n');
  // The longer name has 254 characters, so a temporary named by adding a suffix such as .~tovix
  // would pass 255.
  for (const std::string& name : {std::string("out.bmp"), longName + ".bmp"}) {
    SCOPED_TRACE(name.size());
    ASSERT_EQ(WriteBmp(pic, (d / name).c_str(), false), BmpWritten);
    EXPECT_EQ(pictest::ReadFile(d / name).size(), file.size());
  }
  for (int n = 0; n < 4; ++n) {
    char leaf[16];
    std::snprintf(leaf, sizeof leaf, "~tvx%04X.tmp", n);
    EXPECT_EQ(pictest::ReadFile(d / leaf), mine) << leaf;
  }
  EXPECT_EQ(pictest::ReadFile(d / "out.bmp.~tovix"), mine);
  // Four locked temporaries, the .~tovix file and the two saved pictures: a temporary left by
  // either save would make it more than seven.
  EXPECT_EQ(pictest::ListDir(d.path()).size(), 7u);
  for (int fd : held) close(fd);
}

TEST(BmpWrite, RefusesBlocksSmallerThanTheirHeaderSays) {
  BmpShape s;
  s.width = 4, s.height = 4, s.bits = 8, s.palette = Colours(256), s.pixels = Fill(16, 0);
  Bytes file = MakeBmp(s);
  TOXBmp pic("a.bmp", 0, nullptr);
  ASSERT_EQ(pic.LoadGuarded(file.data(), static_cast<DWORD>(file.size()), nullptr), LoadOk);
  // Changes the loaded header in place, so the picture and its blocks no longer agree. At 4 bytes
  // a row, 400 rows would need 1600 bytes where 16 were loaded.
  BITMAPINFOHEADER* bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(pic.dib.hInfo));
  bih->biHeight = 400;  // a header promising more rows than the block holds
  GlobalUnlock(pic.dib.hInfo);
  TempDir d;
  EXPECT_EQ(WriteBmp(pic, (d / "x.bmp").c_str(), false), BmpCannotWrite);
  bih = static_cast<BITMAPINFOHEADER*>(GlobalLock(pic.dib.hInfo));
  // Puts the height right again, so that only the colour table can cause the second refusal: 1000
  // entries need 4000 bytes, against 1024 for the 256 loaded.
  bih->biHeight = 4;
  bih->biClrUsed = 1000;  // a table longer than the block
  GlobalUnlock(pic.dib.hInfo);
  EXPECT_EQ(WriteBmp(pic, (d / "x.bmp").c_str(), false), BmpCannotWrite);
  EXPECT_TRUE(pictest::ReadFile(d / "x.bmp").empty());
}

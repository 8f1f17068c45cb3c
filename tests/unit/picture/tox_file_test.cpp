/*
 * Tests what TOXFile does around its pixels: icon size, palette, the busy count during a load,
 * ownership of memory blocks, aspect changes and the search for documents beside a picture, along
 * with the path helpers. Small local classes and functions play the other sides: Probe a file
 * format, WideningView the window, FakeArchiveHost an archive. An aspect change runs from
 * SetAspect to the view's PrepareDisplay, which may move the loaded picture to orig and put a copy
 * in dib; PictureChanged follows only if that succeeded.
 */
#include "TOXFile.h"

#include <gtest/gtest.h>

#include <utility>

#include "dibpic.h"
#include "LoadError.h"
#include "PathName.h"
#include "TPictureView.h"
#include "pictest.h"

using pictest::TempDir;

TEST(ToxFile, IconSizes) {
  // The shorter side becomes 32 and the longer follows in proportion: 100x60 gives 53x32. If the
  // longer side would then exceed 64, it is set to 64 and the shorter one follows: 3000x100 gives
  // 64x2. No side drops below 1, and an empty picture gets 32x32.
  struct {
    int w, h;
    int16_t iw, ih;
  } cases[] = {
      {3000, 100, 64, 2}, {100, 3000, 2, 64}, {40, 40, 32, 32}, {64, 32, 64, 32},
      {100, 60, 53, 32},  {60, 100, 32, 53},  {99, 64, 50, 32}, {32767, 1, 64, 1},
      {1, 32767, 1, 64},  {0, 0, 32, 32},
  };
  for (const auto& c : cases) {
    int16_t iw = 0, ih = 0;
    IconSize(c.w, c.h, &iw, &ih);
    EXPECT_EQ(iw, c.iw) << c.w << "x" << c.h;
    EXPECT_EQ(ih, c.ih) << c.w << "x" << c.h;
  }
}

TEST(ToxFile, PaletteEntriesFromTheColourTable) {
  uint8_t info[40 + 16 * 4] = {};
  BITMAPINFOHEADER bih = {};
  bih.biSize = 40;
  bih.biBitCount = 4;
  std::memcpy(info, &bih, sizeof bih);
  for (int i = 0; i < 16; ++i) {
    info[40 + 4 * i] = static_cast<uint8_t>(i);          // blue
    info[40 + 4 * i + 1] = static_cast<uint8_t>(i + 100);  // green
    info[40 + 4 * i + 2] = static_cast<uint8_t>(i + 200);  // red
    // The fourth byte is not zero, so the check of flags below shows that it is not taken over.
    info[40 + 4 * i + 3] = 0x77;
  }
  PalEntry pal[256];
  ASSERT_EQ(PaletteFromInfo(info, sizeof info, pal), 16);
  EXPECT_EQ(pal[5].red, 205);
  EXPECT_EQ(pal[5].green, 105);
  EXPECT_EQ(pal[5].blue, 5);
  EXPECT_EQ(pal[5].flags, 0);
  // 52 bytes hold the header and three entries; the count follows the block's size although the
  // header promises 16 colours.
  EXPECT_EQ(PaletteFromInfo(info, 40 + 3 * 4, pal), 3);  // never past the block
  bih.biBitCount = 24;
  std::memcpy(info, &bih, sizeof bih);
  // At 24 bits the same bytes still follow the header, but they no longer count as a table.
  EXPECT_EQ(PaletteFromInfo(info, sizeof info, pal), 0);
}

namespace {
// Notes what the object looks like from inside Load. It returns an error, so the test also shows
// that the busy count falls again after a load that fails.
class Probe : public TOXFile {
 public:
  Probe() : TOXFile("probe.bmp", 0, nullptr) {}
  int Load(const void*, DWORD, TOXProgres*) override {
    busyDuringLoad = busyCount;
    closableDuringLoad = CanClose();
    return BrokenFile;
  }
  // Both start with values the test does not accept, so a Load that is never called is noticed.
  int busyDuringLoad = -1;
  bool closableDuringLoad = true;
};
}  // namespace

TEST(ToxFile, LoadGuardedCountsTheLoadAsBusy) {
  Probe p;
  EXPECT_TRUE(p.CanClose());
  EXPECT_EQ(p.LoadGuarded(nullptr, 0, nullptr), BrokenFile);
  EXPECT_EQ(p.busyDuringLoad, 1);
  EXPECT_FALSE(p.closableDuringLoad);
  EXPECT_EQ(p.busyCount, 0);
  EXPECT_TRUE(p.CanClose());
  // The base class knows no format of its own, so its load ends with UnknownType.
  TOXFile base("a.xyz", 0, nullptr);
  EXPECT_EQ(base.LoadGuarded(nullptr, 0, nullptr), UnknownType);
}

TEST(ToxFile, InitialFieldsAndDestructorFreesEverythingItOwns) {
  int live = hostmem::LiveBlocks();
  {
    TOXFile f("dir/pic.bmp", 128, nullptr);
    EXPECT_EQ(f.startOffset, 128);
    EXPECT_EQ(f.aspect, 0x0101);
    EXPECT_EQ(f.dib.bitCount, 8);
    EXPECT_EQ(f.origBitCount(), 8);
    EXPECT_EQ(f.iconWidth, 32);
    EXPECT_EQ(f.iconHeight, 32);
    EXPECT_EQ(f.dib.hBits, nullptr);
    EXPECT_EQ(f.documents, nullptr);
    EXPECT_EQ(f.SiblingPath("pic.txt"), "dir/pic.txt");
    // Each handle the object owns gets a block, so that a handle forgotten in the destructor shows
    // up in the count.
    for (HGLOBAL* h : {&f.dib.hBits, &f.dib.hInfo, &f.orig.hBits, &f.orig.hInfo, &f.hOptPalette, &f.hText})
      *h = GlobalAlloc(GHND, 8);
    f.AddDocument("pic.txt");
    // Six handles make six blocks; the document added just before does not show in this count.
    EXPECT_EQ(hostmem::LiveBlocks(), live + 6);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

namespace {
// The window side of an aspect change as the window layer does it for a true-colour picture: a
// non-square pair shows a copy twice as wide, with the loaded picture kept apart; the
// preparation may fail after the copy is made (as a palette that cannot be made does).
class WideningView final : public TPictureView {
 public:
  int PrepareDisplay(TOXFile* p) override {
    ++prepared;
    // Equal bytes mean square pixels: no copy is made, and dib is shown as it is.
    if ((p->aspect & 0xFF) == p->aspect >> 8) return 0;
    TOXFile wide("wide.bmp", 0, nullptr);
    dibpic::Fill(wide, dibpic::Make(2 * p->dib.width, p->dib.height, 24, [](int, int) { return 0; }));
    // The loaded picture has to go to orig before dib is overwritten, or it would be lost.
    p->orig = std::move(p->dib);
    p->dib = std::move(wide.dib);
    // Comes after the exchange on purpose: with an error in result the picture is already changed,
    // and SetAspect has to undo that.
    return result;
  }
  void PictureChanged(bool) override { ++changes; }
  void PictureGone(TOXFile*) override {}
  void CloseRequest() override {}
  int ShowPicture(TOXFile*) override { return 0; }
  int OpenWindow(TOXFile*) override { return 0; }
  void EnableBusy(bool) override {}
  void TitleChanged(TOXFile*) override {}
  TOXFile* FindOpenPicture(const char*) override { return nullptr; }
  void ReportError(int, const char*) override {}
  void CloseLater() override {}

  int result = 0, prepared = 0, changes = 0;
};
}  // namespace

TEST(ToxFile, AnAspectChangeShowsItsCopyOrKeepsTheOneShownBefore) {
  const int live = hostmem::LiveBlocks();
  {
    WideningView view;
    TOXFile f("a.bmp", 0, nullptr);
    dibpic::Fill(f, dibpic::Make(10, 4, 24, [](int x, int y) { return x * 7 + y; }));
    const dibpic::Pixels loaded = dibpic::Read(f);
    f.view = &view;

    ASSERT_EQ(f.SetAspect(0x0102), 0);
    EXPECT_EQ(std::vector<int>({f.dib.width, f.dib.height}), std::vector<int>({20, 4}));
    EXPECT_EQ(std::vector<int>({f.origWidth(), f.origHeight(), f.origBitCount()}), std::vector<int>({10, 4, 24}));
    EXPECT_EQ(view.changes, 1);
    // Four blocks: header and pixels of the loaded picture, and the same for the wide copy.
    EXPECT_EQ(hostmem::LiveBlocks(), live + 4);
    // The handle is kept to prove later that the very same block is shown again, not a new one
    // with equal content.
    const HGLOBAL shown = f.dib.hBits;

    // The new copy fails: the one shown before is shown again, over the same loaded picture.
    view.result = MemoryError;
    EXPECT_EQ(f.SetAspect(0x0103), MemoryError);
    EXPECT_EQ(f.aspect, 0x0102);
    EXPECT_EQ(f.dib.hBits, shown);
    EXPECT_EQ(f.dib.width, 20);
    EXPECT_EQ(f.origWidth(), 10);
    EXPECT_EQ(hostmem::LiveBlocks(), live + 4);  // the failed copy is gone
    // The window hears nothing of a change that was undone.
    EXPECT_EQ(view.changes, 1);

    // Square pixels: the loaded picture is shown as it is and the copy goes.
    view.result = 0;
    ASSERT_EQ(f.SetAspect(0x0303), 0);
    EXPECT_TRUE(f.orig.Empty());
    EXPECT_EQ(dibpic::Read(f), loaded);
    // Ten 24-bit pixels take 240 bits, padded to 32 bytes per row, times four rows.
    EXPECT_EQ(f.dib.imageSize, 32u * 4);
    EXPECT_EQ(hostmem::LiveBlocks(), live + 2);
    // The view is asked on each of the three changes, including the one that failed and the square
    // one.
    EXPECT_EQ(view.prepared, 3);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), live);
}

TEST(ToxFile, DocumentsBesideThePicture) {
  TempDir d;
  for (const char* n : {"pic.bmp", "pic.DOC", "pic.txt", "readme", "readme.DOC", "other.bmp"})
    pictest::WriteFile(d / n, {});
  auto names = [](const TOXFile& f) {
    std::vector<std::string> v;
    for (DocNode* n = f.documents; n; n = n->next) v.push_back(n->name);
    return v;
  };
  TOXFile pic((d / "pic.bmp").c_str(), 0, nullptr);
  EXPECT_EQ(pic.FindDocuments("DOC;txt"), 2);
  EXPECT_EQ(names(pic), (std::vector<std::string>{"pic.DOC", "pic.txt"}));
  EXPECT_EQ(pic.FindDocuments(";;txt;"), 1);  // empty entries are skipped, the list starts afresh
  EXPECT_EQ(pic.DocumentCount(), 1);
  TOXFile readme((d / "readme").c_str(), 0, nullptr);
  // A name without an extension gets one added, so readme finds readme.DOC; pic.txt has another
  // base name and does not count.
  EXPECT_EQ(readme.FindDocuments("DOC;TXT"), 1);
  EXPECT_EQ(names(readme), std::vector<std::string>{"readme.DOC"});
  TOXFile other((d / "other.bmp").c_str(), 0, nullptr);
  EXPECT_EQ(other.FindDocuments("DOC;txt"), 0);
  EXPECT_EQ(other.documents, nullptr);
  EXPECT_TRUE(pic.AddDocument(std::string(200, 'n').c_str()));  // a long name is kept whole
  EXPECT_EQ(names(pic).back(), std::string(200, 'n'));
  EXPECT_FALSE(pic.AddDocument(std::string(kPathBytes, 'n').c_str()));  // no room for the name
}

namespace {
// The questions put to the archive host in their order, each as archive|member.
std::vector<std::string> gAsked;
int FakeArchiveHost(TOXFile* pic, const char* archive, const char* member, const char* ext) {
  gAsked.push_back(std::string(archive) + "|" + member);
  // -1 says that this path is not an archive, and the search goes on with the next split. The
  // splits start at the last separator and move left; after the host's answer for set.lzh, C:\pics
  // is no longer asked about.
  if (std::string(archive) != "C:\\pics\\set.lzh") return -1;
  EXPECT_STREQ(ext, "DOC");
  pic->AddDocument("a.DOC");
  return 1;
}
}  // namespace

TEST(ToxFile, DocumentsOfAnArchiveMemberComeFromTheArchiveHost) {
  TOXFile::SetArchiveDocumentFinder(FakeArchiveHost);
  TOXFile pic("C:\\pics\\set.lzh\\inner\\a.bmp", 0, nullptr);
  EXPECT_EQ(pic.FindDocuments("DOC"), 1);
  // The finder is shared by all pictures, so it is taken away before other tests run.
  TOXFile::SetArchiveDocumentFinder(nullptr);
  EXPECT_EQ(gAsked, (std::vector<std::string>{"C:\\pics\\set.lzh\\inner|a.bmp",
                                              "C:\\pics\\set.lzh|inner\\a.bmp"}));
  ASSERT_NE(pic.documents, nullptr);
  EXPECT_STREQ(pic.documents->name, "a.DOC");
}

namespace {
// The lead bytes of code page 932. Passing the test in as a function makes the results independent
// of the machine's own code page.
bool Cp932Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

TEST(PathName, DoubleByteTrailBytesAreNoSeparators) {
  // "\x95\x5C" is one double-byte character whose trail byte is a backslash.
  const char* p = "C:\\dir\\\x95\x5C.x.bmp";
  // The name starts at offset 7 with the double-byte character. If no byte counts as a lead byte,
  // its trail byte at 8 is taken for a separator and the name seems to start at 9.
  EXPECT_EQ(NamePartOffset(p, Cp932Lead), 7u);
  EXPECT_EQ(NamePartOffset(p, [](unsigned char) { return false; }), 9u);
  EXPECT_EQ(FirstDotInName(p, Cp932Lead), 9u);
  EXPECT_EQ(LastDotInName(p, Cp932Lead), 11u);
  // The only dot belongs to the folder, so the name has none.
  EXPECT_EQ(LastDotInName("a.b\\c"), std::string::npos);
  EXPECT_EQ(ReplaceExtension("d.x/photo.q0", ".fal"), "d.x/photo.fal");
  // With no dot in the name the extension is added at the end, and the one in the folder d.x is
  // left alone.
  EXPECT_EQ(ReplaceExtension("d.x/photo", ".fal"), "d.x/photo.fal");
  // The backslash at offset 3 is a trail byte and is missing from the list; those at 1 and 4 and
  // the slash at 6 are separators.
  EXPECT_EQ(SeparatorOffsets("a\\\x95\x5C\\b/c", Cp932Lead), (std::vector<size_t>{1, 4, 6}));
}

TEST(PathName, CutsOnlyBetweenCharacters) {
  struct Case {
    // The letter b stands in a literal of its own because \x40b would be read as a single escape.
    const char* text;
    // room is the number of bytes available, length the number that may be used without splitting
    // a pair.
    size_t room, length;
  } cases[] = {
      {"abcdef", 4, 4},
      {"ab", 10, 2},
      {"a\x8a\x40" "b", 2, 1},   // the pair would be split: the cut goes before it
      {"a\x8a\x40" "b", 3, 3},
      {"\x8a\x8a\x8a\x40", 3, 2},  // the second 0x8a is a trail byte
      {"\x8a\x5c" "x", 2, 2},   // a trail byte equal to '\\' stays with its lead byte
      {"ab\x8a", 10, 2},         // a lead byte that ends the text has no character
      {"", 5, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(WholeCharLength(c.text, c.room, Cp932Lead), c.length) << c.text;
  // After x and one pair, 3 bytes are used; the next pair would need 5, so the fourth byte stays
  // unused.
  EXPECT_EQ(CutWhole("x\x8a\x40\x8a\x40", 4, Cp932Lead), "x\x8a\x40");
  EXPECT_EQ(CutWhole("short", 40, Cp932Lead), "short");
  EXPECT_EQ(CutWhole("abcdef", 3, [](unsigned char) { return false; }), "abc");
}

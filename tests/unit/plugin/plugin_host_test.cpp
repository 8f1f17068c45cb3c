/*
 * Tests the host side of import plug-ins against a faked system and faked entry points, so no real
 * library is loaded. A test fills an InfoTable and a Picture, adds a library to FakeOs, runs
 * ScanPluginFolder and then works through the loader list; a picture made by the first ImpFilter
 * reaches FakeGetPicture from LoadGuarded. The entry points are plain functions without a context
 * argument, so gInfo, gPic and gText carry data into and out of them. The fixture rebuilds the
 * loader list after each test and checks that no memory block or lock is left.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "ImpFilter.h"
#include "TOXImpFltr.h"
#include "BuiltinLoaders.h"
#include "fakeos.h"
#include "LoadError.h"
#include "PluginDib.h"
#include "TOXProgres.h"
#include "tovixplg.h"

namespace {

// ---- fake plug-in entry points ---------------------------------------------------------------

// GetPluginInfo of a plug-in with the tag and formats of the current table.
struct InfoTable {
  // Returned for index 0. The scan turns 00IN into import records, hands 00AM to the archive
  // registrar and skips 00XX.
  const char* tag;
  // The first text names the plug-in; pairs of pattern and description follow, so format n has its
  // pattern at index 2 + 2n and its description at 3 + 2n.
  std::vector<std::string> texts;  // index 1, 2, 3, ...
  bool endless = false;
};
InfoTable* gInfo = nullptr;

// Returns the full length of the text even when it was cut, and strncpy writes no terminator when
// the text fills the buffer. The host has to end such a buffer itself.
int CopyOut(const std::string& s, char* out, int outlen) {
  std::strncpy(out, s.c_str(), static_cast<size_t>(outlen));
  return static_cast<int>(s.size());
}

int WINAPI FakeInfo(int index, LPSTR out, int outlen) {
  if (index == 0) return CopyOut(gInfo->tag, out, outlen);
  if (gInfo->endless) return CopyOut("*.x", out, outlen);
  if (index - 1 < static_cast<int>(gInfo->texts.size())) return CopyOut(gInfo->texts[index - 1], out, outlen);
  return 0;
}

int WINAPI AcceptsTP(LPCSTR, void* data) { return std::memcmp(data, "TP", 2) == 0; }

// What the fake GetPicture hands back: a header and blocks of given sizes.
struct Picture {
  // By default an uncompressed 8-bit picture of 100 x 10 with image size, resolution and used
  // colours at 0. Its rows take 1000 bytes and its info block 40 + 1024.
  BITMAPINFOHEADER h{40, 100, 10, 1, 8, BI_RGB, 0, 0, 0, 0, 0};
  long infoBytes = -1;  // -1: header and full table
  long bitsBytes = -1;  // -1: stride * height
  int result = 0;
  bool noBlocks = false;
  // recorded by the call
  std::string buf;
  LONG len = 0;
  // 99 is none of the flags these tests expect, so a value left at 99 means that the function was
  // not called.
  UINT flag = 99;
  bool hadCallback = false;
  int callbackAnswer = 0;
};
Picture* gPic = nullptr;

// Records its arguments, reports progress once, then builds both blocks from the header in gPic.
// Blocks are handed out even when result is an error code, so the host has to free them in that
// case too.
int WINAPI FakeGetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                          ProgressCallback cb, LONG_PTR lData) {
  Picture& p = *gPic;
  // Bit 0 of the flag means a memory image of len bytes, which may hold zeros. Otherwise buf is a
  // terminated path and len is the offset in the file, not a length.
  p.buf.assign(buf, flag & 1 ? static_cast<size_t>(len) : std::strlen(buf));
  p.len = len;
  p.flag = flag;
  p.hadCallback = cb != nullptr;
  // A non-zero answer ends the call before a block exists, so nothing is left for the host to
  // free.
  if (cb && (p.callbackAnswer = cb(1, 2, lData)) != 0) return UserAborted;
  if (p.noBlocks) return p.result;
  const BITMAPINFOHEADER& h = p.h;
  // Up to 8 bits the table has 2 to the power of the bit count entries of 4 bytes, 1024 bytes at 8
  // bits; other depths, 0 included, get none.
  size_t table = h.biBitCount <= 8 && h.biBitCount ? (4u << h.biBitCount) : 0;
  size_t ib = p.infoBytes < 0 ? 40 + table : static_cast<size_t>(p.infoBytes);
  // Rows are rounded up to 32 bits: 101 pixels at 8 bits are 808 bits, plus 31 is 839, divided by
  // 32 is 26, times 4 is 104. A width that is not positive counts as 0 and cannot wrap to a huge
  // size.
  size_t stride = ((static_cast<size_t>(h.biBitCount) * (h.biWidth > 0 ? h.biWidth : 0) + 31) / 32) * 4;
  size_t bb = p.bitsBytes < 0 ? stride * (h.biHeight > 0 ? h.biHeight : 0) : static_cast<size_t>(p.bitsBytes);
  *info = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ib);
  *bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bb ? bb : 1);
  BYTE* pi = static_cast<BYTE*>(GlobalLock(*info));
  std::memcpy(pi, &h, ib < 40 ? ib : 40);
  // The fourth byte of an entry keeps the 0 from GMEM_ZEROINIT. The loop stops at the block's end,
  // so a shortened table is filled as far as it goes.
  for (size_t i = 40; i + 4 <= ib; i += 4) pi[i] = pi[i + 1] = pi[i + 2] = 0x55;  // grey table
  GlobalUnlock(*info);
  BYTE* pb = static_cast<BYTE*>(GlobalLock(*bits));
  std::memset(pb, 0xA5, bb);
  GlobalUnlock(*bits);
  return p.result;
}

std::string gText;
bool gTextTerminated = true;
int WINAPI FakePictureInfo(LPCSTR, LONG, UINT, PluginPictureInfo* rec) {
  // Without the terminator the block ends exactly at the last character, so the host cannot read
  // it as a C string.
  size_t n = gText.size() + (gTextTerminated ? 1 : 0);
  rec->hText = GlobalAlloc(GMEM_MOVEABLE, n);
  std::memcpy(GlobalLock(rec->hText), gText.data(), n);
  GlobalUnlock(rec->hText);
  return 0;
}

class Receiver : public TOXProgres {
 public:
  explicit Receiver(int answer) : answer_(answer) {}
  int Update(int done, int total) override {
    updates.push_back({done, total});
    return answer_;
  }
  void SetText(int id) override { texts.push_back(id); }
  std::vector<std::pair<int, int>> updates;
  std::vector<int> texts;

 private:
  int answer_;
};

// ---- fixture -----------------------------------------------------------------------------

class PluginHost : public ::testing::Test {
 protected:
  // The fake system goes in before a test can scan, and the block count is taken after the reset,
  // as the base for the comparison in TearDown.
  void SetUp() override {
    SetPluginOs(&os);
    hostmem::Reset();
    blocks = hostmem::LiveBlocks();
    gPic = &pic;
    gText.clear();
    gTextTerminated = true;
  }
  void TearDown() override {
    // The list goes back to the built-in records alone.
    DestroyLoaders();
    // DestroyLoaders removes the built-in records as well, so they are registered again for the
    // next test.
    RegisterBuiltinLoaders();
    picture.reset();
    EXPECT_EQ(hostmem::LiveBlocks(), blocks) << "blocks left behind";
    EXPECT_EQ(hostmem::OpenLocks(), 0);
    // This comes last, because destroying the records releases libraries through os, which is a
    // member and ends with the fixture.
    SetPluginOs(nullptr);
  }
  // A plug-in library at C:\prog\<name> with the given exports.
  FakeLibrary& Add(const std::string& name, std::map<std::string, void*> exports) {
    // The listing sets the order of the scan, and the map decides what Load finds: with empty
    // exports Load returns null. References into a std::map stay valid when further libraries are
    // added.
    os.listing.push_back(name);
    FakeLibrary& l = os.files["C:\\prog\\" + name];
    l.exports = std::move(exports);
    return l;
  }
  FakeLibrary& AddImporter(const std::string& name, InfoTable* table, bool getPicture = true,
                           bool isSupported = true) {
    std::map<std::string, void*> e{{"GetPluginInfo", reinterpret_cast<void*>(&FakeInfo)}};
    if (getPicture) e["GetPicture"] = reinterpret_cast<void*>(&FakeGetPicture);
    if (isSupported) e["IsSupported"] = reinterpret_cast<void*>(&AcceptsTP);
    // gInfo is shared by the libraries that use FakeInfo, so a second call replaces the table of
    // the first one too.
    gInfo = table;
    return Add(name, e);
  }
  std::vector<ImpFilter*> PluginRecords() {
    std::vector<ImpFilter*> r;
    // Records come in list order, the latest registered first, so r[0] is the last format of the
    // plug-in.
    for (Loader* l = FirstLoader(); l; l = l->next)
      if (auto* f = dynamic_cast<ImpFilter*>(l)) r.push_back(f);
    return r;
  }
  // Loads a picture through the first record.
  int LoadPicture(const void* image = nullptr, DWORD length = 0, TOXProgres* progress = nullptr) {
    std::vector<ImpFilter*> r = PluginRecords();
    EXPECT_FALSE(r.empty());
    if (r.empty()) return -100;
    // Replacing the picture destroys the former one. The 128 is the offset in the file, which
    // FakeGetPicture sees as len.
    picture.reset(r[0]->CreatePicture("C:\\pics\\a.tp", 128, nullptr));
    EXPECT_NE(dynamic_cast<TOXImpFltr*>(picture.get()), nullptr);
    return picture->LoadGuarded(image, length, progress);
  }
  BITMAPINFOHEADER Header() {
    BITMAPINFOHEADER h;
    std::memcpy(&h, GlobalLock(picture->dib.hInfo), sizeof h);
    GlobalUnlock(picture->dib.hInfo);
    return h;
  }

  FakeOs os;
  Picture pic;
  int blocks = 0;
  std::unique_ptr<TOXFile> picture;
  InfoTable three{"00IN", {"Test plug-in", "*.tpa", "Format A", "*.tpb;*.tpbb", "Format B", "*.tpc", "Format C"}};
};

size_t ListLength() {
  size_t n = 0;
  for (Loader* l = FirstLoader(); l; l = l->next) ++n;
  return n;
}

// ---- the scan ----------------------------------------------------------------------------

TEST_F(PluginHost, WithoutPluginFilesTheListHoldsTheBuiltinRecords) {
  // The folder comes from the program's path: its file name is replaced by *.plg.
  ScanPluginFolder("C:\\prog\\tovix.exe");
  EXPECT_EQ(os.patterns, std::vector<std::string>{"C:\\prog\\*.plg"});
  EXPECT_EQ(ListLength(), 3u);
  EXPECT_TRUE(PluginRecords().empty());
  EXPECT_TRUE(os.messages.empty());
}

TEST_F(PluginHost, ThreeFormatsShareOneLibraryLoadedFourTimesAndOthersAreSkipped) {
  // Static, because the lambdas that use these tables must stay without captures to become plain
  // function pointers.
  static InfoTable other{"00XX", {"Other kind", "*.o", "O"}};
  static InfoTable archive{"00AM", {"Archive", "*.arc", "A"}};
  Add("notdll.plg", {});                                                         // no library
  Add("noinfo.plg", {{"IsSupported", reinterpret_cast<void*>(&AcceptsTP)}});     // no GetPluginInfo
  FakeLibrary& three3 = AddImporter("three.plg", &three);
  static std::vector<std::string> archives;
  archives.clear();
  SetArchivePluginRegistrar([](const char* path) { archives.push_back(path); });
  // The other tags answer through the same fake function; their tables are swapped in by a
  // wrapper that knows which library it is.
  FakeLibrary& otherLib = Add("other.plg", {{"GetPluginInfo", reinterpret_cast<void*>(+[](int i, LPSTR o, int n) {
                                              // The former table is put back, since FakeInfo must
                                              // go on answering for three.plg.
                                              InfoTable* keep = gInfo;
                                              gInfo = &other;
                                              int r = FakeInfo(i, o, n);
                                              gInfo = keep;
                                              return r;
                                            })}});
  FakeLibrary& arcLib = Add("arc.plg", {{"GetPluginInfo", reinterpret_cast<void*>(+[](int i, LPSTR o, int n) {
                                            InfoTable* keep = gInfo;
                                            gInfo = &archive;
                                            int r = FakeInfo(i, o, n);
                                            gInfo = keep;
                                            return r;
                                          })}});
  ScanPluginFolder("C:\\prog\\tovix.exe");
  SetArchivePluginRegistrar(nullptr);

  // One load is for the scan's own questions and one for each of the three records; the scan gives
  // its own back, which leaves three references.
  EXPECT_EQ(three3.loads, 4);
  EXPECT_EQ(three3.refs, 3);
  EXPECT_EQ(os.files["C:\\prog\\noinfo.plg"].refs, 0);
  EXPECT_EQ(otherLib.loads, 1);
  EXPECT_EQ(otherLib.refs, 0);
  EXPECT_EQ(arcLib.refs, 0);
  EXPECT_EQ(archives, std::vector<std::string>{"C:\\prog\\arc.plg"});
  EXPECT_TRUE(os.messages.empty());

  // The last format is met first, then the built-in readers.
  std::vector<ImpFilter*> r = PluginRecords();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(FirstLoader(), r[0]);
  const char* want[3][2] = {{"*.tpc", "Format C"}, {"*.tpb;*.tpbb", "Format B"}, {"*.tpa", "Format A"}};
  for (int i = 0; i < 3; ++i) {
    // Records are put at the front of the list, so format 2 comes first and format 0 last.
    EXPECT_EQ(r[i]->FormatIndex(), 2 - i);
    EXPECT_EQ(r[i]->Library(), &three3);
    EXPECT_STREQ(r[i]->pattern, want[i][0]);
    EXPECT_STREQ(r[i]->description, want[i][1]);
  }
  EXPECT_EQ(ListLength(), 6u);
  DestroyLoaders();
  EXPECT_EQ(three3.refs, 0) << "destroying the records gives their references back";
}

TEST_F(PluginHost, PluginAnsweringEveryIndexGetsABoundedNumberOfRecords) {
  static InfoTable endless{"00IN", {}, true};
  FakeLibrary& l = AddImporter("endless.plg", &endless);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  EXPECT_EQ(PluginRecords().size(), static_cast<size_t>(kMaxPluginFormats));
  EXPECT_EQ(l.refs, kMaxPluginFormats);
}

// ---- the record's operations ---------------------------------------------------------------

TEST_F(PluginHost, DescribeNamesEachPluginOnceAndEachFormatByItsIndex) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  std::vector<ImpFilter*> r = PluginRecords();
  ASSERT_EQ(r.size(), 3u);
  ImpFilter* first = r[2];   // format 0
  ImpFilter* second = r[1];  // format 1
  struct {
    ImpFilter* record;
    int index;
    const char* text;
  } cases[] = {
      {first, -1, ""},           {first, 0, "00IN"},       {first, 1, "Test plug-in"},
      {second, 0, ""},           {second, 1, ""},          {second, 2, "00IN"},
      {second, 3, "Test plug-in"}, {first, 4, "*.tpa"},    {first, 5, "Format A"},
      {second, 4, "*.tpb;*.tpbb"}, {second, 5, "Format B"}, {second, 7, "Format B"},
  };
  for (const auto& c : cases) {
    char out[64];
    std::memset(out, 'x', sizeof out);
    int n = c.record->Describe(c.index, out, sizeof out);
    EXPECT_STREQ(out, c.text) << "format " << c.record->FormatIndex() << " index " << c.index;
    EXPECT_EQ(n, static_cast<int>(std::strlen(c.text)));
  }
  // A short buffer is always ended.
  char small[4];
  first->Describe(5, small, sizeof small);
  EXPECT_STREQ(small, "For");
}

TEST_F(PluginHost, SupportsAsksIsSupportedAndWithoutItAcceptsNothing) {
  static InfoTable one{"00IN", {"One", "*.tp", "TP"}};
  AddImporter("one.plg", &one);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  unsigned char look[kLoaderLook] = {'T', 'P'};
  EXPECT_EQ(FindLoaderForMemory("x.tp", look), FirstLoader());
  look[0] = 'B', look[1] = 'M';
  // The plug-in is asked first and refuses the bytes BM, so the search goes on to the built-in
  // reader.
  EXPECT_NE(dynamic_cast<BmpLoader*>(FindLoaderForMemory("x.bmp", look)), nullptr);

  DestroyLoaders();
  RegisterBuiltinLoaders();
  // Clearing the listing keeps one.plg out of the second scan, although its entry in files stays.
  os.listing.clear();
  AddImporter("nosup.plg", &one, true, false);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  ASSERT_EQ(PluginRecords().size(), 1u);
  look[0] = 'T', look[1] = 'P';
  EXPECT_EQ(FindLoaderForMemory("x.tp", look), nullptr);
}

TEST_F(PluginHost, APluginThatFaultsInIsSupportedTakesNoFile) {
  static InfoTable one{"00IN", {"One", "*.tp", "TP"}};
  FakeLibrary& l = AddImporter("one.plg", &one);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  os.faulting = &l;
  unsigned char look[kLoaderLook] = {'T', 'P'};
  EXPECT_EQ(FindLoaderForMemory("x.tp", look), nullptr);
  // A bitmap goes on to the program's own reader.
  look[0] = 'B', look[1] = 'M';
  EXPECT_NE(dynamic_cast<BmpLoader*>(FindLoaderForMemory("x.bmp", look)), nullptr);
  os.faulting = nullptr;
  look[0] = 'T', look[1] = 'P';
  EXPECT_EQ(FindLoaderForMemory("x.tp", look), FirstLoader()) << "the plug-in is asked again";
}

// ---- loading -----------------------------------------------------------------------------

TEST_F(PluginHost, ImageSizeZeroGetsTheRowsPlusFourInFieldAndHeader) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  pic.h.biSizeImage = 0;  // 100 x 10, 8 bits
  ASSERT_EQ(LoadPicture(), LoadOk);
  EXPECT_EQ(picture->dib.imageSize, 1004u);
  EXPECT_EQ(Header().biSizeImage, 1004u);
  // The fake handed out 1000 bytes, so the block has to be enlarged to hold the four added ones.
  EXPECT_GE(GlobalSize(picture->dib.hBits), 1004u);
  EXPECT_EQ((picture->dib.width), 100);
  EXPECT_EQ((picture->origHeight()), 10);
  EXPECT_EQ((picture->dib.bitCount), 8);
}

TEST_F(PluginHost, RowsOfAnOddWidthArePaddedToFourBytes) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  // 101 x 10 at 8 bits: rows of 101 bytes padded to 104, 1040 bytes of rows.
  struct {
    const char* what;
    long bitsBytes;
    DWORD sizeImage, clrUsed;
    int code;
    // A given size of 1040 is kept, while a size of 0 becomes the padded rows plus four, 1044.
    DWORD imageSize;  // what the loaded picture holds
  } cases[] = {
      {"unpadded rows", 1010, 1010, 0, BrokenFile, 0},
      {"unpadded rows, image size 0", 1010, 0, 0, BrokenFile, 0},
      {"padded rows", 1040, 1040, 0, LoadOk, 1040},
      {"padded rows, image size 0", 1040, 0, 0, LoadOk, 1044},
      {"image size of unpadded rows", 1040, 1010, 0, BrokenFile, 0},
      {"a full table of 256 used colours", 1040, 1040, 256, LoadOk, 1040},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pic = Picture();
    pic.h.biWidth = 101;
    pic.h.biSizeImage = c.sizeImage;
    pic.h.biClrUsed = c.clrUsed;
    pic.bitsBytes = c.bitsBytes;
    ASSERT_EQ(LoadPicture(), c.code);
    if (c.code == LoadOk) {
      EXPECT_EQ(picture->dib.imageSize, c.imageSize);
      EXPECT_EQ(Header().biSizeImage, c.imageSize);
      EXPECT_EQ(picture->dib.width, 101);
      EXPECT_EQ(Header().biClrUsed, c.clrUsed);
      EXPECT_EQ(GlobalSize(picture->dib.hInfo), 40u + 1024u);
    } else {
      EXPECT_EQ(picture->dib.hBits, nullptr);
    }
    picture.reset();
    EXPECT_EQ(hostmem::LiveBlocks(), blocks);
  }
}

TEST_F(PluginHost, ResolutionsBecomeTheAspectPair) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  struct {
    LONG x, y;
    int ax, ay;
  } cases[] = {{3780, 3780, 236, 236}, {0, 1000, 1, 250}, {0, 0, 0, 0},
               {2835, 5670, 88, 177}, {100, 200, 100, 200}, {-5, 300, 1, 150}};
  for (const auto& c : cases) {
    pic.h.biXPelsPerMeter = c.x;
    pic.h.biYPelsPerMeter = c.y;
    ASSERT_EQ(LoadPicture(), LoadOk);
    // The low byte is x and the high byte y. 2835 x 5670 needs five halvings to bring y to 177,
    // which leaves x at 88.
    EXPECT_EQ(picture->aspect & 0xFF, c.ax) << c.x << " x " << c.y;
    EXPECT_EQ(picture->aspect >> 8, c.ay) << c.x << " x " << c.y;
  }
}

TEST_F(PluginHost, HeadersThatLieAreRefusedAndTheirBlocksFreed) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  struct Case {
    const char* what;
    void (*change)(Picture&);
    int code;
  } cases[] = {
      {"16 bits", [](Picture& p) { p.h.biBitCount = 16; }, UnknownType},
      {"32 bits", [](Picture& p) { p.h.biBitCount = 32; }, UnknownType},
      {"no bits", [](Picture& p) { p.h.biBitCount = 0; }, UnknownType},
      {"width 32768", [](Picture& p) { p.h.biWidth = 32768; }, UnknownType},
      {"width 0", [](Picture& p) { p.h.biWidth = 0; }, UnknownType},
      {"top-down", [](Picture& p) { p.h.biHeight = -10; }, UnknownType},
      {"run-length", [](Picture& p) { p.h.biCompression = BI_RLE8; }, UnknownType},
      {"core header", [](Picture& p) { p.h.biSize = 12; }, UnknownType},
      {"two planes", [](Picture& p) { p.h.biPlanes = 2; }, UnknownType},
      {"huge 24-bit", [](Picture& p) { p.h.biBitCount = 24, p.h.biWidth = p.h.biHeight = 32767, p.bitsBytes = 16; }, BrokenFile},
      {"info shorter than its header", [](Picture& p) { p.infoBytes = 39; }, BrokenFile},
      {"table cut short", [](Picture& p) { p.infoBytes = 40 + 4 * 255; }, BrokenFile},
      {"used colours cut short", [](Picture& p) { p.h.biClrUsed = 16, p.infoBytes = 40 + 4 * 15; }, BrokenFile},
      {"more colours than bits", [](Picture& p) { p.h.biClrUsed = 257; }, BrokenFile},
      {"rows cut short", [](Picture& p) { p.bitsBytes = 999; }, BrokenFile},
      {"image size past the block", [](Picture& p) { p.h.biSizeImage = 1100; }, BrokenFile},
      {"image size below the rows", [](Picture& p) { p.h.biSizeImage = 996; }, BrokenFile},
      {"success without blocks", [](Picture& p) { p.noBlocks = true; }, InternalErr},
      {"plug-in error 3", [](Picture& p) { p.result = BrokenFile; }, BrokenFile},
      {"plug-in error D5", [](Picture& p) { p.result = 16; }, 16},
      {"plug-in error -1", [](Picture& p) { p.result = -1; }, -1},
  };
  // The huge 24-bit picture claims 32767 rows of 98304 bytes, 3221127168 bytes, more than a signed
  // 32-bit number holds. Its bitsBytes of 16 keeps the fake from allocating that.
  for (const Case& c : cases) {
    pic = Picture();
    // This is the exact size of the default rows, 100 * 10, so a refusal comes from the change the
    // case makes.
    pic.h.biSizeImage = 1000;
    c.change(pic);
    EXPECT_EQ(LoadPicture(), c.code) << c.what;
    // The plug-in errors come with blocks attached, so null here means that the host dropped them;
    // the count below shows whether they were freed.
    EXPECT_EQ(picture->dib.hInfo, nullptr) << c.what;
    EXPECT_EQ(picture->dib.hBits, nullptr) << c.what;
    picture.reset();
    EXPECT_EQ(hostmem::LiveBlocks(), blocks) << c.what;
  }
}

TEST_F(PluginHost, ShortTableWithItsUsedColoursIsFilledUpWithZeros) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  pic.h.biClrUsed = 2;
  pic.infoBytes = 40 + 8;
  ASSERT_EQ(LoadPicture(), LoadOk);
  ASSERT_EQ(GlobalSize(picture->dib.hInfo), 40u + 1024u);
  // Past the 40-byte header, byte 4 begins entry 1, the last one supplied, and byte 8 begins entry
  // 2, which the host had to add.
  const BYTE* t = static_cast<const BYTE*>(GlobalLock(picture->dib.hInfo)) + 40;
  EXPECT_EQ(t[4], 0x55);
  EXPECT_EQ(t[8], 0);
  EXPECT_EQ(t[1023], 0);
  GlobalUnlock(picture->dib.hInfo);
}

TEST_F(PluginHost, FileAndMemoryFormsReachThePlugin) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  ASSERT_EQ(LoadPicture(), LoadOk);
  EXPECT_EQ(pic.buf, "C:\\pics\\a.tp");
  EXPECT_EQ(pic.len, 128);
  EXPECT_EQ(pic.flag, TOVIX_FROM_FILE);
  const char image[] = "TP image bytes";
  // sizeof counts the terminator, so 15 bytes go in, and the zero among them shows that the length
  // is used and not the end of a string.
  ASSERT_EQ(LoadPicture(image, sizeof image), LoadOk);
  EXPECT_EQ(pic.buf, std::string(image, sizeof image));
  EXPECT_EQ(pic.len, static_cast<LONG>(sizeof image));
  EXPECT_EQ(pic.flag, TOVIX_FROM_MEMORY);
}

TEST_F(PluginHost, ProgressReachesTheReceiverAndItsCancelStopsThePlugin) {
  AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  ASSERT_EQ(LoadPicture(), LoadOk);
  EXPECT_FALSE(pic.hadCallback) << "no receiver, no callback";
  for (int answer : {0, 1}) {
    Receiver r(answer);
    EXPECT_EQ(LoadPicture(nullptr, 0, &r), answer ? UserAborted : LoadOk);
    EXPECT_TRUE(pic.hadCallback);
    EXPECT_EQ(pic.callbackAnswer, answer);
    EXPECT_EQ(r.updates, (std::vector<std::pair<int, int>>{{1, 2}}));
    EXPECT_EQ(r.texts, std::vector<int>{kTextNowLoading});
  }
}

TEST_F(PluginHost, MissingGetPictureIsToldAndGivesInternalErr) {
  static InfoTable one{"00IN", {"One", "*.tp", "TP"}};
  AddImporter("noget.plg", &one, false);
  // The scan does not need GetPicture: the record is made, and the lack is told at the load.
  ScanPluginFolder("C:\\prog\\tovix.exe");
  EXPECT_EQ(LoadPicture(), InternalErr);
  EXPECT_EQ(os.messages, std::vector<std::string>{"Cannot find the function 'GetPicture'."});
}

TEST_F(PluginHost, EveryCallIntoAPluginGoesThroughTheGuardAndAFaultIsAnInternalError) {
  FakeLibrary& l = AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  EXPECT_GT(os.guardedCalls, 0) << "the scan asks GetPluginInfo through the guard";
  ASSERT_EQ(LoadPicture(), LoadOk);
  const int before = os.guardedCalls;
  os.faulting = &l;
  // The fake guard returns false without running the call, so the failure has to come from that
  // answer and not from a plug-in result.
  EXPECT_EQ(LoadPicture(), InternalErr);
  EXPECT_GT(os.guardedCalls, before);
  EXPECT_TRUE(os.messages.empty());
}

TEST_F(PluginHost, AFaultInGetPluginInfoLeavesThePluginOut) {
  FakeLibrary& l = AddImporter("three.plg", &three);
  os.faulting = &l;
  ScanPluginFolder("C:\\prog\\tovix.exe");
  EXPECT_TRUE(PluginRecords().empty());
  // The scan has to return its own reference even when its questions to the plug-in fail.
  EXPECT_EQ(l.refs, 0);
}

TEST_F(PluginHost, PictureInfoTextBecomesTheIncludedDocumentAlwaysEnded) {
  FakeLibrary& l = AddImporter("three.plg", &three);
  l.exports["GetPictureInfo"] = reinterpret_cast<void*>(&FakePictureInfo);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  for (bool ended : {true, false}) {
    gText = "Comment: made by a test";
    gTextTerminated = ended;
    ASSERT_EQ(LoadPicture(), LoadOk);
    ASSERT_NE(picture->hText, nullptr);
    // For the unterminated text this needs a block longer than the plug-in's, with the terminator
    // added by the host.
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(picture->hText)), gText.c_str());
    GlobalUnlock(picture->hText);
  }
  // A reload replaces the text.
  gText = "second";
  // The same picture object is loaded again here, so the earlier text block must be freed or the
  // count in TearDown is off.
  ASSERT_EQ(picture->LoadGuarded(nullptr, 0, nullptr), LoadOk);
  EXPECT_STREQ(static_cast<const char*>(GlobalLock(picture->hText)), "second");
  GlobalUnlock(picture->hText);
}

TEST_F(PluginHost, PreviewIsCheckedLikeAPictureAndMissingPreviewIsNotSupported) {
  FakeLibrary& l = AddImporter("three.plg", &three);
  ScanPluginFolder("C:\\prog\\tovix.exe");
  TDib preview;
  EXPECT_EQ(PluginRecords()[0]->Preview("a.tp", 0, &preview, nullptr), NotSupported);
  // Added after the scan, so the function has to be looked up when the preview is asked for.
  l.exports["GetPreview"] = reinterpret_cast<void*>(&FakeGetPicture);
  Receiver r(0);
  ASSERT_EQ(PluginRecords()[0]->Preview("a.tp", 128, &preview, &r), LoadOk);
  EXPECT_EQ(pic.flag, 0u);
  EXPECT_EQ(pic.len, 128);
  EXPECT_EQ(r.texts, std::vector<int>{kTextNowLoading});
  ASSERT_NE(preview.hBits, nullptr);
  ASSERT_NE(preview.hInfo, nullptr);
  preview.Free();
  pic.h.biBitCount = 16;
  EXPECT_EQ(PluginRecords()[0]->Preview("a.tp", 0, &preview, nullptr), UnknownType);
  EXPECT_EQ(preview.hBits, nullptr);
  EXPECT_EQ(preview.hInfo, nullptr);
}

TEST(PluginAspect, HalvesUntilBothFitAByte) {
  struct {
    LONG x, y;
    int want;
  } cases[] = {{3780, 3780, 236 * 256 + 236}, {0, 1000, 250 * 256 + 1}, {0, 0, 0},
               {255, 255, 255 * 256 + 255}, {256, 1, 1 * 256 + 128}, {1, 0, 1}};
  // When a value is above 255 both are halved together, which roughly keeps their ratio, and one
  // that falls below 1 is raised to 1: 256 and 1 become 128 and 1. Without a halving a 0 stays 0,
  // as 1 x 0 shows.
  for (const auto& c : cases) EXPECT_EQ(PluginAspect(c.x, c.y), c.want) << c.x << " x " << c.y;
}

}  // namespace

// The open dialog's portable half: the filter list, the chosen name, the dialog's place, the
// preview loader over real files, and the preview loop's re-entry rules.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "../picture/picfixtures.h"
#include "OpenCore.h"
#include "PreviewCore.h"
#include "Loader.h"
#include "LoadError.h"
#include "TOXProgres.h"
#include "winport.h"

namespace {
bool NoLead(unsigned char) { return false; }
bool Lead95(unsigned char c) { return c == 0x95; }

// Imitates loading a text by its id: an unknown id gives an empty string, and the length returned
// is that of the text that fitted into buf.
int Texts(unsigned id, char* buf, int size) {
  const char* t = id == 1280 ? "All files (*.*)" : id == 1282 ? "All graphic data" : id == 900 ? "*.x;*.y" :
                  id == 902 ? "X pictures" : "";
  std::snprintf(buf, size, "%s", t);
  return static_cast<int>(std::strlen(buf));
}

// Empty strings are kept, because they carry meaning in the block: the NUL that closes the whole
// list comes out as a last empty element. That is why the expected lists end in an empty string.
std::vector<std::string> Split(const std::string& block) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < block.size()) {
    size_t end = block.find('\0', at);
    if (end == std::string::npos) break;
    out.push_back(block.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

TEST(FilterList, AllFilesAllGraphicThenEachRecordInListOrder) {
  Loader third(0, 0, "*.ppm", "PBMPLUS(PPM)");
  Loader second(900, 902);  // texts by id
  Loader first(0, 0, "*.bmp;*.rle", "Bitmap(1-24bit)");
  first.next = &second;
  second.next = &third;
  std::string block = BuildFilterList(&first, Texts);
  // Pairs of NUL-terminated strings, then one more NUL.
  ASSERT_GE(block.size(), 2u);
  // The length 2 is passed because a string built from the literal alone would stop at its first
  // NUL and be empty.
  EXPECT_EQ(block.substr(block.size() - 2), std::string("\0\0", 2));
  EXPECT_EQ(Split(block), (std::vector<std::string>{
                              "All files (*.*)", "*.*",
                              "All graphic data", "*.bmp;*.rle;*.x;*.y;*.ppm",
                              "Bitmap(1-24bit)", "*.bmp;*.rle",
                              "X pictures", "*.x;*.y",
                              "PBMPLUS(PPM)", "*.ppm",
                              ""}));
  // Without records: the two general entries only.
  EXPECT_EQ(Split(BuildFilterList(nullptr, Texts)),
            (std::vector<std::string>{"All files (*.*)", "*.*", "All graphic data", "", ""}));
}

TEST(OpenChoice, CatalogSentinelAndFiles) {
  struct Case {
    const char* path;
    bool catalog;
    const char* open;
    const char* lastDir;
  } cases[] = {
      {"C:\\PICS\\A.BMP", false, "C:\\PICS\\A.BMP", "C:\\PICS\\"},
      {"C:\\PICS\\_!!^^$$-.(#)", true, "C:\\PICS", "C:\\PICS"},
      {"C:\\_!!^^$$-.(#)", true, "C:\\", "C:\\"},  // the root keeps its backslash
      {"\\\\srv\\share\\_!!^^$$-.(#)", true, "\\\\srv\\share", "\\\\srv\\share"},
      {"C:_!!^^$$-.(#)", true, "C:", "C:"},
      {"C:\\PICS\\x_!!^^$$-.(#)", false, "C:\\PICS\\x_!!^^$$-.(#)", "C:\\PICS\\"},
      {"A.BMP", false, "A.BMP", ""},
  };
  // The special name has to be the whole last part of the path, so x_ in front of it makes an
  // ordinary file. For a catalog the directory loses its trailing backslash except at the root;
  // for a file lastDir keeps it.
  for (const Case& c : cases) {
    TOpenChoice got = InterpretChoice(c.path, NoLead);
    EXPECT_EQ(got.catalog, c.catalog) << c.path;
    EXPECT_EQ(got.open, c.open) << c.path;
    EXPECT_EQ(got.lastDir, c.lastDir) << c.path;
  }
  // A double-byte character whose trail byte is a backslash does not end the directory.
  TOpenChoice dbcs = InterpretChoice("C:\\\x95\\\\_!!^^$$-.(#)", Lead95);
  EXPECT_TRUE(dbcs.catalog);
  EXPECT_EQ(dbcs.open, "C:\\\x95\\");
  // Here the backslash after 0x95 is the second half of a character, so the last real separator is
  // the one after C: and the file name starts at 0x95. In the path before, a second backslash
  // follows and does separate.
  TOpenChoice file = InterpretChoice("C:\\\x95\\A.BMP", Lead95);
  EXPECT_FALSE(file.catalog);
  EXPECT_EQ(file.lastDir, "C:\\");
}

TEST(OpenDialogPlace, CentredAtTheCursorInsideTheWorkArea) {
  TWorkArea work{0, 0, 1024, 768};
  struct Case {
    int cx, cy, w, h, x, y;
  } cases[] = {
      {512, 384, 400, 300, 312, 234},
      {10, 10, 400, 300, 0, 0},        // left and top edges held
      {1020, 760, 400, 300, 624, 468}, // right and bottom edges moved back
  };
  // Half the size is taken off the cursor position: 512 - 200 = 312 and 384 - 150 = 234. At 10,10
  // that gives negative values, held at 0; at 1020,760 the far edges decide, 1024 - 400 = 624 and
  // 768 - 300 = 468.
  for (const Case& c : cases) {
    TPlacement p = CentreAtCursor(c.cx, c.cy, c.w, c.h, work);
    EXPECT_EQ(std::vector<int>({p.x, p.y, p.w, p.h}), std::vector<int>({c.x, c.y, c.w, c.h}))
        << c.cx << "," << c.cy;
  }
  // The picture is centred with the half pixel dropped: (71 - 30) / 2 gives 20 and (65 - 20) / 2
  // gives 22.
  EXPECT_EQ(PreviewOrigin(71, 65, 30, 65).x, 20);
  EXPECT_EQ(PreviewOrigin(71, 65, 71, 20).y, 22);
}

// ---- the preview loader over files ------------------------------------------------------

class PreviewFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/tovix-preview-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
  }
  void TearDown() override {
    // The files have to go first, since rmdir removes a directory only when it is empty; Write
    // notes each path for this.
    for (auto& f : Files) std::remove(f.c_str());
    rmdir(Dir.c_str());
    // Records a test put at the head are gone with the list; the built-in ones come back.
    DestroyLoaders();
    RegisterBuiltinLoaders();
  }
  std::string Write(const std::string& name, const picfix::Bytes& bytes) {
    std::string path = Dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    Files.push_back(path);
    return path;
  }
  // A w x h 24-bit BMP of one colour (blue, green, red bytes).
  std::string Bmp(const std::string& name, int w, int h, uint8_t b, uint8_t g, uint8_t r,
                  uint32_t prefix = 0, int32_t ppm = 0) {
    picfix::BmpShape s;
    s.width = w, s.height = h, s.bits = 24, s.prefix = prefix, s.xppm = ppm, s.yppm = ppm;
    // BMP rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and gets 32, the
    // last two of them zero.
    int stride = (w * 3 + 3) & ~3;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < stride; ++x)
        s.pixels.push_back(x < w * 3 ? (x % 3 == 0 ? b : x % 3 == 1 ? g : r) : 0);
    return Write(name, picfix::MakeBmp(s));
  }

  std::string Dir;
  std::vector<std::string> Files;
};

struct Header {
  int w, h, bits;
};
// Reads the width at byte 4, the height at 8 and the bit count at 14 of a BITMAPINFOHEADER. The
// bit count has 16 bits there and is widened through bc. If the lock fails, the result is all
// zeros.
Header HeaderOf(HGLOBAL info) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(info));
  Header h{0, 0, 0};
  if (p) {
    std::memcpy(&h.w, p + 4, 4);
    std::memcpy(&h.h, p + 8, 4);
    uint16_t bc;
    std::memcpy(&bc, p + 14, 2);
    h.bits = bc;
    GlobalUnlock(info);
  }
  return h;
}

TEST_F(PreviewFiles, ReducesTheFileToTheBox) {
  struct Case {
    int w, h;
    uint32_t prefix;
    int boxW, boxH, outW, outH;
  } cases[] = {
      // Box 69 x 34, and the scale factors' truncation makes it 68 x 33.
      {100, 50, 0, 69, 63, 68, 33},   // the width decides
      {40, 200, 0, 69, 63, 11, 62},   // the height decides (box 12 x 63)
      {20, 10, 128, 69, 63, 68, 33},  // found 128 bytes in; small pictures grow to the box
  };
  for (const Case& c : cases) {
    std::string path = Bmp("p.bmp", c.w, c.h, 0x10, 0x20, 0xF0, c.prefix);
    TDib preview;
    ASSERT_EQ(LoadPreview(path.c_str(), c.boxW, c.boxH, &preview, nullptr), LoadOk) << c.w;
    ASSERT_TRUE(preview.hBits && preview.hInfo);
    Header h = HeaderOf(preview.hInfo);
    EXPECT_EQ(std::vector<int>({h.w, h.h, h.bits}), std::vector<int>({c.outW, c.outH, 24})) << c.w << "x" << c.h;
    // The sizes the preview carries are those of its own blocks.
    EXPECT_EQ(std::vector<int>({preview.width, preview.height, preview.bitCount}), std::vector<int>({h.w, h.h, h.bits}));
    EXPECT_EQ(preview.imageSize, DibImageBytes(h.w, h.h, 24));
    // The colour survives the resampling.
    const BYTE* px = static_cast<const BYTE*>(GlobalLock(preview.hBits));
    EXPECT_EQ(std::vector<int>({px[0], px[1], px[2]}), std::vector<int>({0x10, 0x20, 0xF0}));
    GlobalUnlock(preview.hBits);
  }
}

TEST_F(PreviewFiles, FailuresLeaveNoHandles) {
  std::string unknown = Write("u.dat", picfix::Bytes(3000, 0x41));
  std::string bmp = Bmp("big.bmp", 64, 64, 1, 2, 3);
  TOXProgres stopped;
  stopped.Cancel();
  struct Case {
    std::string path;
    TOXProgres* receiver;
    int code;
  } cases[] = {
      {Dir + "/missing.bmp", nullptr, ReadError},
      {unknown, nullptr, UnknownType},
      {bmp, &stopped, UserAborted},
  };
  const int live = hostmem::LiveBlocks();
  for (const Case& c : cases) {
    // Whatever the preview held before is let go too.
    TDib preview(GlobalAlloc(GHND, 4), GlobalAlloc(GHND, 40), 1, 1, 24, 4);
    EXPECT_EQ(LoadPreview(c.path.c_str(), 69, 63, &preview, c.receiver), c.code) << c.path;
    EXPECT_EQ(preview.hBits, nullptr);
    EXPECT_EQ(preview.hInfo, nullptr);
    EXPECT_EQ(hostmem::LiveBlocks(), live);
  }
}

// A record with a preview operation of its own.
class PreviewingLoader : public Loader {
 public:
  explicit PreviewingLoader(int result) : Loader(0, 0, "*.pv", "Preview"), Result(result) {}
  int Supports(const char*, const void* data) override { return std::memcmp(data, "PV", 2) == 0; }
  int Preview(const char*, LONG offset, TDib* preview, TOXProgres*) override {
    Offset = offset;
    // A 4 x 2 24-bit picture; handed over even when the result is a failure.
    preview->hInfo = GlobalAlloc(GHND, 40);
    BYTE* h = static_cast<BYTE*>(GlobalLock(preview->hInfo));
    int32_t v = 40;
    std::memcpy(h, &v, 4);
    v = 4;
    std::memcpy(h + 4, &v, 4);
    v = 2;
    std::memcpy(h + 8, &v, 4);
    uint16_t one = 1, bc = 24;
    std::memcpy(h + 12, &one, 2);
    std::memcpy(h + 14, &bc, 2);
    GlobalUnlock(preview->hInfo);
    preview->hBits = GlobalAlloc(GHND, 2 * 12);
    return Result;
  }
  int Result;
  LONG Offset = -1;
};

TEST_F(PreviewFiles, RecordsOwnPreviewIsFittedOrItsCodeReturned) {
  std::string path = Write("x.pv", picfix::Bytes{'P', 'V', 0, 0});
  struct Case {
    int result, code;
  } cases[] = {{LoadOk, LoadOk}, {1023, 1023}, {BrokenFile, BrokenFile},
               // No preview after all: the full load is tried, which this record cannot make.
               {NotSupported, MemoryEmpty}};
  const int live = hostmem::LiveBlocks();
  for (const Case& c : cases) {
    auto* rec = new PreviewingLoader(c.result);
    RegisterLoader(rec);
    TDib preview;
    EXPECT_EQ(LoadPreview(path.c_str(), 40, 40, &preview, nullptr), c.code) << c.result;
    EXPECT_EQ(rec->Offset, 0);
    if (c.code == LoadOk) {
      Header h = HeaderOf(preview.hInfo);
      EXPECT_EQ(std::vector<int>({h.w, h.h}), std::vector<int>({40, 21}));
    } else {
      EXPECT_TRUE(preview.hBits == nullptr && preview.hInfo == nullptr) << c.result;
    }
    // Nothing the record handed over is left behind.
    preview.Free();
    EXPECT_EQ(hostmem::LiveBlocks(), live) << c.result;
    DestroyLoaders();
    RegisterBuiltinLoaders();
  }
}

// A record that says how its preview was asked for: from the bytes already read or by name.
class ImageLoader : public PreviewingLoader {
 public:
  ImageLoader() : PreviewingLoader(LoadOk) {}
  int PreviewImage(const char* name, LONG offset, const void* image, DWORD length, TDib* preview,
                   TOXProgres* progress) override {
    Image.assign(static_cast<const BYTE*>(image), static_cast<const BYTE*>(image) + length);
    return Preview(name, offset, preview, progress);
  }
  picfix::Bytes Image;
};

TEST_F(PreviewFiles, SmallFilesArePreviewedFromTheBytesReadToFindTheirLoaderLargeOnesByName) {
  struct Case {
    size_t size;
    LONG offset;
    bool fromImage;
  } cases[] = {{4, 0, true}, {kPreviewWholeFile, 0, true}, {kPreviewWholeFile, 128, true},
               {kPreviewWholeFile + 1, 0, false}};
  const int live = hostmem::LiveBlocks();
  for (const Case& c : cases) {
    picfix::Bytes file(c.size, 0x33);
    file[c.offset] = 'P', file[c.offset + 1] = 'V';
    for (LONG i = 0; i < c.offset; ++i) file[i] = 0;
    std::string path = Write("x.pv", file);
    auto* rec = new ImageLoader;
    RegisterLoader(rec);
    TDib preview;
    EXPECT_EQ(LoadPreview(path.c_str(), 40, 40, &preview, nullptr), LoadOk) << c.size;
    EXPECT_EQ(rec->Offset, c.offset);
    if (c.fromImage)
      EXPECT_EQ(rec->Image, picfix::Bytes(file.begin() + c.offset, file.end())) << c.size;
    else
      EXPECT_TRUE(rec->Image.empty()) << c.size;
    preview.Free();
    EXPECT_EQ(hostmem::LiveBlocks(), live);
    DestroyLoaders();
    RegisterBuiltinLoaders();
  }
}

// ---- the preview loop -------------------------------------------------------------------

// A dialog whose previews can run callbacks while they load, as the message pump does.
class FakeDialog : public TPreviewHost {
 public:
  std::string EditText() override { return Edit; }
  bool PreviewChecked() override { return Checked; }
  void BeginBox() override { Events.push_back("begin"); }
  TOXProgres* NewReceiver() override { return new TOXProgres; }
  void DeleteReceiver(TOXProgres* r) override { delete r; }
  int MakePreview(const std::string& name, TOXProgres* receiver, TDib* preview) override {
    ++Depth;
    MaxDepth = std::max(MaxDepth, Depth);
    Events.push_back("load " + name + " depth " + std::to_string(LoadDepth));
    auto it = During.find(name);
    if (it != During.end()) {
      auto f = it->second;
      During.erase(it);
      f();
    }
    --Depth;
    if (receiver->Update(1, 1)) {
      Events.push_back("stopped " + name);
      return UserAborted;
    }
    if (Fail.count(name)) return UnknownType;
    preview->hBits = GlobalAlloc(GHND, 4);
    preview->hInfo = GlobalAlloc(GHND, 40);
    return LoadOk;
  }
  void RaiseDialog() override {}
  void DrawPreview(const TDib&) override { Events.push_back("draw " + Loop->LastName()); }
  void EndBox() override { Events.push_back("end"); }
  void BlankBox() override { Events.push_back("blank"); }
  void PostCommand(int id) override { Events.push_back("post " + std::to_string(id)); }

  std::string Edit;
  bool Checked = true;
  std::map<std::string, std::function<void()>> During;
  std::set<std::string> Fail;
  std::vector<std::string> Events;
  TPreviewLoop* Loop = nullptr;
  int Depth = 0, MaxDepth = 0;
};

class PreviewLoopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Dlg.Loop = &Loop;
    Loop.Start();
  }
  void Type(const std::string& text) {
    Dlg.Edit = text;
    Loop.TextChanged();
  }
  // Dlg has to be declared before Loop, whose initializer takes it; members are built in this
  // order. The pointer back from the dialog can be set only later, in SetUp.
  FakeDialog Dlg;
  TPreviewLoop Loop{Dlg};
};

// Typing pp while p loads just cancels p and returns; the outer call then sees that the text has
// changed and loads pp, and the same happens once more for ppp. So there is one begin and one end
// around three loads, and only the last picture is drawn.
TEST_F(PreviewLoopTest, TypingCancelsUnfinishedPreviewsAndShowsTheLastText) {
  Dlg.During["p"] = [&] { Type("pp"); };
  Dlg.During["pp"] = [&] { Type("ppp"); };
  Type("p");
  EXPECT_EQ(Dlg.Events, (std::vector<std::string>{"begin", "load p depth 1", "stopped p", "load pp depth 1",
                                                  "stopped pp", "load ppp depth 1", "draw ppp", "end"}));
  EXPECT_EQ(Dlg.MaxDepth, 1);  // never a preview inside a preview
  EXPECT_EQ(LoadDepth, 0);     // the queue is free again
  EXPECT_TRUE(Loop.HasPreview());
  // The same text again does nothing.
  Dlg.Events.clear();
  Type("ppp");
  EXPECT_TRUE(Dlg.Events.empty());
}

TEST_F(PreviewLoopTest, OkOrCancelDuringAPreviewIsDeferredUntilItStopped) {
  for (int id : {1, 2}) {
    Dlg.Events.clear();
    // Starting again makes the loop forget the last name. Without it the second round would type
    // the same text, slow, and the loop would do nothing.
    Loop.Start();
    bool taken = false;
    Dlg.During["slow"] = [&] { taken = Loop.OkOrCancel(id); };
    Type("slow");
    EXPECT_TRUE(taken);
    // The command is posted after the end event, when the preview has stopped and the box is
    // finished, so the dialog does not close under a running load.
    EXPECT_EQ(Dlg.Events, (std::vector<std::string>{"begin", "load slow depth 1", "stopped slow", "end",
                                                    "post " + std::to_string(id)}));
    // Without a preview running the dialog handles the command itself.
    EXPECT_FALSE(Loop.OkOrCancel(id));
  }
}

TEST_F(PreviewLoopTest, TurningPreviewOffStopsTheRunningPreview) {
  Dlg.During["a"] = [&] {
    Dlg.Checked = false;
    Loop.PreviewClicked();
  };
  Type("a");
  // The box is blanked at the click, while the load is still running, and no draw may follow it,
  // or the picture would come back after the preview was turned off.
  EXPECT_EQ(Dlg.Events, (std::vector<std::string>{"begin", "load a depth 1", "blank", "stopped a", "end"}));
  EXPECT_FALSE(Loop.HasPreview());
  // Unchecked, edits preview nothing; checking it again previews the current text.
  Dlg.Events.clear();
  Type("b");
  EXPECT_TRUE(Dlg.Events.empty());
  Dlg.Checked = true;
  Loop.PreviewClicked();
  EXPECT_EQ(Dlg.Events, (std::vector<std::string>{"begin", "load b depth 1", "draw b", "end"}));
}

TEST_F(PreviewLoopTest, AFileNoLoaderTakesShowsNothing) {
  Dlg.Fail.insert("x.dat");
  Type("x.dat");
  // A failed load gives no draw but still gets its end, so begin and end stay paired.
  EXPECT_EQ(Dlg.Events, (std::vector<std::string>{"begin", "load x.dat depth 1", "end"}));
  EXPECT_FALSE(Loop.HasPreview());
}
}  // namespace

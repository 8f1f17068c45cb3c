/*
 * Checks how a requested name is routed to a catalog, a load or an error report, and what happens
 * to names that arrive while another file loads. OpenNow works through a host set beforehand; here
 * a recording host logs each call as text, so the tests compare order as well as content.
 * LoadDepth and PendingOpens are globals shared by all these paths: while the depth is above zero
 * names wait in the list, and they are opened once it is back at zero. The fixture therefore
 * resets both around each test.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "OpenCore.h"
#include "LoadError.h"
#include "winport.h"

namespace {
bool NoLead(unsigned char) { return false; }

// Records what OpenNow does; a load can run a callback meanwhile (what message pumping does).
class TRecordingHost : public TOpenHost {
 public:
  bool IsDirectory(const char* name) override { return Directories.count(name) != 0; }
  void OpenCatalog(const char* directory, const char* name) override {
    Events.push_back(std::string("catalog ") + directory + " for " + name);
  }
  int LoadAndShow(const char* name) override {
    Events.push_back(std::string("load ") + name + " depth " + std::to_string(LoadDepth));
    if (DuringLoad) {
      // The callback is copied and cleared before it runs, so it fires for one load only.
      // Otherwise the loads of the names it queued would run it again and queue them without end.
      auto f = DuringLoad;
      DuringLoad = nullptr;
      f();
    }
    auto it = Errors.find(name);
    // A name without an entry loads successfully; 0 is the result that leads to no report.
    return it == Errors.end() ? 0 : it->second;
  }
  void Report(int code, const char* name) override {
    Events.push_back("report " + std::to_string(code) + " " + name);
  }
  std::string CatalogFileName() override { return "_thumbnl.tvx"; }

  std::set<std::string> Directories;
  std::map<std::string, int> Errors;
  std::function<void()> DuringLoad;
  std::vector<std::string> Events;
};

class OpenNowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LoadDepth = 0;
    PendingOpens.Clear();
    SetOpenHost(&host);
    SetLoadQueue(nullptr);
  }
  void TearDown() override {
    // The host is a member of the fixture and dies with it, so the global pointer must be dropped
    // first.
    SetOpenHost(nullptr);
    PendingOpens.Clear();
    hostmem::FailAllocAt(0);
  }
  TRecordingHost host;
};
}  // namespace

TEST(NameOpensCatalog, PatternsDirectoriesAndTheCatalogFile) {
  struct Case {
    const char* name;
    bool catalog;
    size_t dir;
  } cases[] = {
      {"C:\\PIC\\", true, 7},           {"C:\\PIC\\*.bmp", true, 7},   {"C:\\PIC\\a?.bmp", true, 7},
      {"C:\\PIC\\_THUMBNL.TVX", true, 7}, {"C:\\PIC\\_ThumbNl.tvx", true, 7}, {"_thumbnl.tvx", true, 0},
      {"C:", true, 2},                  {"C:\\PIC\\a.bmp", false, 7},  {"C:\\P*C\\a.bmp", false, 7},
      {"C:\\PIC\\_thumbnl.tvx.bmp", false, 7}, {"C:\\PIC\\x_thumbnl.tvx", false, 7},
  };
  for (const Case& c : cases) {
    // Preset to a length no case expects, so that a call which leaves it unset fails, also where
    // the answer is false.
    size_t dir = 99;
    EXPECT_EQ(NameOpensCatalog(c.name, "_thumbnl.tvx", &dir, NoLead), c.catalog) << c.name;
    EXPECT_EQ(dir, c.dir) << c.name;
  }
}

TEST(FileNameLength, EndsAtTheFirstControlCharacter) {
  EXPECT_EQ(FileNameLength("C:\\a.lzh\t@"), 8u);
  EXPECT_EQ(FileNameLength("C:\\a.bmp"), 8u);
  EXPECT_EQ(FileNameLength("\x95\x5C\x1f"), 2u);  // double-byte characters are all at 0x40 and up
}

TEST_F(OpenNowTest, SendsEachKindOfNameWhereItBelongs) {
  host.Directories = {"C:\\PIC"};
  host.Errors = {{"C:\\x.xyz", UnknownType}};
  OpenNow("C:\\PIC");
  OpenNow("C:\\PIC\\*.bmp");
  OpenNow("D:\\CAT\\_Thumbnl.TVX");
  OpenNow("C:\\a.bmp");
  OpenNow("C:\\x.xyz");
  EXPECT_EQ(host.Events, (std::vector<std::string>{
                             "catalog C:\\PIC for C:\\PIC",
                             "catalog C:\\PIC\\ for C:\\PIC\\*.bmp",
                             "catalog D:\\CAT\\ for D:\\CAT\\_Thumbnl.TVX",
                             "load C:\\a.bmp depth 1",
                             "load C:\\x.xyz depth 1",
                             "report 2 C:\\x.xyz",
                         }));
  EXPECT_EQ(LoadDepth, 0);
}

TEST_F(OpenNowTest, AWildcardInsideAnArchiveIsPartOfAMemberName) {
  // A wildcard name opens a catalog when its directory part is a real directory, so a.zip is left
  // out of this set on purpose. The entries show the forms asked for: C:\PIC without its last
  // backslash, the root with it, and a bare drive.
  host.Directories = {"C:\\PIC", "C:\\", "D:"};
  for (const char* n : {"C:\\PIC\\a.zip\\x*y.bmp", "C:\\PIC\\a.zip\\sub\\what?.bmp", "C:\\PIC\\*.bmp",
                        "C:\\*.bmp", "D:*.bmp", "*.bmp", "C:\\PIC\\a.zip\\"})
    OpenNow(n);
  EXPECT_EQ(host.Events, (std::vector<std::string>{
                             "load C:\\PIC\\a.zip\\x*y.bmp depth 1",
                             "load C:\\PIC\\a.zip\\sub\\what?.bmp depth 1",
                             "catalog C:\\PIC\\ for C:\\PIC\\*.bmp",
                             "catalog C:\\ for C:\\*.bmp",
                             "catalog D: for D:*.bmp",
                             "catalog  for *.bmp",
                             "catalog C:\\PIC\\a.zip\\ for C:\\PIC\\a.zip\\",
                         }));
}

TEST_F(OpenNowTest, AnEmptyNameOpensNothing) {
  // What an empty poke or a line of only control characters hands over, at once or after a load.
  host.DuringLoad = [] { OpenNow(""); };
  OpenNow("");
  OpenNow("\t@");
  OpenByName("", 0);
  OpenNow("a.bmp");
  // The empty names opened nothing before the load, and the one handed over during it added no
  // event afterwards.
  EXPECT_EQ(host.Events, (std::vector<std::string>{"load a.bmp depth 1"}));
  EXPECT_TRUE(PendingOpens.Empty());
}

TEST_F(OpenNowTest, NamesArrivingDuringALoadWaitAndFollowInOrder) {
  host.DuringLoad = [] {
    // A drop and a DDE poke while the first file loads; a null name is refused.
    EXPECT_EQ(OpenNow("b.bmp"), 0);
    EXPECT_EQ(OpenNow("c.bmp"), 0);
    EXPECT_EQ(OpenNow(nullptr), -1);
  };
  host.Errors = {{"b.bmp", BrokenFile}};
  EXPECT_EQ(OpenNow("a.bmp"), 0);
  // Each waiting name loads at depth 1, not inside the first load. The failure of b.bmp is
  // reported under its own name, does not stop c.bmp, and leaves the first call's result at 0.
  EXPECT_EQ(host.Events, (std::vector<std::string>{"load a.bmp depth 1", "load b.bmp depth 1",
                                                   "report 3 b.bmp", "load c.bmp depth 1"}));
  EXPECT_TRUE(PendingOpens.Empty());
  EXPECT_EQ(LoadDepth, 0);
}

TEST_F(OpenNowTest, HeldQueueCollectsNamesUntilReleased) {
  // HoldQueue returns the depth before it raised it, so holds can nest and need as many releases.
  EXPECT_EQ(HoldQueue(), 0);
  EXPECT_EQ(HoldQueue(), 1);
  OpenByName("a.bmp", 0);
  OpenByName("b.bmp", 0);
  EXPECT_TRUE(host.Events.empty());
  ReleaseQueue();
  EXPECT_TRUE(host.Events.empty());  // still held once
  ReleaseQueue();                     // the last release drains what waited
  EXPECT_EQ(host.Events, (std::vector<std::string>{"load a.bmp depth 1", "load b.bmp depth 1"}));
  ReleaseQueue();  // an extra release does not make the count negative
  EXPECT_EQ(LoadDepth, 0);
}

TEST_F(OpenNowTest, NameThatCannotBeKeptIsReported) {
  // Set by hand so that the names have to wait. The first allocation then fails, which loses the
  // first name and reports it with code 4, while the second is kept.
  LoadDepth = 1;
  hostmem::FailAllocAt(1);
  OpenNow("lost.bmp");
  OpenNow("kept.bmp");
  LoadDepth = 0;
  // Setting LoadDepth directly drains nothing. This call does, since even a refused null name lets
  // the waiting ones be opened.
  OpenNow(nullptr);
  EXPECT_EQ(host.Events, (std::vector<std::string>{"report 4 lost.bmp", "load kept.bmp depth 1"}));
}

TEST(PendingOpens, FirstInFirstOutAndFreesItsCopies) {
  int before = hostmem::LiveBlocks();
  {
    TPendingOpens fifo;
    // The list keeps the text whole, including the tab and what follows; cutting at a control
    // character is not its job.
    std::string name = "caf\xe9\t@";
    ASSERT_TRUE(fifo.Push(name.c_str()));
    ASSERT_TRUE(fifo.Push("second"));
    ASSERT_TRUE(fifo.Push("third"));
    name[0] = 'X';  // the list holds its own copy
    std::string out;
    ASSERT_TRUE(fifo.Pop(out));
    EXPECT_EQ(out, "caf\xe9\t@");
    ASSERT_TRUE(fifo.Pop(out));
    EXPECT_EQ(out, "second");
    // Two of three names are taken out, and the one still waiting accounts for the single extra
    // block.
    EXPECT_EQ(hostmem::LiveBlocks(), before + 1);
  }
  EXPECT_EQ(hostmem::LiveBlocks(), before);  // what was left is freed with the list
}

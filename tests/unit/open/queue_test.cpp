#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "OpenCore.h"
#include "QueueCore.h"
#include "fake_list.h"

namespace {
// The queue's window: visibility, the posted run requests and the button states.
class TFakeQueueWindow : public TQueueHost {
 public:
  bool IsHidden() override { return Hidden; }
  void ShowQuietly() override {
    Hidden = false;
    ++Shows;
  }
  void Hide() override { Hidden = true; }
  void PostRun() override { ++RunsPosted; }
  void LetMessagesThrough() override {
    ++Pumps;
    if (BetweenNames) BetweenNames();
  }
  void ShowRunning(bool running) override { StartText = running ? "STOP" : "START"; }
  void EnableStep(bool on) override { StepEnabled = on; }
  void ShowSelection(bool selected) override {
    CancelText = selected ? "CANCEL" : "CANCEL ALL";
    FirstEnabled = selected;
  }

  bool Hidden = true;
  int Shows = 0;
  int RunsPosted = 0;
  int Pumps = 0;
  std::function<void()> BetweenNames;
  std::string StartText = "STOP", CancelText = "CANCEL ALL";
  bool StepEnabled = false, FirstEnabled = false;
};

// Opens by recording; a load may run something meanwhile, as message pumping does.
class TOpenRecorder : public TOpenHost {
 public:
  bool IsDirectory(const char*) override { return false; }
  void OpenCatalog(const char*, const char* name) override { Opened.push_back(std::string("catalog ") + name); }
  int LoadAndShow(const char* name) override {
    Opened.push_back(name);
    if (DuringLoad) {
      // The callback is copied and cleared before it is called, so a load nested inside it can't
      // start it again and the running function isn't destroyed under itself.
      auto f = DuringLoad;
      DuringLoad = nullptr;
      f();
    }
    return 0;
  }
  void Report(int, const char*) override {}
  std::string CatalogFileName() override { return "_thumbnl.tvx"; }
  std::vector<std::string> Opened;
  std::function<void()> DuringLoad;
};

class QueueTest : public ::testing::Test {
 protected:
  // These globals outlive a single test, so a depth or pending name left by one test would hold up
  // or add opens in the next.
  void SetUp() override {
    LoadDepth = 0;
    PendingOpens.Clear();
    SetOpenHost(&opener);
    SetLoadQueue(&queue);
  }
  // Runs before the fixture's members are destroyed, so the global pointers never refer to a dead
  // queue or opener.
  void TearDown() override {
    SetLoadQueue(nullptr);
    SetOpenHost(nullptr);
  }
  // What the message loop does with the posted run requests.
  void RunPosted() {
    while (window.RunsPosted > 0) {
      // The count drops before Run, so a request posted by Run itself, or by a callback during a
      // load, is still served by this loop or by a nested one.
      --window.RunsPosted;
      queue.Run();
    }
  }
  // AfterCommand follows each command; the expectations on button texts and enabled states are
  // checked after this pair, not after the bare command.
  void Command(void (TLoadQueue::*cmd)()) {
    (queue.*cmd)();
    queue.AfterCommand();
  }
  TFakeList list;
  TFakeQueueWindow window;
  TOpenRecorder opener;
  // Declared after the list and window it is built from, so they are constructed before it and
  // destroyed after it.
  TLoadQueue queue{list, window};
};
}  // namespace

TEST_F(QueueTest, OneNameOpensWithoutShowingTheWindow) {
  OpenByName("a.bmp", 0);
  EXPECT_TRUE(opener.Opened.empty());  // queued until the loop runs it
  RunPosted();
  EXPECT_EQ(opener.Opened, std::vector<std::string>{"a.bmp"});
  EXPECT_EQ(window.Shows, 0);
  EXPECT_TRUE(window.Hidden);
}

TEST_F(QueueTest, SeveralNamesShowTheWindowUntilDone) {
  OpenByName("a.bmp", 0);
  OpenByName("b.bmp", 0);
  OpenByName("c.bmp", 1);  // first: to the head
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"c.bmp", "a.bmp", "b.bmp"}));
  opener.DuringLoad = [&] {
    EXPECT_FALSE(window.Hidden);
    // A request while loading: the re-entered run only shows the window.
    OpenByName("d.bmp", 0);
    RunPosted();
    // Only c.bmp is recorded at this point; a nested run that opened the next name would have made
    // it two.
    EXPECT_EQ(opener.Opened.size(), 1u);
  };
  RunPosted();
  EXPECT_EQ(opener.Opened, (std::vector<std::string>{"c.bmp", "a.bmp", "b.bmp", "d.bmp"}));
  // Still one, although the nested run also met a busy queue: a window that is already visible
  // isn't shown a second time.
  EXPECT_EQ(window.Shows, 1);
  EXPECT_TRUE(window.Hidden);
  EXPECT_EQ(list.Count(), 0);
}

TEST_F(QueueTest, MessagesGoThroughBetweenNamesWithOpensHeld) {
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) OpenByName(n, 0);
  std::vector<std::string> seen;
  window.BetweenNames = [&] {
    // What a message handled here may do: the program cannot end (a load counts as running),
    // a direct open waits for the queue, a new name and a re-entered run change nothing yet.
    EXPECT_NE(LoadDepth, 0);
    seen.push_back(opener.Opened.back());
    if (seen.size() == 1) {
      OpenNow("direct.bmp");
      OpenByName("poked.bmp", 0);
      queue.Run();
      EXPECT_EQ(opener.Opened, std::vector<std::string>{"a.bmp"});
    }
  };
  RunPosted();
  EXPECT_EQ(opener.Opened, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "poked.bmp", "direct.bmp"}));
  // Between every two names, not after the last one.
  EXPECT_EQ(seen, (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "poked.bmp"}));
  EXPECT_EQ(LoadDepth, 0);
  EXPECT_TRUE(window.Hidden);

  // Stop or Cancel all pressed between two names ends the run there.
  for (const char* n : {"d.bmp", "e.bmp", "f.bmp"}) OpenByName(n, 0);
  window.BetweenNames = [&] { Command(&TLoadQueue::StartStop); };
  RunPosted();
  EXPECT_EQ(opener.Opened.back(), "d.bmp");
  EXPECT_EQ(list.Count(), 2);
  EXPECT_FALSE(window.Hidden);
  window.BetweenNames = [&] { Command(&TLoadQueue::CancelItems); };
  Command(&TLoadQueue::StartStop);
  RunPosted();
  EXPECT_EQ(opener.Opened.back(), "e.bmp");
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(window.Hidden);
  EXPECT_EQ(LoadDepth, 0);
}

TEST_F(QueueTest, WhileAnOpenRunsTheQueueOnlyShowsItself) {
  LoadDepth = 1;  // an open or a preview is in progress
  OpenByName("a.bmp", 0);
  RunPosted();
  EXPECT_TRUE(opener.Opened.empty());
  EXPECT_FALSE(window.Hidden);
  LoadDepth = 0;
  // The refused run used up the posted request, so lowering LoadDepth alone would leave RunPosted
  // with nothing to do. A null name adds no line but posts a new run.
  OpenByName(nullptr, 0);  // what ReleaseQueue does
  RunPosted();
  EXPECT_EQ(opener.Opened, std::vector<std::string>{"a.bmp"});
}

TEST_F(QueueTest, StoppedQueueCollectsAndStepOpensSelectedOrFirst) {
  Command(&TLoadQueue::StartStop);
  EXPECT_EQ(window.StartText, "START");
  for (const char* n : {"a.bmp", "b.bmp", "c.bmp"}) OpenByName(n, 0);
  RunPosted();
  EXPECT_TRUE(opener.Opened.empty());
  EXPECT_FALSE(window.Hidden);
  EXPECT_EQ(list.Count(), 3);

  // Row 1 is b.bmp. Opening it leaves a.bmp and c.bmp with no selection, so the next step falls
  // back to row 0, a.bmp.
  list.Select(1);
  Command(&TLoadQueue::Step);
  EXPECT_EQ(opener.Opened, std::vector<std::string>{"b.bmp"});
  EXPECT_TRUE(window.StepEnabled);  // the buttons follow the stopped state
  Command(&TLoadQueue::Step);       // nothing selected now: the first
  EXPECT_EQ(opener.Opened, (std::vector<std::string>{"b.bmp", "a.bmp"}));
  EXPECT_EQ(list.Lines, std::vector<std::string>{"c.bmp"});
  EXPECT_EQ(window.RunsPosted, 0);  // stopped: a step runs nothing more

  // No request is outstanding here, so c.bmp can open only if restarting posts a run itself.
  Command(&TLoadQueue::StartStop);  // running again: the rest opens
  EXPECT_EQ(window.StartText, "STOP");
  EXPECT_FALSE(window.StepEnabled);
  RunPosted();
  EXPECT_EQ(opener.Opened.back(), "c.bmp");
  EXPECT_TRUE(window.Hidden);
}

TEST_F(QueueTest, StepDuringAHeldQueueIsNotForgotten) {
  Command(&TLoadQueue::StartStop);
  OpenByName("a.bmp", 0);
  RunPosted();
  HoldQueue();  // a preview runs
  Command(&TLoadQueue::Step);
  EXPECT_TRUE(opener.Opened.empty());
  ReleaseQueue();
  RunPosted();
  Command(&TLoadQueue::StartStop);
  RunPosted();
  // Checked only after the restart, so this fixes that a.bmp opens exactly once, not which of the
  // two runs opens it.
  EXPECT_EQ(opener.Opened, std::vector<std::string>{"a.bmp"});
  EXPECT_TRUE(PendingOpens.Empty());
}

TEST_F(QueueTest, StepStopsAtAnEmptyOrUnreadableName) {
  Command(&TLoadQueue::StartStop);
  // Filled directly rather than through OpenByName, so no run is posted. With nothing selected the
  // step meets the empty row 0 and must not go on to b.bmp.
  list.Lines = {"", "b.bmp"};
  Command(&TLoadQueue::Step);
  EXPECT_TRUE(opener.Opened.empty());
  EXPECT_EQ(list.Count(), 2);
  list.Unreadable = 1;
  list.Select(1);
  Command(&TLoadQueue::Step);
  EXPECT_TRUE(opener.Opened.empty());
  EXPECT_EQ(list.Count(), 2);
}

TEST_F(QueueTest, FirstMovesTheSelectedNameToTheTop) {
  Command(&TLoadQueue::StartStop);
  list.Lines = {"a.bmp", "b.bmp", "c.bmp"};
  list.Select(1);
  Command(&TLoadQueue::First);
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
  EXPECT_EQ(list.Selected(), 0);  // it stays selected where it went
  EXPECT_EQ(window.CancelText, "CANCEL");
  EXPECT_TRUE(window.FirstEnabled);
  Command(&TLoadQueue::First);  // already first: nothing moves
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
  // Row 2 is now c.bmp. If the move deleted the row and then failed to insert it without putting
  // it back, only two names would remain.
  list.Select(2);
  list.FailInsert = true;  // a failed move loses nothing
  Command(&TLoadQueue::First);
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"b.bmp", "a.bmp", "c.bmp"}));
}

TEST_F(QueueTest, CancelRemovesTheSelectedOrEverything) {
  Command(&TLoadQueue::StartStop);
  list.Lines = {"a.bmp", "b.bmp", "c.bmp"};
  // Lines set directly don't show the window, so it is made visible here; otherwise the later
  // check that it is hidden would prove nothing.
  window.Hidden = false;
  list.Select(2);
  Command(&TLoadQueue::CancelItems);
  EXPECT_EQ(list.Lines, (std::vector<std::string>{"a.bmp", "b.bmp"}));
  EXPECT_EQ(window.CancelText, "CANCEL ALL");  // no selection left
  EXPECT_FALSE(window.FirstEnabled);
  EXPECT_FALSE(window.Hidden);
  Command(&TLoadQueue::CancelItems);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_TRUE(window.Hidden);  // nothing waits: the window goes
  EXPECT_TRUE(opener.Opened.empty());
}

TEST_F(QueueTest, AddedNamesWidenTheScrollWidth) {
  Command(&TLoadQueue::StartStop);
  OpenByName("C:\\a very long directory name\\picture.bmp", 0);
  OpenByName("b.bmp", 0);
  // The long path has 41 characters, giving 7 * 41 + 6 = 293. The 5-character b.bmp needs less, so
  // it adds no second extent.
  EXPECT_EQ(list.Extents, std::vector<int>{7 * 41 + 6});
}

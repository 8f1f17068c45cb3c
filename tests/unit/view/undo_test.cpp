// The undo history: recording, walking back and forth, the steps' own undo and redo, joins that
// give both pictures back exactly, and the Edit items' texts in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UndoSteps.h"
#include "dibpic.h"
#include "fake_view.h"
#include "rc_parse.h"
#include "resource.h"

namespace {
// Gives each position a value computed from x and y, so moved pixels show up in a comparison. One
// step in x adds 5 and one in y adds 11 before the multiplication; at (0, 0) the result is 3 *
// 0x030107 = 0x090315.
uint32_t Pattern(int x, int y) { return static_cast<uint32_t>(x * 5 + y * 11 + 3) * 0x030107u; }

// A step that records its calls and answers with a given result.
struct Recorder : UndoNOP {
  // The log is held by reference and must outlive the step, because the destructor still writes to
  // it.
  Recorder(std::vector<std::string>& log, std::string name, int result = 0)
      : log(log), name(std::move(name)), result(result) {}
  // Makes deletions visible: a "~name" entry shows which step the history dropped and when.
  ~Recorder() override { log.push_back("~" + name); }
  int Undo(TOXFile*) override {
    log.push_back("undo " + name);
    return result;
  }
  int Redo(TOXFile*) override {
    log.push_back("redo " + name);
    return result;
  }
  std::vector<std::string>& log;
  std::string name;
  // 0 means success. Undo and Redo both return it, and a test may change it after recording so
  // that only a later call fails.
  int result;
};

// Names the step that undoChain points to, the last one done. A step that is not a Recorder is the
// sentinel in front of the first recorded one; with no chain at all the cast also gives null, so
// the pointer itself is tested next.
std::string Current(const TOXFile& f) {
  const Recorder* r = dynamic_cast<const Recorder*>(f.undoChain);
  return r ? r->name : f.undoChain ? "sentinel" : "none";
}

// All rows work on one history, so each starts from the state the row before it left and their
// order matters.
TEST(UndoHistory, WalksBackAndForthAndDropsTheRedoTail) {
  std::vector<std::string> log;
  TOXFile f(nullptr);
  struct Step {
    const char* action;  // "record X", "undo", "redo", "clear"
    const char* current;
    std::vector<std::string> log;
  } steps[] = {
      {"undo", "none", {}},
      {"redo", "none", {}},
      {"record a", "a", {}},
      {"redo", "a", {}},  // at the end
      {"record b", "b", {}},
      {"undo", "a", {"undo b"}},
      {"undo", "sentinel", {"undo a"}},
      {"undo", "sentinel", {}},  // only the sentinel is current
      {"redo", "a", {"redo a"}},
      {"record c", "c", {"~b"}},  // b could have been redone: it goes
      {"redo", "c", {}},
      {"undo", "a", {"undo c"}},
      {"record fails", "fails", {"~c"}},
      {"undo", "fails", {"undo fails"}},  // a failed undo stays where it was
      {"clear", "none", {"~a", "~fails"}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    // Cleared for each row, so that s.log lists only the calls and deletions this one action
    // causes.
    log.clear();
    std::string a = s.action;
    // Rows that record reach the last branch, where substr(7) cuts off "record ". The step named
    // "fails" gets result 5, yet RecordStep still returns 0, because recording runs neither Undo
    // nor Redo.
    if (a == "undo") UndoStep(&f);
    else if (a == "redo") RedoStep(&f);
    else if (a == "clear") ClearHistory(&f);
    else EXPECT_EQ(RecordStep(&f, new Recorder(log, a.substr(7), a == "record fails" ? 5 : 0)), 0);
    EXPECT_EQ(Current(f), s.current);
    EXPECT_EQ(log, s.log);
  }
}

TEST(UndoHistory, AFailedRedoStaysBefore) {
  // Declared before f and so destroyed after it; a step deleted together with f could still write
  // its entry.
  std::vector<std::string> log;
  TOXFile f(nullptr);
  RecordStep(&f, new Recorder(log, "a"));
  RecordStep(&f, new Recorder(log, "bad", 8));
  UndoStep(&f);  // fails: bad stays current
  EXPECT_EQ(Current(f), "bad");
  ClearHistory(&f);
  RecordStep(&f, new Recorder(log, "a"));
  UndoStep(&f);
  // After the undo the sentinel is current and "a" is its next step. The result changes only now,
  // so the undo has succeeded and just the redo fails.
  static_cast<Recorder*>(f.undoChain->next)->result = 8;
  RedoStep(&f);
  EXPECT_EQ(Current(f), "sentinel");
}

// Turns 0, 3, 6 and 9 go left and the other six go right, which leaves the picture upside down.
// Getting the original bytes back therefore needs the undo steps to do real work. The 7 x 3 size
// makes each turn swap unequal sides.
TEST(UndoHistory, TenTurnsAllUndo) {
  for (int depth : {4, 8, 24}) {
    TOXFile f(nullptr);
    dibpic::Fill(f, dibpic::Make(7, 3, depth, Pattern));
    const std::vector<BYTE> original = dibpic::Bytes(f);
    for (int i = 0; i < 10; ++i) {
      ASSERT_EQ(i % 3 ? f.RotateRight() : f.RotateLeft(), 0);
      // The picture is turned first and the step recorded afterwards, since RecordStep does not
      // carry out the operation. The cast gives both branches of the conditional a common pointer
      // type.
      RecordStep(&f, i % 3 ? static_cast<UndoNOP*>(new UndoCW) : new UndoCCW);
    }
    for (int i = 0; i < 10; ++i) UndoStep(&f);
    EXPECT_EQ(dibpic::Bytes(f), original) << depth;
    // The sentinel is not offered as a step, so a fully undone history answers null.
    EXPECT_EQ(StepToUndo(&f), nullptr);
    for (int i = 0; i < 10; ++i) RedoStep(&f);
    for (int i = 0; i < 10; ++i) UndoStep(&f);
    EXPECT_EQ(dibpic::Bytes(f), original) << depth;
  }
}

// Recording the turn after the mirror was undone deletes the mirror step, so the turn follows the
// flip directly in the chain.
TEST(UndoHistory, FlipMirrorUndoRotateDropsTheMirror) {
  TOXFile f(nullptr);
  dibpic::Fill(f, dibpic::Make(6, 4, 8, Pattern));
  f.Flip();
  RecordStep(&f, new UndoFlip);
  f.Mirror();
  RecordStep(&f, new UndoMirror);
  UndoStep(&f);
  f.RotateRight();
  RecordStep(&f, new UndoCW);
  ASSERT_NE(StepToUndo(&f), nullptr);
  EXPECT_EQ(StepToUndo(&f)->NameId(), IDS_STEP_CW);
  EXPECT_EQ(StepToUndo(&f)->previous->NameId(), IDS_STEP_FLIP);
  EXPECT_EQ(StepToRedo(&f), nullptr);
  // What is left to undo gives back the flipped, unmirrored, unturned picture and then the start.
  UndoStep(&f);
  // A flip reverses the rows: with 4 rows, row y shows what row 3 - y held.
  EXPECT_EQ(dibpic::Read(f), dibpic::Make(6, 4, 8, [](int x, int y) { return Pattern(x, 3 - y); }));
  UndoStep(&f);
  EXPECT_EQ(dibpic::Read(f), dibpic::Make(6, 4, 8, Pattern));
}

// Calls each step directly, without a history. Redo comes first because it performs the operation
// on the untouched picture; Undo must then restore it, and a second Redo must give the same bytes
// as the first.
TEST(UndoHistory, StepsUndoAndRedoTheirOperation) {
  struct Case {
    const char* name;
    // Makes a fresh step for the case. No history takes it over, so the test deletes it itself.
    UndoNOP* (*make)();
    int nameId;
  } cases[] = {
      {"flip", [] { return static_cast<UndoNOP*>(new UndoFlip); }, IDS_STEP_FLIP},
      {"mirror", [] { return static_cast<UndoNOP*>(new UndoMirror); }, IDS_STEP_MIRROR},
      {"cw", [] { return static_cast<UndoNOP*>(new UndoCW); }, IDS_STEP_CW},
      {"ccw", [] { return static_cast<UndoNOP*>(new UndoCCW); }, IDS_STEP_CCW},
      {"aspect", [] { return static_cast<UndoNOP*>(new UndoAspect(0x0101, 0x0201)); }, IDS_STEP_ASPECT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOXFile f(nullptr);
    dibpic::Fill(f, dibpic::Make(5, 3, 24, Pattern));
    const std::vector<BYTE> before = dibpic::Bytes(f);
    UndoNOP* step = c.make();
    EXPECT_EQ(step->NameId(), c.nameId);
    ASSERT_EQ(step->Redo(&f), 0);
    const std::vector<BYTE> done = dibpic::Bytes(f);
    if (c.nameId != IDS_STEP_ASPECT) EXPECT_NE(done, before);
    ASSERT_EQ(step->Undo(&f), 0);
    EXPECT_EQ(dibpic::Bytes(f), before);
    // Holds for every row: the filled picture has the pair 0x0101, and undoing UndoAspect(0x0101,
    // 0x0201) puts its first argument back.
    EXPECT_EQ(f.aspect, 0x0101);
    ASSERT_EQ(step->Redo(&f), 0);
    EXPECT_EQ(dibpic::Bytes(f), done);
    if (c.nameId == IDS_STEP_ASPECT) EXPECT_EQ(f.aspect, 0x0201);
    delete step;
  }
}

// B joined to A, undone and redone: each picture comes back byte for byte, with its own name,
// header, text and aspect pair.
TEST(UndoHistory, JoinUndoGivesBothPicturesBackExactly) {
  // Names longer than 79 bytes come back whole too.
  const std::string longDir = "C:\\Users\\name\\OneDrive - Company\\Pictures\\2026\\Summer holiday at the lake\\";
  struct Case {
    int wa, ha, wb, hb, depth;
    bool side;
    std::string dir;
  } cases[] = {{640, 480, 320, 200, 24, true, "C:\\p\\"}, {5, 3, 4, 6, 4, true, "C:\\p\\"},
               {7, 2, 3, 5, 8, false, "C:\\p\\"}, {13, 3, 9, 2, 1, false, "C:\\p\\"}, {5, 3, 4, 6, 24, true, longDir}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wa << "x" << c.ha << " + " << c.wb << "x" << c.hb << " at " << c.depth);
    fakeview::Scope views;
    TOXFile* a = new TOXFile((c.dir + "pic_1.bmp").c_str(), 0, nullptr);
    TOXFile* b = new TOXFile((c.dir + "pic_2.bmp").c_str(), 0, nullptr);
    a->MakeView();
    b->MakeView();
    dibpic::Fill(*a, dibpic::Make(c.wa, c.ha, c.depth, Pattern));
    // Swapped coordinates give B the value 11x + 5y + 8 before scaling, which never equals A's 5x
    // + 11y + 3 at the same position, so mixed-up pictures are noticed.
    dibpic::Fill(*b, dibpic::Make(c.wb, c.hb, c.depth, [](int x, int y) { return Pattern(y + 1, x); }));
    b->aspect = 0x0203;
    // Six bytes hold "notes" and its closing zero.
    b->hText = GlobalAlloc(GHND, 6);
    std::strcpy(static_cast<char*>(GlobalLock(b->hText)), "notes");
    GlobalUnlock(b->hText);
    // Copied before the join, which changes A and closes B.
    const std::vector<BYTE> bytesA = dibpic::Bytes(*a), bytesB = dibpic::Bytes(*b);

    ASSERT_EQ(JoinPictures(a, b, c.side), 0);
    // Handles what the join has posted; the list of open pictures is compared only after this.
    fakeview::RunPosted();
    ASSERT_EQ(fakeview::OpenPictures(), std::vector<TOXFile*>{a});  // B is gone
    EXPECT_EQ(std::string(a->Title()), c.dir + "pic");
    // Side by side the widths add up and the larger height counts: 640 x 480 with 320 x 200 gives
    // 960 x 480. Stacked it is the other way round: 7 x 2 with 3 x 5 gives 7 x 7.
    const int w = c.side ? c.wa + c.wb : std::max(c.wa, c.wb), h = c.side ? std::max(c.ha, c.hb) : c.ha + c.hb;
    EXPECT_EQ(a->origWidth(), w);
    EXPECT_EQ(a->origHeight(), h);
    ASSERT_NE(StepToUndo(a), nullptr);
    EXPECT_EQ(StepToUndo(a)->NameId(), IDS_STEP_CONCATE);
    const std::vector<BYTE> joined = dibpic::Bytes(*a);

    UndoStep(a);
    ASSERT_EQ(fakeview::OpenPictures().size(), 2u);
    // B comes back as the second open picture and is taken from the list, because b must not be
    // used once the join has closed its picture.
    TOXFile* back = fakeview::OpenPictures()[1];
    EXPECT_EQ(std::string(a->Title()), c.dir + "pic_1.bmp");
    EXPECT_EQ(std::string(back->Title()), c.dir + "pic_2.bmp");
    EXPECT_EQ(dibpic::Bytes(*a), bytesA);
    EXPECT_EQ(dibpic::Bytes(*back), bytesB);
    EXPECT_EQ(back->aspect, 0x0203);
    ASSERT_NE(back->hText, nullptr);
    EXPECT_STREQ(static_cast<const char*>(GlobalLock(back->hText)), "notes");
    GlobalUnlock(back->hText);
    EXPECT_GE(fakeview::ViewOf(back)->shows, 1);

    // The redo has to close the picture the undo brought back, and the undo after it must restore
    // B a second time.
    RedoStep(a);
    fakeview::RunPosted();
    EXPECT_EQ(fakeview::OpenPictures(), std::vector<TOXFile*>{a});
    EXPECT_EQ(dibpic::Bytes(*a), joined);
    EXPECT_EQ(StepToRedo(a), nullptr);
    UndoStep(a);
    ASSERT_EQ(fakeview::OpenPictures().size(), 2u);
    EXPECT_EQ(dibpic::Bytes(*fakeview::OpenPictures()[1]), bytesB);
  }
}

// Here both parts are one picture, so 5 + 5 columns give 10, nothing is closed, and the undo must
// not open a second picture.
TEST(UndoHistory, JoinWithItselfUndoesWithoutASecondPicture) {
  fakeview::Scope views;
  TOXFile* a = new TOXFile("a.bmp", 0, nullptr);
  a->MakeView();
  dibpic::Fill(*a, dibpic::Make(5, 3, 8, Pattern));
  const std::vector<BYTE> before = dibpic::Bytes(*a);
  ASSERT_EQ(JoinPictures(a, a, true), 0);
  EXPECT_EQ(a->origWidth(), 10);
  UndoStep(a);
  EXPECT_EQ(fakeview::OpenPictures(), std::vector<TOXFile*>{a});
  EXPECT_EQ(dibpic::Bytes(*a), before);
  RedoStep(a);
  EXPECT_EQ(a->origWidth(), 10);
}

// The redo needs the B that the undo reopened. With that picture deleted, A must keep its bytes
// and the step must stay in the redo part of the history.
TEST(UndoHistory, RedoOfAJoinWhoseSecondPictureClosedChangesNothing) {
  fakeview::Scope views;
  TOXFile* a = new TOXFile("a.bmp", 0, nullptr);
  TOXFile* b = new TOXFile("b.bmp", 0, nullptr);
  a->MakeView();
  b->MakeView();
  dibpic::Fill(*a, dibpic::Make(5, 3, 8, Pattern));
  dibpic::Fill(*b, dibpic::Make(2, 3, 8, Pattern));
  ASSERT_EQ(JoinPictures(a, b, true), 0);
  fakeview::RunPosted();
  UndoStep(a);
  ASSERT_EQ(fakeview::OpenPictures().size(), 2u);
  delete fakeview::OpenPictures()[1];  // the user closed B meanwhile
  const std::vector<BYTE> before = dibpic::Bytes(*a);
  RedoStep(a);
  EXPECT_EQ(dibpic::Bytes(*a), before);
  EXPECT_NE(StepToRedo(a), nullptr);  // still waiting to be redone
}

// The Edit popup's texts, from the program's own string table.
TEST(UndoHistory, EditItemTextsInBothLanguages) {
  // Static, so the file is parsed once and the lambda below can use the script without capturing
  // it.
  static rc::Script script = [] {
    rc::Script s;
    rc::ParseFile(TOVIX_RES_DIR "/strings.rc", rc::ReadDefines(TOVIX_RES_DIR "/resource.h"), &s);
    return s;
  }();
  // Answers 0 for an unknown id. Otherwise snprintf cuts the text to the buffer, and the length
  // returned is that of the text as stored.
  TextSource source = [](unsigned id, char* buf, int size) {
    auto it = script.strings.find(static_cast<long>(id));
    if (it == script.strings.end()) return 0;
    std::snprintf(buf, static_cast<size_t>(size), "%s", it->second.c_str());
    return static_cast<int>(std::strlen(buf));
  };
  struct Case {
    bool japanese;
    // Played from left to right on a new picture. "rfu" turns, flips and undoes the flip, so undo
    // names the turn and redo the flip. In "fmur" the turn drops the undone mirror, so redo has no
    // name.
    const char* actions;  // f flip, m mirror, r rotate CW, u undo
    const char *undo, *redo;
    bool canUndo, canRedo;
  } cases[] = {
      {false, "", "Undo \tAlt+BS", "Redo\tAlt+Shift+BS", false, false},
      {false, "fu", "Undo \tAlt+BS", "Redo Flip\tAlt+Shift+BS", false, true},
      {false, "fmur", "Undo ClockWise\tAlt+BS", "Redo\tAlt+Shift+BS", true, false},
      {false, "fm", "Undo Mirror\tAlt+BS", "Redo\tAlt+Shift+BS", true, false},
      {true, "", "取り消し\tAlt+BS", "やり直し\tAlt+Shift+BS", false, false},
      {true, "f", "上下反転の取り消し\tAlt+BS", "やり直し\tAlt+Shift+BS", true, false},
      {true, "fu", "取り消し\tAlt+BS", "上下反転のやり直し\tAlt+Shift+BS", false, true},
      {true, "rfu", "時計回り回転の取り消し\tAlt+BS", "上下反転のやり直し\tAlt+Shift+BS", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.actions << (c.japanese ? " (Japanese)" : ""));
    TOXFile f(nullptr);
    dibpic::Fill(f, dibpic::Make(4, 4, 8, Pattern));
    for (const char* a = c.actions; *a; ++a) {
      // The comma keeps the change and its recording under one if, with the change first.
      if (*a == 'f') f.Flip(), RecordStep(&f, new UndoFlip);
      if (*a == 'm') f.Mirror(), RecordStep(&f, new UndoMirror);
      if (*a == 'r') f.RotateRight(), RecordStep(&f, new UndoCW);
      if (*a == 'u') UndoStep(&f);
    }
    TEditItems items = EditItemTexts(&f, source, c.japanese);
    EXPECT_EQ(items.undo, c.undo);
    EXPECT_EQ(items.redo, c.redo);
    EXPECT_EQ(items.canUndo, c.canUndo);
    EXPECT_EQ(items.canRedo, c.canRedo);
  }
}
}  // namespace

/*
 * Checks how settings travel through the setting dialog's buffer and back. FillSettingBuffer turns
 * a TSettings into button states and typed text; a test edits that buffer, and ApplySettingBuffer
 * stores what differs, writes it to the profile and tells the windows through TSettingEffects.
 * MemProfile and FakeEffects record both outputs, so a test can check the keys written as well as
 * the order of the calls. The toolbar's mode and type are the exception: they are written even
 * when nothing changed.
 */
#include "SettingCore.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "resource.h"
#include "mem_profile.h"

namespace {
// A profile that keeps every key and the order of the writes.

// What the windows were told, in order, with the toolbar mode each call saw.
class FakeEffects : public TSettingEffects {
 public:
  // Keeps a reference, so the settings given here must outlive this object and must be the ones
  // that ApplySettingBuffer changes.
  explicit FakeEffects(const TSettings& s) : Seen(s) {}
  std::vector<std::string> calls;
  bool ctl3dWorks = true;
  // The value is read at the moment of the call, which shows whether the setting was stored first:
  // a change from 1 to 3 gives "menubar 3" only if it was.
  void MenuBarChanged() override { calls.push_back("menubar " + std::to_string(Seen.DisplayMenuBar)); }
  void CommonMenuBar(bool on) override { calls.push_back(on ? "common on" : "common off"); }
  void QueueTopMost(bool on) override { calls.push_back(on ? "queue top" : "queue behind"); }
  // The answer decides what is stored: after false the setting ends as 0 although the buffer asked
  // for 1.
  bool UseCtl3d(bool on) override {
    calls.push_back(on ? "ctl3d on" : "ctl3d off");
    return ctl3dWorks;
  }
  void ColumnChanged() override { calls.push_back("column " + std::to_string(Seen.BrowserColumn)); }
  void DestroyToolbars() override { calls.push_back("destroy toolbars, mode " + std::to_string(Seen.ToolBarMode)); }
  void CreateToolbar() override { calls.push_back("create toolbar, mode " + std::to_string(Seen.ToolBarMode)); }

 private:
  const TSettings& Seen;
};

// The profile is empty, so each Read fails and the start values remain; the extensions and the
// editor are the ones passed in here.
TSettings Defaults() {
  MemProfile none;
  TSettings s;
  ReadStartSettings(none, true, "DOC;TXT;HED;Q4D", "notepad.exe", s);
  return s;
}

// Applies the buffer to a copy of the defaults; the profile and the effects for inspection.
struct Applied {
  // Declared before fx, since members are initialised in this order and fx binds to s.
  TSettings s = Defaults();
  MemProfile p;
  FakeEffects fx{s};
  explicit Applied(const SettingTrBuf& b, bool ctl3dWorks = true) {
    fx.ctl3dWorks = ctl3dWorks;
    ApplySettingBuffer(b, s, p, fx);
  }
};

void Check(uint16_t* group, int n, int which) {
  for (int i = 0; i < n; ++i) group[i] = i == which;
}
}  // namespace

// The ids do not rise with the page: the page at 320 comes before the one at 300. The name texts
// lie two ids apart, so page 3 takes IDS_PAGE_MENU + 6.
TEST(SettingCore, PagesAreTheRunsOfTheDialogInComboOrder) {
  const int first[] = {262, 270, 290, 320, 300, 340};
  for (int i = 0; i < kSettingPages; ++i) {
    EXPECT_EQ(SettingPages[i].firstId, first[i]);
    EXPECT_EQ(SettingPages[i].nameText, static_cast<int>(IDS_PAGE_MENU + 2 * i));
  }
}

TEST(SettingCore, TheBufferShowsTheSettings) {
  SettingTrBuf b = FillSettingBuffer(Defaults());
  EXPECT_EQ(std::vector<int>(b.menuBar, b.menuBar + 4), (std::vector<int>{0, 1, 0, 0}));
  EXPECT_EQ((std::vector<int>{b.commonMenu, b.toolbar, b.stay, b.homing, b.vertical, b.horizontal}),
            (std::vector<int>{0, 1, 0, 1, 0, 1}));
  EXPECT_STREQ(b.pulldownDelay, "750");
  EXPECT_EQ((std::vector<int>{b.concate[0], b.concate[1], b.archive[0], b.archive[1], b.riseToFG}),
            (std::vector<int>{1, 0, 0, 1, 1}));
  EXPECT_EQ((std::vector<int>{b.redraw[0], b.redraw[1], b.redraw[2], b.english, b.japanese}),
            (std::vector<int>{0, 1, 0, 0, 1}));
  EXPECT_EQ((std::vector<int>{b.adjustColors, b.redrawUpdate, b.queTopMost, b.useCtl3d}),
            (std::vector<int>{1, 0, 0, 1}));
  EXPECT_STREQ(b.column, "80");
  EXPECT_STREQ(b.extension, "DOC;TXT;HED;Q4D");
  EXPECT_EQ((std::vector<int>{b.docList, b.openAll, b.hideInactiveDoc}), (std::vector<int>{1, 0, 0}));
  EXPECT_STREQ(b.editor, "notepad.exe");
  EXPECT_EQ(std::vector<int>(b.thumbnail, b.thumbnail + 3), (std::vector<int>{0, 1, 0}));

  // Stay shows for a stored 0 or 1; the thumbnail depth as read rounds to its button.
  struct Case {
    int mode, thumbnail;
    int stay, toolbar, thumbButton;
  } cases[] = {{0, 8, 1, 0, 0}, {1, 24, 1, 1, 2}, {2, 16, 0, 1, 1}};
  // Mode 0 is no toolbar, 1 a staying one and 2 a homing one, so stay is off only for 2 and
  // toolbar only for 0. Depths 8, 16 and 24 set buttons 0, 1 and 2.
  for (const Case& c : cases) {
    TSettings s = Defaults();
    s.ToolBarMode = c.mode;
    s.ThumbnailColor = c.thumbnail;
    s.DisplayUpdate = 2;
    s.JapaneseRaw = 0;
    b = FillSettingBuffer(s);
    EXPECT_EQ((std::vector<int>{b.stay, b.homing, b.toolbar}), (std::vector<int>{c.stay, 1 - c.stay, c.toolbar}))
        << c.mode;
    EXPECT_EQ(b.thumbnail[c.thumbButton], 1) << c.thumbnail;
    EXPECT_EQ((std::vector<int>{b.adjustColors, b.redrawUpdate, b.english, b.japanese}),
              (std::vector<int>{1, 1, 1, 0}));
  }
}

// The toolbar is taken down and made again even with equal values, so the unchanged mode 2 and
// type 1 still reach the profile.
TEST(SettingCore, AcceptedUnchangedWritesOnlyTheToolbarAndRemakesIt) {
  Applied a(FillSettingBuffer(Defaults()));
  EXPECT_EQ(a.p.writes, (std::vector<std::string>{"ToolBar/Mode", "ToolBar/Type"}));
  EXPECT_EQ(a.p.values["ToolBar/Mode"], "2");
  EXPECT_EQ(a.p.values["ToolBar/Type"], "1");
  EXPECT_EQ(a.fx.calls, (std::vector<std::string>{"destroy toolbars, mode 2", "create toolbar, mode 2"}));
}

TEST(SettingCore, TypedNumbersAreCheckedBeforeTheyAreStored) {
  struct Case {
    const char* delay;
    const char* column;
    const char* delayWritten;  // null: not written
    const char* columnWritten;
  } cases[] = {
      {"-5", "10", "0", nullptr},   {"abc", "abc", "0", nullptr}, {"0", "-20", "0", nullptr},
      {"750", "11", nullptr, "11"}, {"1200", "132", "1200", "132"}, {"99999", "99999", "32767", "32767"},
      {"1", "80", "1", nullptr},    {"", "", "0", nullptr},
  };
  // A delay is held to 0 to 32767, with text that is no number read as 0. A column of 10 or less
  // is refused and the old 80 stays; 11 is the least one taken. A value equal to the stored one,
  // 750 or 80, is not written.
  for (const Case& c : cases) {
    SettingTrBuf b = FillSettingBuffer(Defaults());
    std::strcpy(b.pulldownDelay, c.delay);
    std::strcpy(b.column, c.column);
    Applied a(b);
    SCOPED_TRACE(std::string(c.delay) + " / " + c.column);
    // Count is asked first because indexing a map adds a missing key.
    EXPECT_EQ(a.p.values.count("ToolBar/PulldownDelay"), c.delayWritten ? 1u : 0u);
    if (c.delayWritten) EXPECT_EQ(a.p.values["ToolBar/PulldownDelay"], c.delayWritten);
    EXPECT_EQ(a.s.PulldownDelay, c.delayWritten ? std::atoi(c.delayWritten) : 750);
    EXPECT_EQ(a.p.values.count("Browser/Column"), c.columnWritten ? 1u : 0u);
    const bool told = std::find(a.fx.calls.begin(), a.fx.calls.end(),
                                std::string("column ") + (c.columnWritten ? c.columnWritten : "")) != a.fx.calls.end();
    EXPECT_EQ(told, c.columnWritten != nullptr);
    if (c.columnWritten) EXPECT_EQ(a.p.values["Browser/Column"], c.columnWritten);
    EXPECT_EQ(a.s.BrowserColumn, c.columnWritten ? std::atoi(c.columnWritten) : 80);
  }
}

TEST(SettingCore, EveryChangeIsWrittenAndTheWindowsToldInOrder) {
  SettingTrBuf b = FillSettingBuffer(Defaults());
  Check(b.menuBar, 4, 3);
  b.commonMenu = 1;
  b.toolbar = 1;
  b.stay = 1, b.homing = 0;
  b.vertical = 1, b.horizontal = 0;
  std::strcpy(b.pulldownDelay, "300");
  Check(b.concate, 2, 1);
  Check(b.archive, 2, 0);
  b.riseToFG = 0;
  Check(b.redraw, 3, 2);
  b.english = 1, b.japanese = 0;
  b.adjustColors = 1, b.redrawUpdate = 1;
  b.queTopMost = 1;
  b.useCtl3d = 0;
  std::strcpy(b.column, "72");
  std::strcpy(b.extension, "TXT");
  b.docList = 0, b.openAll = 1, b.hideInactiveDoc = 1;
  std::strcpy(b.editor, "C:\\Tools\\edit.exe");
  Check(b.thumbnail, 3, 0);
  Applied a(b);
  const std::map<std::string, std::string> want = {
      {"Display/MenuBar", "3"},       {"ToolBar/PulldownDelay", "300"}, {"DragAndDrop/Concate", "1"},
      {"DragAndDrop/Archive", "0"},   {"DragAndDrop/RisetoFGonDD", "0"}, {"Display/Redraw", "2"},
      {"Resource/Japanese", "0"},     {"Browser/DocList", "0"},          {"Browser/OpenAll", "1"},
      {"Browser/HideInactiveDoc", "1"}, {"Display/Update", "2"},         {"MenuBar/Mode", "1"},
      {"Que/TopMost", "1"},           {"Dialog/UseCtl3d", "0"},          {"Browser/Column", "72"},
      {"Document/Extension", "TXT"},  {"Document/Editor", "C:\\Tools\\edit.exe"},
      {"ToolBar/Mode", "1"},          {"ToolBar/Type", "0"},             {"Catalog/ThumbnailColor", "08"},
  };
  EXPECT_EQ(a.p.values, want);
  // The map would hide a key written twice, since the second value replaces the first; the list of
  // writes keeps both.
  EXPECT_EQ(a.p.writes.size(), want.size()) << "each key once";
  // The toolbars are destroyed while the old mode 2 is still set; mode 1 is stored before the new
  // one is made.
  EXPECT_EQ(a.fx.calls, (std::vector<std::string>{"menubar 3", "common on", "queue top", "ctl3d off", "column 72",
                                                  "destroy toolbars, mode 2", "create toolbar, mode 1"}));
  EXPECT_EQ((std::vector<int>{a.s.DisplayMenuBar, a.s.MenuBarMode, a.s.ToolBarMode, a.s.ToolBarType,
                              a.s.DisplayUpdate, a.s.JapaneseRaw, a.s.ThumbnailColor, a.s.QueTopMost}),
            (std::vector<int>{3, 1, 1, 0, 2, 0, 8, 1}));
  EXPECT_TRUE(a.s.Japanese) << "the interface language changes at the next start";
  EXPECT_EQ(a.s.DocEditor, "C:\\Tools\\edit.exe");
}

TEST(SettingCore, ValuesThatFollowFromOthers) {
  struct Case {
    bool adjust, redraw;
    const char* update;  // null: unchanged from 1
  } updates[] = {{false, false, "0"}, {false, true, "0"}, {true, false, nullptr}, {true, true, "2"}};
  // Update is 0 without adjusting, whatever redraw says, 1 with adjusting alone and 2 with both.
  // The default is already 1, so that case writes nothing.
  for (const Case& c : updates) {
    SettingTrBuf b = FillSettingBuffer(Defaults());
    b.adjustColors = c.adjust, b.redrawUpdate = c.redraw;
    Applied a(b);
    EXPECT_EQ(a.p.values.count("Display/Update"), c.update ? 1u : 0u) << c.adjust << c.redraw;
    if (c.update) EXPECT_EQ(a.p.values["Display/Update"], c.update);
  }
  // The toolbar switched off is destroyed and not made again; its type is still written.
  SettingTrBuf b = FillSettingBuffer(Defaults());
  b.toolbar = 0;
  Applied off(b);
  EXPECT_EQ(off.fx.calls, std::vector<std::string>{"destroy toolbars, mode 2"});
  EXPECT_EQ(off.p.values["ToolBar/Mode"], "0");
  EXPECT_EQ(off.p.values["ToolBar/Type"], "1");
  // 24 bits, two digits; the common menu bar switched off again.
  b = FillSettingBuffer(Defaults());
  Check(b.thumbnail, 3, 2);
  Applied deep(b);
  EXPECT_EQ(deep.p.values["Catalog/ThumbnailColor"], "24");
  TSettings on = Defaults();
  // Starts from 1, because with the default 0 an unticked box is no change and nothing would be
  // told. Applied begins from the defaults, so ApplySettingBuffer is called directly here.
  on.MenuBarMode = 1;
  b = FillSettingBuffer(on);
  b.commonMenu = 0;
  MemProfile p;
  FakeEffects fx(on);
  ApplySettingBuffer(b, on, p, fx);
  EXPECT_EQ(fx.calls.front(), "common off");
  EXPECT_EQ(p.values["MenuBar/Mode"], "0");
}

// The setting starts at 0 and the buffer asks for 1, so the change is tried; when it fails, 0 is
// written to the profile even though it is the old value.
TEST(SettingCore, ThreeDimensionalDialogsThatCannotBeHadAreWrittenOff) {
  TSettings s = Defaults();
  s.UseCtl3d = 0;
  SettingTrBuf b = FillSettingBuffer(s);
  b.useCtl3d = 1;
  MemProfile p;
  FakeEffects fx(s);
  fx.ctl3dWorks = false;
  ApplySettingBuffer(b, s, p, fx);
  EXPECT_EQ(fx.calls.front(), "ctl3d on");
  EXPECT_EQ(p.values["Dialog/UseCtl3d"], "0");
  EXPECT_EQ(s.UseCtl3d, 0);
}

// The cut comes after the last backslash or colon, so directory and name joined give the text
// again, also when one is empty.
TEST(SettingCore, EditorPathSplitsIntoFolderAndName) {
  struct Case {
    const char* text;
    const char* directory;
    const char* name;
  } cases[] = {{"C:\\Windows\\notepad.exe", "C:\\Windows\\", "notepad.exe"},
               {"notepad.exe", "", "notepad.exe"},
               {"D:edit.exe", "D:", "edit.exe"},
               {"C:\\Tools\\", "C:\\Tools\\", ""},
               {"", "", ""}};
  for (const Case& c : cases) {
    const TEditorPath p = SplitEditorPath(c.text);
    EXPECT_EQ(p.directory, c.directory) << c.text;
    EXPECT_EQ(p.name, c.name) << c.text;
  }
}

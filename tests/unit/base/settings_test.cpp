/*
 * Checks how start settings, placements and the list of recent files are read from a profile and
 * written back to it. The profile is a MemProfile whose values map holds an entry under
 * "Section/Key", so a test sets its input and inspects the result through the same map. A start
 * setting out of range gives the default, while a placement or thumbnail colour out of range is
 * moved into it. Long path names are cut between characters, for which the reader is handed a
 * lead-byte function.
 */
#include <gtest/gtest.h>

#include <map>

#include "CommandLine.h"  // IsShiftJisLeadByte
#include "PathName.h"
#include "Settings.h"
#include "mem_profile.h"

namespace {
}  // namespace

// The number ends at the first character that is no digit, so "7abc" gives 7, but a leading blank
// or plus sign means no number at all and gives the default. Numbers too large stop at the 16-bit
// limits: 99999 becomes 32767. Leading zeros do not mean octal: "0010" is 10.
TEST(Settings, IntegerReaderTakesLeadingDigitsElseTheDefault) {
  MemProfile p;
  struct Case {
    const char* value;
    int expected;
  } cases[] = {{"12", 12},   {"-3", -3}, {"7abc", 7},      {"abc", 99},     {"", 99},
               {"-", 99},    {" 5", 99}, {"+5", 99},       {"99999", 32767}, {"-99999", -32768},
               {"0010", 10}};
  for (const Case& c : cases) {
    p.values["S/K"] = c.value;
    EXPECT_EQ(ReadProfileInt(p, "S", "K", 99), c.expected) << '"' << c.value << '"';
  }
  EXPECT_EQ(ReadProfileInt(p, "S", "Missing", 99), 99);
}

TEST(Settings, DefaultsAndTheJapaneseFlags) {
  MemProfile p;
  TSettings s;
  ReadStartSettings(p, true, "DOC;TXT;HED;Q4D", "notepad.exe", s);
  EXPECT_EQ(s.DisplayMode, 0);
  EXPECT_EQ(s.DisplayMenuBar, 1);
  EXPECT_EQ(s.ToolBarMode, 2);
  EXPECT_EQ(s.PulldownDelay, 750);
  EXPECT_EQ(s.BrowserColumn, 80);
  EXPECT_EQ(s.DDArchive, 1);
  EXPECT_EQ(s.ThumbnailColor, 16);
  EXPECT_EQ(s.DocExtension, "DOC;TXT;HED;Q4D");
  EXPECT_EQ(s.DocEditor, "notepad.exe");
  EXPECT_EQ(s.JapaneseRaw, 1);
  EXPECT_TRUE(s.Japanese);

  // Without double-byte support the interface is English; the raw value stays as written.
  p.values["Resource/Japanese"] = "1";
  // The copy shows that reading leaves the profile alone: English is forced in s.Japanese only, so
  // the user's own choice is still there when double-byte support returns.
  auto before = p.values;
  ReadStartSettings(p, false, "", "", s);
  EXPECT_EQ(s.JapaneseRaw, 1);
  EXPECT_FALSE(s.Japanese);
  EXPECT_EQ(p.values, before);

  p.values["Resource/Japanese"] = "0";
  ReadStartSettings(p, true, "", "", s);
  EXPECT_FALSE(s.Japanese);

  // Both texts are 300 bytes, longer than either limit, and are cut to one byte less than 128 and
  // 256.
  p.values["Document/Extension"] = std::string(300, 'e');
  p.values["Document/Editor"] = std::string(300, 'd');
  ReadStartSettings(p, true, "", "", s);
  EXPECT_EQ(s.DocExtension.size(), 127u);
  EXPECT_EQ(s.DocEditor.size(), 255u);
}

TEST(Settings, GarbageInEveryStartSettingGivesTheDefaults) {
  // Values no version of the program writes: no number, numbers past every range, a
  // negative one, control and high bytes, an overlong line.
  const std::string bad[] = {"junk", "99999999999999999999", "-99999999999", "-1", "4", "7",
                             std::string("\x01\x02\xff\xfe", 4), std::string(5000, '9'), "", "-"};
  // The values 4 and 7 are in the list above because they are well-formed numbers that still lie
  // outside the range of every key here.
  const char* keys[] = {"Display/Mode", "Display/MenuBar", "Display/Update", "Display/Redraw",
                        "ToolBar/Mode", "ToolBar/Type", "MenuBar/Mode", "DragAndDrop/Concate",
                        "DragAndDrop/Archive", "DragAndDrop/RisetoFGonDD", "Browser/DocList",
                        "Browser/OpenAll", "Browser/HideInactiveDoc", "Resource/Japanese",
                        "Dialog/UseCtl3d", "Que/TopMost"};
  // The expected values come from an empty profile, so this test need not be changed when a
  // default changes.
  MemProfile clean;
  TSettings want;
  ReadStartSettings(clean, true, "DOC", "notepad.exe", want);
  for (const std::string& v : bad) {
    MemProfile p;
    for (const char* k : keys) p.values[k] = v;
    // For these two keys 32767 is accepted further down, yet a number of twenty digits must give
    // the default. Clamping it to 32767, as ReadProfileInt does with 99999, would make the column
    // 32767 and not 80.
    if (v != "4" && v != "7") {  // a delay of 4 ms and a column of 7 are fine
      p.values["ToolBar/PulldownDelay"] = v;
      p.values["Browser/Column"] = v;
    }
    TSettings s;
    ReadStartSettings(p, true, "DOC", "notepad.exe", s);
    // Cut to 20 characters, or the value of 5000 nines would flood the failure message.
    SCOPED_TRACE(v.substr(0, 20));
    EXPECT_EQ(s.DisplayMode, want.DisplayMode);
    EXPECT_EQ(s.DisplayMenuBar, want.DisplayMenuBar);
    EXPECT_EQ(s.DisplayUpdate, want.DisplayUpdate);
    EXPECT_EQ(s.DisplayRedraw, want.DisplayRedraw);
    EXPECT_EQ(s.ToolBarMode, want.ToolBarMode);
    EXPECT_EQ(s.ToolBarType, want.ToolBarType);
    EXPECT_EQ(s.PulldownDelay, want.PulldownDelay);
    EXPECT_EQ(s.MenuBarMode, want.MenuBarMode);
    EXPECT_EQ(s.DDConcate, want.DDConcate);
    EXPECT_EQ(s.DDArchive, want.DDArchive);
    EXPECT_EQ(s.DDRiseToFG, want.DDRiseToFG);
    EXPECT_EQ(s.BrowserDocList, want.BrowserDocList);
    EXPECT_EQ(s.BrowserOpenAll, want.BrowserOpenAll);
    EXPECT_EQ(s.BrowserHideInactiveDoc, want.BrowserHideInactiveDoc);
    EXPECT_EQ(s.BrowserColumn, want.BrowserColumn);
    EXPECT_EQ(s.JapaneseRaw, want.JapaneseRaw);
    EXPECT_EQ(s.UseCtl3d, want.UseCtl3d);
    EXPECT_EQ(s.QueTopMost, want.QueTopMost);
    EXPECT_EQ(s.ThumbnailColor, want.ThumbnailColor);
  }
  // The ends of each range are values, not garbage.
  MemProfile p;
  p.values = {{"Display/Mode", "2"}, {"Display/MenuBar", "3"}, {"ToolBar/Mode", "0"}, {"ToolBar/Type", "0"},
              {"ToolBar/PulldownDelay", "0"}, {"Browser/Column", "32767"}, {"Resource/Japanese", "0"}};
  TSettings s;
  ReadStartSettings(p, true, "", "", s);
  EXPECT_EQ(s.DisplayMode, 2);
  EXPECT_EQ(s.DisplayMenuBar, 3);
  EXPECT_EQ(s.ToolBarMode, 0);
  EXPECT_EQ(s.ToolBarType, 0);
  EXPECT_EQ(s.PulldownDelay, 0);
  EXPECT_EQ(s.BrowserColumn, 32767);
  EXPECT_EQ(s.JapaneseRaw, 0);
}

// Values are rounded up to a multiple of 8 and kept within 8 to 24: 9 becomes 16, 17 becomes 24,
// and 30, which would round to 32, becomes 24.
TEST(Settings, ThumbnailColorIsRoundedAndClamped) {
  struct Case {
    int value, expected;
  } cases[] = {{12, 16}, {30, 24}, {0, 8}, {-5, 8}, {8, 8}, {9, 16}, {24, 24}, {17, 24}, {1, 8}};
  for (const Case& c : cases) EXPECT_EQ(NormalizeThumbnailColor(c.value), c.expected) << c.value;
  MemProfile p;
  p.values["Catalog/ThumbnailColor"] = "12";
  TSettings s;
  ReadStartSettings(p, false, "", "", s);
  EXPECT_EQ(s.ThumbnailColor, 16);
}

// The right and bottom edges win over the left and top. At x = 900 the right edge would be 1200,
// so x becomes 1024 - 300 = 724. A width of 1500 gives 1024 - 1500 = -476, which is not pulled
// back to 0. The size itself is never changed.
TEST(Settings, PlacementIsClampedToTheWorkArea) {
  TWorkArea work{0, 0, 1024, 740};
  struct Case {
    TPlacement in, out;
  } cases[] = {
      {{40, 540, 300, 200}, {40, 540, 300, 200}},     // inside
      {{-150, 600, 300, 200}, {0, 540, 300, 200}},    // half off the left and bottom
      {{900, -20, 300, 200}, {724, 0, 300, 200}},     // off the right and top
      {{10, 10, 1500, 200}, {-476, 10, 1500, 200}},   // wider than the area: right - width
      {{30000, 30000, 30000, 30000}, {-28976, -29260, 30000, 30000}},  // no 16-bit wrap-around
  };
  for (const Case& c : cases) {
    TPlacement r = ClampPlacement(c.in, work);
    EXPECT_EQ(r.x, c.out.x);
    EXPECT_EQ(r.y, c.out.y);
    EXPECT_EQ(r.w, c.out.w);
    EXPECT_EQ(r.h, c.out.h);
  }
  MemProfile p;
  p.values["Notice/X"] = "-100";
  // Only X is stored, so the other three values come from the default passed in; the clamp then
  // moves -100 to 0.
  TPlacement r = ReadPlacement(p, "Notice", {40, 540, 300, 200}, work);
  EXPECT_EQ(r.x, 0);
  EXPECT_EQ(r.y, 540);
  WritePlacement(p, "Notice", {1, 2, 3, 4});
  EXPECT_EQ(p.values["Notice/H"], "4");
}

TEST(History, MovesToFrontAndDropsTheOldest) {
  TRecentFiles h;
  // The newest name goes to index 0, so the list is now f4, f3, f2, f1, f0.
  for (int i = 0; i < 5; ++i) h.Add(("f" + std::to_string(i)).c_str());
  h.Add("f1");  // already there: to the front, no duplicate
  EXPECT_EQ(h.Count(), 5);
  EXPECT_EQ(h[0], "f1");
  EXPECT_EQ(h[1], "f4");
  EXPECT_EQ(h[4], "f0");
  h.Add("F1");  // the comparison is case-sensitive
  EXPECT_EQ(h.Count(), 6);
  // Ten new names push out all six older ones, since the list holds ten.
  for (int i = 10; i < 20; ++i) h.Add(("g" + std::to_string(i)).c_str());
  EXPECT_EQ(h.Count(), 10);
  EXPECT_EQ(h[0], "g19");
  EXPECT_EQ(h[9], "g10");
  h.Add("");  // an empty path is no entry
  EXPECT_EQ(h[0], "g19");
}

TEST(History, ReadStopsAtTheFirstGapAndWriteDeletesTheRest) {
  MemProfile p;
  p.values["History/00"] = "a";
  p.values["History/01"] = "b";
  p.values["History/02"] = "c";
  p.values["History/04"] = "stray";
  TRecentFiles h;
  h.Read(p);
  // Entry 03 is missing, so reading ends there and "stray" in 04 is not taken.
  EXPECT_EQ(h.Count(), 3);
  h.Add("new");
  h.Write(p);
  EXPECT_EQ(p.values["History/00"], "new");
  EXPECT_EQ(p.values["History/03"], "c");
  // Asked with count, because operator[] would create the missing entry. The four names fill 00 to
  // 03, and the stale 04 must go, or a later Read would join it to the list.
  EXPECT_EQ(p.values.count("History/04"), 0u);
  // Write leaves the list empty; whoever still needs the names must Read them again.
  EXPECT_EQ(h.Count(), 0);

  // Long names are read back whole.
  const std::string longName = "C:\\Users\\name\\OneDrive - Company\\Pictures\\2026\\" + std::string(200, 'x') + ".jpg";
  p.values["History/00"] = longName;
  h.Read(p, IsShiftJisLeadByte);
  EXPECT_EQ(h[0], longName);
}

TEST(History, ALongJapaneseNameIsKeptWholeAndCutOnlyBetweenCharacters) {
  // 97 bytes, every character of the name two bytes: a cut at an odd place would split one.
  std::string name = "C:\\";
  while (name.size() < 93) name += "\x8e\xca";  // 写
  name += ".jpg";
  ASSERT_EQ(name.size(), 97u);
  MemProfile p;
  p.values["History/00"] = name;
  TRecentFiles h;
  h.Read(p, IsShiftJisLeadByte);
  EXPECT_EQ(h[0], name);
  h.Write(p);
  EXPECT_EQ(p.values["History/00"], name);
  // A value longer than a whole path ends before the character that would not fit.
  std::string tooLong = "x";
  while (tooLong.size() < kPathBytes + 10) tooLong += "\x8e\xca";
  p.values["History/00"] = tooLong;
  h.Read(p, IsShiftJisLeadByte);
  EXPECT_EQ(h[0], tooLong.substr(0, kPathBytes - 1));  // "x" and whole pairs: 519 bytes
  // A size of 5 leaves four bytes for text. "x" and one pair take three; the fourth would hold
  // only the lead byte of the next pair, so it stays unused.
  EXPECT_EQ(ReadProfileString(p, "History", "00", "", 5, IsShiftJisLeadByte), "x\x8e\xca");
}

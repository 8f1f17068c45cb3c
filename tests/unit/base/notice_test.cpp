/*
 * Checks the lines of a notice from text to list box. A load error's code and text give a label,
 * the label and path give one line with the name before its directory, and AppendNotice puts such
 * a line into a list, here TFakeList. The caller holds the widest width so far and passes the same
 * variable to each call.
 */
#include <gtest/gtest.h>

#include "NoticeCore.h"
#include "fake_list.h"

namespace {
bool NoLead(unsigned char) { return false; }
bool Sjis(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
}  // namespace

TEST(NoticeLine, NamePartThenDirectoryInParentheses) {
  struct Case {
    const char* text;
    const char* path;
    const char* line;
  } cases[] = {
      {"UnknownType :", "C:\\PIC\\A.XYZ", "UnknownType :A.XYZ (C:\\PIC\\)"},
      {"ReadError   :", "A.BMP", "ReadError   :A.BMP"},  // no directory: no parentheses
      {"BrokenFile  :", "C:A.BMP", "BrokenFile  :A.BMP (C:)"},
      {"", "C:\\PIC\\A.XYZ", "A.XYZ (C:\\PIC\\)"},          // a code without text
      {"NotSupported:", "C:\\PIC\\", "NotSupported: (C:\\PIC\\)"},  // a directory name
      {"UserAborted :", "\\\\srv\\share\\b.ppm", "UserAborted :b.ppm (\\\\srv\\share\\)"},
  };
  for (const Case& c : cases) EXPECT_EQ(NoticeLine(c.text, c.path, NoLead), c.line) << c.path;
}

// A text of its own is kept. Otherwise the number is padded to six places, so the colon stands
// after 12 characters as in ReadError: 17 gets four spaces, -32768 none.
TEST(NoticeLine, ACodeWithoutATextOfItsOwnGetsOne) {
  EXPECT_EQ(LoadErrorText(6, "ReadError   :"), "ReadError   :");
  EXPECT_EQ(LoadErrorText(-1, "NotSupported:"), "NotSupported:");
  EXPECT_EQ(LoadErrorText(17, ""), "error 17    :");
  EXPECT_EQ(LoadErrorText(-2, ""), "error -2    :");
  EXPECT_EQ(LoadErrorText(-32768, nullptr), "error -32768:");
  EXPECT_EQ(NoticeLine(LoadErrorText(42, "").c_str(), "C:\\a.xyz", NoLead), "error 42    :a.xyz (C:\\)");
}

TEST(NoticeLine, DoubleByteTrailBackslashIsNoSeparator) {
  // 0x95 0x5C is one Shift-JIS character whose second byte is a backslash.
  const char path[] = "C:\\\x95\x5C\\\x95\x5C.bmp";
  // Lead and trail byte must be stepped over together; with Sjis the last separator is then the
  // backslash before the final 0x95.
  EXPECT_EQ(NoticeLine("E:", path, Sjis), std::string("E:\x95\x5C.bmp (C:\\\x95\x5C\\)"));
  // Without the double-byte rule the trail byte would split the name.
  EXPECT_EQ(NoticeLine("E:", path, NoLead), std::string("E:.bmp (C:\\\x95\x5C\\\x95\x5C)"));
}

TEST(AppendNotice, KeepsTheNewest32AndSelectsTheLast) {
  TFakeList list;
  int widest = 0;
  for (int i = 1; i <= 40; ++i) AppendNotice(list, widest, ("line " + std::to_string(i)).c_str());
  ASSERT_EQ(list.Count(), kNoticeLines);
  EXPECT_EQ(list.Lines.front(), "line 9");
  EXPECT_EQ(list.Lines.back(), "line 40");
  EXPECT_EQ(list.Selected(), 31);
}

TEST(AppendNotice, ScrollWidthGrowsAndNeverShrinks) {
  TFakeList list;
  int widest = 0;
  AppendNotice(list, widest, "short");
  AppendNotice(list, widest, "a much longer line of text");
  AppendNotice(list, widest, "tiny");
  AppendNotice(list, widest, "a much longer line of text");  // equal: no new extent
  EXPECT_EQ(list.Extents, (std::vector<int>{7 * 5 + 6, 7 * 26 + 6}));
  EXPECT_EQ(widest, 7 * 26 + 6);
}

// The oldest line may go only once the new one is in, or a failed insert would leave 31 lines.
TEST(AppendNotice, ALineThatCannotBeAddedDropsNothingElse) {
  TFakeList list;
  int widest = 0;
  for (int i = 0; i < kNoticeLines; ++i) AppendNotice(list, widest, "x");
  list.Sel = 3;
  list.FailInsert = true;
  AppendNotice(list, widest, "lost");
  EXPECT_EQ(list.Count(), kNoticeLines);
  EXPECT_EQ(list.Selected(), 3);
}

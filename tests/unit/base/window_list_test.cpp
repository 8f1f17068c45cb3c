#include <gtest/gtest.h>

#include "WindowList.h"

namespace {
const int kHandles[300] = {};
const void* H(int i) { return &kHandles[i]; }

std::vector<std::string> Texts(const std::vector<TListEntry>& list) {
  std::vector<std::string> out;
  for (const TListEntry& e : list) out.push_back(e.text);
  return out;
}
}  // namespace

TEST(WindowList, CountsFromTheBottomAndPlacesEachPictureWhereTheUserSawItLast) {
  // Top of the Z order first. The hidden file windows 10 (a), 11 (b) and 12 (c) stand in the
  // order the pictures were opened; the user has since brought a's document and then b's picture
  // forward. The menu bar, a catalog window (a visible file window), a file window still without
  // a title, the toolbar and the main window give places of their own.
  const std::vector<TTopWindow> z = {
      {H(0), TListKind::Member, "", H(11)},        // b's picture
      {H(1), TListKind::Other, ""},                // the toolbar
      {H(2), TListKind::Member, "", H(10)},        // a's document
      {H(3), TListKind::MenuBar, "Tovix"},
      {H(4), TListKind::Member, "", H(12)},        // c's picture
      {H(12), TListKind::File, "C:\\c.bmp"},
      {H(5), TListKind::File, "C:\\pics\\"},       // a catalog
      {H(11), TListKind::File, "C:\\b.bmp"},
      {H(6), TListKind::Member, "", H(10)},        // a's picture
      {H(10), TListKind::File, "C:\\a.bmp"},
      {H(7), TListKind::File, ""},
      {H(8), TListKind::Other, "Tovix"},
  };
  struct Case {
    bool withMenuBar;
    std::vector<std::string> texts;
    std::vector<const void*> handles;
  } cases[] = {
      {true, {"C:\\pics\\", "C:\\c.bmp", "=MENU=", "C:\\a.bmp", "C:\\b.bmp"}, {H(5), H(12), H(3), H(10), H(11)}},
      {false, {"C:\\pics\\", "C:\\c.bmp", "C:\\a.bmp", "C:\\b.bmp"}, {H(5), H(12), H(10), H(11)}},
  };
  for (const Case& c : cases) {
    std::vector<TListEntry> list = WindowListEntries(z, c.withMenuBar);
    EXPECT_EQ(Texts(list), c.texts) << c.withMenuBar;
    std::vector<const void*> handles;
    for (const TListEntry& e : list) handles.push_back(e.handle);
    EXPECT_EQ(handles, c.handles) << c.withMenuBar;
  }
  EXPECT_TRUE(WindowListEntries({}, true).empty());
}

TEST(WindowList, KeepsTheWindowsNearestTheMainWindowWhenThereAreTooMany) {
  std::vector<TTopWindow> z;
  for (int i = 0; i < 300; ++i) z.push_back({H(i), TListKind::File, "f" + std::to_string(i)});
  std::vector<TListEntry> list = WindowListEntries(z, true);
  ASSERT_EQ(list.size(), kMaxListEntries);
  EXPECT_EQ(list.front().text, "f299");
  EXPECT_EQ(list.back().text, "f44");
}

/*
 * Checks the way from a help request to a page: a command and its data pick a topic, the topic and
 * a language flag give the address, and the help file's path comes from the program's own.
 */
#include "HelpTopics.h"

#include <gtest/gtest.h>

#include "resource.h"

TEST(HelpTopics, EachRequestHasItsPageInBothLanguages) {
  struct Case {
    unsigned command;
    unsigned long data;
    const char* page;
    unsigned title;
  } cases[] = {
      {kHelpIndex, 0, "index.html", IDS_HELPTITLE_INDEX},
      {kHelpOnHelp, 0, "howto.html", IDS_HELPTITLE_HOWTO},
      {kHelpContext, HELPCTX_SETTING, "setting.html", IDS_HELPTITLE_SETTING},
      {kHelpContext, HELPCTX_CONCAT, "concat.html", IDS_HELPTITLE_CONCAT},
      // A context the help does not know opens the contents.
      {kHelpContext, 4711, "index.html", IDS_HELPTITLE_INDEX},
  };
  for (const Case& c : cases) {
    const THelpTopic t = HelpTopicFor(c.command, c.data);
    EXPECT_STREQ(t.page, c.page) << c.command << "/" << c.data;
    EXPECT_EQ(t.title, c.title) << c.command << "/" << c.data;
    EXPECT_EQ(HelpPageAddress(t, false), std::string("/en/") + c.page);
    EXPECT_EQ(HelpPageAddress(t, true), std::string("/ja/") + c.page);
  }
}

// Everything up to the last backslash or colon is kept and the file name is replaced, so
// D:tovix.exe gives D:Tovix.hlp with no backslash added.
TEST(HelpTopics, HelpFilesLieBesideTheProgram) {
  EXPECT_EQ(HelpFileBeside("C:\\Tools\\Tovix\\tovix.exe", "Tovix.chm"), "C:\\Tools\\Tovix\\Tovix.chm");
  EXPECT_EQ(HelpFileBeside("D:tovix.exe", "Tovix.hlp"), "D:Tovix.hlp");
  EXPECT_EQ(HelpFileBeside("tovix.exe", "Tovix.hlp"), "Tovix.hlp");
}

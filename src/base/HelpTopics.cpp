/*
 * Maps a help command and context number to a page, and builds addresses and paths purely as
 * strings.
 */
#include "HelpTopics.h"

#include "PathName.h"
#include "resource.h"

THelpTopic HelpTopicFor(unsigned command, unsigned long data) {
  if (command == kHelpOnHelp) return {"howto.html", IDS_HELPTITLE_HOWTO};
  if (command == kHelpContext && data == HELPCTX_SETTING) return {"setting.html", IDS_HELPTITLE_SETTING};
  if (command == kHelpContext && data == HELPCTX_CONCAT) return {"concat.html", IDS_HELPTITLE_CONCAT};
  return {"index.html", IDS_HELPTITLE_INDEX};
}

std::string HelpPageAddress(const THelpTopic& topic, bool japanese) {
  return std::string(japanese ? "/ja/" : "/en/") + topic.page;
}

// The folder part keeps its final separator, so none is added: "C:\A\x.exe" gives "C:\A\" followed
// by fileName.
std::string HelpFileBeside(const char* programPath, const char* fileName) {
  return std::string(programPath, NamePartOffset(programPath)) + fileName;
}

/*
 * Checks which text of a pair is loaded: the even id is English, the odd one after it Japanese,
 * and either id names the pair. Source answers from gTable, with 0 for an unknown id, and Load
 * passes it to LoadTextFrom.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Texts.h"

namespace {
std::map<unsigned, std::string> gTable = {
    {1030, "Can't open '%s'."}, {1048, "Tovix requires 256 colors or more"}, {1049, "JA-1049"}, {1741, "JA-1741"}};
int Source(unsigned id, char* buf, int size) {
  auto it = gTable.find(id);
  if (it == gTable.end()) return 0;
  std::strncpy(buf, it->second.c_str(), size - 1);
  buf[size - 1] = 0;
  return static_cast<int>(std::strlen(buf));
}
std::string Load(bool japanese, unsigned id, int size = 256) {
  // Filled beforehand, so that an id without a text must empty the buffer.
  char buf[256] = "garbage";
  LoadTextFrom(Source, japanese, id, buf, size);
  return buf;
}
}  // namespace

TEST(Texts, OddIdFirstWithTheJapaneseFlag) {
  EXPECT_EQ(Load(true, 1048), "JA-1049");
  EXPECT_EQ(Load(false, 1048), "Tovix requires 256 colors or more");
  EXPECT_EQ(Load(true, 1030), "Can't open '%s'.");  // no Japanese partner
  EXPECT_EQ(Load(false, 1740), "");                  // Japanese-only text, English interface
  EXPECT_EQ(Load(false, 1741), "");
  EXPECT_EQ(Load(false, 1049), "Tovix requires 256 colors or more");
  EXPECT_EQ(Load(true, 1740), "JA-1741");
  EXPECT_EQ(Load(true, 9999), "");
  // Five characters and the terminating NUL.
  EXPECT_EQ(Load(false, 1048, 6), "Tovix");
}

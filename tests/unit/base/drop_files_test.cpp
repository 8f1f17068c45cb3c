#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DropFiles.h"

namespace {
// A block as a drag source makes it: the head, then the names.
std::vector<unsigned char> Block(uint32_t offset, bool wide, const std::string& names) {
  std::vector<unsigned char> b(20, 0);
  for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(offset >> (8 * i));
  b[16] = wide ? 1 : 0;
  b.resize(offset, 0);
  for (char c : names) {
    b.push_back(static_cast<unsigned char>(c));
    if (wide) b.push_back(0);
  }
  return b;
}
}  // namespace

TEST(DropFiles, NamesInOrder) {
  const std::string list("C:\\a.bmp\0D:\\pics\\b c.bmp\0\0", 27);
  struct Case {
    bool wide;
    uint32_t offset;
  } cases[] = {{false, 20}, {true, 20}, {false, 32}};
  for (const Case& c : cases) {
    auto b = Block(c.offset, c.wide, list);
    TDropFilesBlock out;
    ASSERT_TRUE(ParseDropFiles(b.data(), b.size(), &out)) << c.wide << " " << c.offset;
    EXPECT_EQ(out.wide, c.wide);
    if (c.wide) {
      ASSERT_EQ(out.wideNames.size(), 2u);
      EXPECT_EQ(out.wideNames[1], u"D:\\pics\\b c.bmp");
      EXPECT_TRUE(out.names.empty());
    } else {
      ASSERT_EQ(out.names.size(), 2u);
      EXPECT_EQ(out.names[0], "C:\\a.bmp");
      EXPECT_EQ(out.names[1], "D:\\pics\\b c.bmp");
    }
  }
}

TEST(DropFiles, DamagedBlocksStayInsideTheirSize) {
  struct Case {
    std::vector<unsigned char> block;
    bool ok;
    size_t names;
  } cases[] = {
      {Block(20, false, std::string("a\0b", 3)), true, 1},       // the last name lacks its zero
      {Block(20, false, std::string("a\0", 2)), true, 1},        // no empty name at the end
      {Block(20, true, std::string("ab", 2)), true, 0},          // wide, unterminated
      {Block(20, false, ""), true, 0},
      {Block(12, false, "x"), false, 0},                          // offset inside the head
      {std::vector<unsigned char>(19, 0), false, 0},              // no room for the head
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    TDropFilesBlock out;
    EXPECT_EQ(ParseDropFiles(cases[i].block.data(), cases[i].block.size(), &out), cases[i].ok) << i;
    EXPECT_EQ(out.names.size() + out.wideNames.size(), cases[i].names) << i;
  }
  auto pastEnd = Block(20, false, "");
  pastEnd[0] = 200;  // names said to start past the block's end
  TDropFilesBlock out;
  EXPECT_FALSE(ParseDropFiles(pastEnd.data(), pastEnd.size(), &out));
  EXPECT_FALSE(ParseDropFiles(nullptr, 40, &out));
  // A wide block of odd size: the stray last byte is not read as half a character.
  auto odd = Block(20, true, std::string("ab\0", 3));
  odd.push_back('c');
  ASSERT_TRUE(ParseDropFiles(odd.data(), odd.size(), &out));
  ASSERT_EQ(out.wideNames.size(), 1u);
  EXPECT_EQ(out.wideNames[0], u"ab");
}

#include <gtest/gtest.h>

#include <string>

#include "TextFit.h"

namespace {
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool NoLead(unsigned char) { return false; }

// Every byte one unit wide, except 'W' (three) and '.' (one half, in units of two).
int Units(const char* text, size_t length) {
  int w = 0;
  for (size_t i = 0; i < length; ++i) w += text[i] == 'W' ? 6 : text[i] == '.' ? 1 : 2;
  return w;
}

// A Shift-JIS double-byte character is as wide as two single ones; counted by character, so a
// pair cut in two would be noticed (its lead byte alone is no character of the font's).
int SjisUnits(const char* text, size_t length) {
  int w = 0;
  for (size_t i = 0; i < length; ++i) {
    if (ShiftJisLead(static_cast<unsigned char>(text[i])) && i + 1 < length) {
      w += 4;
      ++i;
    } else {
      w += 2;
    }
  }
  return w;
}
}  // namespace

TEST(TextFit, EndEllipsisKeepsTheLongestStartThatFits) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::string want;
  } cases[] = {
      {"fits exactly", "abcdef", 12, "abcdef"},
      {"one unit short: the start that fits with the dots", "abcdef", 11, "abcd..."},
      {"a wide letter costs more room", "abWdef", 11, "ab..."},
      {"room for the dots only", "abcdef", 3, "..."},
      {"no room at all: still the dots", "abcdef", 0, "..."},
      {"empty text", "", 0, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(FitTextEnd(c.text, c.width, Units, NoLead), c.want) << c.what;
}

TEST(TextFit, MiddleEllipsisKeepsStartAndEndTheEndGettingTheOddCharacter) {
  struct Case {
    const char* what;
    std::string text;
    int width;
    std::string want;
  } cases[] = {
      {"fits", "z:\\tmp\\files", 24, "z:\\tmp\\files"},
      {"four of twelve characters kept", "z:\\tmp\\files", 11, "z:...es"},
      {"five kept: the end has three", "z:\\tmp\\files", 13, "z:...les"},
      {"only the dots", "z:\\tmp\\files", 4, "..."},
  };
  for (const Case& c : cases) EXPECT_EQ(FitTextMiddle(c.text, c.width, Units, NoLead), c.want) << c.what;
}

TEST(TextFit, DoubleByteCharactersStayWhole) {
  // Three katakana (0x83 0x41 .. 0x83 0x43) between single letters: every cut of a width keeps
  // whole pairs, and what is kept is the most that fits.
  const std::string text = "a\x83\x41\x83\x42\x83\x43z";
  for (int width = 0; width <= 20; ++width) {
    for (bool middle : {false, true}) {
      const std::string got = middle ? FitTextMiddle(text, width, SjisUnits, ShiftJisLead)
                                     : FitTextEnd(text, width, SjisUnits, ShiftJisLead);
      SCOPED_TRACE(::testing::Message() << "width " << width << (middle ? " middle" : " end") << ": " << got);
      // Outside the dots, every byte is where it was in the text, in whole characters.
      const size_t dots = got.find("...");
      if (got == text) {
        EXPECT_LE(SjisUnits(text.data(), text.size()), width);
        continue;
      }
      ASSERT_NE(dots, std::string::npos);
      const std::string head = got.substr(0, dots), tail = got.substr(dots + 3);
      EXPECT_EQ(text.compare(0, head.size(), head), 0);
      EXPECT_EQ(text.compare(text.size() - tail.size(), tail.size(), tail), 0);
      auto whole = [&](size_t at) {  // a cut at byte at falls between characters
        size_t i = 0;
        while (i < at) i += ShiftJisLead(static_cast<unsigned char>(text[i])) ? 2 : 1;
        return i == at;
      };
      EXPECT_TRUE(whole(head.size()));
      EXPECT_TRUE(whole(text.size() - tail.size()));
      if (got != "...") EXPECT_LE(SjisUnits(got.data(), got.size()), width);
    }
  }
  EXPECT_EQ(FitTextEnd(text, 12, SjisUnits, ShiftJisLead), "a\x83\x41...");
  EXPECT_EQ(FitTextMiddle(text, 14, SjisUnits, ShiftJisLead), "a...\x83\x43z");
}

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CommandLine.h"

namespace {
std::vector<std::string> Tokens(const char* line, size_t buffer = kNameTokenBuffer) {
  std::vector<std::string> out;
  TokenizeCommandLine(line, buffer, IsShiftJisLeadByte, [&](const char* t) {
    EXPECT_LT(std::string(t).size(), buffer);
    out.emplace_back(t);
  });
  return out;
}
using V = std::vector<std::string>;
}  // namespace

TEST(Tokenizer, SplitsNamesQuotesAndOptions) {
  struct Case {
    const char* line;
    V tokens;
  } cases[] = {
      {"", {}},
      {"  \t ", {}},
      {"a.bmp b.ppm", {"a.bmp", "b.ppm"}},
      {"\"C:\\My Pictures\\a b.bmp\" c.bmp", {"C:\\My Pictures\\a b.bmp", "c.bmp"}},
      {"x.bmp \"rest of line.bmp", {"x.bmp", "rest of line.bmp"}},
      {"\"\"", {""}},
      {"-a x.lzh y.lzh -a- z.lzh", {"x.lzh\t@", "y.lzh\t@", "z.lzh"}},
      {"-xa x.lzh", {"x.lzh\t@"}},
      {"-A \"q r.lzh\"", {"q r.lzh\t@"}},
      {"- x.lzh", {"x.lzh"}},
      {"-", {}},
      {"-a-a y", {"y\t@"}},  // "a-" clears, then "a" sets again
      {"a\x01" "b", {"a", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Tokens(c.line), c.tokens) << c.line;
}

TEST(Tokenizer, KeepsDoubleByteCharactersWhole) {
  // 0x95 0x22 is a lead byte whose trail byte is a quote: it stays inside the quoted name.
  EXPECT_EQ(Tokens("\"\x95\x22name.bmp\" next"), (V{"\x95\x22name.bmp", "next"}));
  EXPECT_EQ(Tokens("\x8a\x40.bmp"), (V{"\x8a\x40.bmp"}));
  // A lead byte at the very end of the line never swallows the terminating zero.
  EXPECT_EQ(Tokens("\"ab\x95"), (V{"ab\x95"}));
  EXPECT_EQ(Tokens("ab\x95"), (V{"ab\x95"}));
}

TEST(Tokenizer, LongTokensAreCutToTheBufferWithTheirMarker) {
  std::string name(1000, 'n');
  for (size_t buffer : {kNameTokenBuffer, size_t{240}}) {
    V t = Tokens((name + " short").c_str(), buffer);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], std::string(buffer - 1, 'n'));
    EXPECT_EQ(t[1], "short");

    t = Tokens(("-a \"" + name + "\" short").c_str(), buffer);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0], std::string(buffer - 3, 'n') + "\t@");
    EXPECT_EQ(t[1], "short\t@");
  }
  // The cut never separates a lead byte from its trail byte.
  std::string dbcs = "x";
  for (int i = 0; i < 300; ++i) dbcs += "\x8a\x40";
  V t = Tokens(dbcs.c_str(), 240);
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].size(), 239u);  // "x" and 119 pairs
  EXPECT_EQ(static_cast<unsigned char>(t[0].back()), 0x40);
}

TEST(Tokenizer, AWholePathFitsItsBuffer) {
  // A path of MAX_PATH characters, every one a double-byte character, with the open-all marker.
  std::string path = "C:";
  while (path.size() < kPathBytes - 2) path += "\x8a\x40";
  const V t = Tokens(("-a \"" + path + "\"").c_str());
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0], path + "\t@");
}

TEST(PokedText, TakesAWholePathAndCutsOnlyBetweenCharacters) {
  char out[kPokeBuffer];
  // Long names come whole, up to a whole path and its marker.
  for (size_t n : {size_t{79}, size_t{80}, size_t{97}, size_t{300}, kPokeBuffer - 1}) {
    std::string name(n, 'p');
    EXPECT_EQ(CopyPokedText(name.data(), name.size() + 1, out, IsShiftJisLeadByte), n);
    EXPECT_EQ(std::string(out), name);
  }
  std::string longName(kPokeBuffer + 100, 'p');
  EXPECT_EQ(CopyPokedText(longName.data(), longName.size() + 1, out, IsShiftJisLeadByte), kPokeBuffer - 1);
  EXPECT_EQ(std::string(out), std::string(kPokeBuffer - 1, 'p'));

  EXPECT_EQ(CopyPokedText("a.bmp", 6, out, IsShiftJisLeadByte), 5u);
  EXPECT_STREQ(out, "a.bmp");
  // Without a terminating zero in the data, the text still ends.
  EXPECT_EQ(CopyPokedText("abc", 3, out, IsShiftJisLeadByte), 3u);
  EXPECT_STREQ(out, "abc");
  // A lead byte cut off from its trail byte at the last place is dropped.
  std::string dbcs = std::string(kPokeBuffer - 2, 'q') + "\x8a\x40" + "zz";
  EXPECT_EQ(CopyPokedText(dbcs.data(), dbcs.size(), out, IsShiftJisLeadByte), kPokeBuffer - 2);
  // A trail byte that equals a lead byte is no lead byte of its own.
  dbcs = std::string(kPokeBuffer - 4, 'q') + "\x8a\x8a\x8a\x40";
  EXPECT_EQ(CopyPokedText(dbcs.data(), dbcs.size(), out, IsShiftJisLeadByte), kPokeBuffer - 2);
}

namespace {
// English-system stand-in: names of ASCII and Latin-1 convert, others cannot be held.
bool Latin1(const std::u16string& w, std::string* ansi, std::string* shown) {
  ansi->clear();
  shown->clear();
  bool held = true;
  for (char16_t c : w) {
    if (c > 0xFF) held = false;
    shown->push_back(c > 0xFF ? '?' : static_cast<char>(c));
  }
  if (held) *ansi = *shown;
  return held;
}
}  // namespace

TEST(WideCommandLine, BecomesTheSameNamesOrNone) {
  struct Case {
    std::u16string wide;
    V tokens, notHeld;
  } cases[] = {
      {u"tovix.exe", {}, {}},
      {u"\"C:\\Program Files\\tovix.exe\" a.bmp", {"a.bmp"}, {}},
      {u"C:\\bin\\tovix.exe \"C:\\My Pictures\\caf\u00e9 au lait.jpg\" b.ppm",
       {"C:\\My Pictures\\caf\xe9 au lait.jpg", "b.ppm"}, {}},
      // A name the code page cannot hold is left out, never "??.jpg" (a wildcard).
      {u"tovix \u5199\u771f.jpg next.bmp", {"next.bmp"}, {"??.jpg"}},
      {u"tovix \"C:\\\u0141\u00f3d\u017a.jpg\"", {}, {"C:\\?\xf3" "d?.jpg"}},
      // Options keep their place.
      {u"tovix -a x.lzh -a- \"y z.lzh\"", {"x.lzh\t@", "y z.lzh"}, {}},
      {u"tovix *.bmp", {"*.bmp"}, {}},  // a wildcard the user typed stays one
      {u"tovix \"\"", {""}, {}},
  };
  for (const Case& c : cases) {
    V notHeld;
    const std::string line = AnsiCommandLine(c.wide, Latin1, &notHeld);
    EXPECT_EQ(Tokens(line.c_str()), c.tokens) << line;
    EXPECT_EQ(notHeld, c.notHeld) << line;
  }
}

TEST(WideCommandLine, LeftoverNamesComeBackAsTheyWere) {
  const V names = {"C:\\My Pictures\\a b.bmp", "x.lzh\t@", std::string(300, 'n') + ".bmp", "\x8a\x40.bmp"};
  EXPECT_EQ(Tokens(CommandLineOf(names).c_str()), names);
  EXPECT_EQ(CommandLineOf({}), "");
}

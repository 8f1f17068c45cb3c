#include <gtest/gtest.h>

#include <string>

#include "AnsiName.h"

namespace {
// A single-byte code page that holds U+0000..U+00FF exactly (ISO 8859-1), like an English
// system's for these names: "Ł" and "ź" have no counterpart, "ó" has.
bool Latin1ToAnsi(const std::u16string& w, std::string* out) {
  out->clear();
  for (char16_t c : w) {
    if (c > 0xFF) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}
bool Latin1ToWide(const std::string& a, std::u16string* out) {
  out->clear();
  for (char c : a) out->push_back(static_cast<unsigned char>(c));
  return true;
}
// A code page whose way back does not give the same text (as a short name that does not survive).
bool UpperToWide(const std::string& a, std::u16string* out) {
  Latin1ToWide(a, out);
  for (char16_t& c : *out)
    if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  return true;
}
const TAnsiCodePage kLatin1{Latin1ToAnsi, Latin1ToWide};
const TAnsiCodePage kNoWayBack{Latin1ToAnsi, UpperToWide};
}  // namespace

TEST(AnsiName, TakesTheNameItselfItsShortAliasOrNothing) {
  struct Case {
    std::u16string name, alias;
    TAnsiNameKind kind;
    std::string out;
  } cases[] = {
      {u"C:\\pics\\caf\u00e9.jpg", u"", TAnsiNameKind::Exact, "C:\\pics\\caf\xe9.jpg"},
      // Never the look-alike: "Lodz.jpg" may be another file.
      {u"C:\\pics\\\u0141\u00f3d\u017a.jpg", u"", TAnsiNameKind::NotHeld, ""},
      {u"C:\\pics\\\u0141\u00f3d\u017a.jpg", u"C:\\pics\\ODZ~1.JPG", TAnsiNameKind::ShortAlias, "C:\\pics\\ODZ~1.JPG"},
      // An alias the code page cannot hold either (a file system without 8.3 names gives one).
      {u"\u5199\u771f.jpg", u"\u5199\u771f.jpg", TAnsiNameKind::NotHeld, ""},
      {u"\u5199\u771f.jpg", u"", TAnsiNameKind::NotHeld, ""},
      {u"", u"", TAnsiNameKind::NotHeld, ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(AnsiNameOf(c.name, c.alias, kLatin1, &out), c.kind);
    EXPECT_EQ(out, c.out);
    // No conversion ever gives a wildcard the name did not have.
    EXPECT_EQ(out.find_first_of("?*"), std::string::npos);
  }
}

TEST(AnsiName, AnAliasMustComeBackTheSame) {
  std::string out;
  EXPECT_EQ(AnsiNameOf(u"\u0141\u00f3d\u017a.jpg", u"odz~1.jpg", kNoWayBack, &out), TAnsiNameKind::NotHeld);
  EXPECT_EQ(out, "");
  EXPECT_EQ(AnsiNameOf(u"\u0141\u00f3d\u017a.jpg", u"ODZ~1.JPG", kNoWayBack, &out), TAnsiNameKind::ShortAlias);
  EXPECT_EQ(out, "ODZ~1.JPG");
}

TEST(AnsiName, APathKeepsEveryComponentItCanAndShortensOnlyTheOthers) {
  struct Case {
    std::u16string path, shortPath;
    TAnsiNameKind kind;
    std::string out;
  } cases[] = {
      {u"C:\\Users\\name\\OneDrive - Company\\a b.jpg", u"C:\\Users\\name\\ONEDRI~1\\AB~1.JPG", TAnsiNameKind::Exact,
       "C:\\Users\\name\\OneDrive - Company\\a b.jpg"},
      {u"C:\\Long folder name\\\u5199\u771f.jpg", u"C:\\LONGFO~1\\__~1.JPG", TAnsiNameKind::ShortAlias,
       "C:\\Long folder name\\__~1.JPG"},
      {u"C:\\\u0141\u00f3d\u017a\\caf\u00e9.jpg", u"C:\\ODZ~1\\CAF~1.JPG", TAnsiNameKind::ShortAlias,
       "C:\\ODZ~1\\caf\xe9.jpg"},
      {u"\\\\server\\share\\\u5199.jpg", u"\\\\server\\share\\_~1.JPG", TAnsiNameKind::ShortAlias,
       "\\\\server\\share\\_~1.JPG"},
      // No short form (a missing file, a volume without 8.3 names), or one that does not survive.
      {u"C:\\pics\\\u5199\u771f.jpg", u"", TAnsiNameKind::NotHeld, ""},
      {u"C:\\pics\\\u5199\u771f.jpg", u"C:\\pics\\\u5199\u771f.jpg", TAnsiNameKind::NotHeld, ""},
      {u"C:\\pics\\\u5199\u771f.jpg", u"C:\\__~1.JPG", TAnsiNameKind::NotHeld, ""},  // another shape
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(AnsiPathFrom(c.path, c.shortPath, kLatin1, &out), c.kind) << c.out;
    EXPECT_EQ(out, c.out);
  }
}

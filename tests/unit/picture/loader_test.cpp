/*
 * Checks the process-wide list of loader records: the order in which they are searched, how the
 * first bytes of a file or buffer select one, and which picture object the chosen record creates.
 * Plug-in records are imitated by small subclasses of Loader that are registered for one test.
 * Tests share the list, so those that add records destroy it and register the built-in ones again,
 * and later tests count on finding that starting state. The mapping from load error codes to text
 * ids is checked here too.
 */
#include "Loader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include <typeinfo>

#include "BuiltinLoaders.h"
#include "LoadError.h"
#include "pictest.h"
#include "TDib.h"
#include "TOXBmp.h"
#include "TOXQ0.h"

using namespace picfix;
using pictest::TempDir;

TEST(LoaderList, BuiltinRecordsAreSearchedBmpRawPpm) {
  Loader* l = FirstLoader();
  ASSERT_NE(l, nullptr);
  struct {
    const std::type_info& type;
    WORD pattern, description;
  } want[] = {{typeid(BmpLoader), 1420, 1416},
              {typeid(Q0Loader), 1430, 1426},
              {typeid(PpmLoader), 1432, 1428}};
  for (const auto& w : want) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(typeid(*l), w.type);
    EXPECT_EQ(l->patternId, w.pattern);
    EXPECT_EQ(l->descriptionId, w.description);
    EXPECT_EQ(l->pattern, nullptr);
    EXPECT_EQ(l->description, nullptr);
    TDib preview;
    EXPECT_EQ(l->Preview("x", 0, &preview, nullptr), NotSupported);
    // Filled beforehand so that the check below proves Describe wrote an empty string and did not
    // just leave the buffer alone.
    char out[8] = "junk";
    EXPECT_EQ(l->Describe(0, out, sizeof out), 0);
    EXPECT_EQ(out[0], '\0');
    l = l->next;
  }
  EXPECT_EQ(l, nullptr);
}

namespace {
class FakePluginLoader : public Loader {
 public:
  // Zero ids with literal texts, the reverse of the built-in records, which carry ids and null
  // text pointers.
  FakePluginLoader() : Loader(0, 0, "*.bmp", "Plug-in bitmap") {}
  int Supports(const char*, const void* data) override {
    // Claims the same data as BmpLoader, so only the search order decides which of the two is
    // found.
    return static_cast<const char*>(data)[0] == 'B';
  }
};
}  // namespace

TEST(LoaderList, LaterRecordsComeFirstAndDestroyEmptiesTheList) {
  uint8_t look[kLoaderLook] = {'B', 'M'};
  Loader* found = FindLoaderForMemory("a.bmp", look);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(typeid(*found), typeid(BmpLoader));
  auto* plugin = new FakePluginLoader;
  RegisterLoader(plugin);
  EXPECT_EQ(FindLoaderForMemory("a.bmp", look), plugin);
  EXPECT_STREQ(plugin->pattern, "*.bmp");
  EXPECT_STREQ(plugin->description, "Plug-in bitmap");
  // Nothing below may use plugin, which was handed to the list and is not deleted by the test.
  DestroyLoaders();
  EXPECT_EQ(FirstLoader(), nullptr);
  EXPECT_EQ(FindLoaderForMemory("a.bmp", look), nullptr);
  RegisterBuiltinLoaders();  // leave the list as the program starts with it
  Loader* first = FirstLoader();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(typeid(*first), typeid(BmpLoader));
}

TEST(LoaderList, ContentDecidesNotTheName) {
  uint8_t look[kLoaderLook] = {};
  struct {
    const char* data;
    const char* name;
    // Null marks data that no record may take.
    const std::type_info* type;
  } cases[] = {
      {"BM", "pic.ppm", &typeid(BmpLoader)},
      {"P6\n", "pic.bmp", &typeid(PpmLoader)},
      {"P5\n", "pic", &typeid(PpmLoader)},
      {"P6 3 2\n", "pic.ppm", nullptr},  // size on the magic line
      {"P6\r\n", "pic.ppm", nullptr},
      {"P3\n", "pic.ppm", nullptr},
      {"MB", "pic.bmp", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data);
    // The buffer is reused: without clearing, "P6\r\n" would still be followed by the " 2\n" left
    // from the longer "P6 3 2\n".
    std::memset(look, 0, sizeof look);
    std::memcpy(look, c.data, std::strlen(c.data));
    Loader* l = FindLoaderForMemory(c.name, look);
    if (!c.type)
      EXPECT_EQ(l, nullptr);
    else if (l)
      EXPECT_EQ(typeid(*l), *c.type);
    else
      ADD_FAILURE() << "no loader";
  }
}

TEST(LoaderList, FileTakenOnlyAtOffset128DecodesWithThatStartOffset) {
  TempDir dir;
  BmpShape s;
  s.width = 2, s.height = 1, s.bits = 24, s.prefix = 128;
  // Two pixels take 6 bytes and the row is padded to 8. Bytes are stored blue, green, red, so 1,
  // 2, 3 reads back as 0x030201.
  s.pixels = {1, 2, 3, 4, 5, 6, 0, 0};
  std::string path = dir / "mac.bmp";
  pictest::WriteFile(path, MakeBmp(s));

  FILE* f = std::fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  // The 128 prefix bytes are all 0xEE, so a look at the start of the file matches no record.
  EXPECT_EQ(FindLoaderForFile(path.c_str(), f, 0), nullptr);
  Loader* l = FindLoaderForFile(path.c_str(), f, kSecondLookOffset);
  std::fclose(f);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(typeid(*l), typeid(BmpLoader));
  // The lookup does not carry its offset over to the picture: the same value has to be passed
  // again here, or decoding would start in the prefix.
  std::unique_ptr<TOXFile> pic(l->CreatePicture(path.c_str(), kSecondLookOffset, nullptr));
  ASSERT_NE(pic, nullptr);
  EXPECT_EQ(pic->startOffset, 128);
  EXPECT_STREQ(pic->Title(), path.c_str());
  ASSERT_EQ(pic->LoadGuarded(nullptr, 0, nullptr), LoadOk);
  pictest::Dib d = pictest::Snapshot(*pic);
  EXPECT_EQ(d.Rgb(0, 0), 0x030201u);
  EXPECT_EQ(d.Rgb(1, 0), 0x060504u);
}

TEST(LoaderList, ShortFileIsLookedAtWithZerosAfterItsEnd) {
  TempDir dir;
  pictest::WriteFile(dir / "p", Text("P5\n"));
  FILE* f = std::fopen((dir / "p").c_str(), "rb");
  Loader* l = FindLoaderForFile("p", f, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(typeid(*l), typeid(PpmLoader));
  EXPECT_EQ(FindLoaderForFile("p", f, 128), nullptr);
  std::fclose(f);
}

// Depends on the order bitmap, raw, PPM and follows next without null checks, so a test that left
// the list changed would break this one. The last two records make the same class, and only kind
// tells their pictures apart.
TEST(LoaderList, RecordsCreateTheirPictureKinds) {
  Loader* bmp = FirstLoader();
  Loader* raw = bmp->next;
  Loader* ppm = raw->next;
  std::unique_ptr<TOXFile> a(bmp->CreatePicture("a.bmp", 0, nullptr));
  std::unique_ptr<TOXFile> b(raw->CreatePicture("a.q0", 0, nullptr));
  std::unique_ptr<TOXFile> c(ppm->CreatePicture("a.ppm", 0, nullptr));
  EXPECT_NE(dynamic_cast<TOXBmp*>(a.get()), nullptr);
  ASSERT_NE(dynamic_cast<TOXQ0*>(b.get()), nullptr);
  ASSERT_NE(dynamic_cast<TOXQ0*>(c.get()), nullptr);
  EXPECT_EQ(static_cast<TOXQ0*>(b.get())->kind, 0);
  EXPECT_EQ(static_cast<TOXQ0*>(c.get())->kind, TOXQ0::KindPpm);
}

// The id is 2048 + 2 * code, so 2046 belongs to code -1 and 2080 to code 16. The codes just
// outside that range, -2 and 17, give 0.
TEST(LoadErrors, TextIdsAreTwiceTheCodeAbove2048) {
  struct {
    int code, id;
  } cases[] = {{NotSupported, 2046}, {LoadOk, 2048},     {UserAborted, 2050}, {ReadError, 2060},
               {EndOfFile, 2068},    {D0, 2070},         {D5, 2080},          {17, 0},
               {-2, 0}};
  for (const auto& c : cases) EXPECT_EQ(LoadErrorTextId(c.code), c.id) << c.code;
}

namespace {
// A plug-in's format record: the plug-in's name answers Describe(1) from its first format only.
class DescribedLoader : public Loader {
 public:
  DescribedLoader(const char* name, int format) : Loader(0, 0, "*.x", "x"), name_(name), format_(format) {}
  int Describe(int index, char* out, int outlen) override {
    // Other indexes and the later formats get the base class answer, which must add no line to the
    // descriptions.
    if (index != 1 || format_ != 0) return Loader::Describe(index, out, outlen);
    std::snprintf(out, static_cast<size_t>(outlen), "%s", name_.c_str());
    // Measures what was stored, since snprintf returns the untruncated length, 200 for the long
    // name below.
    return static_cast<int>(std::strlen(out));
  }

 private:
  std::string name_;
  int format_;
};
}  // namespace

TEST(LoaderList, DescriptionsGiveOneLinePerPluginTheLastLoadedFirst) {
  EXPECT_TRUE(LoaderDescriptions(1).empty()) << "the built-in readers describe nothing";
  // Registered last format first, as the plug-in scan does, so that the first format leads.
  for (int f = 2; f >= 0; --f) RegisterLoader(new DescribedLoader("Three formats", f));
  EXPECT_EQ(LoaderDescriptions(1), std::vector<std::string>{"Three formats"});
  const std::string longName(200, 'n');
  // Registered last, so it leads the result. Its 200 characters come back as 127, what a 128-byte
  // buffer holds beside the terminator.
  RegisterLoader(new DescribedLoader(longName.c_str(), 0));
  EXPECT_EQ(LoaderDescriptions(1), (std::vector<std::string>{longName.substr(0, 127), "Three formats"}));
  EXPECT_TRUE(LoaderDescriptions(0).empty());
  DestroyLoaders();
  RegisterBuiltinLoaders();
}

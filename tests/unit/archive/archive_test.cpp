/*
 * Exercises the archive side of the program: wildcard comparison, cutting a path at its
 * backslashes, registering an extractor plug-in, and reaching members through archives nested in
 * one another. The fixture puts a fake system under the plug-in host, registers a fake extractor
 * there and writes small archives into a temporary folder. The tests then go in through the loader
 * record, through ExtractMember, through a bytestream or through ListArchiveDocuments. After each
 * fixture test the count of global memory blocks must be back where it started and no lock may be
 * open, so a result left unfreed in a test fails it too.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <unistd.h>

#include "ArcHost.h"
#include "ArcLoader.h"
#include "BuiltinLoaders.h"
#include "ImpFilter.h"
#include "LoadError.h"
#include "MatchWildcard.h"
#include "TOXArc.h"
#include "arcfixture.h"
#include "bytestream.h"

namespace {

// Tells whether c is the lead byte of a double-byte character. The parameter is unsigned because a
// signed char would be negative from 0x80 up and miss both ranges.
bool Sjis(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// Zero means a match. Either argument may hold the wildcards, and '*' stops at a backslash:
// "*.TXT" does not take "SUB\A.TXT", but "SUB\*.TXT" does.
TEST(MatchWildcard, Cases) {
  struct Case {
    const char* a;
    const char* b;
    bool match;
  } cases[] = {
      {"A?C", "abc", true},        {"ABC", "AB", false},         {"AB", "ABC", false},
      {"IMG1.DOC", "img1.doc", true}, {"README.TXT", "*.TXT", true}, {"*.TXT", "README.TXT", true},
      {"SUB\\A.TXT", "*.TXT", false}, {"SUB\\A.TXT", "SUB\\*.TXT", true}, {"A.TXT", "?.TXT", true},
      {"", "?", false},            {"?", "", false},             {"A.DOC", "A.TXT", false},
      {"ABC", "A*", true},         {"A", "A*", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchWildcard(c.a, c.b, nullptr) == 0, c.match) << c.a << " / " << c.b;
  // A double-byte character is one unit for '?' and '*', and its trail byte compares exactly: a
  // trail byte that looks like a lower-case letter is not folded, one like a backslash does not
  // stop a '*'.
  EXPECT_EQ(MatchWildcard("\x83\x5C" "B.TXT", "?B.TXT", Sjis), 0);
  // The literal is split after \x5C because a hex escape swallows all hex digits that follow, and
  // the B of "B.TXT" is one.
  EXPECT_EQ(MatchWildcard("\x83\x5C" "B.TXT", "*.TXT", Sjis), 0);
  EXPECT_NE(MatchWildcard("\x83\x61", "\x83\x41", Sjis), 0);
  EXPECT_EQ(MatchWildcard("\x83\x61", "\x83\x61", Sjis), 0);
}

TEST(ArchiveCuts, BackslashesOnlyAndNotTrailBytes) {
  // The offsets are those of the backslashes at 1 and 5; the forward slash at 3 is no cut.
  EXPECT_EQ(ArchiveCuts("a\\b/c\\d", nullptr), (std::vector<size_t>{1, 5}));
  // The 0x5C at offset 3 is the trail byte of the character begun at 2, so only 1 and 4 are cuts.
  EXPECT_EQ(ArchiveCuts("x\\\x83\x5C\\y", Sjis), (std::vector<size_t>{1, 4}));
  EXPECT_TRUE(ArchiveCuts("", nullptr).empty());
}

class ArchiveHost : public ::testing::Test {
 protected:
  void SetUp() override {
    SetPluginOs(&os);
    hostmem::Reset();
    // Counted before the plug-in is registered, so that blocks held by the loader records also
    // have to be gone at the end.
    blocks = hostmem::LiveBlocks();
    InstallArchivePlugin(os, "C:\\prog\\arc.plg");
    RegisterArchivePlugin("C:\\prog\\arc.plg");
    char tmpl[] = "/tmp/tovix-arc-XXXXXX";
    // mkdtemp writes the final name into its argument, hence the writable array.
    dir = mkdtemp(tmpl);
  }
  void TearDown() override {
    // The records go before the blocks are counted and while the fake system is still installed,
    // since they hold references to its libraries.
    DestroyLoaders();
    RegisterBuiltinLoaders();
    EXPECT_EQ(hostmem::LiveBlocks(), blocks) << "blocks left behind";
    EXPECT_EQ(hostmem::OpenLocks(), 0);
    // The fake system is a member of the fixture, so the host must let go of the pointer before
    // the fixture is destroyed.
    SetPluginOs(nullptr);
    std::system(("rm -rf " + dir).c_str());
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::string path = dir + "/" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
  }
  // The bytes ExtractMember gives for path, or the error code as text.
  std::string Extract(const std::string& path) {
    HGLOBAL h = nullptr;
    DWORD n = 0;
    int rc = ExtractMember(path.c_str(), &h, &n);
    if (rc) return "error " + std::to_string(rc);
    // Holds for a member of no bytes too: success comes with a block, and the length alone says it
    // is empty.
    EXPECT_NE(h, nullptr);
    const char* p = static_cast<const char*>(GlobalLock(h));
    // Built from the length, not up to a zero, because a member may itself be an archive. The
    // block belongs to the caller, who frees it.
    std::string out(p, n);
    GlobalUnlock(h);
    GlobalFree(h);
    return out;
  }

  FakeOs os;
  int blocks = 0;
  std::string dir;
};

TEST_F(ArchiveHost, RegistrationMakesArchiveRecordsWhoseObjectsListTheMembers) {
  ArcLoader* rec = dynamic_cast<ArcLoader*>(FirstLoader());
  ASSERT_NE(rec, nullptr);
  EXPECT_STREQ(rec->pattern, "*.tva");
  EXPECT_EQ(rec->Preview("x", 0, nullptr, nullptr), kNoArchivePreview);
  EXPECT_EQ(os.files["C:\\prog\\arc.plg"].refs, 1);  // the record's own reference only

  std::string path = Write("a.tva", MakeArchive({{"one.bmp", "1"}, {"sub\\two.txt", "22"}}));
  // The open-all mark: an at-sign after the name's terminating zero.
  for (bool mark : {false, true}) {
    // The explicit lengths keep the embedded zeros. Without the mark a second zero is added, so
    // the byte after the terminator is defined and is not an at-sign.
    std::string name = path + (mark ? std::string("\0@", 2) : std::string("\0", 1));
    std::unique_ptr<TOXFile> file(rec->CreatePicture(name.c_str(), 0, nullptr));
    TOXArc* arc = dynamic_cast<TOXArc*>(file.get());
    ASSERT_NE(arc, nullptr);
    EXPECT_EQ(arc->OpenAll(), mark);
    ASSERT_EQ(arc->LoadGuarded(nullptr, 0, nullptr), 0);
    std::vector<std::string> names;
    for (const ArchiveEntry& e : ReadEntries(arc->Entries())) names.push_back(MemberName(e) + "/" + std::to_string(e.size));
    EXPECT_EQ(names, (std::vector<std::string>{"one.bmp/1", "sub\\two.txt/2"}));
    EXPECT_TRUE(arc->dib.Empty());
  }
  // Not an archive of this extractor: its code, and no list is kept.
  std::string other = Write("b.tva", "plain text");
  std::unique_ptr<TOXFile> file(rec->CreatePicture(other.c_str(), 0, nullptr));
  EXPECT_EQ(file->LoadGuarded(nullptr, 0, nullptr), UnknownType);
  EXPECT_EQ(static_cast<TOXArc*>(file.get())->Entries(), nullptr);
}

TEST_F(ArchiveHost, ExtractorWithoutArchiveInfoIsToldAndGivesInternalErr) {
  InstallArchivePlugin(os, "C:\\prog\\half.plg", false);
  RegisterArchivePlugin("C:\\prog\\half.plg");
  std::string path = Write("a.tva", MakeArchive({{"x", "1"}}));
  std::unique_ptr<TOXFile> file(FirstLoader()->CreatePicture(path.c_str(), 0, nullptr));
  // The archive itself is valid, so the code comes from the extractor, whose record was registered
  // last and is therefore first in the list.
  EXPECT_EQ(file->LoadGuarded(nullptr, 0, nullptr), InternalErr);
  EXPECT_EQ(os.messages, (std::vector<std::string>{kNoGetArchiveInfoMessage}));
}

TEST_F(ArchiveHost, OtherTagsRegisterNothingAndGiveTheLibraryBack) {
  FakeLibrary& lib = os.files["C:\\prog\\imp.plg"];
  // A tag other than an extractor's at index 0, "*.x" at 1 to 3, then 0 as the end. The unary plus
  // turns the lambda into a plain function pointer, which the cast needs.
  lib.exports["GetPluginInfo"] = reinterpret_cast<void*>(+[](int i, LPSTR out, int n) -> int {
    if (i != 0) return i < 4 ? (std::strncpy(out, "*.x", n), 3) : 0;
    std::strncpy(out, "00IN", n);
    return 4;
  });
  Loader* before = FirstLoader();
  RegisterArchivePlugin("C:\\prog\\imp.plg");
  RegisterArchivePlugin("C:\\prog\\missing.plg");
  EXPECT_EQ(FirstLoader(), before);
  // The library had to be loaded to read its tag, so zero shows that the reference was returned.
  EXPECT_EQ(lib.refs, 0);
}

TEST_F(ArchiveHost, PathsThroughArchivesReachTheirMembers) {
  std::string longName(70, 'L');
  std::string deep = MakeArchive({{"x.txt", "deepest"}});
  std::string inner = MakeArchive({{"pic.bmp", "inner picture"}, {"deep.tva", deep}, {"sub\\s.txt", "in sub"}});
  std::string outer = MakeArchive({{"pic.bmp", "outer picture"},
                                   {"sub\\pic.bmp", "sub picture"},
                                   {"inner.tva", inner},
                                   {"folder\\" + longName + ".bmp", "long"},
                                   {"empty.txt", ""}});
  std::string o = Write("outer.tva", outer);
  Write("plain.txt", "not an archive");
  // Error 6 means that nothing was found under the name, error 2 that something was found but is
  // no archive. A path ending at inner.tva gives that archive's own bytes. The last case is longer
  // than kMaxArchivePath and must fail as not found.
  struct Case {
    std::string path;
    std::string want;
  } cases[] = {
      {o + "\\pic.bmp", "outer picture"},
      {o + "\\PIC.BMP", "outer picture"},
      {o + "\\sub\\pic.bmp", "sub picture"},
      {o + "\\inner.tva\\pic.bmp", "inner picture"},
      {o + "\\inner.tva\\sub\\s.txt", "in sub"},
      {o + "\\inner.tva\\deep.tva\\x.txt", "deepest"},
      {o + "\\folder\\" + longName + ".bmp", "long"},
      {o + "\\empty.txt", ""},
      {o + "\\inner.tva", inner},
      {o + "\\missing.bmp", "error 6"},
      {o + "\\inner.tva\\missing.bmp", "error 6"},
      {o + "\\pic.bmp\\more", "error 2"},  // a member that is no archive, with more path
      {o, "error 6"},                     // no member named
      {dir + "/none.tva\\pic.bmp", "error 6"},
      {dir + "/plain.txt\\pic.bmp", "error 2"},
      {dir + "\\pic.bmp", "error 6"},  // a folder is no archive
      {o + "\\" + std::string(kMaxArchivePath, 'x'), "error 6"},
  };
  for (const Case& c : cases) EXPECT_EQ(Extract(c.path), c.want) << c.path;
}

TEST_F(ArchiveHost, ByteStreamReadsMembersThroughTheArchiveHost) {
  std::string o = Write("outer.tva", MakeArchive({{"in.tva", MakeArchive({{"a.bin", "ABCDEF"}})}}));
  // Turns any error code into a null block, which the stream reports as ReadError.
  bytestream::SetArchiveExtractor([](const char* path, DWORD* len) -> HGLOBAL {
    HGLOBAL h = nullptr;
    return ExtractMember(path, &h, len) == 0 ? h : nullptr;
  });
  {
    bytestream s((o + "\\in.tva\\a.bin").c_str());
    EXPECT_EQ(s.Error(), 0);
    EXPECT_TRUE(s.InMemory());
    EXPECT_EQ(s.Seek(0, bytestream::FromEnd), 6);
    EXPECT_EQ(s.Seek(1, bytestream::FromStart), 1);
    EXPECT_EQ(s.GetByte(), 'B');
  }
  {
    bytestream s((o + "\\in.tva\\b.bin").c_str());
    EXPECT_EQ(s.Error(), ReadError);
  }
  // The extractor is set for the whole class, so it is taken out again for the tests that follow.
  bytestream::SetArchiveExtractor(nullptr);
}

TEST_F(ArchiveHost, DocumentsBesideAPictureInsideAnArchive) {
  Members members = {{"IMG1.JPG", "p"},   {"IMG1.DOC", "d"},       {"img1.txt", "t"},
                     {"README.TXT", "r"}, {"sub\\IMG1.TXT", "s"},  {"IMG2.TXT", "o"},
                     {"sub\\NOTE.DOC", "n"}, {"IMG1.BMP", "b"}};
  std::string flat = Write("docs.tva", MakeArchive(members));
  std::string outer = Write("outer.tva", MakeArchive({{"in.tva", MakeArchive(members)}}));
  // With docList false only documents sharing the picture's base name count, case ignored; with
  // true, all documents of its folder. Either way other folders are left out, names come without
  // their folder and in archive order, and the picture need not be a member, as sub\X.JPG shows.
  struct Case {
    std::string archive, member;
    bool docList;
    std::vector<std::string> want;
  } cases[] = {
      {flat, "IMG1.JPG", false, {"IMG1.DOC", "img1.txt"}},
      {flat, "IMG1.JPG", true, {"IMG1.DOC", "img1.txt", "README.TXT", "IMG2.TXT"}},
      {flat, "sub\\X.JPG", true, {"IMG1.TXT", "NOTE.DOC"}},
      {flat, "sub\\IMG1.JPG", false, {"IMG1.TXT"}},
      {outer + "\\in.tva", "IMG1.JPG", false, {"IMG1.DOC", "img1.txt"}},
  };
  for (const Case& c : cases) {
    // A new object per case, because the documents found are chained to it.
    TOXFile pic("p.jpg", 0, nullptr);
    EXPECT_EQ(ListArchiveDocuments(c.archive.c_str(), c.member.c_str(), "DOC;TXT;HED", c.docList, &pic),
              static_cast<int>(c.want.size()))
        << c.member;
    std::vector<std::string> got;
    for (DocNode* d = pic.documents; d; d = d->next) got.push_back(d->name);
    EXPECT_EQ(got, c.want) << c.archive << " " << c.member << " " << c.docList;
  }
  TOXFile pic("p.jpg", 0, nullptr);
  // An archive that cannot be reached gives -1, on disk or inside another archive, which keeps it
  // apart from a count of 0.
  EXPECT_EQ(ListArchiveDocuments((dir + "/none.tva").c_str(), "IMG1.JPG", "TXT", false, &pic), -1);
  EXPECT_EQ(ListArchiveDocuments((outer + "\\nothere.tva").c_str(), "IMG1.JPG", "TXT", false, &pic), -1);
}

}  // namespace

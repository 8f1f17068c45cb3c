// The portable half of the libarchive extractor, on archives Debian's tools write when the tests
// run (make_archives.sh; the folder is in TOVIX_ARCHIVES): what each format lists, that members
// come out as they went in, in any order and at the cost of one pass, and what is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LibArchive.h"

namespace {
using Bytes = std::vector<BYTE>;

std::string Dir() {
  const char* d = std::getenv("TOVIX_ARCHIVES");
  return d ? d : "";
}

Bytes Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A reader over a file's bytes in memory that names them and counts what is read of them.
class Counted : public MemoryArchiveReader {
 public:
  Counted(const Bytes& b, std::string id) : MemoryArchiveReader(b.data(), b.size()), id_(std::move(id)) {}
  std::string Identity() const override { return id_; }
  bool Read(uint64_t offset, void* out, size_t n) override {
    read += n;
    return MemoryArchiveReader::Read(offset, out, n);
  }
  uint64_t read = 0;

 private:
  std::string id_;
};

// Latin-1 stands in for the ANSI code page: what lies beyond it does not fit.
bool Latin1(const std::u16string& w, std::string* out) {
  out->clear();
  for (char16_t c : w) {
    if (c == 0 || c > 0xFF) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

std::string Take(HGLOBAL h) {
  std::string s(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  GlobalFree(h);
  return s;
}

struct Listed {
  std::string path, name;
  uint64_t size;
  std::string method;
  bool operator==(const Listed& o) const {
    return path == o.path && name == o.name && size == o.size && method == o.method;
  }
};
std::ostream& operator<<(std::ostream& o, const Listed& l) {
  return o << l.path << "|" << l.name << "|" << l.size << "|" << l.method;
}

std::vector<Listed> ListOf(const std::vector<LibArcMember>& members) {
  std::vector<Listed> out;
  for (const LibArcMember& m : members) out.push_back({m.path, m.name, m.size, m.method});
  return out;
}

const char* const kUtf8Kanji = "\xe6\x97\xa5\xe6\x9c\xac.txt";
const char* const kSjisKanji = "\x93\xfa\x96\x7b.txt";

class LibArchiveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(Dir().empty()) << "TOVIX_ARCHIVES names the folder of make_archives.sh";
    // libarchive turns names into wide characters through the C library's locale: on Windows
    // the "C" locale reads bytes as Latin-1, here a UTF-8 locale does it for names read so.
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    live_ = hostmem::LiveBlocks();
  }
  void TearDown() override { EXPECT_EQ(hostmem::LiveBlocks(), live_); }
  std::string Source(const std::string& name) {
    Bytes b = Load(Dir() + "/src/" + name);
    return std::string(b.begin(), b.end());
  }
  int live_ = 0;
};

// Every file of the source folder each archive holds, with the method it names.
struct Format {
  const char* file;
  const char* method;  // of every member; "-lh" for LZH (the level of each member varies)
  std::vector<std::string> names;  // with '\' separators
};

const std::vector<std::string> kCommon = {"top.bmp", "sub\\pic.bmp", "sub\\deep\\note.txt", "sub\\noise.bin"};

std::vector<Format> Formats() {
  auto plus = [](std::vector<std::string> v, std::vector<std::string> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  return {
      {"a.lzh", "-lh", plus(kCommon, {kSjisKanji})},
      {"a.7z", "7z", {"caf\xe9.txt", "sub\\deep\\note.txt", "sub\\noise.bin", "sub\\pic.bmp", "top.bmp", kUtf8Kanji}},
      {"a.tar", "tar", kCommon},
      {"pax.tar", "tar", plus(kCommon, {kUtf8Kanji, "caf\xe9.txt"})},
      {"a.tar.gz", "tgz", kCommon},
      {"a.tar.bz2", "tbz", kCommon},
      {"a.tar.xz", "txz", kCommon},
      {"a.cab", "cab", kCommon},
      {"a.iso", "iso", {"sub\\deep\\note.txt", "sub\\noise.bin", "sub\\pic.bmp", "top.bmp", kUtf8Kanji}},
  };
}

// The file a listed name came from (the kanji name is UTF-8 there, café Latin-1 here).
std::string SourceName(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  if (name == kSjisKanji) return kUtf8Kanji;
  if (name == "caf\xe9.txt") return "caf\xc3\xa9.txt";
  return name;
}

TEST_F(LibArchiveTest, EveryFormatListsItsFilesWithSizesAndNamesInTheCodePage) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = Load(Dir() + "/" + f.file);
    Counted in(bytes, f.file);
    LibArcSession s;
    const std::vector<LibArcMember>* members;
    ASSERT_EQ(s.List(in, Latin1, &members), 0);
    std::vector<Listed> want;
    for (const std::string& n : f.names) {
      const size_t slash = n.rfind('\\');
      const std::string path = slash == std::string::npos ? "" : n.substr(0, slash + 1);
      const std::string method = std::string(f.method) == "-lh" ? "" : f.method;
      want.push_back({path, n.substr(path.size()), Source(SourceName(n)).size(), method});
    }
    std::vector<Listed> got = ListOf(*members);
    for (Listed& l : got) {
      if (std::string(f.method) == "-lh") {  // "-lh0-" for what does not shrink, else "-lh5-"
        EXPECT_TRUE(l.method == "-lh5-" || l.method == "-lh0-") << l;
        l.method.clear();
      }
    }
    EXPECT_EQ(got, want);
  }
}

TEST_F(LibArchiveTest, MembersComeOutAsTheyWentInFoundByPathInEitherCase) {
  for (const Format& f : Formats()) {
    SCOPED_TRACE(f.file);
    const Bytes bytes = Load(Dir() + "/" + f.file);
    LibArcSession s;
    for (const std::string& n : f.names) {
      std::string asked = n;
      if (n == "sub\\pic.bmp") asked = "SUB/Pic.BMP";
      Counted in(bytes, f.file);
      const LibArcMember* m;
      ASSERT_EQ(s.Find(in, Latin1, asked.c_str(), &m), 0);
      ASSERT_NE(m, nullptr) << asked;
      EXPECT_EQ(m->path + m->name, n);
      HGLOBAL h = nullptr;
      ASSERT_EQ(s.Extract(in, m->position, nullptr, &h), 0) << n;
      EXPECT_EQ(Take(h), Source(SourceName(n))) << n;
    }
    Counted in(bytes, f.file);
    const LibArcMember* m;
    ASSERT_EQ(s.Find(in, Latin1, "sub\\missing.bmp", &m), 0);
    EXPECT_EQ(m, nullptr);
  }
}

TEST_F(LibArchiveTest, RarArchivesOfBothVersionsListAndUnpackAndEncryptedOnesAreRefused) {
  struct Case {
    const char* file;
    std::vector<Listed> want;
    const char* firstData;  // of the first member, or null
  } cases[] = {
      {"rar.rar", {{"", "test.txt", 20, "rar"}, {"testdir\\", "test.txt", 20, "rar"}}, "test text document\r\n"},
      {"rar5_multiple_files_solid.rar",
       {{"", "test1.bin", 4096, "rar5"}, {"", "test2.bin", 4096, "rar5"}, {"", "test3.bin", 4096, "rar5"},
        {"", "test4.bin", 4096, "rar5"}},
       nullptr},
      {"rar5_stored.rar", {{"", "helloworld.txt", 29, "rar5"}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes bytes = Load(Dir() + "/" + c.file);
    Counted in(bytes, c.file);
    LibArcSession s;
    const std::vector<LibArcMember>* members;
    ASSERT_EQ(s.List(in, Latin1, &members), 0);
    EXPECT_EQ(ListOf(*members), c.want);
    const std::vector<LibArcMember> all = *members;
    for (auto m = all.rbegin(); m != all.rend(); ++m) {
      HGLOBAL h = nullptr;
      ASSERT_EQ(s.Extract(in, m->position, nullptr, &h), 0) << m->name;
      const std::string data = Take(h);
      EXPECT_EQ(data.size(), m->size);
      if (c.firstData && m->position == all[0].position) EXPECT_EQ(data, c.firstData);
    }
  }
  const Bytes bytes = Load(Dir() + "/rar_encryption_data.rar");
  Counted in(bytes, "enc");
  LibArcSession s;
  const std::vector<LibArcMember>* members;
  ASSERT_EQ(s.List(in, Latin1, &members), 0);
  ASSERT_EQ(members->size(), 2u);
  HGLOBAL h = nullptr;
  EXPECT_EQ(s.Extract(in, (*members)[0].position, nullptr, &h), TOVIX_ERR_NOTSUPPORTED);
  EXPECT_EQ(h, nullptr);
}

// Opening every member from the last one back, as the program does, reads a solid archive about
// once, where a session for each member would unpack it again for each.
TEST_F(LibArchiveTest, OpeningEveryMemberOfASolidArchiveInReverseIsOnePass) {
  for (const char* file : {"a.7z", "a.tar.xz", "a.tar.gz"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = Load(Dir() + "/" + file);
    Counted in(bytes, file);
    LibArcSession s;
    const std::vector<LibArcMember>* listed;
    ASSERT_EQ(s.List(in, Latin1, &listed), 0);
    const std::vector<LibArcMember> members = *listed;
    const uint64_t listing = in.read;
    for (auto m = members.rbegin(); m != members.rend(); ++m) {
      HGLOBAL h = nullptr;
      ASSERT_EQ(s.Extract(in, m->position, nullptr, &h), 0);
      EXPECT_EQ(Take(h), Source(SourceName(m->path + m->name)));
    }
    EXPECT_LE(in.read - listing, bytes.size() + (2u << 18)) << "more than one pass";
    // A session of its own for each member would read it again for each one that lies behind
    // the large one.
    uint64_t fresh = 0;
    for (auto m = members.rbegin(); m != members.rend(); ++m) {
      Counted once(bytes, "");
      LibArcSession alone;
      HGLOBAL h = nullptr;
      ASSERT_EQ(alone.Extract(once, m->position, nullptr, &h), 0);
      GlobalFree(h);
      fresh += once.read;
    }
    EXPECT_GT(fresh, 3 * bytes.size());
  }
}

// The last member asked for twice walks past the kept ones again: they are kept once, and every
// block is freed (TearDown counts them).
TEST_F(LibArchiveTest, AMemberAskedForAgainKeepsWhatLiesBeforeItOnce) {
  const Bytes bytes = Load(Dir() + "/a.7z");
  Counted in(bytes, "a.7z");
  LibArcSession s;
  const std::vector<LibArcMember>* listed;
  ASSERT_EQ(s.List(in, Latin1, &listed), 0);
  const std::vector<LibArcMember> members = *listed;
  for (int twice = 0; twice < 2; ++twice) {
    HGLOBAL h = nullptr;
    ASSERT_EQ(s.Extract(in, members.back().position, nullptr, &h), 0);
    GlobalFree(h);
  }
  HGLOBAL h = nullptr;
  ASSERT_EQ(s.Extract(in, members.front().position, nullptr, &h), 0);
  EXPECT_EQ(Take(h), Source(SourceName(members.front().path + members.front().name)));
}

TEST_F(LibArchiveTest, NamesReachingOutsideTheArchiveStayInsideIt) {
  const Bytes bytes = Load(Dir() + "/names.tar");
  Counted in(bytes, "names");
  LibArcSession s;
  const std::vector<LibArcMember>* members;
  ASSERT_EQ(s.List(in, Latin1, &members), 0);
  std::vector<std::string> names;
  for (const LibArcMember& m : *members) names.push_back(m.path + m.name);
  EXPECT_EQ(names, (std::vector<std::string>{"up.txt", "abs\\root.txt", "drive.txt", "a\\b\\twice.txt", "plain.txt"}));
  HGLOBAL h = nullptr;
  ASSERT_EQ(s.Extract(in, (*members)[1].position, nullptr, &h), 0);
  EXPECT_EQ(Take(h), "/abs/root.txt");

  const std::string tooLong(200, 'n');
  struct {
    const char* stored;
    bool kept;
    const char* path;
    const char* name;
  } cases[] = {{"..\\..\\x.jpg", true, "", "x.jpg"}, {"C:\\win\\x.jpg", true, "win\\", "x.jpg"},
               {"\\\\server\\share\\x.jpg", true, "server\\share\\", "x.jpg"}, {"a/./b//c.jpg", true, "a\\b\\", "c.jpg"},
               {"../", false, "", ""}, {"", false, "", ""}, {tooLong.c_str(), false, "", ""}};
  for (const auto& c : cases) {
    std::string path, name;
    EXPECT_EQ(LibArcSplitName(c.stored, &path, &name), c.kept) << c.stored;
    if (c.kept) EXPECT_EQ(path + "|" + name, std::string(c.path) + "|" + c.name) << c.stored;
  }
}

TEST_F(LibArchiveTest, HostileArchivesGiveAnErrorOrAListingAndNeverMoreThanTheyDeclare) {
  // 10 000 members list, and the last one unpacks.
  {
    const Bytes bytes = Load(Dir() + "/many.tar");
    Counted in(bytes, "many");
    LibArcSession s;
    const std::vector<LibArcMember>* members;
    ASSERT_EQ(s.List(in, Latin1, &members), 0);
    ASSERT_EQ(members->size(), 10000u);
    EXPECT_EQ(members->back().path + members->back().name, "m\\09999.txt");
    HGLOBAL h = nullptr;
    ASSERT_EQ(s.Extract(in, members->back().position, nullptr, &h), 0);
    EXPECT_EQ(Take(h), "9999");
  }
  // A member that declares 4 GB, and one that declares more than its data.
  for (const char* file : {"huge.tar", "liar.tar"}) {
    const Bytes bytes = Load(Dir() + "/" + file);
    Counted in(bytes, file);
    LibArcSession s;
    const std::vector<LibArcMember>* members;
    EXPECT_EQ(s.List(in, Latin1, &members), TOVIX_ERR_BROKENFILE) << file;
    HGLOBAL h = nullptr;
    EXPECT_EQ(s.Extract(in, std::string(file) == "huge.tar" ? 1 : 0, nullptr, &h),
              std::string(file) == "huge.tar" ? TOVIX_ERR_NOTSUPPORTED : TOVIX_ERR_BROKENFILE)
        << file;
    EXPECT_EQ(h, nullptr);
  }
  // A cabinet of 83 bytes whose member declares 1 GB: it costs no gigabyte before its data is
  // seen to be missing.
  {
    const Bytes bytes = {
      0x4d, 0x53, 0x43, 0x46, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xf8, 0x03, 0x00, 0x00, 0x00,
      0x2c, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00,
      0x00, 0xff, 0x03, 0x00, 0x5c, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x38, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x93, 0x61, 0x02, 0x00,
      0x00, 0x00, 0x00, 0x40, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x2f, 0x2f, 0x2f, 0x2f, 0x2f, 0x78,
      0xb9, 0x92, 0x00};
    Counted in(bytes, "liar.cab");
    LibArcSession s;
    const std::vector<LibArcMember>* listed;
    ASSERT_EQ(s.List(in, Latin1, &listed), 0);
    ASSERT_FALSE(listed->empty());
    const std::vector<LibArcMember> members = *listed;
    for (const LibArcMember& m : members) {
      const uint64_t before = hostmem::AllocatedBytes();
      HGLOBAL h = nullptr;
      EXPECT_NE(s.Extract(in, m.position, nullptr, &h), 0) << m.name;
      EXPECT_EQ(h, nullptr);
      EXPECT_LT(hostmem::AllocatedBytes() - before, 8u << 20) << m.name;
    }
  }
  // Every archive cut at many points.
  for (const Format& f : Formats()) {
    const Bytes whole = Load(Dir() + "/" + f.file);
    for (size_t cut = 0; cut < whole.size(); cut += whole.size() / 37 + 1) {
      SCOPED_TRACE(std::string(f.file) + " cut at " + std::to_string(cut));
      const Bytes bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      Counted in(bytes, "cut");
      LibArcSession s;
      const std::vector<LibArcMember>* listed;
      const int rc = s.List(in, Latin1, &listed);
      EXPECT_TRUE(rc == 0 || rc == TOVIX_ERR_BROKENFILE || rc == TOVIX_ERR_UNKNOWNTYPE) << rc;
      if (rc) continue;
      const std::vector<LibArcMember> members = *listed;
      for (const LibArcMember& m : members) {
        HGLOBAL h = nullptr;
        const int got = s.Extract(in, m.position, nullptr, &h);
        if (got == 0) EXPECT_EQ(Take(h), Source(SourceName(m.path + m.name)));
        else EXPECT_EQ(got, TOVIX_ERR_BROKENFILE) << m.name;
      }
    }
  }
}

TEST_F(LibArchiveTest, SignaturesTellOurArchivesFromOtherFiles) {
  for (const Format& f : Formats()) {
    Bytes look = Load(Dir() + "/" + f.file);
    look.resize(TOVIX_LOOK_BYTES);
    const Bytes bytes = Load(Dir() + "/" + f.file);
    MemoryArchiveReader in(bytes.data(), bytes.size());
    const int kind = LibArcSignature(look.data(), look.size());
    const std::string name = f.file;
    const bool compressed = name == "a.tar.bz2" || name == "a.tar.xz" || name == "a.tar.gz";
    EXPECT_EQ(kind, name == "a.iso" ? kLibArcOther : compressed ? kLibArcCompressed : kLibArcOurs) << f.file;
    if (compressed) EXPECT_TRUE(LibArcHoldsTar(in)) << f.file;
    EXPECT_EQ(LibArcIsoSignature(in), std::string(f.file) == "a.iso") << f.file;
  }
  for (const char* file : {"src/top.bmp", "src/sub/noise.bin", "src/sub/deep/note.txt"}) {
    Bytes look = Load(Dir() + "/" + file);
    look.resize(TOVIX_LOOK_BYTES);
    EXPECT_EQ(LibArcSignature(look.data(), look.size()), kLibArcOther) << file;
  }
}

TEST_F(LibArchiveTest, AnImageInMemoryIsFoundAgainFromAMembersPosition) {
  const BYTE image[100] = {};
  uint32_t at = 0;
  EXPECT_TRUE(LibArcPositionIn(image, 100, image + 7, 93, &at));
  EXPECT_EQ(at, 7u);
  EXPECT_TRUE(LibArcPositionIn(image, 100, image, 100, &at));
  EXPECT_EQ(at, 0u);
  EXPECT_FALSE(LibArcPositionIn(image, 100, image + 7, 92, &at));
  EXPECT_FALSE(LibArcPositionIn(image + 1, 99, image, 100, &at));
  EXPECT_FALSE(LibArcPositionIn(nullptr, 0, image, 100, &at));
  // The same bytes at another address are the same archive.
  const Bytes bytes = Load(Dir() + "/a.7z");
  const Bytes copy = bytes;
  EXPECT_EQ(LibArcMemoryReader(bytes.data(), bytes.size()).Identity(),
            LibArcMemoryReader(copy.data(), copy.size()).Identity());
  EXPECT_NE(LibArcMemoryReader(bytes.data(), bytes.size()).Identity(),
            LibArcMemoryReader(bytes.data(), bytes.size() - 1).Identity());
}
}  // namespace

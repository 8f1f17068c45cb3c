// The portable half of the ZIP extractor, on archives written here (deflated by the host's zlib)
// so that every field can be bent.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "ZipArchive.h"

namespace {
using Bytes = std::vector<BYTE>;

// ZIP fields are little-endian. The casts drop the bits above 16, so callers may pass wider
// values.
void Put16(Bytes* b, uint32_t v) {
  b->push_back(static_cast<BYTE>(v));
  b->push_back(static_cast<BYTE>(v >> 8));
}
void Put32(Bytes* b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

std::string Deflate(const std::string& s) {
  // Negative window bits make zlib write a raw deflate stream without its own header and checksum,
  // which is the form ZIP members hold.
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // The output has room for the worst case, so a single deflate call with Z_FINISH can complete
  // the stream. The string is cut to the real length afterwards.
  std::string out(deflateBound(&z, s.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.data()));
  z.avail_in = static_cast<uInt>(s.size());
  z.next_out = reinterpret_cast<Bytef*>(&out[0]);
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

uint32_t Crc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// One member as it goes into an archive; the overrides bend what the headers say.
struct Member {
  // Only a name and data are needed for a consistent deflated member. An override of -1 leaves the
  // value to be worked out from the data in Archive.
  Member(std::string n, std::string d, uint16_t m = 8, uint16_t f = 0, int64_t c = -1, int64_t s = -1,
         int64_t p = -1)
      : name(std::move(n)), data(std::move(d)), method(m), flags(f), crc(c), size(s), packed(p) {}
  std::string name;
  std::string data;
  uint16_t method;
  uint16_t flags;
  // These are 64 bits wide so that 0xFFFFFFFF, the ZIP64 marker, can be written and still differ
  // from -1.
  int64_t crc, size, packed;  // written into both headers when not -1
  std::string packedData;     // instead of deflating data
  Bytes centralExtra;
  Bytes localExtra;           // the local header's own extra field (archivers write other fields there)
  int64_t attributes = -1;    // the central record's external attributes; -1: directory for a name ending in '/'
};

struct Options {
  std::string front;         // bytes before the archive (a program stub)
  bool adjustOffsets = false;  // offsets counted from the start of the file, stub included
  // Overrides the entry count in the end record when not negative, so it can disagree with the
  // records present.
  int64_t entries = -1;
  bool zip64Locator = false;
};

// Writes the stub, then each member's local header and data, while collecting the central records
// in a separate buffer. That buffer follows the last member, and the end record closes the
// archive. Checksums and sizes are taken from the member unless overridden, so a header can
// contradict its data.
Bytes Archive(const std::vector<Member>& members, const Options& o = {}) {
  Bytes out(o.front.begin(), o.front.end());
  // Recorded offsets are positions in out minus this base. With a stub of 5002 bytes the first
  // member is recorded at 0, or at 5002 when adjustOffsets is set.
  const uint32_t base = o.adjustOffsets ? 0 : static_cast<uint32_t>(o.front.size());
  Bytes central;
  for (const Member& m : members) {
    // Given packedData wins over the method. Otherwise only method 8 deflates, and data under
    // another method number goes in unchanged.
    const std::string packed =
        !m.packedData.empty() ? m.packedData : m.method == 8 ? Deflate(m.data) : m.data;
    const uint32_t crc = m.crc >= 0 ? static_cast<uint32_t>(m.crc) : Crc(m.data);
    const uint32_t size = m.size >= 0 ? static_cast<uint32_t>(m.size) : static_cast<uint32_t>(m.data.size());
    const uint32_t csize = m.packed >= 0 ? static_cast<uint32_t>(m.packed) : static_cast<uint32_t>(packed.size());
    // Flag bit 3 says that checksum and sizes follow the data. The local header then holds zeros
    // for them, so a reader has to get them from the central record or the descriptor.
    const bool descriptor = m.flags & 8;
    // Must be taken before the local header is appended, because the central record points at the
    // header's first byte.
    const uint32_t offset = static_cast<uint32_t>(out.size()) - base;
    Put32(&out, 0x04034b50);
    Put16(&out, 20);
    Put16(&out, m.flags);
    Put16(&out, m.method);
    Put32(&out, 0);
    Put32(&out, descriptor ? 0 : crc);
    Put32(&out, descriptor ? 0 : csize);
    Put32(&out, descriptor ? 0 : size);
    Put16(&out, static_cast<uint32_t>(m.name.size()));
    Put16(&out, static_cast<uint32_t>(m.localExtra.size()));
    out.insert(out.end(), m.name.begin(), m.name.end());
    out.insert(out.end(), m.localExtra.begin(), m.localExtra.end());
    out.insert(out.end(), packed.begin(), packed.end());
    if (descriptor) {
      Put32(&out, 0x08074b50);
      Put32(&out, crc);
      Put32(&out, csize);
      Put32(&out, size);
    }
    Put32(&central, 0x02014b50);
    Put16(&central, 20);
    Put16(&central, 20);
    Put16(&central, m.flags);
    Put16(&central, m.method);
    Put32(&central, 0);
    Put32(&central, crc);
    Put32(&central, csize);
    Put32(&central, size);
    Put16(&central, static_cast<uint32_t>(m.name.size()));
    Put16(&central, static_cast<uint32_t>(m.centralExtra.size()));
    Put16(&central, 0);
    Put16(&central, 0);
    Put16(&central, 0);
    // 0x10 is the DOS directory attribute. The name must not be empty here unless attributes are
    // given, because back() needs a character.
    Put32(&central, m.attributes >= 0 ? static_cast<uint32_t>(m.attributes) : m.name.back() == '/' ? 0x10 : 0);
    Put32(&central, offset);
    central.insert(central.end(), m.name.begin(), m.name.end());
    central.insert(central.end(), m.centralExtra.begin(), m.centralExtra.end());
  }
  // Taken before the central records are appended, while out still ends where the directory will
  // begin.
  const uint32_t cdOffset = static_cast<uint32_t>(out.size()) - base;
  out.insert(out.end(), central.begin(), central.end());
  if (o.zip64Locator) {
    // Signature and 16 zero bytes make up the 20 bytes of a ZIP64 locator. No ZIP64 end record is
    // written for it to point at.
    Put32(&out, 0x07064b50);
    for (int i = 0; i < 4; ++i) Put32(&out, 0);
  }
  const uint32_t n = o.entries >= 0 ? static_cast<uint32_t>(o.entries) : static_cast<uint32_t>(members.size());
  Put32(&out, 0x06054b50);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, n);
  Put16(&out, n);
  Put32(&out, static_cast<uint32_t>(central.size()));
  Put32(&out, cdOffset);
  // The archive comment has length zero, so the end record is exactly the last 22 bytes.
  // BrokenArchivesAreBrokenFiles counts back from the end on that basis.
  Put16(&out, 0);
  return out;
}

// What extraction gives: the code and, on success, the bytes.
struct Extracted {
  int rc;
  std::string data;
};

Extracted Extract(const Bytes& zip, uint64_t position, const ZipProgress* progress = nullptr) {
  // The position is the offset of the member's local header in the image, as List reports it.
  ZipMemoryReader in(zip.data(), zip.size());
  HGLOBAL h = nullptr;
  Extracted e{ZipExtract(in, position, progress, &h), {}};
  if (e.rc == 0) {
    const char* p = static_cast<const char*>(GlobalLock(h));
    // The length comes from the block, not from a terminator, so zero bytes survive and a block of
    // the wrong size fails the comparison.
    e.data.assign(p ? p : "", GlobalSize(h));
    GlobalUnlock(h);
    // On success the block belongs to the caller. Without this the fixture's count of live blocks
    // would not balance.
    GlobalFree(h);
  } else {
    // A failed extraction must not hand out a handle, and each refusal tested through this helper
    // checks that too.
    EXPECT_EQ(h, nullptr);
  }
  return e;
}

std::vector<ZipMember> List(const Bytes& zip, int* rc, ZipAnsiName ansi = nullptr) {
  ZipMemoryReader in(zip.data(), zip.size());
  std::vector<ZipMember> out;
  *rc = ZipList(in, ansi, &out);
  return out;
}

// A stand-in for the system's code page: Latin-1.
bool Latin1(const std::u16string& w, std::string* out) {
  out->clear();
  for (char16_t c : w) {
    // Returning false tells the lister that the name does not fit the code page, and it then keeps
    // the stored bytes. What was already put in out does not count.
    if (c > 0xFF) return false;
    out->push_back(static_cast<char>(c));
  }
  return true;
}

// One extra field of ID with N bytes of data.
Bytes ExtraField(uint16_t id, size_t n) {
  Bytes b;
  // Four bytes of header, the id and the data length, precede the data, so a field with 13 bytes
  // of data takes 17.
  Put16(&b, id);
  Put16(&b, static_cast<uint32_t>(n));
  for (size_t i = 0; i < n; ++i) b.push_back(static_cast<BYTE>(0xA0 + i));
  return b;
}

// M with the extra fields archivers write: a longer one in the local header (time stamps and
// owner) than in the central record (time stamp only).
Member WithExtras(Member m) {
  // The local header gets 17 + 15 = 32 bytes of extra fields and the central record 9. A reader
  // that used the central length to find the data would start 23 bytes too early.
  m.localExtra = ExtraField(0x5455, 13);
  const Bytes owner = ExtraField(0x7875, 11);
  m.localExtra.insert(m.localExtra.end(), owner.begin(), owner.end());
  m.centralExtra = ExtraField(0x5455, 5);
  return m;
}

Member WithAttributes(Member m, uint32_t attributes) {
  m.attributes = attributes;
  return m;
}

std::string Text(size_t n, unsigned seed) {
  std::string s(n, '\0');
  // Repeatable text from ten characters that deflates well. The i / 7 term shifts the sequence
  // after each seven characters: with seed 3, index 1 gives 3, 'd', and index 7 gives 21 + 1, so
  // 2, 'c'.
  for (size_t i = 0; i < n; ++i) s[i] = "abcdefgh \n"[(i * seed + i / 7) % 10];
  return s;
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  // Counting from the number at the start keeps blocks held before the test out of the comparison.
  void SetUp() override { live_ = hostmem::LiveBlocks(); }
  void TearDown() override {
    // Failures armed by a test must not reach the next one.
    hostmem::Reset();
    EXPECT_EQ(hostmem::LiveBlocks(), live_);
  }
  int live_ = 0;
};
}  // namespace

TEST_F(ZipArchiveTest, MembersAreListedWithTheirFoldersAndDirectoriesLeftOut) {
  const std::string jis = "\x95\x5c\x8e\xa6.txt";  // code page 932, a trail byte of 0x5C
  // These two sit on either side of the limit: a file name of 199 bytes is listed, one of 200 is
  // left out, with or without a folder before it.
  const std::string longName(199, 'n'), tooLong(200, 'n');
  const std::string endsInTrail = "\x95\x5c";  // code page 932, a name ending in the byte of '\\'
  // Flag bit 11 declares a name to be UTF-8. Four of the twelve members are expected to be missing
  // from the list: the two directories and the two names that are too long.
  const Bytes zip = Archive({{"top.txt", "hello", 0},
                             {"sub/", "", 0},
                             WithAttributes({"sub\\", "", 0}, 0x10),  // a directory as Windows archivers write it
                             {endsInTrail, "z", 0},
                             {"sub/deep/b.bin", Text(3000, 3)},
                             {"sub/" + jis, "x", 0},
                             {"caf\xc3\xa9.txt", "u", 0, 1 << 11},
                             {"\xe6\x97\xa5.txt", "u", 0, 1 << 11},
                             {"bad\xc3(.txt", "u", 0, 1 << 11},
                             {longName, "1", 0},
                             {tooLong, "2", 0},
                             {"x/" + tooLong, "3", 0}});
  // A value that no check expects, so a List that fails to set the code is noticed.
  int rc = -2;
  const auto members = List(zip, &rc, Latin1);
  ASSERT_EQ(rc, 0);
  struct {
    const char *path, *name;
    uint64_t size;
    const char* method;
  } want[] = {
      {"", "top.txt", 5, "store"},
      {"", endsInTrail.c_str(), 1, "store"},     // no directory attribute: a file
      {"sub\\deep\\", "b.bin", 3000, "defl"},
      {"sub\\", jis.c_str(), 1, "store"},
      {"", "caf\xe9.txt", 1, "store"},           // fits the code page: converted
      {"", "\xe6\x97\xa5.txt", 1, "store"},      // does not: as stored
      {"", "bad\xc3(.txt", 1, "store"},          // not UTF-8 after all: as stored
      {"", longName.c_str(), 1, "store"},
  };
  // This has to stop the test, since the loop below indexes want by the number of members found.
  ASSERT_EQ(members.size(), sizeof want / sizeof want[0]);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_EQ(members[i].path, want[i].path);
    EXPECT_EQ(members[i].name, want[i].name);
    EXPECT_EQ(members[i].size, want[i].size);
    ArchiveEntry rec;
    ZipFillEntry(members[i], &rec);
    EXPECT_STREQ(rec.method, want[i].method);
    EXPECT_STREQ(rec.path, want[i].path);
    EXPECT_STREQ(rec.filename, want[i].name);
    EXPECT_EQ(rec.size, want[i].size);
    EXPECT_EQ(rec.position, members[i].position);
    EXPECT_EQ(Extract(zip, rec.position).rc, 0);
  }
  // Without a converter UTF-8 names stay as stored.
  EXPECT_EQ(List(zip, &rc)[4].name, "caf\xc3\xa9.txt");
}

TEST_F(ZipArchiveTest, MembersAreFoundByTheirPathInEitherCase) {
  // The two names differ only in case. An exact match is expected to win even when it comes later,
  // as with sub\pic.jpg, and SUB\PIC.jpg, which matches neither exactly, gets the first one.
  const Bytes zip = Archive({{"Sub/Pic.JPG", "upper", 0}, {"sub/pic.jpg", "lower", 0}, {"a.txt", "a", 0}});
  struct {
    const char* member;
    bool found;
    const char* data;
  } cases[] = {
      {"Sub\\Pic.JPG", true, "upper"}, {"sub\\pic.jpg", true, "lower"}, {"SUB\\PIC.jpg", true, "upper"},
      {"sub/pic.jpg", true, "lower"},  {"A.TXT", true, "a"},             {"pic.jpg", false, ""},
      {"sub\\", false, ""},            {"a.txt2", false, ""},            {"", false, ""},
  };
  for (const auto& c : cases) {
    ZipMemoryReader in(zip.data(), zip.size());
    ZipMember m;
    // Starting from the opposite of the expected answer proves that ZipFind sets the flag in both
    // outcomes. Not finding a member is no error, so the code stays 0.
    bool found = !c.found;
    ASSERT_EQ(ZipFind(in, nullptr, c.member, &m, &found), 0) << c.member;
    EXPECT_EQ(found, c.found) << c.member;
    if (found) EXPECT_EQ(Extract(zip, m.position).data, c.data) << c.member;
  }
}

TEST_F(ZipArchiveTest, MembersComeOutAsTheyWentIn) {
  const std::string big = Text(300000, 7);
  struct {
    const char* what;
    Member member;
    Options options;
  } cases[] = {
      {"stored", {"a.bin", big, 0}, {}},
      {"deflated", {"a.bin", big}, {}},
      {"empty", {"a.bin", ""}, {}},
      {"empty stored", {"a.bin", "", 0}, {}},
      {"deflated with a data descriptor", {"a.bin", big, 8, 8}, {}},
      {"stored with a data descriptor", {"a.bin", big, 0, 8}, {}},
      {"behind a program stub", {"a.bin", big}, {"MZ" + std::string(5000, 'x')}},
      {"behind a stub, offsets counted from the file start", {"a.bin", big}, {"MZ" + std::string(5000, 'x'), true}},
      {"deflated, local extra field longer than the central one", WithExtras({"a.bin", big}), {}},
      {"stored, local extra field longer than the central one", WithExtras({"a.bin", big, 0}), {}},
      {"with a data descriptor and extra fields", WithExtras({"a.bin", big, 8, 8}), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A member with extra fields goes first, so the tested one does not start at offset 0 of the
    // archive.
    const Bytes zip = Archive({WithExtras({"first.txt", "first"}), c.member}, c.options);
    int rc = -2;
    const auto members = List(zip, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(members.size(), 2u);
    EXPECT_EQ(Extract(zip, members[0].position).data, "first");
    const Extracted e = Extract(zip, members[1].position);
    EXPECT_EQ(e.rc, 0);
    EXPECT_EQ(e.data, c.member.data);
    // The same member from an image that starts at its local header (an archive in memory).
    const Bytes from(zip.begin() + static_cast<long>(members[1].position), zip.end());
    // The cut removes the first member, but the directory still lists it and its recorded offsets
    // are now too large by the bytes removed. Extraction has to allow for that shift, also for
    // members whose local header has zero sizes.
    EXPECT_EQ(Extract(from, 0).data, c.member.data);
  }
}

TEST_F(ZipArchiveTest, MembersThatCannotBeUnpackedRightAreRefused) {
  const std::string data = Text(5000, 3);
  const std::string packed = Deflate(data);
  Bytes zip64Extra;
  Put16(&zip64Extra, 1);
  Put16(&zip64Extra, 16);
  // Two 64-bit sizes, unpacked then packed, each written as its low and high half.
  for (uint32_t v : {5000u, 0u, static_cast<uint32_t>(packed.size()), 0u}) Put32(&zip64Extra, v);
  Member zip64{"a.bin", data};
  zip64.size = 0xFFFFFFFF;
  zip64.packed = 0xFFFFFFFF;
  zip64.centralExtra = zip64Extra;
  Member cut{"a.bin", data};
  // The headers give the shortened packed size, so the bounds agree and only inflating can reveal
  // the loss.
  cut.packedData = packed.substr(0, packed.size() / 2);
  Member trailing{"a.bin", data};
  trailing.packedData = packed + "garbage";  // the stream ends where it says
  // Listing accepts these members, and the verdict falls at extraction. The member over 1 GB also
  // claims more packed bytes than the archive has, yet must be reported as unsupported, so the
  // limit is tested before the bounds. The claimed size of 1 << 29 is under that limit but far
  // beyond what under 5000 deflated bytes can produce, as deflate expands at most about 1032 to 1.
  struct {
    const char* what;
    Member member;
    int rc;
  } cases[] = {
      {"encrypted", {"a.bin", data, 8, 1}, TOVIX_ERR_NOTSUPPORTED},
      {"strongly encrypted", {"a.bin", data, 8, 1 | 64}, TOVIX_ERR_NOTSUPPORTED},
      {"ZIP64 sizes", zip64, TOVIX_ERR_NOTSUPPORTED},
      {"another method", {"a.bin", data, 12}, TOVIX_ERR_NOTSUPPORTED},
      {"larger than 1 GB", {"a.bin", data, 0, 0, -1, (1ll << 30) + 1, (1ll << 30) + 1}, TOVIX_ERR_NOTSUPPORTED},
      {"CRC mismatch", {"a.bin", data, 8, 0, 12345}, TOVIX_ERR_BROKENFILE},
      {"stored CRC mismatch", {"a.bin", data, 0, 0, 12345}, TOVIX_ERR_BROKENFILE},
      {"inflates beyond its size", {"a.bin", data, 8, 0, -1, 4999}, TOVIX_ERR_BROKENFILE},
      {"inflates short of its size", {"a.bin", data, 8, 0, -1, 5001}, TOVIX_ERR_BROKENFILE},
      {"deflated data cut short", cut, TOVIX_ERR_BROKENFILE},
      {"bytes after the deflate stream", trailing, 0},
      {"size beyond what its data can make", {"a.bin", data, 8, 0, -1, 1 << 29}, TOVIX_ERR_BROKENFILE},
      {"stored sizes disagree", {"a.bin", data, 0, 0, -1, 5000, 4000}, TOVIX_ERR_BROKENFILE},
      {"packed size past the end", {"a.bin", data, 0, 0, -1, 5000, 1 << 20}, TOVIX_ERR_BROKENFILE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes zip = Archive({c.member});
    int rc = -2;
    const auto members = List(zip, &rc);
    ASSERT_EQ(rc, 0);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(Extract(zip, members[0].position).rc, c.rc);
  }
}

TEST_F(ZipArchiveTest, BrokenArchivesAreBrokenFiles) {
  const Bytes good = Archive({{"a.txt", Text(2000, 3)}, {"b/c.txt", "c", 0}});
  int rc = -2;
  // Every shorter piece of the archive: the end record is gone or points outside.
  for (size_t n = 0; n < good.size(); ++n) {
    List(Bytes(good.begin(), good.begin() + static_cast<long>(n)), &rc);
    ASSERT_EQ(rc, TOVIX_ERR_BROKENFILE) << n;
  }
  Bytes badCentral = good;
  // Steps back over the 22 bytes of the end record and the two central records, each 46 bytes plus
  // its name, to the first central signature.
  const size_t cd = good.size() - 22 - (46 + 5) - (46 + 7);
  badCentral[cd] = 'X';
  Bytes badLocal = good;
  // Listing reads the directory and does not look at this header, so it still succeeds, while
  // extraction must fail.
  badLocal[0] = 'X';
  struct {
    const char* what;
    Bytes zip;
    int list, extract;
  } cases[] = {
      {"central record signature", badCentral, TOVIX_ERR_BROKENFILE, TOVIX_ERR_BROKENFILE},
      {"local header signature", badLocal, 0, TOVIX_ERR_BROKENFILE},
      {"more entries counted than recorded", Archive({{"a", "a"}}, {"", false, 2}), TOVIX_ERR_BROKENFILE,
       TOVIX_ERR_BROKENFILE},
      {"ZIP64 end record", Archive({{"a", "a"}}, {"", false, -1, true}), TOVIX_ERR_NOTSUPPORTED,
       TOVIX_ERR_NOTSUPPORTED},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    List(c.zip, &rc);
    EXPECT_EQ(rc, c.list);
    EXPECT_EQ(Extract(c.zip, 0).rc, c.extract);
  }
  // A position where no member starts.
  EXPECT_EQ(Extract(good, 1).rc, TOVIX_ERR_BROKENFILE);
}

TEST_F(ZipArchiveTest, ArchivesAreKnownByTheirSignatures) {
  const Bytes small = Archive({{"a.txt", "a"}});
  const Bytes empty = Archive({});
  const std::string stub = "MZ" + std::string(3000, 'x');
  // The stub is 3002 bytes long, so the first 2048 bytes hold no ZIP signature and the archive can
  // be recognised from the tail alone.
  const Bytes sfx = Archive({{"a.txt", "a"}}, {stub});
  Bytes notEnd = {'P', 'K', 5, 6, 1, 0, 0, 0, 1, 0, 1, 0, 46, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // on disk 1
  struct {
    const char* what;
    Bytes data;
    bool want;
  } cases[] = {
      {"local header", small, true},
      {"empty archive", empty, true},
      {"end record of a small archive after other bytes", [&] {
         // Drops the four bytes of the local signature and puts four others in their place,
         // leaving the end record as the mark to be found.
         Bytes b(small.begin() + 4, small.end());
         b.insert(b.begin(), {'J', 'U', 'N', 'K'});
         return b;
       }(), true},
      {"self-extracting archive's first bytes", Bytes(sfx.begin(), sfx.begin() + 2048), false},
      {"an end record of a spanned archive", notEnd, false},
      {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, false},
  };
  for (const auto& c : cases) {
    Bytes look(TOVIX_LOOK_BYTES, 0);
    // Files shorter than the look are padded with zeros, and longer ones are cut to its size.
    std::memcpy(look.data(), c.data.data(), std::min(c.data.size(), look.size()));
    EXPECT_EQ(ZipSignature(look.data(), look.size()), c.want) << c.what;
  }
  EXPECT_TRUE(ZipTailSignature(sfx.data() + 2048, sfx.size() - 2048, sfx.size()));
  const Bytes program(stub.begin(), stub.end());
  EXPECT_FALSE(ZipTailSignature(program.data() + 2048, program.size() - 2048, program.size()));
}

TEST_F(ZipArchiveTest, ProgressIsReportedAndACancelStops) {
  // 3 MB is enough for the more than two progress calls expected below.
  const std::string data = Text(3 << 20, 5);
  for (uint16_t method : {0, 8}) {
    SCOPED_TRACE(method);
    const Bytes zip = Archive({{"a.bin", data, method}});
    struct Seen {
      // With stopAt at 0 the callback does not cancel, because calls is already 1 at the first
      // comparison. last starts at -1 so that a first report of 0 passes the check against going
      // backwards.
      int calls = 0, stopAt = 0, last = -1, total = -1;
    } seen;
    // The lambda captures nothing, so that it can serve as a plain function pointer, and its state
    // travels through ctx. A nonzero result asks for the stop.
    ZipProgress progress{[](void* ctx, int done, int total) {
                           Seen* s = static_cast<Seen*>(ctx);
                           EXPECT_GE(done, s->last);
                           s->last = done;
                           s->total = total;
                           return ++s->calls == s->stopAt ? 1 : 0;
                         },
                         &seen};
    const Extracted e = Extract(zip, 0, &progress);
    EXPECT_EQ(e.rc, 0);
    EXPECT_GT(seen.calls, 2);
    EXPECT_EQ(seen.last, static_cast<int>(data.size()));
    EXPECT_EQ(seen.total, static_cast<int>(data.size()));
    // Assigned in place, because progress keeps pointing at seen. Without the reset, the second
    // run's first report would be below the last one of the first run.
    seen = Seen{};
    seen.stopAt = 2;
    EXPECT_EQ(Extract(zip, 0, &progress).rc, TOVIX_ERR_ABORTED);
  }
}

TEST_F(ZipArchiveTest, AMemberWithoutMemoryIsMemoryEmpty) {
  const Bytes zip = Archive({{"a.bin", "abc"}});
  hostmem::FailAllocAt(1);
  EXPECT_EQ(Extract(zip, 0).rc, TOVIX_ERR_MEMORYEMPTY);
  // Here the allocation succeeds and the lock fails, which has its own code. The block must still
  // be released, as the fixture's count shows.
  hostmem::FailLockAt(1);
  EXPECT_EQ(Extract(zip, 0).rc, TOVIX_ERR_MEMORYERROR);
}

TEST_F(ZipArchiveTest, AKeptDirectoryServesOnlyTheBytesItWasReadFrom) {
  // A reader over an image in memory that names its bytes as it is told.
  class Named : public ZipMemoryReader {
   public:
    Named(const Bytes& b, std::string id) : ZipMemoryReader(b.data(), b.size()), id_(std::move(id)) {}
    // The identity is how ZipExtract can tell whether the kept directory belongs to the bytes at
    // hand.
    std::string Identity() const override { return id_; }

   private:
    std::string id_;
  };
  // The first members differ in length, so b.txt starts at different offsets in the two archives
  // and a directory kept from the wrong one would not fit.
  const Bytes one = Archive({{"a.txt", "one a"}, {"b.txt", "one b"}});
  const Bytes two = Archive({{"a.txt", "two a, longer"}, {"b.txt", "two b"}});
  int rc;
  const auto positions1 = List(one, &rc), positions2 = List(two, &rc);
  ZipDirectory kept;
  struct {
    const Bytes* zip;
    const char* id;
    size_t member;
    // The steps reuse the kept directory, switch archives, pass a reader without an identity and
    // then return to named ones. One kept object goes through the whole sequence, so each step
    // meets what the previous one left.
    const char* data;
  } steps[] = {{&one, "1", 1, "one b"}, {&one, "1", 0, "one a"}, {&two, "2", 1, "two b"},
               {&one, "", 1, "one b"},  {&two, "2", 0, "two a, longer"}, {&one, "1", 0, "one a"}};
  for (const auto& s : steps) {
    Named in(*s.zip, s.id);
    // Compares addresses, not contents, to pick the positions listed for the archive in use.
    const auto& positions = s.zip == &one ? positions1 : positions2;
    HGLOBAL h = nullptr;
    ASSERT_EQ(ZipExtract(in, positions[s.member].position, nullptr, &h, &kept), 0) << s.data;
    EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), GlobalSize(h)), s.data);
    GlobalUnlock(h);
    GlobalFree(h);
    // After the reader without an identity the kept one is expected to be empty as well, so its
    // directory is not taken for that of a named archive.
    EXPECT_EQ(kept.identity, *s.id ? s.id : "") << s.data;
  }
}

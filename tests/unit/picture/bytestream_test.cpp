/*
 * Checks a byte reader that works on a block of memory, on a file, or on a block an archive
 * extractor hands over when the path is no file. Reads past the end give zeros and set an error
 * that stays set, which callers must ask for, as the returned count does not show the shortage.
 * The file tests run the same steps on a memory stream over equal data and demand equal bytes and
 * positions.
 */
#include "bytestream.h"

#include <gtest/gtest.h>

#include "LoadError.h"
#include "pictest.h"

using pictest::TempDir;

namespace {
// The i / 251 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte 256 is
// 1, where i * 7 alone would give 0 for both. A read from the wrong buffer therefore shows.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + i / 251) & 0xFF);
  return v;
}
}  // namespace

TEST(ByteStream, ReadingPastTheEndOfMemoryGivesZeroAndEndOfFileEveryTime) {
  const uint8_t data[3] = {0x11, 0x22, 0x33};
  bytestream s(data, 3);
  EXPECT_EQ(s.GetByte(), 0x11);
  EXPECT_EQ(s.GetByte(), 0x22);
  EXPECT_EQ(s.GetByte(), 0x33);
  // Taking the last byte is no error yet; only the next read is.
  EXPECT_EQ(s.Error(), 0);
  EXPECT_EQ(s.GetByte(), 0);
  EXPECT_EQ(s.Error(), EndOfFile);
  EXPECT_EQ(s.GetByte(), 0);
  EXPECT_EQ(s.Error(), EndOfFile);
}

TEST(ByteStream, ShortReadFillsZerosAndReturnsTheCount) {
  const uint8_t data[4] = {1, 2, 3, 4};
  bytestream s(data, 4);
  s.Seek(2, bytestream::FromStart);
  uint8_t out[5];
  // Filled with a non-zero value so that the zeros checked below must come from Read.
  std::memset(out, 0xAA, sizeof out);
  // The count is the 5 asked for, although only two bytes were left after position 2.
  EXPECT_EQ(s.Read(out, 5), 5u);
  EXPECT_EQ(s.Error(), EndOfFile);
  const uint8_t want[5] = {3, 4, 0, 0, 0};
  EXPECT_EQ(std::memcmp(out, want, 5), 0);
}

TEST(ByteStream, MemorySeekOriginsAndRefusedPositions) {
  std::vector<uint8_t> data = Pattern(300);
  bytestream s(data.data(), 300);
  EXPECT_EQ(s.Seek(0, bytestream::FromEnd), 300);  // from the end: the length
  EXPECT_EQ(s.Seek(-10, bytestream::FromEnd), 290);
  EXPECT_EQ(s.GetByte(), data[290]);
  // GetByte moved the position from 290 to 291, hence 200; the next GetByte leaves it at 201,
  // which the refused seek below returns.
  EXPECT_EQ(s.Seek(-91, bytestream::FromCurrent), 200);
  EXPECT_EQ(s.GetByte(), data[200]);
  EXPECT_EQ(s.Error(), 0);
  // Outside the block: InternalErr, the position stays.
  EXPECT_EQ(s.Seek(301, bytestream::FromStart), 201);
  EXPECT_EQ(s.Error(), InternalErr);
  EXPECT_EQ(s.GetByte(), data[201]);
  // A new stream, because s already carries the error and could not show that this seek sets it.
  bytestream t(data.data(), 300);
  t.Seek(-1, bytestream::FromStart);
  EXPECT_EQ(t.Error(), InternalErr);
}

TEST(ByteStream, FileModeReadsAcrossBuffersAndSeeksLikeMemoryMode) {
  TempDir dir;
  std::vector<uint8_t> data = Pattern(40000);  // more than two read buffers
  pictest::WriteFile(dir / "f.bin", data);
  bytestream f((dir / "f.bin").c_str());
  bytestream m(data.data(), static_cast<DWORD>(data.size()));
  ASSERT_EQ(f.Error(), 0);
  EXPECT_FALSE(f.InMemory());
  EXPECT_TRUE(m.InMemory());
  // The steps go forwards and backwards over short and long distances. The last one asks for 30
  // bytes at 39990, so ten come from the data and twenty are zeros.
  struct Step {
    LONG offset;
    int origin;
    DWORD read;
  } steps[] = {{0, 0, 10},     {16380, 0, 10}, {-5, 1, 3},    {100, 1, 20000},
               {0, 2, 0},      {-1, 2, 1},     {-39999, 1, 1}, {17000, 0, 5},
               {-16000, 1, 4}, {39990, 0, 30}};
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.offset << "/" << st.origin);
    EXPECT_EQ(f.Seek(st.offset, st.origin), m.Seek(st.offset, st.origin));
    std::vector<uint8_t> a(st.read), b(st.read);
    f.Read(a.data(), st.read);
    m.Read(b.data(), st.read);
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.Tell(), m.Tell());
  }
  EXPECT_EQ(f.Seek(0, bytestream::FromEnd), 40000);
  EXPECT_EQ(f.Error(), EndOfFile);  // from the last read past the end
  EXPECT_EQ(m.Error(), EndOfFile);
}

TEST(ByteStream, LargeFileReadsBesideTheBufferKeepPositionsAndZeroTheShortRest) {
  TempDir dir;
  std::vector<uint8_t> data = Pattern(300000);  // several read buffers
  pictest::WriteFile(dir / "big.bin", data);
  bytestream f((dir / "big.bin").c_str());
  bytestream m(data.data(), static_cast<DWORD>(data.size()));
  ASSERT_EQ(f.Error(), 0);
  struct Step {
    LONG offset;
    int origin;
    DWORD read;
  } steps[] = {{0, 0, 7},         {0, 1, 100000},  // the buffer's rest, then straight to the destination
               {0, 1, 3},         {-10, 1, 70000}, {65536, 0, 65536}, {0, 1, 1},
               {250000, 0, 80000}};  // past the end: zeros after the last byte
  for (const Step& st : steps) {
    SCOPED_TRACE(testing::Message() << st.offset << "/" << st.origin << "/" << st.read);
    EXPECT_EQ(f.Seek(st.offset, st.origin), m.Seek(st.offset, st.origin));
    std::vector<uint8_t> a(st.read, 0xEE), b(st.read, 0xEE);
    // Holds for the last step too: 80000 is returned though only 50000 bytes remain after 250000.
    // The 0xEE filling shows whether the other 30000 were really zeroed.
    EXPECT_EQ(f.Read(a.data(), st.read), st.read);
    m.Read(b.data(), st.read);
    EXPECT_EQ(a, b);
    EXPECT_EQ(f.Tell(), m.Tell());
    // Compared at each step, so an end of file reported too early by the file stream is caught.
    EXPECT_EQ(f.Error(), m.Error());
  }
  EXPECT_EQ(f.Error(), EndOfFile);
}

TEST(ByteStream, FileEndGivesZeroAndEndOfFile) {
  TempDir dir;
  pictest::WriteFile(dir / "one", {0x5A});
  bytestream s((dir / "one").c_str());
  EXPECT_EQ(s.GetByte(), 0x5A);
  EXPECT_EQ(s.GetByte(), 0);
  EXPECT_EQ(s.Error(), EndOfFile);
  EXPECT_EQ(s.GetByte(), 0);
  EXPECT_EQ(s.Error(), EndOfFile);
}

namespace {
int gExtractCalls = 0;
// Stands in for the archive host: null means the path is no member, otherwise the stream takes
// over the block and must free it.
HGLOBAL FakeExtract(const char* path, DWORD* length) {
  ++gExtractCalls;
  if (std::strcmp(path, "/no/such/archive.lzh\\member.bmp") != 0) return nullptr;
  HGLOBAL h = GlobalAlloc(GHND, 5000);
  *length = 4321;  // the member may be shorter than its block
  return h;
}
}  // namespace

TEST(ByteStream, PathsThatAreNoFileGoThroughTheArchiveHost) {
  // Counted before any stream exists; the inner scopes end the streams before the count is
  // compared.
  int live = hostmem::LiveBlocks();
  {
    bytestream none("/no/such/file.bmp");
    EXPECT_EQ(none.Error(), ReadError);
  }
  bytestream::SetArchiveExtractor(FakeExtract);
  {
    bytestream member("/no/such/archive.lzh\\member.bmp");
    EXPECT_EQ(member.Error(), 0);
    EXPECT_TRUE(member.InMemory());
    EXPECT_EQ(member.Seek(0, bytestream::FromEnd), 4321);  // the extracted length
    bytestream other("/no/such/other.bmp");
    EXPECT_EQ(other.Error(), ReadError);
    // Extraction succeeds here but the lock fails, which must give MemoryError and still free the
    // block.
    hostmem::FailLockAt(1);
    bytestream unlockable("/no/such/archive.lzh\\member.bmp");
    EXPECT_EQ(unlockable.Error(), MemoryError);
    hostmem::Reset();
  }
  // The extractor is set for the class, not for one stream, so it would otherwise stay in place
  // for later tests.
  bytestream::SetArchiveExtractor(nullptr);
  // The member path twice and the other path once; the first stream was opened before the
  // extractor was set.
  EXPECT_EQ(gExtractCalls, 3);
  EXPECT_EQ(hostmem::LiveBlocks(), live);  // the stream freed the blocks it owned
}

// The catalog file byte for byte: header, records, pixel forms, damaged records, saving.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <random>

#include "CatalogFile.h"

namespace {
using Bytes = std::vector<BYTE>;

// Collects what WriteCatalog puts out. The limit plays a full disk: a piece that would pass it is
// refused as a whole, so out never holds part of a piece.
class BytesSink : public CatalogSink {
 public:
  explicit BytesSink(size_t limit = SIZE_MAX) : limit(limit) {}
  bool Put(const void* p, size_t n) override {
    if (out.size() + n > limit) return false;
    out.insert(out.end(), static_cast<const BYTE*>(p), static_cast<const BYTE*>(p) + n);
    return true;
  }
  Bytes out;
  size_t limit;
};

bool NoLead(unsigned char) { return false; }
// The lead bytes of double-byte characters lie in two ranges, 0x81 to 0x9F and 0xE0 to 0xFC; the
// bytes between them are single characters.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

// With a 24-bit display as the default, thumbnailColor alone decides the depth unless a test
// passes displayBits too.
CatalogOptions Options(int thumbnailColor, int displayBits = 24) {
  CatalogOptions o;
  o.thumbnailColor = thumbnailColor;
  o.displayBits = displayBits;
  o.lead = NoLead;
  return o;
}

// Low byte first, built by shifting, so the bytes do not depend on the machine's own byte order.
void Put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
}
void Put16(Bytes& b, unsigned v) {
  b.push_back(static_cast<BYTE>(v));
  b.push_back(static_cast<BYTE>(v >> 8));
}
// The top byte is cast before the shift: as a plain int, a value of 0x80 or more shifted by 24
// would run into the sign bit.
uint32_t Get32(const BYTE* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }

// Seven signature bytes, then a flag byte that is 1 when a rectangle follows. The rectangle is
// four 16-bit values, eight bytes, all zero here.
Bytes Header(bool rect = false) {
  Bytes b = {'T', 'V', 'X', 'C', 'A', 'T', 0x1A, static_cast<BYTE>(rect ? 1 : 0)};
  if (rect) b.insert(b.end(), 8, 0);
  return b;
}
// A record length of zero ends the catalog.
void End(Bytes& b) { Put32(b, 0); }

Bytes ShortRecord(BYTE type, int32_t time, const std::string& name) {
  Bytes b;
  // The length counts itself: 4 for the length, 1 for the type, 4 for the time and 1 for the
  // name's length make 10, so "a.txt" gives 15.
  Put32(b, static_cast<uint32_t>(10 + name.size()));
  b.push_back(type);
  Put32(b, static_cast<uint32_t>(time));
  b.push_back(static_cast<BYTE>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  return b;
}

// A thumbnail record with the given pixel bytes (width * depth / 8 * height of them unless a
// damaged record is wanted).
Bytes ThumbRecord(BYTE type, int depth, int w, int h, int32_t time, const std::string& name,
                  const Bytes& pixels) {
  Bytes b;
  // The fixed part is 15 bytes: the ten of a short record plus depth (1), width (2) and height
  // (2). The length follows the pixels actually given, not width and height, so a record can have
  // too few pixels and still lead the reader to the next record.
  Put32(b, static_cast<uint32_t>(15 + name.size() + pixels.size()));
  b.push_back(type);
  b.push_back(static_cast<BYTE>(depth));
  // Only the low 16 bits are stored, so a height of -2 becomes 0xFFFE and is negative again when
  // read as a short.
  Put16(b, static_cast<unsigned>(w));
  Put16(b, static_cast<unsigned>(h));
  Put32(b, static_cast<uint32_t>(time));
  b.push_back(static_cast<BYTE>(name.size()));
  b.insert(b.end(), name.begin(), name.end());
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

Bytes Noise(size_t n, unsigned seed) {
  // The same seed gives the same bytes on each run, so a failure can be repeated.
  std::mt19937 rng(seed);
  Bytes b(n);
  for (auto& v : b) v = static_cast<BYTE>(rng());
  return b;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

CatalogContents Read(const Bytes& file, const CatalogOptions& o = Options(16)) {
  MemorySource in(file.data(), file.size());
  return ReadCatalog(in, o);
}

Bytes Write(const CatalogList& items, const CatalogOptions& o = Options(16), const CatalogRect* rect = nullptr) {
  BytesSink sink;
  // A failed write is reported here, but the bytes written so far are still returned and the
  // calling test goes on.
  EXPECT_TRUE(WriteCatalog(sink, rect, items, o));
  return sink.out;
}

// A 24-bit picture item of the given size with noise pixels.
std::unique_ptr<pictureitem> Picture(const std::string& name, int w, int h, unsigned seed = 1) {
  auto p = std::make_unique<pictureitem>();
  p->name = name;
  p->width = static_cast<short>(w);
  p->height = static_cast<short>(h);
  p->time = 1234;
  // Rows in memory are padded to a multiple of 4 bytes: five pixels need 15 bytes and take 16. The
  // noise fills the padding as well, so a test that compares a picture with what was read back
  // must leave the padding out.
  size_t bytes = static_cast<size_t>(DibStride(w, 24)) * h;
  p->thumb.bits = GlobalAlloc(GHND, bytes);
  p->thumb.depth = 24;
  Bytes noise = Noise(bytes, seed);
  std::memcpy(GlobalLock(p->thumb.bits), noise.data(), bytes);
  GlobalUnlock(p->thumb.bits);
  return p;
}

Bytes BlockBytes(HGLOBAL h) {
  const BYTE* p = static_cast<const BYTE*>(GlobalLock(h));
  Bytes b(p, p + GlobalSize(h));
  GlobalUnlock(h);
  return b;
}

const CatalogThumb& ThumbOf(const catalogitem& i) {
  // The first cast goes through a pointer because it may fail. The second is to a reference and
  // throws for an item that is neither picture nor archive, so callers must not pass a plain file
  // item.
  if (auto* p = dynamic_cast<const pictureitem*>(&i)) return p->thumb;
  return dynamic_cast<const archiveitem&>(i).thumb;
}
}  // namespace

TEST(CatalogFile, EmptyCatalogsAreHeaderAndTerminator) {
  // The numbers are chosen to show sign and byte order: -8 is stored as F8 FF, 640 (0x0280) as 80
  // 02 and 480 (0x01E0) as E0 01.
  CatalogRect rect{-8, 20, 640, 480};
  struct Case {
    const CatalogRect* rect;
    Bytes bytes;
  } cases[] = {
      {nullptr, {'T', 'V', 'X', 'C', 'A', 'T', 0x1A, 0, 0, 0, 0, 0}},
      {&rect, {'T', 'V', 'X', 'C', 'A', 'T', 0x1A, 1, 0xF8, 0xFF, 20, 0, 0x80, 2, 0xE0, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes file = Write({}, Options(16), c.rect);
    EXPECT_EQ(file, c.bytes);
    CatalogContents back = Read(file);
    EXPECT_TRUE(back.found);
    EXPECT_EQ(back.hasRect, c.rect != nullptr);
    if (c.rect) {
      EXPECT_EQ(back.rect.left, -8);
      EXPECT_EQ(back.rect.top, 20);
      EXPECT_EQ(back.rect.width, 640);
      EXPECT_EQ(back.rect.height, 480);
    }
    EXPECT_TRUE(back.items.empty());
  }
}

TEST(CatalogFile, WrongOrShortHeaderIsNoCatalog) {
  Bytes good = Cat({Header(), ShortRecord(2, 5, "a.txt")});
  End(good);
  Bytes cases[] = {
      {},
      {'T', 'V', 'X', 'C', 'A', 'T', 0x1A},
      {'T', 'V', 'X', 'C', 'A', 'T', 0x1B, 0},
      {'t', 'V', 'X', 'C', 'A', 'T', 0x1A, 0},
      {'T', 'V', 'X', 'C', 'A', 'T', 0x1A, 1, 0, 0, 0, 0, 0, 0, 0},  // rectangle cut short
  };
  for (const Bytes& c : cases) EXPECT_FALSE(Read(c).found) << c.size();
  // The same reader accepts a sound header, so the cases above fail because of their header bytes
  // and nothing else.
  EXPECT_EQ(Read(good).items.size(), 1u);
}

TEST(CatalogFile, RecordLayoutsAndLengths) {
  CatalogList items;
  items.push_back(Picture("a.bmp", 64, 48));
  auto file = std::make_unique<fileitem>();
  file->name = "notes.txt";
  file->time = -7;
  items.push_back(std::move(file));
  auto arc = std::make_unique<archiveitem>();
  arc->name = "pics.lzh";
  arc->time = 99;
  items.push_back(std::move(arc));

  // With 16 bits the picture takes 15 + 5 + 64 * 2 * 48 = 6164 bytes. With 24, and also with 8,
  // the 24-bit pixels of the item are stored as they are, 192 bytes a row: the setting of 8 does
  // not reduce anything on writing.
  struct Case {
    int thumbnailColor;
    uint32_t pictureLength;
    BYTE depth;
  } cases[] = {{16, 6164, 16}, {24, 15 + 5 + 192 * 48, 24}, {8, 15 + 5 + 192 * 48, 24}};
  for (const Case& c : cases) {
    Bytes out = Write(items, Options(c.thumbnailColor));
    // Header, picture, file record, archive record and the terminator of four bytes, with nothing
    // between them: 6213 bytes in the 16-bit case.
    ASSERT_EQ(out.size(), 8 + c.pictureLength + (10 + 9) + (10 + 8) + 4u);
    const BYTE* r = out.data() + 8;
    EXPECT_EQ(Get32(r), c.pictureLength);
    EXPECT_EQ(r[4], 1);
    EXPECT_EQ(r[5], c.depth);
    EXPECT_EQ(r[6] | r[7] << 8, 64);
    EXPECT_EQ(r[8] | r[9] << 8, 48);
    EXPECT_EQ(Get32(r + 10), 1234u);
    EXPECT_EQ(r[14], 5);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 15), 5), "a.bmp");
    r += c.pictureLength;
    EXPECT_EQ(Bytes(r, r + 19), ShortRecord(2, -7, "notes.txt"));
    r += 19;
    // An archive without a thumbnail is written as type 3, a short record like that of a file;
    // type 4 is the archive with a thumbnail.
    EXPECT_EQ(Bytes(r, r + 18), ShortRecord(3, 99, "pics.lzh"));
    EXPECT_EQ(Get32(r + 18), 0u);
  }
}

TEST(CatalogFile, PixelFormsRoundTrip) {
  // 24-bit rows stored with 24 bits come back exactly, at the 4-byte stride of memory.
  CatalogList items;
  items.push_back(Picture("odd.bmp", 5, 3, 7));
  Bytes want = BlockBytes(static_cast<pictureitem&>(*items[0]).thumb.bits);
  CatalogContents back = Read(Write(items, Options(24)), Options(24));
  ASSERT_EQ(back.items.size(), 1u);
  EXPECT_EQ(ThumbOf(*back.items[0]).depth, 24);
  Bytes got = BlockBytes(ThumbOf(*back.items[0]).bits);
  // Only the 15 pixel bytes of each 16-byte row are compared. The file holds rows without padding,
  // so the sixteenth byte does not survive the trip.
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 15; ++x) EXPECT_EQ(got[y * 16 + x], want[y * 16 + x]);

  // Known 16-bit forms of single pixels (blue, green, red) and what they read back as.
  struct Px {
    // Blue takes the top five bits of the first byte, green the next six across both bytes, red
    // the last five. For 0x12, 0x34, 0x56 that is 00010, 001101, 01010, which makes 0x11 0xAA.
    // Reading shifts the parts back up and leaves the lost low bits zero: 0x10, 0x34, 0x50.
    BYTE b, g, r, first, second, b2, g2, r2;
  } px[] = {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0xFC, 0xF8},
            {0x12, 0x34, 0x56, 0x11, 0xAA, 0x10, 0x34, 0x50},
            {0x00, 0xE0, 0x00, 0x07, 0x00, 0x00, 0xE0, 0x00},
            {0x00, 0x1C, 0x07, 0x00, 0xE0, 0x00, 0x1C, 0x00}};
  for (const Px& p : px) {
    CatalogList one;
    one.push_back(Picture("p.bmp", 1, 1));
    BYTE* bits = static_cast<BYTE*>(GlobalLock(static_cast<pictureitem&>(*one[0]).thumb.bits));
    bits[0] = p.b, bits[1] = p.g, bits[2] = p.r;
    GlobalUnlock(static_cast<pictureitem&>(*one[0]).thumb.bits);
    Bytes out = Write(one, Options(16));
    // The pixel follows the 8-byte header, the 15 fixed bytes of the record and the five letters
    // of "p.bmp".
    EXPECT_EQ(out[8 + 15 + 5], p.first);
    EXPECT_EQ(out[8 + 15 + 6], p.second);
    CatalogContents r = Read(out);
    ASSERT_EQ(r.items.size(), 1u);
    Bytes got1 = BlockBytes(ThumbOf(*r.items[0]).bits);
    EXPECT_EQ(got1[0], p.b2);
    EXPECT_EQ(got1[1], p.g2);
    EXPECT_EQ(got1[2], p.r2);
  }
}

TEST(CatalogFile, SixteenBitThumbnailsReadAsTwentyFourAndWriteBackTheSameBytes) {
  struct Case {
    int w, h;
    BYTE type;
  } cases[] = {{64, 48, 1}, {3, 7, 1}, {1, 1, 4}, {63, 2, 4}};
  for (const Case& c : cases) {
    // Widths 1, 3 and 63 need padding once the rows are 24 bits deep: 63 pixels are 126 bytes in
    // the file but 192 in memory.
    Bytes file = Cat({Header(), ThumbRecord(c.type, 16, c.w, c.h, 42, "x.jpg", Noise(2 * c.w * c.h, c.w))});
    End(file);
    CatalogContents back = Read(file, Options(16, 16));
    ASSERT_EQ(back.items.size(), 1u);
    const CatalogThumb& t = ThumbOf(*back.items[0]);
    ASSERT_EQ(t.depth, 24);
    Bytes px = BlockBytes(t.bits);
    ASSERT_EQ(px.size(), static_cast<size_t>(DibStride(c.w, 24)) * c.h);
    for (int y = 0; y < c.h; ++y)
      for (int x = 0; x < c.w; ++x) {
        const BYTE* p = px.data() + y * DibStride(c.w, 24) + 3 * x;
        // Five bits of blue and red and six of green were stored, so the low three, two and three
        // bits must come back as zero.
        EXPECT_EQ(p[0] & 7, 0);
        EXPECT_EQ(p[1] & 3, 0);
        EXPECT_EQ(p[2] & 7, 0);
      }
    // Since those bits are zero, packing to 16 bits again loses nothing. A catalog can therefore
    // be loaded and saved any number of times without its thumbnails getting worse.
    EXPECT_EQ(Write(back.items, Options(16)), file) << c.w << "x" << c.h;
  }
}

TEST(CatalogFile, EightBitSettingOrDisplayMakesEveryThumbnailEightBit) {
  struct Case {
    // A thumbnail comes back with 8 bits when either the setting or the display is 8, whatever
    // depth was stored. One stored with 8 bits stays at 8 even if the setting asks for more, as
    // the last case shows.
    int thumbnailColor, displayBits, storedDepth, wantDepth;
  } cases[] = {{8, 24, 24, 8}, {8, 24, 16, 8}, {8, 24, 8, 8}, {24, 8, 24, 8},
               {16, 24, 16, 24}, {24, 24, 24, 24}, {16, 24, 8, 8}};
  for (const Case& c : cases) {
    Bytes file = Cat({Header(), ThumbRecord(1, c.storedDepth, 10, 4, 1, "a.png",
                                            Noise(10 * c.storedDepth / 8 * 4, 3))});
    End(file);
    CatalogContents back = Read(file, Options(c.thumbnailColor, c.displayBits));
    ASSERT_EQ(back.items.size(), 1u);
    const CatalogThumb& t = ThumbOf(*back.items[0]);
    EXPECT_EQ(t.depth, c.wantDepth) << c.thumbnailColor << " " << c.storedDepth;
    // Ten pixels take 12 bytes a row at 8 bits and 32 at 24, so the block must hold at least 48 or
    // 128 bytes.
    EXPECT_GE(GlobalSize(t.bits), static_cast<SIZE_T>(DibStride(10, c.wantDepth)) * 4);

    // A new thumbnail from a 24-bit preview follows the same rule.
    TDib preview;
    preview.hInfo = GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER));
    auto* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(preview.hInfo));
    h->biSize = sizeof *h, h->biWidth = 10, h->biHeight = 4, h->biPlanes = 1, h->biBitCount = 24;
    GlobalUnlock(preview.hInfo);
    preview.hBits = GlobalAlloc(GHND, DibStride(10, 24) * 4);
    pictureitem p;
    ASSERT_TRUE(p.TakePreview(std::move(preview), Options(c.thumbnailColor, c.displayBits)));
    // In the last case the two results differ: the stored thumbnail has only 8 bits, but a new one
    // made from a 24-bit preview keeps 24.
    EXPECT_EQ(p.thumb.depth, Options(c.thumbnailColor, c.displayBits).EightBit() ? 8 : 24);
    EXPECT_EQ(p.width, 10);
    EXPECT_EQ(p.height, 4);
  }
}

TEST(CatalogFile, DamagedRecordsAreSkippedByTheirLength) {
  // Pixels for a 4 by 2 picture at 24 bits: 12 bytes a row, which needs no padding.
  Bytes px24 = Noise(4 * 3 * 2, 9);
  Bytes unknownType = ShortRecord(2, 1, "zero.txt");
  Bytes zeroType = unknownType, fiveType = unknownType, bigType = unknownType;
  // Byte 4 is the type, right after the length; the types written by the catalog are 1 to 4.
  zeroType[4] = 0, fiveType[4] = 5, bigType[4] = 200;
  Bytes longerThanNeeded = ShortRecord(2, 1, "pad.txt");
  longerThanNeeded.insert(longerThanNeeded.end(), 6, 0xEE);
  // The length grows with the six extra bytes, so it stays true. Changing the low byte is enough,
  // as 17 + 6 = 23 does not carry.
  longerThanNeeded[0] += 6;
  Bytes nameRunsOver = ShortRecord(2, 1, "abc");
  // Byte 9 is the name's length: it now promises 200 characters where three are left in the
  // record.
  nameRunsOver[9] = 200;
  // The length of 7 is given because a string made from the literal alone would end at the NUL.
  Bytes nameWithNul = ShortRecord(2, 1, std::string("a\0b.txt", 7));
  Bytes shortHeader = ShortRecord(2, 1, "");
  // Seven bytes are less than the ten every record needs, but enough for length and type, so the
  // length is believed and only this record is lost.
  shortHeader.resize(7);
  shortHeader[0] = 7;
  Bytes pixelsCut = ThumbRecord(1, 24, 4, 2, 1, "cut.bmp", px24);
  pixelsCut.resize(pixelsCut.size() - 1);
  // The length is lowered with the data. Left as it was, it would reach into the next record, and
  // "last.bmp" would be lost.
  pixelsCut[0] -= 1;
  struct Case {
    const char* what;
    Bytes record;
  } cases[] = {
      {"type 0", zeroType},
      {"type 5", fiveType},
      {"type 200", bigType},
      {"depth 12", ThumbRecord(1, 12, 4, 2, 1, "d.bmp", px24)},
      {"depth 32", ThumbRecord(4, 32, 4, 2, 1, "d.bmp", Noise(32, 1))},
      {"width 0", ThumbRecord(1, 24, 0, 2, 1, "w.bmp", {})},
      {"negative height", ThumbRecord(1, 24, 4, -2, 1, "h.bmp", px24)},
      {"pixels cut", pixelsCut},
      {"name runs over", nameRunsOver},
      {"empty name", ShortRecord(2, 1, "")},
      {"name with NUL", nameWithNul},
      {"name with a directory", ShortRecord(2, 1, "..\\..\\secret.txt")},
      {"name with a drive", ShortRecord(3, 1, "c:boot.ini")},
      {"parent name", ShortRecord(2, 1, "..")},
      {"picture type on a short record", Cat({Bytes{14, 0, 0, 0, 1}, Bytes(9, 0)})},
      {"header cut", shortHeader},
  };
  // Each damaged record stands between two good ones. Finding "last.bmp" shows that the reader
  // moved on by exactly the damaged record's length. The header has a rectangle, so that has to be
  // passed over correctly too.
  for (const Case& c : cases) {
    Bytes file = Cat({Header(true), ShortRecord(2, 1, "first.txt"), c.record,
                      ThumbRecord(1, 24, 4, 2, 1, "last.bmp", px24)});
    End(file);
    CatalogContents back = Read(file);
    ASSERT_EQ(back.items.size(), 2u) << c.what;
    EXPECT_EQ(back.items[0]->name, "first.txt") << c.what;
    EXPECT_EQ(back.items[1]->name, "last.bmp") << c.what;
  }
  // A record that does not lie about its length but is longer than its content is read.
  Bytes padded = Cat({Header(), longerThanNeeded});
  End(padded);
  ASSERT_EQ(Read(padded).items.size(), 1u);
  EXPECT_EQ(Read(padded).items[0]->name, "pad.txt");
}

// Once a length cannot be right, the place of the next record is unknown, so reading stops instead
// of searching on. Lengths below 5 count as wrong because they cannot hold length and type. The
// items before that point are kept and the catalog still counts as found, even when the terminator
// is missing.
TEST(CatalogFile, ALengthThatLiesEndsTheItems) {
  Bytes first = ShortRecord(2, 1, "first.txt");
  struct Case {
    const char* what;
    Bytes tail;
  } cases[] = {
      {"past the end", Cat({Bytes{0xFF, 0xFF, 0, 0, 2}, Bytes(30, 0)})},
      {"huge", Cat({Bytes{0xFF, 0xFF, 0xFF, 0x7F, 1}, Bytes(30, 0)})},
      {"negative", Cat({Bytes{0xF0, 0xFF, 0xFF, 0xFF, 1}, ShortRecord(2, 1, "after.txt")})},
      {"below 5", Cat({Bytes{4, 0, 0, 0, 2}, ShortRecord(2, 1, "after.txt")})},
      {"terminator", Cat({Bytes{0, 0, 0, 0}, ShortRecord(2, 1, "after.txt")})},
      {"no terminator", {}},
      {"cut lead", Bytes{10, 0, 0}},
  };
  for (const Case& c : cases) {
    Bytes file = Cat({Header(), first, c.tail});
    CatalogContents back = Read(file);
    EXPECT_TRUE(back.found) << c.what;
    ASSERT_EQ(back.items.size(), 1u) << c.what;
    EXPECT_EQ(back.items[0]->name, "first.txt") << c.what;
  }
}

TEST(CatalogFile, ItemsReadBackAsWritten) {
  CatalogList items;
  items.push_back(Picture("pic.bmp", 7, 3));
  auto arc = std::make_unique<archiveitem>();
  arc->name = "with.zip";
  arc->time = INT32_MIN;
  arc->width = 2, arc->height = 2, arc->thumb.depth = 8;
  // Two pixels of 8 bits are padded to four bytes, so two rows take 8.
  arc->thumb.bits = GlobalAlloc(GHND, 8);
  items.push_back(std::move(arc));
  auto plain = std::make_unique<archiveitem>();
  plain->name = "plain.lzh";
  plain->time = INT32_MAX;
  items.push_back(std::move(plain));
  auto file = std::make_unique<fileitem>();
  file->name = "readme";
  items.push_back(std::move(file));

  Bytes out = Write(items);
  CatalogContents back = Read(out);
  ASSERT_EQ(back.items.size(), items.size());
  struct Want {
    const char* name;
    WORD flags;
    int32_t time;
    short w, h;
    // A plain file item has no thumbnail at all, and ThumbOf would throw for it; an archive
    // without one has depth 0.
    int depth;  // -1: no thumbnail fields
  } want[] = {{"pic.bmp", kItemPicture, 1234, 7, 3, 24},
              {"with.zip", kItemArchive, INT32_MIN, 2, 2, 8},
              {"plain.lzh", kItemArchive, INT32_MAX, 0, 0, 0},
              {"readme", 0, 0, 0, 0, -1}};
  for (size_t i = 0; i < items.size(); ++i) {
    const catalogitem& it = *back.items[i];
    EXPECT_EQ(it.name, want[i].name);
    EXPECT_EQ(it.flags, want[i].flags);
    EXPECT_EQ(it.FileTime(), want[i].time);
    EXPECT_EQ(it.width, want[i].w);
    EXPECT_EQ(it.height, want[i].h);
    if (want[i].depth >= 0) EXPECT_EQ(ThumbOf(it).depth, want[i].depth);
  }
  // Writing what was read gives the same bytes, though the picture went from 24 bits to 16 and
  // back.
  EXPECT_EQ(Write(back.items), out);

  // Type 3 read into an archive item that had a thumbnail clears it.
  archiveitem reuse;
  Bytes rec4 = ThumbRecord(4, 8, 2, 2, 1, "a.zip", Bytes(4, 1));
  // Read takes a whole record, its length field included, and answers 0 when it was accepted.
  ASSERT_EQ(reuse.Read(rec4.data(), rec4.size(), Options(16)), 0);
  ASSERT_NE(reuse.thumb.bits, nullptr);
  Bytes rec3 = ShortRecord(3, 5, "a.zip");
  ASSERT_EQ(reuse.Read(rec3.data(), rec3.size(), Options(16)), 0);
  EXPECT_EQ(reuse.thumb.bits, nullptr);
  EXPECT_EQ(reuse.thumb.depth, 0);
  EXPECT_EQ(reuse.width, 0);
  EXPECT_EQ(reuse.height, 0);
}

// The name's length is a single byte, so 255 is the longest name that can be stored. An item with
// a longer one is left out, not cut, since a cut name would belong to no file. Leaving it out is
// no failure: Write checks that WriteCatalog succeeds, and the item after it must still be there.
TEST(CatalogFile, LongNamesAreStoredWholeOrNotAtAll) {
  struct Case {
    size_t length;
    bool stored;
  } cases[] = {{65, true}, {66, true}, {200, true}, {255, true}, {256, false}, {300, false}};
  for (const Case& c : cases) {
    CatalogList items;
    auto longOne = std::make_unique<fileitem>();
    longOne->name = std::string(c.length - 4, 'n') + ".txt";
    items.push_back(std::move(longOne));
    items.push_back(Picture("after.bmp", 2, 2));
    CatalogContents back = Read(Write(items));
    ASSERT_EQ(back.items.size(), c.stored ? 2u : 1u) << c.length;
    if (c.stored) EXPECT_EQ(back.items[0]->name, items[0]->name);
    EXPECT_EQ(back.items.back()->name, "after.bmp");
  }
}

TEST(CatalogFile, DoubleByteNamesKeepTheirTrailBytes) {
  // 0x95 0x5C is one Shift-JIS character whose trail byte is a backslash.
  const std::string name = "\x95\x5C.bmp";
  Bytes file = Cat({Header(), ShortRecord(2, 1, name)});
  End(file);
  CatalogOptions sjis = Options(16);
  sjis.lead = ShiftJisLead;
  ASSERT_EQ(Read(file, sjis).items.size(), 1u);
  EXPECT_EQ(Read(file, sjis).items[0]->name, name);
  // Without a lead-byte function that knows the pair, the 0x5C is taken for a directory separator
  // and the record is dropped.
  EXPECT_TRUE(Read(file, Options(16)).items.empty());
}

TEST(CatalogFile, AShortWriteEndsTheItemsAndFails) {
  CatalogList items;
  items.push_back(Picture("a.bmp", 8, 8));
  items.push_back(Picture("b.bmp", 8, 8));
  size_t full = Write(items).size();
  // The limits fall before the header, inside it, right after it, inside the first record (8 + 148
  // bytes end it), before the terminator and inside the terminator. Even with all items stored, a
  // missing terminator counts as a failed write.
  for (size_t limit : {size_t{0}, size_t{7}, size_t{8}, size_t{30}, full - 4, full - 1}) {
    BytesSink sink(limit);
    EXPECT_FALSE(WriteCatalog(sink, nullptr, items, Options(16))) << limit;
  }
}

TEST(CatalogFile, SaveReplacesTheFileOnlyWhenComplete) {
  char tmpl[] = "/tmp/catalogXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  // The last part of the folder pattern, here the wildcard, is replaced by the catalog's own name.
  const std::string path = CatalogPath((dir + "/*.*").c_str());
  EXPECT_EQ(path, dir + "/_thumbnl.tvx");
  {
    // The inner block closes the stream, so the old contents are on disk before SaveCatalog
    // replaces them.
    std::ofstream old(path, std::ios::binary);
    old << "old contents";
  }
  CatalogList items;
  items.push_back(Picture("a.bmp", 4, 4));
  ASSERT_EQ(SaveCatalog(path.c_str(), nullptr, items, Options(24)), kCatalogSaved);
  std::ifstream in(path, std::ios::binary);
  Bytes saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(saved, Write(items, Options(24)));
  CatalogContents back = LoadCatalog(path.c_str(), Options(24));
  EXPECT_TRUE(back.found);
  ASSERT_EQ(back.items.size(), 1u);

  // Nothing else is left in the directory: the temporary file became the catalog.
  EXPECT_EQ(std::system(("test \"$(ls -A " + dir + ")\" = _thumbnl.tvx").c_str()), 0);

  // A disk that fills up while the catalog is written keeps the old catalog, and no temporary
  // file is left behind.
  {
    CatalogList big;
    big.push_back(Picture("big.bmp", 64, 64));
    // Writing past the file size limit raises this signal, which would end the test program.
    // Ignored, it lets the write fail with an error, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit was;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    rlimit small = was;
    // Only the soft limit is lowered, since a lowered hard limit could not be raised again without
    // privileges. The pixels alone are 64 * 3 * 64 = 12288 bytes, three times the limit.
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CatalogSaveResult rc = SaveCatalog(path.c_str(), nullptr, big, Options(24));
    // The limit holds for the whole process, so it is put back before anything is checked.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &was), 0);
    EXPECT_EQ(rc, kCatalogNotWritten);
    CatalogContents kept = LoadCatalog(path.c_str(), Options(24));
    ASSERT_EQ(kept.items.size(), 1u);
    EXPECT_EQ(kept.items[0]->name, "a.bmp");
    EXPECT_EQ(std::system(("test \"$(ls -A " + dir + ")\" = _thumbnl.tvx").c_str()), 0);
  }

  // A folder that cannot be written keeps its catalog and answers "Can't open".
  if (geteuid() != 0) {
    // Without write permission on the folder no temporary file can be created in it. Root ignores
    // the permission bits, so the check is left out for that user.
    ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
    EXPECT_EQ(SaveCatalog(path.c_str(), nullptr, {}, Options(24)), kCatalogCannotOpen);
    EXPECT_EQ(LoadCatalog(path.c_str(), Options(24)).items.size(), 1u);
    // The permission must be back before the folder is removed below, or its file could not be
    // deleted.
    chmod(dir.c_str(), 0755);
  }
  EXPECT_EQ(SaveCatalog((dir + "/missing/_thumbnl.tvx").c_str(), nullptr, {}, Options(24)),
            kCatalogCannotOpen);
  EXPECT_FALSE(LoadCatalog((dir + "/missing/_thumbnl.tvx").c_str(), Options(24)).found);
  std::system(("rm -rf " + dir).c_str());
}

TEST(CatalogFile, FileTimeFromDosDateAndTime) {
  // The result depends on the local time zone, so it is fixed to UTC here; tzset makes the C
  // library take up the change.
  setenv("TZ", "UTC0", 1);
  tzset();
  // A date holds the years since 1980 from bit 9, the month from bit 5 and the day below; a time
  // holds hours from bit 11, minutes from bit 5 and half the seconds. 10333 is 20 * 512 + 2 * 32 +
  // 29, and 28093 is 13 * 2048 + 45 * 32 + 29, thus 58 seconds. For 2040 the count 2208988800 no
  // longer fits, and 2^32 less gives -2085978496.
  struct Case {
    WORD date, time;
    int32_t want;
  } cases[] = {
      {(0 << 9) | (1 << 5) | 1, 0, 315532800},                       // 1980-01-01 00:00:00
      {10333, 28093, 951831958},                                       // 2000-02-29 13:45:58
      {30753, 0, -2085978496},                                         // 2040-01-01, kept to 32 bits
      {65439, 49021, 59851902},                                        // 2107-12-31 23:59:58
  };
  for (const Case& c : cases) EXPECT_EQ(DosFileTime(c.date, c.time), c.want) << c.date;
  // Daylight saving is off: a summer time in a zone with daylight saving is standard time.
  setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  tzset();
  WORD july = (20 << 9) | (7 << 5) | 1;  // 2000-07-01 00:00 local standard time = 23:00 UTC before
  // 962409600 is that midnight in UTC. The zone is one hour ahead in standard time, hence 3600
  // less; with daylight saving it would be 7200.
  EXPECT_EQ(DosFileTime(july, 0), 962409600 - 3600);
  unsetenv("TZ");
  tzset();
}

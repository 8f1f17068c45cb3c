// The plug-ins we ship on bad input (tests/unit/badinput.py), through their portable halves in
// the order their entry points use them: the stb filter (the signature test on the first 2048
// bytes, the picture's text, the decode, then the host's check of the picture it hands over),
// the ZIP extractor and the libarchive extractor (the signature, the listing, and every member
// unpacked).
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include "../badinput.h"
#include "LibArchive.h"
#include "LoadError.h"
#include "PluginDib.h"
#include "StbFilter.h"
#include "ZipArchive.h"
#include "AsciiNames.h"

namespace {
// Copies the start of the input into a buffer of fixed size, padded with zeros, so that a
// signature test may read TOVIX_LOOK_BYTES however short the input is: 10 bytes of input give
// those 10 and zeros after them.
std::vector<BYTE> Look(const BadInput& c) {
  std::vector<BYTE> look(TOVIX_LOOK_BYTES, 0);
  // An empty vector's data() may be null, which memcpy must not be given even for 0 bytes.
  if (!c.bytes.empty())
    std::memcpy(look.data(), c.bytes.data(), c.bytes.size() < look.size() ? c.bytes.size() : look.size());
  return look;
}

// The progress callback of all three runs: steps points at the outcome's counter, and the constant
// 0 never asks for a stop.
int Count(void* steps, int, int) {
  ++*static_cast<uint64_t*>(steps);
  return 0;
}

BadOutcome Stb(const BadInput& c) {
  BadOutcome o;
  if (StbFormatOf(Look(c).data(), TOVIX_LOOK_BYTES) == StbFormat::None) {
    o.code = TOVIX_ERR_UNKNOWNTYPE;
    return o;
  }
  // The result is dropped: the call is there to run the text reader over the bad bytes, whether or
  // not the decode then succeeds.
  StbPictureText(c.bytes.data(), c.bytes.size());
  StbProgress progress{Count, &o.steps};
  HGLOBAL info = nullptr, bits = nullptr;
  o.code = StbDecode(c.bytes.data(), c.bytes.size(), &progress, &info, &bits);
  if (o.code) {
    EXPECT_TRUE(o.code >= 1 && o.code <= 16) << o.code;
    // A failed decode must leave both handles null, since nothing is freed on this path.
    EXPECT_TRUE(!info && !bits);
    return o;
  }
  // From here the TDib holds both blocks, and Free below releases them once the size is read.
  TDib dib(bits, info, 0, 0, 0, 0);
  EXPECT_EQ(AcceptPluginDib(&dib, nullptr), 0) << "the host refuses the plug-in's picture";
  o.picture = true;
  o.width = dib.width;
  o.height = dib.height;
  dib.Free();
  return o;
}

BadOutcome Zip(const BadInput& c) {
  BadOutcome o;
  if (!ZipSignature(Look(c).data(), TOVIX_LOOK_BYTES)) {
    o.code = TOVIX_ERR_UNKNOWNTYPE;
    return o;
  }
  ZipMemoryReader in(c.bytes.data(), c.bytes.size());
  std::vector<ZipMember> members;
  o.code = ZipList(in, Ascii, &members);
  if (o.code) return o;
  o.picture = true;
  o.members = static_cast<long>(members.size());
  ZipProgress progress{Count, &o.steps};
  for (const ZipMember& m : members) {
    HGLOBAL h = nullptr;
    // A member that fails does not end the loop or change o.code, which stays the listing's
    // result.
    const int rc = ZipExtract(in, m.position, &progress, &h);
    EXPECT_EQ(rc == 0, h != nullptr);
    if (h) {
      EXPECT_EQ(GlobalSize(h), m.size) << m.name;
      GlobalFree(h);
    }
  }
  return o;
}

class Named : public MemoryArchiveReader {
 public:
  using MemoryArchiveReader::MemoryArchiveReader;
  std::string Identity() const override { return "input"; }
};

BadOutcome LibArc(const BadInput& c) {
  BadOutcome o;
  Named in(c.bytes.data(), c.bytes.size());
  const int kind = LibArcSignature(Look(c).data(), TOVIX_LOOK_BYTES);
  // An ISO image's descriptors start at byte 32768, far beyond the look buffer, so that test reads
  // through the archive reader.
  if (kind != kLibArcOurs && kind != kLibArcCompressed && !LibArcIsoSignature(in)) {
    o.code = TOVIX_ERR_UNKNOWNTYPE;
    return o;
  }
  LibArcSession session;
  const std::vector<LibArcMember>* listed;
  o.code = session.List(in, Ascii, &listed);
  if (o.code) return o;
  // Copied because listed points at a vector this function does not own, while Extract goes on
  // using the session.
  const std::vector<LibArcMember> members = *listed;
  o.picture = true;
  o.members = static_cast<long>(members.size());
  LibArcProgress progress{Count, &o.steps};
  // Testing before decrementing keeps the unsigned index from wrapping: 3 members give 2, 1, 0,
  // and an empty list gives no pass.
  for (size_t i = members.size(); i-- > 0;) {  // the last first, as opening every member does
    HGLOBAL h = nullptr;
    const int rc = session.Extract(in, members[i].position, &progress, &h);
    EXPECT_EQ(rc == 0, h != nullptr);
    if (h) {
      EXPECT_LE(GlobalSize(h), kLibArcMaxMember);
      GlobalFree(h);
    }
  }
  return o;
}
}  // namespace

TEST(PluginBadInput, StbFilterGivesAPictureOrAnError) {
  for (const char* format : {"png", "png-palette", "png-text", "gif", "jpeg", "jpeg-progressive", "jpeg-exif",
                             "webp-vp8", "webp-vp8l", "webp-vp8x", "tga", "tga-palette", "tga-rle", "hdr", "psd"})
    SweepBadInput(format, Stb);
}

TEST(PluginBadInput, ZipExtractorGivesItsMembersOrAnError) { SweepBadInput("zip", Zip); }

TEST(PluginBadInput, LibArchiveExtractorGivesItsMembersOrAnError) {
  // libarchive converts member names through the C library's locale, so it is set before the first
  // archive is opened.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  for (const char* format : {"lzh", "7z", "tar", "cab", "rar4", "rar5", "iso"}) SweepBadInput(format, LibArc);
}

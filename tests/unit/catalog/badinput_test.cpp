// The catalog file on bad input (tests/unit/badinput.py): every cut and every changed field of
// its header and records, read as a catalog window reads "_thumbnl.tvx", with 24-bit and with
// 8-bit thumbnails. What is read must hold together: each thumbnail's rows are there in full.
#include <gtest/gtest.h>

#include "../badinput.h"
#include "CatalogFile.h"
#include "DibLayout.h"

namespace {
const CatalogThumb* ThumbOf(const catalogitem& item) {
  if (auto* p = dynamic_cast<const pictureitem*>(&item)) return &p->thumb;
  if (auto* a = dynamic_cast<const archiveitem*>(&item)) return &a->thumb;
  return nullptr;
}

BadOutcome ReadAs(const BadInput& c, int displayBits) {
  CatalogOptions options;
  options.displayBits = displayBits;
  options.lead = [](unsigned char) { return false; };
  CatalogContents contents = LoadCatalog(c.path.c_str(), options);
  BadOutcome o;
  if (!contents.found) {
    o.code = 1;  // no catalog: the window scans the folder afresh
    return o;
  }
  o.picture = true;
  o.members = static_cast<long>(contents.items.size());
  for (const auto& item : contents.items) {
    EXPECT_FALSE(item->name.empty());
    EXPECT_EQ(item->name.find_first_of("\\/:"), std::string::npos);
    const CatalogThumb* thumb = ThumbOf(*item);
    if (!thumb || !thumb->bits) continue;
    EXPECT_GT(item->width, 0);
    EXPECT_GT(item->height, 0);
    EXPECT_TRUE(thumb->depth == 8 || thumb->depth == 24);
    EXPECT_GE(GlobalSize(thumb->bits),
              static_cast<SIZE_T>(DibStride(item->width, thumb->depth)) * static_cast<SIZE_T>(item->height));
  }
  return o;
}
}  // namespace

TEST(CatalogBadInput, CatalogFileGivesItsSoundItemsOrNone) {
  SweepBadInput("catalog", [](const BadInput& c) { return ReadAs(c, 24); });
  SweepBadInput("catalog", [](const BadInput& c) { return ReadAs(c, 8); });
}

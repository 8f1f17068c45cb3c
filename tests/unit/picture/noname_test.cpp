// Its own program: the counter of unnamed pictures is process-wide.
#include <gtest/gtest.h>

#include <cstring>

#include "PictureText.h"
#include "TOXFile.h"

TEST(ToxFileTitle, PicturesWithoutPathAreNumberedFromOne) {
  TOXFile a(nullptr), b(nullptr), c(nullptr);
  EXPECT_STREQ(a.Title(), "noname01");
  EXPECT_STREQ(b.Title(), "noname02");
  EXPECT_STREQ(c.Title(), "noname03");
  // The format comes from the string table once the application provides it.
  SetPictureTextSource([](int id, char* out, int len) {
    std::snprintf(out, len, "%s", id == kTextNoname ? "untitled-%03d" : "");
    return static_cast<int>(std::strlen(out));
  });
  TOXFile d(nullptr);
  EXPECT_STREQ(d.Title(), "untitled-004");
  SetPictureTextSource(nullptr);
}

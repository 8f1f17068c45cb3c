/*
 * Tests the temporary file that a save writes before it takes the target's place. The tests that
 * touch the disk work in a TempDir of their own and judge the outcome by the folder's listing and
 * the target's text. A save goes through Create, writes to File() and ends with Replace, whose
 * argument says whether the writing succeeded. An object that goes out of scope without Replace
 * removes its file. Create also sweeps the target's folder for files that dead saves left behind.
 */
#include "TempFile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "pictest.h"

using pictest::ListDir;
using pictest::TempDir;

namespace {
// A file that cannot be opened reads as an empty string, so a missing target shows up as a text
// mismatch.
std::string Read(const std::string& path) {
  std::string s;
  if (FILE* f = std::fopen(path.c_str(), "rb")) {
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    std::fclose(f);
  }
  return s;
}

// ASSERT_NE returns from this helper only; the calling test goes on.
void Write(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs(text.c_str(), f);
  std::fclose(f);
}
}  // namespace

TEST(TempFile, NamesOfOurOwn) {
  for (const char* n : {"~tvx0000.tmp", "~TVXBEEF.TMP", "~tvxa1F9.Tmp"}) EXPECT_TRUE(IsTemporaryName(n)) << n;
  for (const char* n : {"~tvx000.tmp", "~tvx00000.tmp", "~tvx00G0.tmp", "tvx00000.tmp", "~tvx0000.tm",
                        "~tvx0000.tmpx", "~tvx0000.bmp", "x~tvx0000.tmp", "~tvx 000.tmp", ""})
    EXPECT_FALSE(IsTemporaryName(n)) << n;
  EXPECT_FALSE(IsTemporaryName(nullptr));
}

TEST(TempFile, ReplacesOnlyWhenWritten) {
  TempDir dir;
  const std::string target = dir / "pic.bmp";
  Write(target, "old");
  {
    TempFile t;
    ASSERT_TRUE(t.Create(target.c_str()));
    // IsTemporaryName takes a bare name, so the folder and one separator are cut off first.
    EXPECT_TRUE(IsTemporaryName(t.Name().substr(dir.path().size() + 1).c_str())) << t.Name();
    std::fputs("half", t.File());
    EXPECT_EQ(t.Replace(false), TempFile::NotWritten);
  }
  EXPECT_EQ(Read(target), "old");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pic.bmp"});
  {
    TempFile t;
    ASSERT_TRUE(t.Create(target.c_str()));
    std::fputs("new", t.File());
    // A save that is left without an end leaves nothing behind either.
  }
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pic.bmp"});
  TempFile t;
  ASSERT_TRUE(t.Create(target.c_str()));
  std::fputs("new", t.File());
  EXPECT_EQ(t.Replace(true), TempFile::Replaced);
  EXPECT_EQ(Read(target), "new");
  EXPECT_EQ(ListDir(dir.path()), std::vector<std::string>{"pic.bmp"});
}

TEST(TempFile, NextSaveRemovesLeftoversThatNoRunningSaveHolds) {
  TempDir dir;
  // Leftovers of saves that were killed, files that only look alike, and a folder of that name.
  for (const char* n : {"~tvx0000.tmp", "~TVXBEEF.TMP", "~tvx12.tmp", "x~tvx0000.tmp", "~tvx0000.bmp"})
    Write(dir / n, "leftover");
  ASSERT_EQ(mkdir((dir / "~tvx0001.tmp").c_str(), 0755), 0);

  // A save that is still writing, into the same folder.
  TempFile running;
  ASSERT_TRUE(running.Create((dir / "a.bmp").c_str()));
  const std::string runningName = running.Name().substr(dir.path().size() + 1);
  std::fputs("running", running.File());
  // Without the flush the text could still sit in the stdio buffer while the next save looks
  // through the folder.
  std::fflush(running.File());
  // The two real leftovers are already missing here, because the first Create swept them. The
  // folder stays although its name matches.
  std::vector<std::string> want{runningName, "x~tvx0000.tmp", "~tvx0000.bmp", "~tvx0001.tmp", "~tvx12.tmp"};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ListDir(dir.path()), want);

  TempFile next;
  ASSERT_TRUE(next.Create((dir / "b.bmp").c_str()));
  const std::string nextName = next.Name().substr(dir.path().size() + 1);
  want.push_back(nextName);
  // The generated name may sort anywhere among the others, so the list is sorted again after each
  // addition.
  std::sort(want.begin(), want.end());
  EXPECT_EQ(ListDir(dir.path()), want);

  // The running save was left alone: it ends as if nothing had happened.
  std::fputs(" save", running.File());
  EXPECT_EQ(running.Replace(true), TempFile::Replaced);
  EXPECT_EQ(Read(dir / "a.bmp"), "running save");
  EXPECT_EQ(next.Replace(true), TempFile::Replaced);
  // Both saves have ended under their final names, so there is nothing to remove, and the folder
  // is not counted.
  EXPECT_EQ(RemoveLeftoverTemporaries(dir.path() + "/"), 0);
  EXPECT_EQ(ListDir(dir.path()), (std::vector<std::string>{"a.bmp", "b.bmp", "x~tvx0000.tmp", "~tvx0000.bmp",
                                                           "~tvx0001.tmp", "~tvx12.tmp"}));
}

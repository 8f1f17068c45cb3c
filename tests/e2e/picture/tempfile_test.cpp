// Saves' temporary files on Windows: a running save's file is never taken for a leftover, a
// leftover nobody holds goes at the next save into its folder, and the move over the target
// works while the writer still holds its file.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "TempFile.h"

namespace {
class Folder {
 public:
  Folder() {
    char base[MAX_PATH], name[MAX_PATH];
    GetTempPathA(sizeof base, base);
    GetTempFileNameA(base, "tvt", 0, name);
    DeleteFileA(name);
    CreateDirectoryA(name, nullptr);
    path_ = std::string(name) + "\\";
  }
  ~Folder() {
    for (const std::string& n : Names()) DeleteFileA((path_ + n).c_str()), RemoveDirectoryA((path_ + n).c_str());
    RemoveDirectoryA(path_.c_str());
  }
  std::string operator/(const std::string& leaf) const { return path_ + leaf; }
  const std::string& path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    WIN32_FIND_DATAA f;
    HANDLE h = FindFirstFileA((path_ + "*").c_str(), &f);
    if (h == INVALID_HANDLE_VALUE) return out;
    do
      if (std::string(f.cFileName) != "." && std::string(f.cFileName) != "..") out.push_back(f.cFileName);
    while (FindNextFileA(h, &f));
    FindClose(h);
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  std::string path_;
};

void Write(const std::string& path, const char* text) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE) << path;
  DWORD n;
  WriteFile(h, text, lstrlenA(text), &n, nullptr);
  CloseHandle(h);
}

std::string Read(const std::string& path) {
  std::string s;
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(none)";
  char buf[256];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) s.append(buf, n);
  CloseHandle(h);
  return s;
}

std::string Leaf(const Folder& d, const TempFile& t) { return t.Name().substr(d.path().size()); }
}  // namespace

TEST(TempFileOnWindows, RunningSavesKeepTheirFilesAndLeftoversGo) {
  Folder d;
  Write(d / "a.bmp", "old a");
  for (const char* n : {"~tvx0000.tmp", "~TVX00FF.TMP", "~tvx12.tmp", "~tvx0000.bmp"}) Write(d / n, "leftover");
  ASSERT_TRUE(CreateDirectoryA((d / "~tvx0001.tmp").c_str(), nullptr));
  // A file of our name that someone else has open (a viewer, a virus scanner) is not taken.
  Write(d / "~tvx0002.tmp", "in use");
  HANDLE reader = CreateFileA((d / "~tvx0002.tmp").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);

  TempFile running;
  ASSERT_TRUE(running.Create((d / "a.bmp").c_str()));
  const std::string runningLeaf = Leaf(d, running);
  EXPECT_TRUE(IsTemporaryName(runningLeaf.c_str())) << runningLeaf;
  std::fputs("new", running.File());
  std::fflush(running.File());

  // The running save's first step removed the two leftovers nobody held.
  std::vector<std::string> want{"a.bmp", "~tvx0000.bmp", "~tvx0001.tmp", "~tvx0002.tmp", "~tvx12.tmp", runningLeaf};
  std::sort(want.begin(), want.end());
  EXPECT_EQ(d.Names(), want);

  // A second save into the same folder leaves the running one's file alone.
  TempFile next;
  ASSERT_TRUE(next.Create((d / "b.bmp").c_str()));
  std::fputs("b", next.File());
  want.push_back(Leaf(d, next));
  std::sort(want.begin(), want.end());
  EXPECT_EQ(d.Names(), want);
  EXPECT_EQ(RemoveLeftoverTemporaries(d.path()), 0);

  std::fputs(" a", running.File());
  EXPECT_EQ(running.Replace(true), TempFile::Replaced);
  EXPECT_EQ(Read(d / "a.bmp"), "new a");
  EXPECT_EQ(next.Replace(true), TempFile::Replaced);
  EXPECT_EQ(Read(d / "b.bmp"), "b");
  CloseHandle(reader);
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"a.bmp", "b.bmp", "~tvx0000.bmp", "~tvx0001.tmp", "~tvx0002.tmp",
                                                 "~tvx12.tmp"}));
  // Once nobody holds it, the file of our name goes at the next save.
  EXPECT_EQ(RemoveLeftoverTemporaries(d.path()), 1);
  EXPECT_EQ(Read(d / "~tvx0002.tmp"), "(none)");
}

TEST(TempFileOnWindows, AFailedWriteKeepsTheTargetAndLeavesNothing) {
  Folder d;
  Write(d / "a.bmp", "old");
  {
    TempFile t;
    ASSERT_TRUE(t.Create((d / "a.bmp").c_str()));
    std::fputs("half", t.File());
    EXPECT_EQ(t.Replace(false), TempFile::NotWritten);
  }
  {
    TempFile t;  // a save given up without an end
    ASSERT_TRUE(t.Create((d / "a.bmp").c_str()));
  }
  EXPECT_EQ(Read(d / "a.bmp"), "old");
  EXPECT_EQ(d.Names(), std::vector<std::string>{"a.bmp"});
  // A target that cannot be replaced (a folder of that name) keeps its place too.
  ASSERT_TRUE(CreateDirectoryA((d / "dir.bmp").c_str(), nullptr));
  TempFile t;
  ASSERT_TRUE(t.Create((d / "dir.bmp").c_str()));
  std::fputs("x", t.File());
  EXPECT_EQ(t.Replace(true), TempFile::NotReplaced);
  EXPECT_EQ(d.Names(), (std::vector<std::string>{"a.bmp", "dir.bmp"}));
}

TEST(TempFileOnWindows, TheReplacedFileKeepsItsAttributes) {
  Folder d;
  Write(d / "a.bmp", "old");
  ASSERT_TRUE(SetFileAttributesA((d / "a.bmp").c_str(), FILE_ATTRIBUTE_HIDDEN));
  if (!(GetFileAttributesA((d / "a.bmp").c_str()) & FILE_ATTRIBUTE_HIDDEN))
    GTEST_SKIP() << "this file system keeps no hidden attribute";
  TempFile t;
  ASSERT_TRUE(t.Create((d / "a.bmp").c_str()));
  std::fputs("new", t.File());
  ASSERT_EQ(t.Replace(true), TempFile::Replaced);
  EXPECT_EQ(Read(d / "a.bmp"), "new");
  EXPECT_TRUE(GetFileAttributesA((d / "a.bmp").c_str()) & FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesA((d / "a.bmp").c_str(), FILE_ATTRIBUTE_NORMAL);
}

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

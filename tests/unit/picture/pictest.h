// Helpers shared by the picture tests.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "picfixtures.h"
#include "TOXFile.h"
#include "TOXProgres.h"
#include "winport.h"

namespace pictest {

// A copy of a picture's displayed DIB.
struct Dib {
  BITMAPINFOHEADER bih{};
  std::vector<RGBQUAD> table;
  std::vector<uint8_t> bits;
  size_t stride = 0;
  // Row y counted from the top of the picture.
  std::vector<uint8_t> Row(int y) const {
    size_t r = static_cast<size_t>(bih.biHeight - 1 - y);
    return std::vector<uint8_t>(bits.begin() + r * stride, bits.begin() + (r + 1) * stride);
  }
  // Pixel (x, y from the top) as 0xRRGGBB, through the table for indexed pictures.
  uint32_t Rgb(int x, int y) const {
    const uint8_t* row = &bits[static_cast<size_t>(bih.biHeight - 1 - y) * stride];
    int idx;
    switch (bih.biBitCount) {
      case 24: return row[3 * x + 2] << 16 | row[3 * x + 1] << 8 | row[3 * x];
      case 8: idx = row[x]; break;
      case 4: idx = (x & 1) ? row[x / 2] & 15 : row[x / 2] >> 4; break;
      default: idx = (row[x / 8] >> (7 - x % 8)) & 1; break;
    }
    const RGBQUAD& q = table[idx];
    return q.rgbRed << 16 | q.rgbGreen << 8 | q.rgbBlue;
  }
};

inline Dib Snapshot(HGLOBAL info, HGLOBAL bits) {
  Dib d;
  const uint8_t* pi = static_cast<const uint8_t*>(GlobalLock(info));
  const uint8_t* pb = static_cast<const uint8_t*>(GlobalLock(bits));
  EXPECT_NE(pi, nullptr);
  EXPECT_NE(pb, nullptr);
  if (!pi || !pb) return d;
  std::memcpy(&d.bih, pi, sizeof d.bih);
  size_t entries = (GlobalSize(info) - sizeof d.bih) / sizeof(RGBQUAD);
  d.table.resize(entries);
  if (entries) std::memcpy(d.table.data(), pi + sizeof d.bih, entries * sizeof(RGBQUAD));
  d.bits.assign(pb, pb + GlobalSize(bits));
  d.stride = ((d.bih.biWidth * d.bih.biBitCount + 31) / 32) * 4;
  GlobalUnlock(info);
  GlobalUnlock(bits);
  return d;
}

inline Dib Snapshot(const TOXFile& f) { return Snapshot(f.dib.hInfo, f.dib.hBits); }

// Records what a reader tells its progress receiver; cancels at the n-th update when asked.
class RecordingProgress : public TOXProgres {
 public:
  explicit RecordingProgress(int cancelAt = 0) : cancelAt_(cancelAt) {}
  int Update(int done, int total) override {
    updates.emplace_back(done, total);
    if (cancelAt_ && static_cast<int>(updates.size()) == cancelAt_) Cancel();
    return TOXProgres::Update(done, total);
  }
  void SetText(int id) override { texts.push_back(id); }
  std::vector<std::pair<int, int>> updates;
  std::vector<int> texts;

 private:
  int cancelAt_;
};

// A fresh directory for files of one test, removed at the end.
class TempDir {
 public:
  TempDir() {
    char tmpl[] = "/tmp/tovix-picture-XXXXXX";
    const char* d = mkdtemp(tmpl);
    path_ = d ? d : "/tmp";
  }
  ~TempDir() { std::system(("rm -rf '" + path_ + "'").c_str()); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The names in a folder, sorted, without "." and "..".
inline std::vector<std::string> ListDir(const std::string& path) {
  std::vector<std::string> names;
  if (DIR* d = opendir(path.c_str())) {
    while (dirent* e = readdir(d))
      if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, "..")) names.push_back(e->d_name);
    closedir(d);
  }
  std::sort(names.begin(), names.end());
  return names;
}

inline void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr) << path;
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline std::vector<uint8_t> ReadFile(const std::string& path) {
  std::vector<uint8_t> out;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return out;
  int c;
  while ((c = std::fgetc(f)) != EOF) out.push_back(static_cast<uint8_t>(c));
  std::fclose(f);
  return out;
}

}  // namespace pictest

// The bad-input sweep of a reader: the cases tests/unit/badinput.py writes (every cut of a small
// valid file up to the end of its header, every header field set to 0, -1, 32767, 32768 and
// 2^31 - 1), each handed to the reader under test. Each must give a picture or an error; a
// picture has the size its header declares; and the reader's work stays within what the file
// and its header explain. Work is counted, not timed: the bytes of every block allocated (the
// host's global memory counts them) and the progress steps the reader reports.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "winport.h"

struct BadInput {
  std::string path;     // the file (for a raw picture, its pixel file)
  std::string what;     // "seed", "cut=N" or "field=value"
  long width = -1;      // the size the header declares, -1 when it declares none
  long height = -1;
  std::vector<BYTE> bytes;
};

// What a reader made of one case.
struct BadOutcome {
  bool picture = false;  // a picture (or, for an archive, a listing with members)
  long width = 0, height = 0;
  int code = 0;          // the error code otherwise
  uint64_t steps = 0;    // progress steps reported
  long members = -1;     // for a catalog or an archive: the items read (no picture size then)
};

inline std::vector<BYTE> BadInputBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<BYTE>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The cases of one format, from the folder the test environment names.
inline std::vector<BadInput> BadInputCases(const std::string& format) {
  std::vector<BadInput> out;
  const char* root = std::getenv("TOVIX_BADINPUT");
  if (!root) return out;
  const std::string folder = std::string(root) + "/" + format + "/";
  std::ifstream list(folder + "cases.tsv");
  std::string line;
  while (std::getline(list, line)) {
    std::istringstream fields(line);
    BadInput c;
    std::string size;
    std::getline(fields, c.path, '\t');
    std::getline(fields, c.what, '\t');
    std::getline(fields, size, '\t');
    c.path = folder + c.path;
    if (size != "-") std::sscanf(size.c_str(), "%ldx%ld", &c.width, &c.height);
    c.bytes = BadInputBytes(c.path);
    out.push_back(std::move(c));
  }
  return out;
}

// Runs every case of format through read and checks each outcome; the first case (the valid
// file) must be a picture. Prints one line: cases, pictures, errors, the most work per case.
inline void SweepBadInput(const std::string& format, const std::function<BadOutcome(const BadInput&)>& read) {
  const std::vector<BadInput> cases = BadInputCases(format);
  ASSERT_GT(cases.size(), 10u) << "no cases for " << format << " (TOVIX_BADINPUT)";
  int pictures = 0, errors = 0;
  uint64_t mostBytes = 0, mostSteps = 0;
  std::string mostAt;
  for (const BadInput& c : cases) {
    SCOPED_TRACE(format + " " + c.what + " (" + c.path + ")");
    const int live = hostmem::LiveBlocks();
    const uint64_t before = hostmem::AllocatedBytes();
    const BadOutcome o = read(c);
    const uint64_t bytes = hostmem::AllocatedBytes() - before;
    EXPECT_EQ(hostmem::LiveBlocks(), live) << "blocks left allocated";
    EXPECT_EQ(hostmem::OpenLocks(), 0);
    if (&c == &cases.front()) {
      EXPECT_TRUE(o.picture) << "the valid file must read";
      EXPECT_NE(o.members, 0) << "the valid file has members";
    }
    if (o.picture) {
      ++pictures;
      if (o.members < 0) {
        EXPECT_GT(o.width, 0);
        EXPECT_GT(o.height, 0);
      }
      if (c.width >= 0) {
        EXPECT_EQ(o.width, c.width) << "the picture's size is not the header's";
        EXPECT_EQ(o.height, c.height) << "the picture's size is not the header's";
      }
    } else {
      ++errors;
      EXPECT_NE(o.code, 0) << "neither a picture nor an error";
    }
    // What the file and its header explain: a megabyte, 64 bytes a byte of the file, and four
    // bytes a pixel of the picture the header declares (or the picture made).
    const auto pixels = [](long w, long h) {
      return w > 0 && h > 0 && w <= 32767 && h <= 32767 ? static_cast<uint64_t>(w) * h : 0;
    };
    const uint64_t size = c.bytes.size();
    const uint64_t bound = (1 << 20) + 64 * size + 4 * (pixels(c.width, c.height) + pixels(o.width, o.height));
    EXPECT_LE(bytes, bound) << "allocated beyond what the file explains";
    const uint64_t stepBound = 64 + size + (c.height > 0 ? c.height : 0) + (o.picture ? o.height : 0);
    EXPECT_LE(o.steps, stepBound) << "more progress steps than the file explains";
    if (bytes > mostBytes) mostBytes = bytes, mostAt = c.what;
    if (o.steps > mostSteps) mostSteps = o.steps;
  }
  std::printf("%-18s cases %4zu  pictures %4d  errors %4d  most allocated %llu bytes (%s)  most steps %llu\n",
              format.c_str(), cases.size(), pictures, errors, static_cast<unsigned long long>(mostBytes),
              mostAt.c_str(), static_cast<unsigned long long>(mostSteps));
}

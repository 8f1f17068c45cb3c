// Files written whole or not at all: the bytes go to a new temporary file beside the target,
// which replaces the target only once every byte is written and on the disk.
//
// A temporary file is held open, without letting anyone else open it exclusively, from the
// moment it is made until it has replaced its target. That open handle is what tells a running
// save from a leftover: a temporary of ours that can be opened exclusively belongs to no running
// save (its writer was killed or lost power) and is removed by the next save into its folder.
#pragma once

#include <cstdio>
#include <string>

class TempFile {
 public:
  TempFile() = default;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  // A temporary file that never replaced its target is removed.
  ~TempFile();

  // Removes the leftovers in the folder of path, then creates a new file of a name of its own
  // ("~tvxNNNN.tmp") there, open for binary writing: short enough to fit wherever path fits,
  // and never a file that exists already. False when none can be made.
  bool Create(const char* path);
  FILE* File() const { return file; }
  const std::string& Name() const { return name; }

  enum Result { Replaced, NotWritten, NotReplaced };
  // Ends the writing: when written says every byte went out, the file is flushed to the disk
  // and moved over the target (the move itself written through). NotWritten when the bytes
  // could not all be written, NotReplaced when the target could not be replaced; in both cases
  // the target is left as it was and the temporary file is gone.
  Result Replace(bool written);

 private:
  void Discard();
  std::string target;
  std::string name;
  FILE* file = nullptr;
#ifdef _WIN32
  void* handle = nullptr;  // the open file (owned by file)
#endif
};

// True for the names TempFile::Create makes: "~tvx", four hexadecimal digits, ".tmp" (in any case).
bool IsTemporaryName(const char* leaf);

// Removes every file of folder (which ends with its separator, or is empty for the current
// folder) with a temporary name that no running save holds open; the count removed.
int RemoveLeftoverTemporaries(const std::string& folder);

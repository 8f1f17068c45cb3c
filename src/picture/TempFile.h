// Files written whole or not at all: the bytes go to a new temporary file beside the target,
// which replaces the target only once every byte is written.
#pragma once

#include <cstdio>
#include <string>

// Creates a new file of a name of its own ("~tvxNNNN.tmp") in the folder of path, opened for
// binary writing: short enough to fit wherever path fits, and never a file that exists already.
// Null when none can be made; *name is then meaningless.
FILE* CreateTemporaryBeside(const char* path, std::string* name);
// Moves the file from over the file to (replacing it); false when that fails.
bool ReplaceFileWith(const std::string& from, const char* to);

// What the notice window shows: one line per failed load, the newest lines kept. Portable.
#pragma once

#include <string>

#include "LeadByte.h"
#include "ListModel.h"

// The notice window keeps this many of the newest lines.
constexpr int kNoticeLines = 32;

// The line for a failed load of path: the code's text, the name part, then " (directory)" when
// the path has a directory part (kept with its final separator). Double-byte aware.
std::string NoticeLine(const char* codeText, const char* path, LeadByteTest lead);

// The report text of a load error code: the text of its id (as loaded, codeText), or, for a
// code without a text of its own (a plug-in's code outside the known ones), "error N" padded to
// the twelve characters before the colon as the other texts are.
std::string LoadErrorText(int code, const char* codeText);

// Appends text, widening the scrollable width when needed; drops the oldest line beyond
// kNoticeLines and selects the newest.
void AppendNotice(TListModel& list, int& widest, const char* text);

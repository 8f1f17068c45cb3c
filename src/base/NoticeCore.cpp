/*
 * Composes the notice texts and appends them to a list through TListModel.
 */
#include "NoticeCore.h"

#include <cstdio>

#include "LoadError.h"
#include "PathName.h"

std::string NoticeLine(const char* codeText, const char* path, LeadByteTest lead) {
  std::string line = codeText ? codeText : "";
  if (!path) return line;
  size_t name = NamePartOffset(path, lead);
  line += path + name;
  if (name > 0) {
    line += " (";
    line.append(path, name);
    line += ")";
  }
  return line;
}

std::string LoadErrorText(int code, const char* codeText) {
  if (LoadErrorTextId(code) != 0) return codeText ? codeText : "";
  char text[32];
  // An unknown code 250 gives "error 250", three spaces, then the colon.
  std::snprintf(text, sizeof text, "%-12s:", ("error " + std::to_string(code)).c_str());
  return text;
}

void AppendNotice(TListModel& list, int& widest, const char* text) {
  WidenFor(list, widest, text);
  // Leaving before the trimming means a failed insertion costs no old line.
  if (list.Insert(-1, text) < 0) return;
  while (list.Count() > kNoticeLines) list.Delete(0);
  // Counted again here because the deletions above shift the last index.
  list.Select(list.Count() - 1);
}

// The picture's documents in text browsers: the files found beside the picture (or in its
// archive) and the text an import filter delivered with it. The browsers are owned by the
// picture's file window, so they go with the picture.
#include "PictureDocuments.h"

#include <windows.h>

#include <string>
#include <vector>

#include "PathName.h"
#include "TBrowserWin.h"
#include "TFileWindow.h"
#include "TOXFile.h"
#include "TProgramWin.h"

namespace {
// A top-level window of this process owned by the file window with that title, or 0.
HWND OwnedWindowTitled(HWND owner, const char* title) {
  const DWORD pid = GetCurrentProcessId();
  for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
    DWORD p = 0;
    GetWindowThreadProcessId(w, &p);
    if (p != pid || GetWindow(w, GW_OWNER) != owner) continue;
    char text[kPathBytes + 16];
    GetWindowTextA(w, text, sizeof text);
    if (lstrcmpA(text, title) == 0) return w;
  }
  return nullptr;
}
}  // namespace

void OpenDocument(TOXFile& f, const char* name) {
  TFileWindow* owner = FileWindowOf(&f);
  if (!owner || !owner->GetHandle()) return;
  if (name) {
    if (HWND open = OwnedWindowTitled(owner->GetHandle(), name)) {
      BringToTop(open);
      return;
    }
    if (HGLOBAL text = ReadBrowserText(f.SiblingPath(name).c_str(), nullptr)) OpenTextBrowser(owner, name, text, true);
    return;
  }
  if (!f.hText) return;
  const char* path = f.Title();
  std::string title = std::string(path + NamePartOffset(path)) + " (TEXT)";
  if (HWND open = OwnedWindowTitled(owner->GetHandle(), title.c_str()))
    BringToTop(open);
  else
    OpenTextBrowser(owner, title.c_str(), f.hText, false);
}

void OpenDocuments(TOXFile& f) {
  std::vector<std::string> names;  // the list stays as it is while the windows open
  for (DocNode* d = f.documents; d; d = d->next) names.push_back(d->name);
  for (const std::string& n : names) OpenDocument(f, n.c_str());
  OpenDocument(f, nullptr);
}

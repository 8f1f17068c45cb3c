// The window side of pictures for host tests: every picture made through the view maker gets a
// fake view that records what the picture asked of its window and knows the open pictures.
#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

#include "TOXFile.h"
#include "TPictureView.h"

namespace fakeview {

class FakeView;

// The pictures that have a view, in the order their views were made.
inline std::vector<TOXFile*>& OpenPictures() {
  static std::vector<TOXFile*> open;
  return open;
}

// The closes posted meanwhile, run as the message loop would run them.
inline std::vector<TOXFile*>& Posted() {
  static std::vector<TOXFile*> posted;
  return posted;
}
class FakeView final : public TPictureView {
 public:
  explicit FakeView(TOXFile* p) : picture(p) { OpenPictures().push_back(p); }
  void PictureGone(TOXFile* p) override {
    auto& open = OpenPictures();
    open.erase(std::remove(open.begin(), open.end(), p), open.end());
    delete this;
  }
  void CloseRequest() override { delete picture; }
  int ShowPicture(TOXFile*) override {
    ++shows;
    return showResult;
  }
  int OpenWindow(TOXFile*) override { return 0; }
  int PrepareDisplay(TOXFile*) override { return 0; }
  void EnableBusy(bool enable) override {
    busyDepth += enable ? -1 : 1;
    if (!enable) ++busyCalls;
  }
  void PictureChanged(bool resized) override { resized ? ++refits : ++repaints; }
  void TitleChanged(TOXFile*) override { ++renames; }
  void JoinRenamed(TOXFile*) override { ++joinRenames; }
  TOXFile* FindOpenPicture(const char* title) override {
    for (TOXFile* p : OpenPictures())
      if (std::strcmp(p->Title(), title) == 0) return p;
    return nullptr;
  }
  void ReportError(int code, const char*) override { reported = code; }
  void CloseLater() override {
    closeLater = true;
    Posted().push_back(picture);
  }

  TOXFile* picture;
  int shows = 0, showResult = 0, busyDepth = 0, busyCalls = 0, refits = 0, repaints = 0, renames = 0, joinRenames = 0;
  int reported = 0;
  bool closeLater = false;
};

inline void RunPosted() {
  std::vector<TOXFile*> now;
  now.swap(Posted());
  for (TOXFile* p : now)
    if (std::find(OpenPictures().begin(), OpenPictures().end(), p) != OpenPictures().end()) delete p;
}

inline bool MakeFakeView(TOXFile* p) {
  p->view = new FakeView(p);
  return true;
}

inline FakeView* ViewOf(const TOXFile* p) { return static_cast<FakeView*>(p->view); }

// Installs the fake views for one test and closes what is still open at its end.
class Scope {
 public:
  Scope() { TOXFile::SetViewMaker(MakeFakeView); }
  ~Scope() {
    Posted().clear();
    while (!OpenPictures().empty()) delete OpenPictures().back();
    TOXFile::SetViewMaker(nullptr);
  }
};

}  // namespace fakeview

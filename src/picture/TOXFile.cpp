/*
 * Keeps the state of one open picture: its loaded and displayed bitmaps, title, view link and list
 * of accompanying documents. While a converted copy is shown, dib holds that copy and orig the
 * loaded picture; otherwise orig is empty, and SetAspect and ToPlainState depend on this. Readers
 * override Load, which LoadGuarded calls under a busy hold. Display work goes to the view and is
 * skipped when there is none. The archive and view hooks are shared by all pictures and may stay
 * null.
 */
#include "TOXFile.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "bytestream.h"
#include "LoadError.h"
#include "PathName.h"
#include "PictureText.h"
#include "TBusyHold.h"
#include "UndoNOP.h"

namespace {
int gNonameCounter = 0;
TOXFile::ArchiveDocumentFinder gArchiveFinder = nullptr;
TOXFile::ViewMaker gViewMaker = nullptr;

void Free(HGLOBAL& h) {
  if (h) GlobalFree(h);
  h = nullptr;
}
}  // namespace

TOXFile::TOXFile(TWindow* parentWindow) : parent(parentWindow) {
  char format[64];
  if (!PictureText(kTextNoname, format, sizeof format)) std::strcpy(format, "noname%02d");
  char name[128];
  std::snprintf(name, sizeof name, format, ++gNonameCounter);
  title = name;
}

TOXFile::TOXFile(const char* path, LONG offset, TWindow* parentWindow)
    : startOffset(offset), title(path ? path : ""), parent(parentWindow) {}

TOXFile::~TOXFile() {
  // The link is cut before the view is told, so a call back into this object from PictureGone
  // finds no view to use.
  if (TPictureView* v = view) {
    view = nullptr;
    v->PictureGone(this);
  }
  Free(spareBits);
  Free(hOptPalette);
  Free(hText);
#ifdef _WIN32
  DeleteGdiObjects();
#endif
  FreeDocuments();
  ClearHistory(this);
}

int TOXFile::Load(const void*, DWORD, TOXProgres*) { return UnknownType; }

int TOXFile::LoadGuarded(const void* image, DWORD length, TOXProgres* progress) {
  TBusyHold hold(*this);
  return Load(image, length, progress);
}

void TOXFile::FreePicture() {
  // A picture read again starts without history: its steps were made on other pixels.
  ClearHistory(this);
  dib.Free();
  orig.Free();
  Free(spareBits);
#ifdef _WIN32
  DeletePalette();
#endif
}

int TOXFile::Show() { return view ? view->ShowPicture(this) : 0; }

int TOXFile::OpenPictureWindow() { return view ? view->OpenWindow(this) : 0; }

void TOXFile::SetTitle(const char* path) {
  title = path ? path : "";
  if (view) view->TitleChanged(this);
}

int TOXFile::SetAspect(uint16_t newAspect) {
  const uint16_t oldAspect = aspect;
  // The new copy is made from the loaded picture; the copy shown until now waits aside, to be
  // shown again when the new one cannot be made.
  TDib aside;
  if (!orig.Empty()) {
    aside = std::move(dib);
    dib = std::move(orig);
  }
  // Set before the call, since PrepareDisplay is handed only the picture and has to find the new
  // pair in this field.
  aspect = newAspect;
  const int rc = view ? view->PrepareDisplay(this) : 0;
  if (rc != 0) {
    aspect = oldAspect;
    ToPlainState();  // drops whatever copy the failed preparation left
    // dib is the loaded picture again here, so it goes back to orig and the former copy to dib. An
    // empty aside means nothing was converted before.
    if (!aside.Empty()) {
      orig = std::move(dib);
      dib = std::move(aside);
    }
    return rc;
  }
  if (view) view->PictureChanged(true);
  return 0;
}

void TOXFile::ToPlainState() {
  if (!orig.Empty()) dib = std::move(orig);
}

std::string TOXFile::SiblingPath(const char* name) const {
  return title.substr(0, NamePartOffset(title.c_str())) + name;
}

void TOXFile::SetViewMaker(ViewMaker maker) { gViewMaker = maker; }

bool TOXFile::MakeView() { return view || (gViewMaker && gViewMaker(this)); }

// Without a view the object is gone on return, so the caller must not use the pointer again.
void CloseFile(TOXFile* file) {
  if (!file) return;
  if (file->view)
    file->view->CloseRequest();
  else
    delete file;
}

void TOXFile::SetArchiveDocumentFinder(ArchiveDocumentFinder finder) { gArchiveFinder = finder; }

// Names are appended, so the list keeps the order of the calls. A name must fit together with its
// closing zero; a longer one is refused, not shortened.
bool TOXFile::AddDocument(const char* name) {
  size_t n = std::strlen(name);
  if (n >= sizeof(DocNode::name)) return false;
  DocNode* node = new (std::nothrow) DocNode;
  if (!node) return false;
  std::memcpy(node->name, name, n + 1);
  node->next = nullptr;
  DocNode** tail = &documents;
  while (*tail) tail = &(*tail)->next;
  *tail = node;
  return true;
}

void TOXFile::FreeDocuments() {
  while (documents) {
    DocNode* next = documents->next;
    delete documents;
    documents = next;
  }
}

int TOXFile::DocumentCount() const {
  int n = 0;
  for (DocNode* d = documents; d; d = d->next) ++n;
  return n;
}

// The earlier list is dropped first. A finder answer of 0 or more ends the search, even with
// nothing found; only negative answers lead on to the files on disk. There "a\pic.bmp" with
// "txt;doc" probes "a\pic.txt", then "a\pic.doc".
int TOXFile::FindDocuments(const char* extensions) {
  FreeDocuments();
  const char* path = title.c_str();
  if (!extensions) extensions = "";

  // A picture inside an archive: try each leading part of the path as the archive, the
  // innermost first.
  if (gArchiveFinder) {
    std::vector<size_t> seps = SeparatorOffsets(path);
    for (size_t i = seps.size(); i-- > 0;) {
      std::string archive(path, seps[i]);
      int n = gArchiveFinder(this, archive.c_str(), path + seps[i] + 1, extensions);
      if (n >= 0) return n;
    }
  }

  std::string base(path);
  size_t dot = LastDotInName(path);
  if (dot == std::string::npos)
    base += '.';
  else
    base.resize(dot + 1);

  int count = 0;
  for (const char* p = extensions; *p;) {
    const char* end = std::strchr(p, ';');
    size_t len = end ? static_cast<size_t>(end - p) : std::strlen(p);
    if (len) {
      std::string candidate = base + std::string(p, len);
      bytestream probe(candidate.c_str());
      if (probe.Error() == 0 && AddDocument(candidate.c_str() + NamePartOffset(candidate.c_str())))
        ++count;
    }
    p += len;
    if (*p == ';') ++p;
  }
  return count;
}

// 640 x 480 gives (640 * 32 + 240) / 480 = 43 by 32; adding half the divisor rounds to nearest.
// 1000 x 100 would give 320 by 32, so the width becomes 64 and the height (6400 + 500) / 1000 = 6.
// A zero or negative side gives 32 x 32.
void IconSize(int w, int h, int16_t* iw, int16_t* ih) {
  long x = 32, y = 32;
  if (w > 0 && h > 0) {
    long W = w, H = h;
    if (W >= H) {
      y = 32;
      x = (W * 32 + H / 2) / H;
      if (x > 64) {
        x = 64;
        y = (H * 64 + W / 2) / W;
      }
    } else {
      x = 32;
      y = (H * 32 + W / 2) / W;
      if (y > 64) {
        y = 64;
        x = (W * 64 + H / 2) / H;
      }
    }
    if (x < 1) x = 1;
    if (y < 1) y = 1;
  }
  *iw = static_cast<int16_t>(x);
  *ih = static_cast<int16_t>(y);
}

int PaletteFromInfo(const void* info, SIZE_T infoBytes, PalEntry out[256]) {
  if (!info || infoBytes < sizeof(BITMAPINFOHEADER)) return 0;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, info, sizeof bih);
  if (bih.biBitCount == 0 || bih.biBitCount > 8) return 0;
  SIZE_T n = SIZE_T(1) << bih.biBitCount;
  SIZE_T fit = (infoBytes - sizeof bih) / sizeof(RGBQUAD);
  // An 8-bit header block of 440 bytes has room for (440 - 40) / 4 = 100 colours, so 100 are read
  // instead of 256 and the loop stays inside the block.
  if (n > fit) n = fit;
  const BYTE* q = static_cast<const BYTE*>(info) + sizeof bih;
  for (SIZE_T i = 0; i < n; ++i, q += 4) out[i] = PalEntry{q[2], q[1], q[0], 0};
  return static_cast<int>(n);
}

#include "PreviewCore.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "OpenCore.h"
#include "Loader.h"
#include "LoadError.h"
#include "TOXFile.h"
#include "TOXProgres.h"
#include "tovixutl.h"

const char CatalogSentinel[] = "_!!^^$$-.(#)";

namespace {
constexpr unsigned kTextAllFiles = 1280;
constexpr unsigned kTextAllGraphic = 1282;
// Texts of the filter list are read into buffers of this size.
constexpr int kFilterText = 128;

std::string Text(FilterTextSource text, unsigned id) {
  char buf[kFilterText];
  buf[0] = 0;
  if (text) text(id, buf, sizeof buf);
  // Whatever the source wrote, the text ends within the buffer: at most 127 characters.
  buf[sizeof buf - 1] = 0;
  return buf;
}

std::string PatternOf(const Loader& l, FilterTextSource text) {
  return l.pattern ? l.pattern : Text(text, l.patternId);
}

std::string DescriptionOf(const Loader& l, FilterTextSource text) {
  return l.description ? l.description : Text(text, l.descriptionId);
}

void AddPair(std::string& out, const std::string& description, const std::string& pattern) {
  out += description;
  out += '\0';
  out += pattern;
  out += '\0';
}

bool IsDriveSpec(const std::string& s) { return s.size() == 2 && s[1] == ':'; }
}  // namespace

std::string BuildFilterList(const Loader* first, FilterTextSource text) {
  std::string out;
  AddPair(out, Text(text, kTextAllFiles), "*.*");
  std::string all;
  for (const Loader* l = first; l; l = l->next) {
    // Joins the patterns without a leading or trailing separator: "*.gif" and "*.bmp" become
    // "*.gif;*.bmp".
    if (l != first) all += ';';
    all += PatternOf(*l, text);
  }
  AddPair(out, Text(text, kTextAllGraphic), all);
  for (const Loader* l = first; l; l = l->next) AddPair(out, DescriptionOf(*l, text), PatternOf(*l, text));
  // Each string already ends in its own zero; this extra one makes the double zero that ends the
  // whole list.
  out += '\0';
  return out;
}

TOpenChoice InterpretChoice(const char* path, LeadByteTest lead) {
  TOpenChoice c;
  if (!path) return c;
  size_t at = NamePartOffset(path, lead);
  std::string directory(path, at);
  if (std::strcmp(path + at, CatalogSentinel) == 0) {
    c.catalog = true;
    // The directory without its trailing backslash; a root ("C:\", "\") keeps it, since "C:"
    // alone names the drive's current directory, not its root.
    if (!directory.empty() && directory.back() == '\\') {
      std::string cut = directory.substr(0, directory.size() - 1);
      if (!cut.empty() && !IsDriveSpec(cut)) directory = cut;
    }
    c.open = directory;
    c.lastDir = directory;
  } else {
    c.open = path;
    c.lastDir = directory;
  }
  return c;
}

TPlacement CentreAtCursor(int cursorX, int cursorY, int w, int h, const TWorkArea& work) {
  TPlacement p;
  p.w = w;
  p.h = h;
  p.x = cursorX - w / 2;
  p.y = cursorY - h / 2;
  return ClampPlacement(p, work);
}

// A picture larger than the box gets a negative origin, so its middle falls in the box: box 100
// and width 140 give -20.
TPoint PreviewOrigin(int boxW, int boxH, int w, int h) { return {(boxW - w) / 2, (boxH - h) / 2}; }

namespace {
// The record's or the loaded picture in *preview fitted to the box; *preview stays empty when
// that fails.
int FitPreview(int width, int height, TDib* preview) {
  int rc = adjustPreview(width, height, &preview->hBits, &preview->hInfo);
  if (rc == 0 && !preview->ReadSizes()) rc = MemoryError;
  if (rc != 0) preview->Free();
  return rc;
}
}  // namespace

int LoadPreview(const char* name, int width, int height, TDib* preview, TOXProgres* receiver) {
  preview->Free();
  if (!name) return ReadError;
  // The file is opened once: its first bytes find the loader, and a small file (what a catalog
  // is mostly made of) is read whole with them and decoded from memory. The bytes past the
  // file's end stay zero, so both looks are always whole.
  std::vector<unsigned char> head;
  size_t got = 0;
  {
    FILE* f = std::fopen(name, "rb");
    if (!f) return ReadError;
    std::setvbuf(f, nullptr, _IONBF, 0);
    head.resize(std::max<size_t>(kPreviewWholeFile + 1, kLoaderLook + kSecondLookOffset));
    got = std::fread(head.data(), 1, kPreviewWholeFile + 1, f);
    std::fclose(f);
  }
  const bool whole = got <= kPreviewWholeFile;
  LONG offset = 0;
  Loader* loader = FindLoaderForMemory(name, head.data());
  if (!loader) {
    offset = kSecondLookOffset;
    loader = FindLoaderForMemory(name, head.data() + offset);
  }
  if (!loader) return UnknownType;
  const void* image = nullptr;
  DWORD length = 0;
  if (whole) {
    image = head.data() + offset;
    length = got > static_cast<size_t>(offset) ? static_cast<DWORD>(got - offset) : 0;
  }

  int rc = image ? loader->PreviewImage(name, offset, image, length, preview, receiver)
                 : loader->Preview(name, offset, preview, receiver);
  if (rc == LoadOk) return FitPreview(width, height, preview);
  // A record that failed keeps nothing it may have handed over.
  preview->Free();
  if (rc != NotSupported) return rc;
  // An image read from memory starts where the picture does.
  TOXFile* picture = loader->CreatePicture(name, image ? 0 : offset, nullptr);
  if (!picture) return MemoryEmpty;
  rc = picture->LoadGuarded(image, length, receiver);
  if (rc == LoadOk) {
    if (picture->dib.Empty()) {
      rc = InternalErr;
    } else {
      *preview = std::move(picture->dib);
      rc = FitPreview(width, height, preview);
    }
  }
  delete picture;
  return rc;
}

void TPreviewLoop::Start() { Last.clear(); }

void TPreviewLoop::FreePreview() { Current.Free(); }

bool TPreviewLoop::OkOrCancel(int id) {
  // When idle, the dialog handles the button itself. While a load runs, the last id pressed is
  // kept and Run posts it when done.
  if (!Running) return false;
  Running->Cancel();
  Deferred = id;
  return true;
}

void TPreviewLoop::TextChanged() {
  if (!Host.PreviewChecked()) return;
  std::string text = Host.EditText();
  if (text == Last) return;
  if (Running) {
    // The running loop picks up the new text.
    Running->Cancel();
    return;
  }
  Run();
}

void TPreviewLoop::PreviewClicked() {
  if (Host.PreviewChecked()) {
    TextChanged();
    return;
  }
  // Turned off: a preview still loading stops and is not shown.
  if (Running) Running->Cancel();
  Host.BlankBox();
  // Forgotten so that turning the preview on again loads the same name anew.
  Last.clear();
}

void TPreviewLoop::Run() {
  Host.BeginBox();
  Deferred = 0;
  std::string text = Host.EditText();
  do {
    Last = text;
    FreePreview();
    HoldQueue();
    TOXProgres* receiver = Host.NewReceiver();
    Running = receiver;
    TDib made;
    // Without a receiver the preview could be neither cancelled nor told apart from a re-entry.
    // A copy: the re-entered hook may change the last name while this one loads.
    const std::string name = Last;
    int rc = receiver ? Host.MakePreview(name, receiver, &made) : MemoryEmpty;
    Running = nullptr;
    if (receiver) Host.DeleteReceiver(receiver);
    if (rc == LoadOk) Current = std::move(made);
    ReleaseQueue();
    Host.RaiseDialog();
    text = Host.EditText();
    // Preview turned off meanwhile: the box stays blank.
    if (!Host.PreviewChecked()) {
      FreePreview();
      Last.clear();
      break;
    }
  } while (text != Last);
  if (HasPreview()) Host.DrawPreview(Current);
  Host.EndBox();
  if (Deferred) {
    int id = Deferred;
    Deferred = 0;
    Host.PostCommand(id);
  }
}

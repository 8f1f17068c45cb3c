#include "OpenDispatch.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "GlobalMemory.h"
#include "LoadErrDlg.h"
#include "LoadQueDlg.h"
#include "TOXProgresWin.h"
#include "OwnWindows.h"
#include "TProgramWin.h"
#include "Texts.h"
#include "Loader.h"
#include "LoadError.h"
#include "resource.h"
#include "TOXFile.h"

namespace {
// A member block is looked at in full by the loaders: 2048 bytes, also 128 bytes in.
constexpr DWORD kMemberLook = kLoaderLook + 2 * kSecondLookOffset;

LoadQueDlg* QueueWindow = nullptr;

TWindow* MainOwner() { return MainWindowObject(); }

CatalogOpener Catalogs = nullptr;

class TWindowsOpenHost : public TOpenHost {
 public:
  bool IsDirectory(const char* name) override {
    DWORD a = GetFileAttributesA(name);
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
  }
  void OpenCatalog(const char* directory, const char* name) override {
    if (Catalogs)
      Catalogs(directory);
    else
      ReportLoadError(NotSupported, name);
  }
  int LoadAndShow(const char* name) override {
    int error = 0;
    TOXFile* file = LoadByName(name, &error, MainOwner());
    if (file) {
      error = file->Show();
      if (error) CloseFile(file);
    }
    return error;
  }
  void Report(int code, const char* name) override { ReportLoadError(code, name); }
  std::string CatalogFileName() override {
    char text[16];
    LoadText(IDS_CATALOGFILE, text, sizeof text);
    return text;
  }
};

TWindowsOpenHost Host;

struct THostInstaller {
  THostInstaller() { SetOpenHost(&Host); }
} InstallHost;

MemberExtractor Extractor = nullptr;

// The archive host extracts members of archives; without it no member can be read.
int ExtractArchiveMember(const char* name, HGLOBAL* block, DWORD* size) {
  *block = nullptr;
  *size = 0;
  return Extractor ? Extractor(name, block, size) : ReadError;
}

// Creates the object's window and runs its load under a progress window; null with *error on
// failure (the object is gone then).
TOXFile* LoadPicture(TOXFile* file, const void* image, DWORD length, int* error) {
  if (!file->MakeView()) {
    delete file;
    *error = WindowError;
    return nullptr;
  }
  TOXProgresWin* progress = new (std::nothrow) TOXProgresWin(MainOwner(), 1);
  int rc = file->LoadGuarded(image, length, progress);
  delete progress;
  if (rc) {
    CloseFile(file);
    *error = rc;
    return nullptr;
  }
  return file;
}

TOXFile* LoadFromFile(const char* name, FILE* f, TWindow* parent, int* error) {
  LONG offset = 0;
  Loader* loader = FindLoaderForFile(name, f, 0);
  if (!loader) {
    offset = kSecondLookOffset;
    loader = FindLoaderForFile(name, f, offset);
  }
  fclose(f);
  if (!loader) {
    *error = UnknownType;
    return nullptr;
  }
  TOXFile* file = loader->CreatePicture(name, offset, parent);
  if (!file) {
    *error = MemoryEmpty;
    return nullptr;
  }
  return LoadPicture(file, nullptr, 0, error);
}

TOXFile* LoadFromMember(const char* name, TWindow* parent, int* error) {
  HGLOBAL block = nullptr;
  DWORD size = 0;
  if ((*error = ExtractArchiveMember(name, &block, &size)) != 0) return nullptr;
  if (!block) {
    *error = ReadError;
    return nullptr;
  }
  // Short members are padded with zeros so that the loaders can look at a full header; the
  // readers still get the member's own size.
  if (size < kMemberLook) {
    HGLOBAL bigger = GlobalReAlloc(block, kMemberLook, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (!bigger) {
      GlobalFree(block);
      *error = MemoryEmpty;
      return nullptr;
    }
    block = bigger;
    if (TGlobalLock<char> p(block); p) std::memset(p.get() + size, 0, kMemberLook - size);
  }
  TGlobalBlock member(block);
  TGlobalLock<const char> lock(block);
  if (!lock) {
    *error = MemoryError;
    return nullptr;
  }
  const char* data = lock.get();
  Loader* loader = FindLoaderForMemory(name, data);
  if (!loader && size > static_cast<DWORD>(kSecondLookOffset)) {
    loader = FindLoaderForMemory(name, data + kSecondLookOffset);
    if (loader) {
      data += kSecondLookOffset;
      size -= kSecondLookOffset;
    }
  }
  TOXFile* file = nullptr;
  if (!loader) {
    *error = UnknownType;
  } else if (!(file = loader->CreatePicture(name, 0, parent))) {
    *error = MemoryEmpty;
  } else {
    file = LoadPicture(file, data, size, error);
  }
  return file;
}
}  // namespace

namespace {
// The recent files of every window (TProgramWin) open through here.
struct TFileOpenerInstaller {
  TFileOpenerInstaller() { InstallFileOpener([](const char* name) { OpenByName(name, 0); }); }
} InstallOpener;
}  // namespace

void SetMemberExtractor(MemberExtractor extractor) { Extractor = extractor; }

void SetCatalogOpener(CatalogOpener opener) { Catalogs = opener; }

void OpenCatalogOf(const char* directory) { Host.OpenCatalog(directory, directory); }

TOXFile* LoadByName(const char* name, int* error, TWindow* parent) {
  *error = 0;
  if (!name) {
    *error = ReadError;
    return nullptr;
  }
  // The file name ends at its first control character; what follows it (the open-all marker's
  // at-sign) stays right behind the terminating zero, where the archive object looks for it.
  // One zero more, so that the byte after the terminating zero is always there to be looked at.
  size_t full = std::strlen(name);
  std::vector<char> copy(full + 2, 0);
  std::memcpy(copy.data(), name, full);
  copy[FileNameLength(name)] = 0;
  const char* fileName = copy.data();

  if (FILE* f = std::fopen(fileName, "rb")) return LoadFromFile(fileName, f, parent, error);
  // Not a file: a member inside an archive.
  return LoadFromMember(fileName, parent, error);
}

void CreateLoadQueue(TWindow* mainWindow) {
  if (QueueWindow) return;
  LoadQueDlg* w = new (std::nothrow) LoadQueDlg(mainWindow);
  if (!w) return;
  if (!w->Create()) {
    delete w;
    return;
  }
  QueueWindow = w;
}

void DestroyLoadQueue() {
  LoadQueDlg* w = QueueWindow;
  QueueWindow = nullptr;
  SetLoadQueue(nullptr);
  if (!w) return;
  // Destroyed through the window first, so that its clean-up writes its place.
  if (w->GetHandle()) DestroyWindow(w->GetHandle());
  delete w;
}

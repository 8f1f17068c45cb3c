/*
 * Turns import plug-ins into loader records and forwards the loader's questions to them.
 * ScanPluginFolder loads each candidate, reads its tag and, for an import filter, has
 * RegisterPluginFormats make a record per format; a record later answers Supports, Preview and
 * Describe by calling the library's exported functions. SetPluginOs must come before the scan,
 * which otherwise does nothing. Library references are counted by hand: the scan's own is released
 * after each file, and each record releases the one it was given.
 */
#include "ImpFilter.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "PluginOs.h"
#include "TOXImpFltr.h"
#include "LoadError.h"
#include "PathName.h"
#include "PictureText.h"
#include "PluginDib.h"
#include "PluginSource.h"
#include "TOXProgres.h"

namespace {
PluginOs* gOs = nullptr;
ArchivePluginRegistrar gArchiveRegistrar = nullptr;

constexpr int kTextPluginPattern = 1536;  // "*.plg"

ImpFilter* MakeImpFilter(const char* pattern, const char* description, void* library, int formatIndex) {
  return new (std::nothrow) ImpFilter(pattern, description, library, formatIndex);
}
}  // namespace

PluginOs* ThePluginOs() { return gOs; }
void SetPluginOs(PluginOs* os) { gOs = os; }
void SetArchivePluginRegistrar(ArchivePluginRegistrar registrar) { gArchiveRegistrar = registrar; }

// Plug-ins carry the receiver as a plain number, cast back here to the pointer PreviewImage
// passed. Without a receiver the answer is 0, so the plug-in goes on.
int WINAPI PluginProgress(int done, int total, LONG_PTR lData) {
  TOXProgres* p = reinterpret_cast<TOXProgres*>(lData);
  return p ? p->Update(done, total) : 0;
}

ImpFilter::ImpFilter(const char* pattern, const char* description, void* library, int formatIndex)
    : Loader(0, 0, pattern, description), library_(library), formatIndex_(formatIndex) {}

ImpFilter::~ImpFilter() {
  // The layer may have been taken away with SetPluginOs(nullptr) by now; the reference is then not
  // given back.
  if (library_ && ThePluginOs()) ThePluginOs()->Release(library_);
}

int ImpFilter::Supports(const char* name, const void* data) {
  auto isSupported = PluginProc<IsSupportedProc>(library_, "IsSupported");
  if (!isSupported) return 0;
  // A plug-in that faults here does not take the file: the next reader is asked.
  return CallPlugin(library_, [&] { return isSupported(name, const_cast<void*>(data)); }, 0);
}

TOXFile* ImpFilter::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  // The picture gets the bare handle and no reference of its own, so this record must outlive it.
  return new (std::nothrow) TOXImpFltr(name, offset, parent, library_);
}

int ImpFilter::Preview(const char* name, LONG offset, TDib* preview, TOXProgres* progress) {
  return PreviewImage(name, offset, nullptr, 0, preview, progress);
}

// Works on got, and moves it to the caller's preview only after AcceptPluginDib has passed it;
// until then preview keeps what it held.
int ImpFilter::PreviewImage(const char* name, LONG offset, const void* image, DWORD length, TDib* preview,
                            TOXProgres* progress) {
  auto getPreview = PluginProc<GetPreviewProc>(library_, "GetPreview");
  if (!getPreview || !preview) return NotSupported;
  PluginSource src;
  if (!MakePluginSource(name, offset, image, length, &src)) return UnknownType;
  ProgressText(progress, kTextNowLoading);
  // What the plug-in hands over is freed with got unless it is accepted.
  TDib got;
  int rc = CallPlugin(library_, [&] {
    return getPreview(src.buf, src.len, src.flag, &got.hInfo, &got.hBits, progress ? PluginProgress : nullptr,
                      reinterpret_cast<LONG_PTR>(progress));
  });
  if (rc == LoadOk) rc = AcceptPluginDib(&got, nullptr);
  if (rc != LoadOk) return rc;
  *preview = std::move(got);
  return LoadOk;
}

int ImpFilter::Describe(int index, char* out, int outlen) {
  if (!out || outlen <= 0) return 0;
  // Cleared before the index is judged, so a refused index also leaves an empty string.
  std::memset(out, 0, static_cast<size_t>(outlen));
  int query;
  if (index < 0) return 0;
  if (index <= 1) {
    if (formatIndex_ != 0) return 0;
    query = index;
  } else if (index <= 3) {
    query = index - 2;
  } else {
    // Follows the plug-in's numbering, a pattern and description pair per format from 2 on: for
    // format 0, index 4 asks 2 and index 5 asks 3; for format 3 they ask 8 and 9.
    query = 2 * formatIndex_ + 2 + index % 2;
  }
  auto info = PluginProc<GetPluginInfoProc>(library_, "GetPluginInfo");
  if (!info) return 0;
  int n = CallPlugin(library_, [&] { return info(query, out, outlen); }, 0);
  out[outlen - 1] = '\0';  // a plug-in that fills the buffer need not end it
  return n;
}

std::string PluginTag(void* library, GetPluginInfoProc info) {
  char tag[TOVIX_INFO_TAG_LEN] = {};
  // The answer of info is not looked at, only its text. A failed call gives an empty tag, which
  // matches neither kind in the scan.
  if (!RunPlugin(library, [&] { info(0, tag, sizeof tag); })) return std::string();
  tag[sizeof tag - 1] = '\0';
  return tag;
}

void RegisterPluginFormats(const char* path, void* library, GetPluginInfoProc info, PluginRecordMaker make) {
  PluginOs* os = ThePluginOs();
  if (!os) return;
  for (int k = 0; k < kMaxPluginFormats; ++k) {
    // One byte longer than the length the plug-in is told, so the terminator set below never cuts
    // its text.
    char pattern[TOVIX_INFO_FORMAT_LEN + 1] = {};
    char description[TOVIX_INFO_FORMAT_LEN + 1] = {};
    if (!CallPlugin(library, [&] { return info(2 * k + 2, pattern, TOVIX_INFO_FORMAT_LEN); }, 0)) break;
    // A missing description does not end the list; only a missing pattern does.
    CallPlugin(library, [&] { return info(2 * k + 3, description, TOVIX_INFO_FORMAT_LEN); }, 0);
    pattern[TOVIX_INFO_FORMAT_LEN] = description[TOVIX_INFO_FORMAT_LEN] = '\0';
    // Loaded again for each record, because its destructor releases one reference.
    void* own = os->Load(path);
    if (!own) break;
    ImpFilter* record = make(pattern, description, own, k);
    if (!record) {
      // No record was made to take over the reference, so it is given back here.
      os->Release(own);
      break;
    }
    RegisterLoader(record);
  }
}

void ScanPluginFolder(const char* programPath) {
  PluginOs* os = ThePluginOs();
  if (!os || !programPath) return;
  std::string folder(programPath, NamePartOffset(programPath));
  char wildcard[16];
  if (!PictureText(kTextPluginPattern, wildcard, sizeof wildcard)) std::strcpy(wildcard, "*.plg");

  for (const std::string& name : os->List((folder + wildcard).c_str())) {
    const std::string path = folder + name;
    // This reference only serves the scan. An archive plug-in is handed on by path, so its
    // registrar cannot count on the library staying loaded.
    void* library = os->Load(path.c_str());
    if (!library) continue;
    auto info = PluginProc<GetPluginInfoProc>(library, "GetPluginInfo");
    const std::string tag = info ? PluginTag(library, info) : std::string();
    if (tag == TOVIX_KIND_IMPORT)
      RegisterPluginFormats(path.c_str(), library, info, MakeImpFilter);
    else if (tag == TOVIX_KIND_ARCHIVE && gArchiveRegistrar)
      gArchiveRegistrar(path.c_str());
    os->Release(library);
  }
}

/*
 * Turns the formats of an archive plug-in into loader records. RegisterArchivePlugin loads the
 * library, checks its kind tag and hands MakeArcLoader to RegisterPluginFormats as the factory.
 * The records then create a TOXArc with the library handle and answer preview requests with a
 * fixed code.
 */
#include "ArcLoader.h"

#include <new>

#include "PluginOs.h"
#include "TOXArc.h"

TOXFile* ArcLoader::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  return new (std::nothrow) TOXArc(name, offset, parent, Library());
}

int ArcLoader::Preview(const char*, LONG, TDib*, TOXProgres*) {
  return kNoArchivePreview;
}

int ArcLoader::PreviewImage(const char*, LONG, const void*, DWORD, TDib*, TOXProgres*) {
  return kNoArchivePreview;
}

namespace {
ImpFilter* MakeArcLoader(const char* pattern, const char* description, void* library, int formatIndex) {
  return new (std::nothrow) ArcLoader(pattern, description, library, formatIndex);
}
}  // namespace

void RegisterArchivePlugin(const char* path) {
  PluginOs* os = ThePluginOs();
  if (!os || !path) return;
  void* library = os->Load(path);
  if (!library) return;
  auto info = PluginProc<GetPluginInfoProc>(library, "GetPluginInfo");
  if (info && PluginTag(library, info) == TOVIX_KIND_ARCHIVE) RegisterPluginFormats(path, library, info, MakeArcLoader);
  // Reached whether or not the tag matched, so a successful load above is paired with this
  // release.
  os->Release(library);
}

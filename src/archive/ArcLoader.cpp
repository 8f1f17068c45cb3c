#include "ArcLoader.h"

#include <cstring>
#include <new>

#include "PluginOs.h"
#include "TOXArc.h"

TOXFile* ArcLoader::CreatePicture(const char* name, LONG offset, TWindow* parent) {
  return new (std::nothrow) TOXArc(name, offset, parent, Library());
}

int ArcLoader::Preview(const char*, LONG, HGLOBAL*, HGLOBAL*, TOXProgres*) {
  return kNoArchivePreview;
}

void RegisterArchivePlugin(const char* path) {
  PluginOs* os = ThePluginOs();
  if (!os || !path) return;
  void* library = os->Load(path);
  if (!library) return;
  auto info = PluginProc<GetPluginInfoProc>(library, "GetPluginInfo");
  char tag[TOVIX_INFO_TAG_LEN] = {};
  if (info) {
    info(0, tag, sizeof tag);
    tag[sizeof tag - 1] = '\0';
  }
  if (info && std::strcmp(tag, TOVIX_KIND_ARCHIVE) == 0) {
    for (int k = 0; k < kMaxPluginFormats; ++k) {
      char pattern[TOVIX_INFO_FORMAT_LEN + 1] = {};
      char description[TOVIX_INFO_FORMAT_LEN + 1] = {};
      if (!info(2 * k + 2, pattern, TOVIX_INFO_FORMAT_LEN)) break;
      info(2 * k + 3, description, TOVIX_INFO_FORMAT_LEN);
      pattern[TOVIX_INFO_FORMAT_LEN] = description[TOVIX_INFO_FORMAT_LEN] = '\0';
      void* own = os->Load(path);
      if (!own) break;
      ArcLoader* record = new (std::nothrow) ArcLoader(pattern, description, own, k);
      if (!record) {
        os->Release(own);
        break;
      }
      RegisterLoader(record);
    }
  }
  os->Release(library);
}

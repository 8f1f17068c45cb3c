/*
 * Keeps an archive's member list as a global memory block. Load wraps the file or memory image in
 * a PluginSource and asks the plug-in's GetArchiveInfo for the list, which this object then owns
 * and frees.
 */
#include "TOXArc.h"

#include <cstring>

#include "LoadError.h"
#include "PluginSource.h"
#include "PluginOs.h"
#include "tovixplg.h"

const char kNoGetArchiveInfoMessage[] = "Cannot find the function 'GetArchiveInfo'.";

TOXArc::TOXArc(const char* name, LONG offset, TWindow* parent, void* library)
    : TOXFile(name, offset, parent), library_(library) {
  openAll = name && name[std::strlen(name) + 1] == '@';
}

TOXArc::~TOXArc() {
#ifdef _WIN32
  // The dialog was given the same entries handle, so it goes before the block is freed.
  DestroyDialog();
#endif
  if (entries) GlobalFree(entries);
}

int TOXArc::Load(const void* image, DWORD length, TOXProgres*) {
  FreePicture();  // an archive has no bitmap
  PluginSource src;
  if (!MakePluginSource(Title(), startOffset, image, length, &src)) return UnknownType;
  if (entries) GlobalFree(entries);
  // Cleared at once, so that a load that brings no new list does not lead to a second free.
  entries = nullptr;
  auto info = PluginProc<GetArchiveInfoProc>(library_, "GetArchiveInfo");
  if (!info) {
    if (ThePluginOs()) ThePluginOs()->Message(kNoGetArchiveInfoMessage);
    return InternalErr;
  }
  HGLOBAL list = nullptr;
  int rc = CallPlugin(library_, [&] { return info(src.buf, src.len, src.flag, &list); });
  if (list) {
    entries = list;
    return LoadOk;
  }
  return rc ? rc : UnknownType;
}

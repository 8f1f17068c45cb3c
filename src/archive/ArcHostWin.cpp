/*
 * Connects archive access to the rest of the program through callbacks. InstallArchiveHost hands
 * out the small adapters above it, which fit ExtractMember and ListArchiveDocuments to the
 * signatures their users expect and add the window-side parts.
 */
#include "ArcHostWin.h"

#include <new>

#include "ArcHost.h"
#include "ArcLoader.h"
#include "ImpFilter.h"
#include "OpenDispatch.h"
#include "OwnWindows.h"
#include "Settings.h"
#include "TFileWindow.h"
#include "TOXArc.h"
#include "TOXArcWin.h"
#include "TOXProgresWin.h"
#include "bytestream.h"

namespace {
// The stream learns only success or failure; the error code is dropped here. The block passes to
// the caller.
HGLOBAL ExtractForStream(const char* path, DWORD* length) {
  HGLOBAL block = nullptr;
  return ExtractMember(path, &block, length) == 0 ? block : nullptr;
}

int Documents(TOXFile* picture, const char* archive, const char* member, const char* extensions) {
  return ListArchiveDocuments(archive, member, extensions, Settings.BrowserDocList != 0, picture);
}

// Null when memory is short, which ExtractMember takes as extraction without progress.
TOXProgres* ExtractProgress() { return new (std::nothrow) TOXProgresWin(MainWindowObject(), 1); }

// An archive gets a hidden window of its own; every other picture its file window.
bool MakeView(TOXFile* file) {
  if (TOXArc* arc = dynamic_cast<TOXArc*>(file)) return CreateArchiveWindow(arc);
  return CreateFileWindow(file);
}
}  // namespace

void InstallArchiveHost() {
  SetArchivePluginRegistrar(RegisterArchivePlugin);
  SetMemberExtractor(ExtractMember);
  bytestream::SetArchiveExtractor(ExtractForStream);
  TOXFile::SetArchiveDocumentFinder(Documents);
  SetExtractProgressMaker(ExtractProgress);
  TOXFile::SetViewMaker(MakeView);
}

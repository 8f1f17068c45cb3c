// The loader record of one format of an import-filter plug-in. It holds one reference to the
// plug-in library of its own, so a plug-in stays loaded while any of its records exists; the
// loader list outlives every picture, which only copies the library handle.
#pragma once

#include <string>

#include "Loader.h"
#include "tovixplg.h"

class ImpFilter : public Loader {
 public:
  // Takes over one library reference; pattern and description are copied.
  ImpFilter(const char* pattern, const char* description, void* library, int formatIndex);
  ~ImpFilter() override;

  // IsSupported of the plug-in, looked up on every call; without it no file is accepted.
  int Supports(const char* name, const void* data) override;
  TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent) override;
  // GetPreview of the plug-in (NotSupported without it); the picture it gives is checked like
  // a loaded one, and on any failure no block is handed out.
  int Preview(const char* name, LONG offset, TDib* preview, TOXProgres* progress) override;
  int PreviewImage(const char* name, LONG offset, const void* image, DWORD length, TDib* preview,
                   TOXProgres* progress) override;
  // 0 and 1: the plug-in's tag and name, from its first format's record only (so a list of
  // plug-ins names each once); 2 and 3: the same from any record; 4 and up: this format's
  // pattern (even) and description (odd).
  int Describe(int index, char* out, int outlen) override;

  void* Library() const { return library_; }
  int FormatIndex() const { return formatIndex_; }

 private:
  void* library_;
  int formatIndex_;
};

// The callback plug-ins get: lData is the progress receiver, whose Update answer (nonzero =
// cancel) goes back to the plug-in.
int WINAPI PluginProgress(int done, int total, LONG_PTR lData);

// Scans the folder of the program at programPath for "*.plg" and registers one ImpFilter per
// format of every import filter found (archive extractors go to the archive registration when
// one is installed). Silent: files that are not plug-ins are passed over.
void ScanPluginFolder(const char* programPath);

// Where archive-extractor plug-ins ("00AM") are handed during the scan: the library's full path.
typedef void (*ArchivePluginRegistrar)(const char* path);
void SetArchivePluginRegistrar(ArchivePluginRegistrar registrar);

// A plug-in answering GetPluginInfo for every index would keep the scan going for ever.
constexpr int kMaxPluginFormats = 256;

// The plug-in's kind (GetPluginInfo 0: "00IN", "00AM", ...).
std::string PluginTag(void* library, GetPluginInfoProc info);

// Makes the loader record of one format of a plug-in, taking over one library reference; null
// when out of memory.
typedef ImpFilter* (*PluginRecordMaker)(const char* pattern, const char* description, void* library,
                                        int formatIndex);
// Registers one record per format the plug-in at path names (pattern and description from
// GetPluginInfo 2k+2 and 2k+3, while it names one), each holding a library reference of its own.
void RegisterPluginFormats(const char* path, void* library, GetPluginInfoProc info, PluginRecordMaker make);

// The loader record of one format of an archive-extractor plug-in ("00AM"). It accepts files as
// an import filter's record does; the object it makes is an archive (TOXArc), and archives have
// no preview.
#pragma once

#include "ImpFilter.h"

class ArcLoader : public ImpFilter {
 public:
  using ImpFilter::ImpFilter;
  TOXFile* CreatePicture(const char* name, LONG offset, TWindow* parent) override;
  // kNoArchivePreview always.
  int Preview(const char* name, LONG offset, TDib* preview, TOXProgres* progress) override;
  int PreviewImage(const char* name, LONG offset, const void* image, DWORD length, TDib* preview,
                   TOXProgres* progress) override;
};

constexpr int kNoArchivePreview = 1023;

// Registers one ArcLoader per format of the archive extractor at path (a scan found its tag);
// installed as the plug-in scan's archive registration.
void RegisterArchivePlugin(const char* path);

/*
 * Saves a picture's DIB as a BMP file and prepares the filter, folder and name for the save
 * dialog. WriteBmp picks the current or the loaded copy, writes it to a temporary file and lets
 * that replace the target, turning each outcome into a result code. PlanBmpSave offers the same
 * two copies as filter entries.
 */
#include "BmpWrite.h"

#include <cstdio>
#include <cstring>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "PathName.h"
#include "TOXFile.h"
#include "TempFile.h"
#include "winport.h"

namespace {
void Put32(BYTE* p, DWORD v) {
  p[0] = static_cast<BYTE>(v), p[1] = static_cast<BYTE>(v >> 8);
  p[2] = static_cast<BYTE>(v >> 16), p[3] = static_cast<BYTE>(v >> 24);
}

// Writes one DIB; false when it does not hold what its header declares or a write fails.
bool WriteDib(FILE* f, const BYTE* info, SIZE_T infoBytes, const BYTE* bits, SIZE_T bitsBytes) {
  if (infoBytes < sizeof(BITMAPINFOHEADER)) return false;
  BITMAPINFOHEADER bih;
  std::memcpy(&bih, info, sizeof bih);
  // Zero or negative sizes are refused, so a top-down DIB with its negative height is not written.
  if (bih.biWidth <= 0 || bih.biHeight <= 0 || bih.biBitCount == 0 || bih.biBitCount > 32)
    return false;
  // Sizes are summed in 64 bits, so a huge colour count or picture cannot wrap round and pass the
  // checks below.
  unsigned long long table = 0;
  // A colour count of 0 means the full table: 8 bits give 256 entries, or 1024 bytes. A 100x50
  // picture then has its pixels at 54 + 1024 = 1078 and a file size of 6078.
  if (bih.biBitCount <= 8) table = 4ull * (bih.biClrUsed ? bih.biClrUsed : 1u << bih.biBitCount);
  const unsigned long long pixels =
      static_cast<unsigned long long>(DibStride(bih.biWidth, bih.biBitCount)) * static_cast<unsigned long long>(bih.biHeight);
  if (40 + table > infoBytes || pixels > bitsBytes || 54 + table + pixels > 0xFFFFFFFFull)
    return false;

  BYTE fh[14] = {'B', 'M'};
  Put32(fh + 2, static_cast<DWORD>(54 + table + pixels));
  Put32(fh + 10, static_cast<DWORD>(54 + table));
  return std::fwrite(fh, 1, sizeof fh, f) == sizeof fh &&
         std::fwrite(info, 1, 40 + table, f) == 40 + table &&
         std::fwrite(bits, 1, pixels, f) == pixels;
}
}  // namespace

int WriteBmp(const TOXFile& pic, const char* path, bool loadedCopy) {
  HGLOBAL hi = pic.dib.hInfo, hb = pic.dib.hBits;
  // The loaded copy is used only when both its header and its bits exist; otherwise the current
  // picture is written.
  if (loadedCopy && pic.orig.hInfo && pic.orig.hBits) hi = pic.orig.hInfo, hb = pic.orig.hBits;

  TempFile temp;
  if (!temp.Create(path)) return BmpCannotOpen;

  bool ok;
  {
    TGlobalLock<const BYTE> info(hi), bits(hb);
    ok = info && bits && WriteDib(temp.File(), info.get(), info.Bytes(), bits.get(), bits.Bytes());
  }
  // Called after a failed write too, since ok tells it whether the temporary file may take the
  // target's place.
  switch (temp.Replace(ok)) {
    case TempFile::NotWritten: return BmpCannotWrite;
    case TempFile::NotReplaced: return BmpCannotOpen;
    case TempFile::Replaced: break;
  }
  return BmpWritten;
}

namespace {
bool AddEntry(HGLOBAL hi, std::string* filter) {
  BITMAPINFOHEADER bih;
  {
    TGlobalLock<const BYTE> p(hi);
    if (!p) return false;
    std::memcpy(&bih, p.get(), sizeof bih);
  }
  // Large enough for extreme values: the text is at most 40 characters.
  char entry[80];
  std::snprintf(entry, sizeof entry, "BITMAP(%ldx%ldx%dbit)", static_cast<long>(bih.biWidth),
                static_cast<long>(bih.biHeight), static_cast<int>(bih.biBitCount));
  *filter += entry;
  *filter += '\0';
  *filter += "*.bmp";
  *filter += '\0';
  return true;
}
}  // namespace

bool PlanBmpSave(const TOXFile& pic, BmpSavePlan* plan) {
  if (!pic.dib.hInfo || !pic.dib.hBits) return false;
  plan->filter.clear();
  if (!AddEntry(pic.dib.hInfo, &plan->filter)) return false;
  plan->filterIndex = 1;
  // Filter indexes count from 1. The loaded copy, when it can be listed, becomes the preselected
  // second entry.
  if (pic.orig.hInfo && AddEntry(pic.orig.hInfo, &plan->filter)) plan->filterIndex = 2;
  plan->filter += '\0';

  const char* path = pic.Title();
  // This offset is both the length of the folder part and the start of the name.
  size_t name = NamePartOffset(path);
  plan->initialDir.assign(path, name);
  // Keep the separator only where it is the root ("C:\", "\").
  if (!plan->initialDir.empty() && name > 1 && path[name - 2] != ':' &&
      (path[name - 1] == '\\' || path[name - 1] == '/'))
    plan->initialDir.pop_back();
  plan->initialName = path + name;
  // Cuts the old extension before adding the new one, so "photo.png" becomes "photo.bmp"; a name
  // without a dot is kept whole.
  size_t dot = FirstDotInName(plan->initialName.c_str());
  if (dot != std::string::npos) plan->initialName.resize(dot);
  plan->initialName += ".bmp";
  return true;
}

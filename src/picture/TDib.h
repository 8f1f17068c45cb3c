// A packed device-independent bitmap in global memory, the form every part of the program and
// the pixel library exchange: a header block (BITMAPINFOHEADER, then for up to 8 bits the colour
// table) and a block of pixel rows, bottom row first, each padded to four bytes.
#pragma once

#include <cstring>

#include "winport.h"

// Bytes per row of a DIB, in 64 bits so that no width can wrap it.
inline DWORD DibStride(long long width, int bitCount) {
  return static_cast<DWORD>(((width * bitCount + 31) / 32) * 4);
}

// The two handles of one DIB. A value: copying it copies the handles, never the blocks; whoever
// holds it frees the blocks with Free.
struct TDib {
  HGLOBAL hBits = nullptr;
  HGLOBAL hInfo = nullptr;

  bool Empty() const { return !hBits || !hInfo; }
  // The header from the info block; false without one.
  bool ReadHeader(BITMAPINFOHEADER& out) const {
    const void* p = hInfo ? GlobalLock(hInfo) : nullptr;
    if (!p) return false;
    std::memcpy(&out, p, sizeof out);
    GlobalUnlock(hInfo);
    return true;
  }
  // Writes width, height and the image size into the header; false without one.
  bool SetSize(long width, long height, DWORD imageBytes) const {
    BITMAPINFOHEADER* h = hInfo ? static_cast<BITMAPINFOHEADER*>(GlobalLock(hInfo)) : nullptr;
    if (!h) return false;
    h->biWidth = width;
    h->biHeight = height;
    h->biSizeImage = imageBytes;
    GlobalUnlock(hInfo);
    return true;
  }
  void Free() {
    if (hBits) GlobalFree(hBits);
    if (hInfo) GlobalFree(hInfo);
    hBits = hInfo = nullptr;
  }
};

// Both blocks of a DIB locked for the lifetime of this object.
class TDibLock {
 public:
  explicit TDibLock(const TDib& d)
      : dib(d),
        infoPtr(d.hInfo ? static_cast<BYTE*>(GlobalLock(d.hInfo)) : nullptr),
        bitsPtr(d.hBits ? static_cast<BYTE*>(GlobalLock(d.hBits)) : nullptr) {}
  ~TDibLock() {
    if (bitsPtr) GlobalUnlock(dib.hBits);
    if (infoPtr) GlobalUnlock(dib.hInfo);
  }
  TDibLock(const TDibLock&) = delete;
  TDibLock& operator=(const TDibLock&) = delete;

  bool Ok() const { return infoPtr && bitsPtr; }
  BYTE* Info() const { return infoPtr; }
  BYTE* Bits() const { return bitsPtr; }
  const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(infoPtr); }
  SIZE_T InfoBytes() const { return dib.hInfo ? GlobalSize(dib.hInfo) : 0; }
  SIZE_T BitsBytes() const { return dib.hBits ? GlobalSize(dib.hBits) : 0; }

 private:
  TDib dib;
  BYTE* infoPtr;
  BYTE* bitsPtr;
};

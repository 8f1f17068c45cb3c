// A packed device-independent bitmap in global memory, the form every part of the program and
// the pixel library exchange: a header block (BITMAPINFOHEADER, then for up to 8 bits the colour
// table) and a block of pixel rows, bottom row first, each padded to four bytes.
#pragma once

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "winport.h"

// The two handles of one DIB. A value: copying it copies the handles, never the blocks; whoever
// holds it frees the blocks with Free.
struct TDib {
  HGLOBAL hBits = nullptr;
  HGLOBAL hInfo = nullptr;

  bool Empty() const { return !hBits || !hInfo; }
  // The header from the info block; false without one.
  bool ReadHeader(BITMAPINFOHEADER& out) const {
    TGlobalLock<const BITMAPINFOHEADER> h(hInfo);
    if (!h) return false;
    out = *h.get();
    return true;
  }
  // Writes width, height and the image size into the header; false without one.
  bool SetSize(long width, long height, DWORD imageBytes) const {
    TGlobalLock<BITMAPINFOHEADER> h(hInfo);
    if (!h) return false;
    h->biWidth = width;
    h->biHeight = height;
    h->biSizeImage = imageBytes;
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
  explicit TDibLock(const TDib& d) : info(d.hInfo), bits(d.hBits) {}

  bool Ok() const { return info && bits; }
  BYTE* Info() const { return info.get(); }
  BYTE* Bits() const { return bits.get(); }
  const BITMAPINFOHEADER* Header() const { return reinterpret_cast<const BITMAPINFOHEADER*>(info.get()); }
  SIZE_T InfoBytes() const { return info.Bytes(); }
  SIZE_T BitsBytes() const { return bits.Bytes(); }

 private:
  TGlobalLock<BYTE> info, bits;  // locked in this order, let go in the other
};

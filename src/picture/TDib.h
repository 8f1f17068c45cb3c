// A packed device-independent bitmap in global memory, the form every part of the program and
// the pixel library exchange: a header block (BITMAPINFOHEADER, then for up to 8 bits the colour
// table) and a block of pixel rows, bottom row first, each padded to four bytes.
#pragma once

#include <cstdint>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "winport.h"

// The two blocks of a DIB as Release hands them to an owner that is no TDib (a thumbnail that
// keeps the rows only, a caller's out-parameters).
struct TDibHandles {
  HGLOBAL bits = nullptr;
  HGLOBAL info = nullptr;
};

// One DIB as a value: its two blocks and the sizes that belong to them, as the picture object
// keeps them (sides and depth in 16 bits, the bytes of the rows). It owns the blocks: it moves and
// is never copied, its destructor frees them, and Release hands them over. The handles stay open
// to the pixel library's and the plug-ins' out-parameters (&dib.hBits), which may replace them.
class TDib {
 public:
  TDib() = default;
  // Takes over both blocks, described by the sizes given.
  TDib(HGLOBAL bits, HGLOBAL info, int16_t w, int16_t h, int16_t depth, DWORD bytes)
      : hBits(bits), hInfo(info), width(w), height(h), bitCount(depth), imageSize(bytes) {}
  ~TDib() { Free(); }
  TDib(TDib&& other) noexcept { Take(other); }
  // Frees what this DIB held and takes other's blocks and sizes; other is empty afterwards.
  TDib& operator=(TDib&& other) noexcept {
    if (this != &other) {
      Free();
      Take(other);
    }
    return *this;
  }
  TDib(const TDib&) = delete;
  TDib& operator=(const TDib&) = delete;

  bool Empty() const { return !hBits || !hInfo; }
  // The header from the info block; false without one.
  bool ReadHeader(BITMAPINFOHEADER& out) const {
    TGlobalLock<const BITMAPINFOHEADER> h(hInfo);
    if (!h) return false;
    out = *h.get();
    return true;
  }
  // The sizes from the header (the sides and the depth as 16 bits), after a call that made new
  // blocks; false, with the sizes as they were, without a header.
  bool ReadSizes() {
    BITMAPINFOHEADER h;
    if (!ReadHeader(h)) return false;
    width = static_cast<int16_t>(h.biWidth);
    height = static_cast<int16_t>(h.biHeight);
    bitCount = static_cast<int16_t>(h.biBitCount);
    imageSize = h.biSizeImage;
    return true;
  }
  // New width, height and image size, here and in the header; false when the header cannot be
  // written (the sizes here change all the same).
  bool SetSize(long newWidth, long newHeight, DWORD imageBytes) {
    width = static_cast<int16_t>(newWidth);
    height = static_cast<int16_t>(newHeight);
    imageSize = imageBytes;
    TGlobalLock<BITMAPINFOHEADER> h(hInfo);
    if (!h) return false;
    h->biWidth = newWidth;
    h->biHeight = newHeight;
    h->biSizeImage = imageBytes;
    return true;
  }
  // Frees both blocks; the DIB is empty afterwards.
  void Free() {
    if (hBits) GlobalFree(hBits);
    if (hInfo) GlobalFree(hInfo);
    Forget();
  }
  // Hands both blocks to the caller, who frees them from now on; the DIB is empty afterwards.
  TDibHandles Release() {
    const TDibHandles out{hBits, hInfo};
    Forget();
    return out;
  }

  HGLOBAL hBits = nullptr;
  HGLOBAL hInfo = nullptr;
  int16_t width = 0;
  int16_t height = 0;
  int16_t bitCount = 8;  // 8 while empty: the depth a picture object starts with
  DWORD imageSize = 0;

 private:
  void Take(TDib& other) {
    hBits = other.hBits;
    hInfo = other.hInfo;
    width = other.width;
    height = other.height;
    bitCount = other.bitCount;
    imageSize = other.imageSize;
    other.Forget();
  }
  void Forget() {
    hBits = hInfo = nullptr;
    width = height = 0;
    bitCount = 8;
    imageSize = 0;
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

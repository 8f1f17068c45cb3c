// The picture operations that change a picture's geometry: quarter turns, flip, mirror, joining
// two pictures and cutting one out again. The pixel work is the pixel library's; this file decides
// when each of its functions runs, with which sizes, and what the object looks like afterwards.
#include <cstring>
#include <string>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "LoadError.h"
#include "PathName.h"
#include "TOXFile.h"
#include "tovixutl.h"

namespace {
// The library's functions that may run long: the picture window takes no input meanwhile.
class TBusy {
 public:
  explicit TBusy(TOXFile& f) : view(f.view) {
    if (view) view->EnableBusy(false);
  }
  ~TBusy() {
    if (view) view->EnableBusy(true);
  }
  TBusy(const TBusy&) = delete;
  TBusy& operator=(const TBusy&) = delete;

 private:
  TPictureView* view;
};

void Changed(TOXFile& f, bool resized) {
  if (f.view) f.view->PictureChanged(resized);
}

bool Header(const TOXFile& f, BITMAPINFOHEADER& h) { return f.dib.hBits && f.dib.ReadHeader(h); }

uint16_t SwapBytes(uint16_t v) { return static_cast<uint16_t>((v << 8) | (v >> 8)); }

// Bytes of a row without the padding, in 32 bits as the library takes them.
LONG RowBytes(long width, int depth) { return static_cast<LONG>((static_cast<long long>(width) * depth + 7) / 8); }

// Clears what follows the pixels in every row (the rest of a last byte and the fill bytes), so
// that a picture cut or cropped out of a wider one holds nothing of its former neighbours.
void ClearRowEnds(HGLOBAL bits, long width, long height, int depth) {
  TGlobalLock<BYTE> p(bits);
  if (!p) return;
  const DWORD stride = static_cast<DWORD>(DibStride(width, depth));
  const long long used = static_cast<long long>(width) * depth;
  const DWORD full = static_cast<DWORD>(used / 8);
  const int rest = static_cast<int>(used % 8);
  for (long y = 0; y < height; ++y) {
    BYTE* row = p.get() + static_cast<size_t>(y) * stride;
    DWORD from = full;
    if (rest) row[from++] &= static_cast<BYTE>(0xFF00 >> rest);
    if (from < stride) std::memset(row + from, 0, stride - from);
  }
}

int Rotate(TOXFile& f, bool clockwise) {
  BITMAPINFOHEADER h;
  if (!Header(f, h)) return -1;
  const int w = static_cast<int16_t>(h.biWidth), ht = static_cast<int16_t>(h.biHeight), d = h.biBitCount;
  if (d != 4 && d != 8 && d != 24) return -1;
  const DWORD size = DibStride(ht, d) * static_cast<DWORD>(w);
  HGLOBAL turned = nullptr;
  if (f.spareBits && GlobalSize(f.spareBits) >= static_cast<SIZE_T>(size) + 4) {
    turned = f.spareBits;
    f.spareBits = nullptr;
  } else {
    if (f.spareBits) GlobalFree(f.spareBits);
    f.spareBits = nullptr;
    turned = GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size) + 4);
  }
  if (!turned) return -2;
  int rc;
  {
    TBusy busy(f);
    switch (d) {
      case 4:
        rc = transpose4(w, ht, f.dib.hBits, turned, nullptr, 0);
        // The transposition is a turn and a mirror at once; the second step takes the mirror back.
        if (rc == 0) rc = clockwise ? Flip8((ht + 1) / 2, w, turned, nullptr, 0) : Mirror4(ht, w, turned, nullptr, 0);
        break;
      case 8:
        rc = clockwise ? rotateCW8(w, ht, f.dib.hBits, turned, nullptr, 0)
                       : rotateCCW8(w, ht, f.dib.hBits, turned, nullptr, 0);
        break;
      default:
        rc = clockwise ? rotateCW24(w, ht, f.dib.hBits, turned, nullptr, 0)
                       : rotateCCW24(w, ht, f.dib.hBits, turned, nullptr, 0);
        break;
    }
  }
  if (rc != 0) {
    GlobalFree(turned);
    return rc;
  }
  // The turns write every pixel but not the fill bytes.
  ClearRowEnds(turned, ht, w, d);
  f.spareBits = f.dib.hBits;
  f.dib.hBits = turned;
  f.aspect = SwapBytes(f.aspect);
  f.width = static_cast<int16_t>(ht);
  f.height = static_cast<int16_t>(w);
  // In the plain state the loaded DIB is the one that turned: its size turns with it, so that the
  // caption and a later return to the plain state describe the pixels there are.
  if (f.orig.Empty()) {
    f.origWidth = f.width;
    f.origHeight = f.height;
  }
  f.dib.SetSize(ht, w, size);
  f.imageSize = size;
  Changed(f, true);
  return 0;
}

// The name part of a path: after the last backslash or colon.
std::string NamePart(const char* path) { return path + NamePartOffset(path); }

// The name of a join: the common start of both names, up to the first difference or '.', without
// a last '_' or '-'; empty when that leaves one character or none.
std::string JoinedName(const std::string& a, const std::string& b) {
  size_t n = 0;
  while (n < a.size() && n < b.size() && a[n] == b[n] && a[n] != '.') ++n;
  if (n > 1 && (a[n - 1] == '_' || a[n - 1] == '-')) --n;
  return n > 1 ? a.substr(0, n) : std::string();
}
}  // namespace

int TOXFile::RotateLeft() { return Rotate(*this, false); }
int TOXFile::RotateRight() { return Rotate(*this, true); }

int TOXFile::Flip() {
  BITMAPINFOHEADER h;
  if (!Header(*this, h)) return 0;
  int rc;
  {
    TBusy busy(*this);
    rc = Flip8(RowBytes(static_cast<int16_t>(h.biWidth), h.biBitCount), static_cast<int16_t>(h.biHeight), dib.hBits,
               nullptr, 0);
  }
  Changed(*this, false);
  return rc;
}

int TOXFile::Mirror() {
  BITMAPINFOHEADER h;
  if (!Header(*this, h)) return 0;
  const int w = static_cast<int16_t>(h.biWidth), ht = static_cast<int16_t>(h.biHeight);
  int rc = 0;
  switch (h.biBitCount) {
    case 4: rc = Mirror4(w, ht, dib.hBits, nullptr, 0); break;
    case 8: rc = Mirror8(w, ht, dib.hBits, nullptr, 0); break;
    case 24: rc = Mirror24(w, ht, dib.hBits, nullptr, 0); break;
    default: return 0;
  }
  Changed(*this, false);
  return rc;
}

int TOXFile::Concatenate(TOXFile* other, bool sideBySide) {
  TOXFile& a = *this;
  TOXFile& b = other ? *other : *this;
  const bool self = &a == &b;
  a.ToPlainState();
  if (!self) b.ToPlainState();
  BITMAPINFOHEADER ha, hb;
  if (!Header(a, ha) || !Header(b, hb)) return MemoryError;
  const long wA = static_cast<int16_t>(ha.biWidth), hA = static_cast<int16_t>(ha.biHeight);
  const long wB = static_cast<int16_t>(hb.biWidth), hB = static_cast<int16_t>(hb.biHeight);
  int d = a.origBitCount;
  if (d > 8) {
    d = 24;
    a.bitCount = 24;
  }
  const long newW = sideBySide ? wA + wB : (wA > wB ? wA : wB);
  const long newH = sideBySide ? (hA > hB ? hA : hB) : hA + hB;
  // The result must fit the 16-bit sizes of every header and window.
  if (newW > kMaxSide || newH > kMaxSide) return MemoryError;
  const LONG rA = RowBytes(wA, d), rN = RowBytes(newW, d);

  int rc = 0;
  if (newH != hA) rc = b8_resizeHeight(rA, hA, newH, &a.dib.hBits);
  if (rc == 0 && newW != wA) {
    rc = b8_resizeWidth(rA, newH, rN, &a.dib.hBits);
    if (rc != 0 && newH != hA) b8_resizeHeight(rA, newH, hA, &a.dib.hBits);
  }
  if (rc != 0) {
    if (!self) b.Show();
    a.Show();
    return rc;
  }
  // Joined with itself, the source is the widened picture: its rows have the new length.
  const LONG srcRowBits = static_cast<LONG>((self ? newW : wB) * d);
  b1_compopic(static_cast<LONG>(newW * d), static_cast<int>(newH), srcRowBits, static_cast<int>(hB),
              sideBySide ? static_cast<LONG>(wA * d) : 0, 0, a.dib.hBits, b.dib.hBits);

  a.origWidth = a.width = static_cast<int16_t>(newW);
  a.origHeight = a.height = static_cast<int16_t>(newH);
  a.bitCount = a.origBitCount;
  a.imageSize = DibStride(newW, d) * static_cast<DWORD>(newH);
  a.dib.SetSize(newW, newH, a.imageSize);

  const std::string common = JoinedName(NamePart(a.Title()), NamePart(b.Title()));
  if (!common.empty()) {
    const std::string path = a.title.substr(0, NamePartOffset(a.Title())) + common;
    a.SetTitle(path.c_str());
  }
  rc = a.Show();
  if (rc != 0 && a.view) {
    a.view->ReportError(rc, a.Title());
    a.view->CloseLater();
  }
  return rc;
}

int TOXFile::CutOut(TOXFile** result, int x, int y, int w, int h) {
  *result = nullptr;
  ToPlainState();
  BITMAPINFOHEADER src;
  if (!Header(*this, src)) return MemoryError;
  const int d = origBitCount;
  TOXFile* cut = new TOXFile(parent);
  cut->MakeView();
  cut->dib.hInfo = CopyHandle(dib.hInfo);
  cut->width = cut->origWidth = static_cast<int16_t>(w);
  cut->height = cut->origHeight = static_cast<int16_t>(h);
  cut->bitCount = cut->origBitCount = static_cast<int16_t>(d);
  cut->aspect = aspect;
  cut->imageSize = DibStride(w, d) * static_cast<DWORD>(h);
  cut->dib.hBits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(cut->imageSize) + 4);
  if (!cut->dib.hInfo || !cut->dib.hBits) {
    delete cut;
    return MemoryEmpty;
  }
  cut->dib.SetSize(w, h, cut->imageSize);
  const LONG srcRowBits = static_cast<LONG>(8 * DibStride(static_cast<int16_t>(src.biWidth), d));
  const LONG cutRowBits = static_cast<LONG>(8 * DibStride(w, d));
  b1_pickuppic(srcRowBits, static_cast<int16_t>(src.biHeight), static_cast<LONG>(x) * d, y, cutRowBits, h, dib.hBits,
               cut->dib.hBits);
  ClearRowEnds(cut->dib.hBits, w, h, d);
  *result = cut;
  return 0;
}

int TOXFile::Resize(int w, int h) {
  const DWORD oldStride = DibStride(width, bitCount), newStride = DibStride(w, bitCount);
  if (w != width) {
    int rc = b8_resizeWidth(static_cast<int>(oldStride), height, static_cast<int>(newStride), &dib.hBits);
    if (rc != 0) return rc;
  }
  origWidth = width = static_cast<int16_t>(w);
  if (h != height) {
    int rc = b8_resizeHeight(static_cast<LONG>(newStride), height, h, &dib.hBits);
    if (rc != 0) {
      imageSize = newStride * static_cast<DWORD>(height);
      dib.SetSize(width, height, imageSize);
      return rc;
    }
    origHeight = height = static_cast<int16_t>(h);
  }
  imageSize = newStride * static_cast<DWORD>(height);
  dib.SetSize(width, height, imageSize);
  ClearRowEnds(dib.hBits, width, height, bitCount);
  return 0;
}

HGLOBAL TOXFile::CopyHandle(HGLOBAL handle) {
  if (!handle) return nullptr;
  const SIZE_T n = GlobalSize(handle);
  TGlobalBlock copy(GlobalAlloc(GMEM_MOVEABLE, n));
  if (!copy) return nullptr;
  {
    TGlobalLock<const BYTE> from(handle);
    TGlobalLock<BYTE> to(copy.get());
    if (!from || !to) return nullptr;
    std::memcpy(to.get(), from.get(), n);
  }
  return copy.Release();
}

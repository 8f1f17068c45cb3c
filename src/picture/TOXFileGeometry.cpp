// The picture operations that change a picture's geometry: quarter turns, flip, mirror, joining
// two pictures and cutting one out again. The pixel work is the pixel library's; this file decides
// when each of its functions runs, with which sizes, and what the object looks like afterwards.
#include <cstring>
#include <string>
#include <utility>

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

// The depths the library mirrors and turns.
bool TurnsAtDepth(int depth) { return depth == 4 || depth == 8 || depth == 24; }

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
  if (!TurnsAtDepth(d)) return -1;
  const DWORD size = DibImageBytes(ht, w, d);
  if (!size) return -2;
  TGlobalBlock turned;
  if (f.spareBits && GlobalSize(f.spareBits) >= static_cast<SIZE_T>(size) + 4) {
    turned.Reset(f.spareBits);
    f.spareBits = nullptr;
  } else {
    if (f.spareBits) GlobalFree(f.spareBits);
    f.spareBits = nullptr;
    turned.Reset(GlobalAlloc(GMEM_MOVEABLE, static_cast<SIZE_T>(size) + 4));
  }
  if (!turned) return -2;
  int rc;
  {
    TBusy busy(f);
    HGLOBAL to = turned.get();
    switch (d) {
      case 4:
        rc = transpose4(w, ht, f.dib.hBits, to, nullptr, 0);
        // The transposition is a turn and a mirror at once; the second step takes the mirror back.
        if (rc == 0) rc = clockwise ? Flip8((ht + 1) / 2, w, to, nullptr, 0) : Mirror4(ht, w, to, nullptr, 0);
        break;
      case 8:
        rc = clockwise ? rotateCW8(w, ht, f.dib.hBits, to, nullptr, 0) : rotateCCW8(w, ht, f.dib.hBits, to, nullptr, 0);
        break;
      default:
        rc = clockwise ? rotateCW24(w, ht, f.dib.hBits, to, nullptr, 0)
                       : rotateCCW24(w, ht, f.dib.hBits, to, nullptr, 0);
        break;
    }
  }
  if (rc != 0) return rc;
  // The turns write every pixel but not the fill bytes.
  ClearRowEnds(turned.get(), ht, w, d);
  // The turned rows are shown, the old ones kept for the next turn. In the plain state the
  // displayed DIB is the loaded one: the size the caption shows turns with it.
  f.spareBits = std::exchange(f.dib.hBits, turned.Release());
  f.dib.SetSize(ht, w, size);
  f.aspect = SwapBytes(f.aspect);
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

bool TOXFile::CanMirrorAndTurn() const {
  BITMAPINFOHEADER h;
  return Header(*this, h) && TurnsAtDepth(h.biBitCount);
}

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
    default: return -1;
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
  const int d = a.dib.bitCount > 8 ? 24 : a.dib.bitCount;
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

  a.dib.SetSize(newW, newH, DibImageBytes(newW, newH, d));

  const std::string common = JoinedName(NamePart(a.Title()), NamePart(b.Title()));
  if (!common.empty()) {
    const std::string path = a.title.substr(0, NamePartOffset(a.Title())) + common;
    a.SetTitle(path.c_str());
    if (a.view) a.view->JoinRenamed(&a);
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
  const int d = dib.bitCount;
  TOXFile* cut = new TOXFile(parent);
  cut->MakeView();
  cut->aspect = aspect;
  HGLOBAL info = CopyHandle(dib.hInfo);
  const DWORD size = DibImageBytes(w, h, d);
  HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(size) + 4);
  cut->dib = TDib(bits, info, static_cast<int16_t>(w), static_cast<int16_t>(h), static_cast<int16_t>(d), size);
  if (cut->dib.Empty()) {
    delete cut;
    return MemoryEmpty;
  }
  cut->dib.SetSize(w, h, size);
  const LONG srcRowBits = static_cast<LONG>(8 * DibStride(static_cast<int16_t>(src.biWidth), d));
  const LONG cutRowBits = static_cast<LONG>(8 * DibStride(w, d));
  b1_pickuppic(srcRowBits, static_cast<int16_t>(src.biHeight), static_cast<LONG>(x) * d, y, cutRowBits, h, dib.hBits,
               cut->dib.hBits);
  ClearRowEnds(cut->dib.hBits, w, h, d);
  *result = cut;
  return 0;
}

int TOXFile::Resize(int w, int h) {
  const int d = dib.bitCount;
  const DWORD oldStride = static_cast<DWORD>(DibStride(dib.width, d)), newStride = static_cast<DWORD>(DibStride(w, d));
  if (w != dib.width) {
    int rc = b8_resizeWidth(static_cast<int>(oldStride), dib.height, static_cast<int>(newStride), &dib.hBits);
    if (rc != 0) return rc;
  }
  long rows = dib.height;
  int rc = h != rows ? b8_resizeHeight(static_cast<LONG>(newStride), dib.height, h, &dib.hBits) : 0;
  if (rc == 0) rows = h;
  dib.SetSize(w, rows, newStride * static_cast<DWORD>(rows));
  if (rc == 0) ClearRowEnds(dib.hBits, w, rows, d);
  return rc;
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

// A quarter turn, its undo and its redo of a 4000 x 3000 24-bit picture through the picture
// object, against the pixel library's own turns of the same picture: what the object adds
// (a new block per turn, its first touch, freeing the old one, the header) beside the kernels'
// time. Run under Wine with the shipped tovixutl.dll beside it:
//
//   bench_picture.exe [N]        best of N (default 5) of each
//
// Prints the two times in ns per pixel for the three turns and the object's share beyond them,
// and the first turn of a picture (into a fresh block) beside one warm kernel turn.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "BenchPicture.h"
#include "TOXFile.h"
#include "UndoSteps.h"
#include "tovixutl.h"

namespace {
using bench::FillPhoto;
using bench::H;
using bench::Now;
using bench::W;

void MakePicture(TOXFile& f) {
  const DWORD stride = DibStride(W, 24), size = stride * H;
  f.dib = TDib(GlobalAlloc(GMEM_MOVEABLE, size + 4), GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER)), W, H, 24, size);
  if (f.dib.Empty()) std::exit(3);
  BITMAPINFOHEADER* h = static_cast<BITMAPINFOHEADER*>(GlobalLock(f.dib.hInfo));
  h->biSize = sizeof *h;
  h->biWidth = W;
  h->biHeight = H;
  h->biPlanes = 1;
  h->biBitCount = 24;
  h->biSizeImage = size;
  GlobalUnlock(f.dib.hInfo);
  FillPhoto(static_cast<BYTE*>(GlobalLock(f.dib.hBits)), stride);
  GlobalUnlock(f.dib.hBits);
}
}  // namespace

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 5;
  // A picture's first turn: its new block is fresh memory.
  double first = 1e9;
  for (int i = 0; i < n; ++i) {
    TOXFile g(nullptr);
    MakePicture(g);
    const double t0 = Now();
    if (g.RotateRight() != 0) return 4;
    const double t = Now() - t0;
    if (t < first) first = t;
  }

  TOXFile f(nullptr);
  MakePicture(f);

  // The object: the command's turn and its step, then Undo and Redo.
  double object = 1e9;
  for (int i = 0; i < n; ++i) {
    ClearHistory(&f);
    const double t0 = Now();
    if (f.RotateRight() != 0) return 4;
    RecordStep(&f, new UndoCW);
    UndoStep(&f);
    RedoStep(&f);
    const double t = Now() - t0;
    if (t < object) object = t;
    f.RotateLeft();  // back to the start for the next round
  }

  // The kernels alone: the same three turns between two blocks that exist already.
  const size_t bytes = static_cast<size_t>(DibStride(W, 24)) * H + 4;
  HGLOBAL a = GlobalAlloc(GMEM_MOVEABLE, bytes), b = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!a || !b) return 3;
  FillPhoto(static_cast<BYTE*>(GlobalLock(a)), DibStride(W, 24));
  GlobalUnlock(a);
  std::memset(GlobalLock(b), 0, bytes);
  GlobalUnlock(b);
  double kernel = 1e9;
  for (int i = 0; i < n; ++i) {
    const double t0 = Now();
    rotateCW24(W, H, a, b, nullptr, 0);
    rotateCCW24(H, W, b, a, nullptr, 0);
    rotateCW24(W, H, a, b, nullptr, 0);
    const double t = Now() - t0;
    if (t < kernel) kernel = t;
  }
  // The kernel alone into a fresh block, as a first turn has it.
  double fresh = 1e9;
  for (int i = 0; i < n; ++i) {
    HGLOBAL c = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!c) return 3;
    const double t0 = Now();
    rotateCW24(W, H, a, c, nullptr, 0);
    const double t = Now() - t0;
    GlobalFree(c);
    if (t < fresh) fresh = t;
  }
  const double px = 3.0 * W * H;
  std::printf("turn+undo+redo 4000x3000x24  object %.2f ns/px  kernels %.2f ns/px  object beyond kernels %.0f%%\n",
              object * 1e9 / px, kernel * 1e9 / px, (object - kernel) / kernel * 100);
  std::printf("first turn of a picture      object %.2f ns/px  kernel into a fresh block %.2f ns/px  object beyond kernel %.0f%%\n",
              first * 1e9 / (W * H), fresh * 1e9 / (W * H), (first - fresh) / fresh * 100);
  return 0;
}

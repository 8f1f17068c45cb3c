#include "JpegTurbo.h"

#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#ifndef _WIN32
#include <thread>
#endif

#include <jpeglib.h>
#include <jerror.h>

#include "DibLayout.h"

extern "C" void* tovix_stbi_malloc(size_t n);
extern "C" void tovix_stbi_free(void* p);

namespace {
enum { kOk = 0, kUnknownType = 2, kBrokenFile = 3, kMemoryEmpty = 4 };

// The library's errors end the decode through a jump back to its start; its warnings (damaged
// data it can go on with) are not shown anywhere.
struct Errors {
  jpeg_error_mgr mgr;
  std::jmp_buf back;
  int code = kBrokenFile;
};

void Fail(j_common_ptr c) {
  Errors* e = reinterpret_cast<Errors*>(c->err);
  e->code = c->err->msg_code == JERR_OUT_OF_MEMORY ? kMemoryEmpty : kBrokenFile;
  std::longjmp(e->back, 1);
}
void Quiet(j_common_ptr, int) {}
void Silent(j_common_ptr) {}

// One decompressor over a memory image, destroyed at the end of its scope.
struct Decompressor {
  jpeg_decompress_struct info;
  Errors errors;
  Decompressor() {
    info.err = jpeg_std_error(&errors.mgr);
    errors.mgr.error_exit = Fail;
    errors.mgr.emit_message = Quiet;
    errors.mgr.output_message = Silent;
  }
  ~Decompressor() { jpeg_destroy_decompress(&info); }
};

// Reads the headers and chooses what the rows are decoded to; 0 or a load error code.
int Start(Decompressor& d, const BYTE* data, size_t n, int* comp, bool bgr = false) {
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, data, static_cast<unsigned long>(n));
  jpeg_read_header(&d.info, TRUE);
  if (d.info.image_width < 1 || d.info.image_height < 1 || d.info.image_width > kMaxSide ||
      d.info.image_height > kMaxSide)
    return kUnknownType;
  switch (d.info.jpeg_color_space) {
    case JCS_GRAYSCALE: d.info.out_color_space = JCS_GRAYSCALE, *comp = 1; break;
    case JCS_CMYK: case JCS_YCCK: d.info.out_color_space = JCS_CMYK, *comp = 3; break;
    default: d.info.out_color_space = bgr ? JCS_EXT_BGR : JCS_RGB, *comp = 3; break;
  }
  return kOk;
}

// Four CMYK bytes to red, green, blue. Adobe's files store the inks inverted (255 is no ink),
// and so does nearly every CMYK file there is: the marker tells.
// Red lands at out[red], blue at out[2 - red].
inline void CmykToRgb(const BYTE* in, BYTE* out, int w, bool inverted, int red) {
  for (int x = 0; x < w; ++x, in += 4, out += 3) {
    unsigned c = in[0], m = in[1], y = in[2], k = in[3];
    if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
    out[red] = static_cast<BYTE>((c * k + 127) / 255);
    out[1] = static_cast<BYTE>((m * k + 127) / 255);
    out[2 - red] = static_cast<BYTE>((y * k + 127) / 255);
  }
}

// A fresh block's pages cost a fault each at their first write (15 ms for a 4000 x 3000 picture,
// as long as half its decode). A second thread writes one byte of every page of the part the
// decoder fills last, while the decoder fills the rest; the decoder waits for it before it writes
// there, so no byte is written by both at once.
class Prefault {
 public:
  void Start(BYTE* p, size_t n) {
    p_ = p, n_ = n;
#ifdef _WIN32
    thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
#else
    try {
      thread_ = std::thread(Run, this);
    } catch (...) {  // no thread: the decoder takes the faults itself
    }
#endif
  }
  void Join() {
#ifdef _WIN32
    if (thread_) WaitForSingleObject(thread_, INFINITE), CloseHandle(thread_), thread_ = nullptr;
#else
    if (thread_.joinable()) thread_.join();
#endif
  }
  ~Prefault() { Join(); }

 private:
#ifdef _WIN32
  static DWORD WINAPI Run(void* self) {
#else
  static void Run(Prefault* self) {
#endif
    Prefault* t = static_cast<Prefault*>(self);
    volatile BYTE* p = t->p_;
    for (size_t i = 0; i < t->n_; i += 4096) p[i] = 0;
#ifdef _WIN32
    return 0;
#endif
  }
  BYTE* p_ = nullptr;
  size_t n_ = 0;
#ifdef _WIN32
  HANDLE thread_ = nullptr;
#else
  std::thread thread_;
#endif
};
// Blocks smaller than this are filled faster than a thread starts.
constexpr size_t kPrefaultBytes = 4u << 20;
}  // namespace

int JpegTurboInfo(const BYTE* data, size_t n, int* w, int* h, int* comp) {
  if (!data || n > INT_MAX) return kUnknownType;
  Decompressor d;
  if (setjmp(d.errors.back)) return d.errors.code;
  if (int rc = Start(d, data, n, comp)) return rc;
  *w = static_cast<int>(d.info.image_width);
  *h = static_cast<int>(d.info.image_height);
  return kOk;
}

int JpegTurboDecode(const BYTE* data, size_t n, JpegRows layout, JpegPixels* out) {
  if (!data || !out || n > INT_MAX) return kUnknownType;
  Decompressor d;
  Prefault prefault;  // before the jump point: joined before px is freed on every way out
  // Changed after the jump point and looked at after a jump: kept in memory.
  BYTE* volatile px = nullptr;
  BYTE* volatile row = nullptr;
  if (setjmp(d.errors.back)) {
    prefault.Join();
    tovix_stbi_free(px);
    tovix_stbi_free(row);
    return d.errors.code;
  }
  const bool dib = layout == JpegRows::Dib;
  int comp = 0;
  if (int rc = Start(d, data, n, &comp, dib)) return rc;
  const int w = static_cast<int>(d.info.image_width), h = static_cast<int>(d.info.image_height);
  if (!DibImageBytes(w, h, 24, kMaxPluginDibBytes)) return kUnknownType;
  const size_t pixelBytes = static_cast<size_t>(w) * comp;
  const size_t rowBytes = dib ? static_cast<size_t>(DibStride(w, 8 * comp)) : pixelBytes;
  px = static_cast<BYTE*>(tovix_stbi_malloc(rowBytes * h));
  const bool cmyk = d.info.out_color_space == JCS_CMYK;
  if (cmyk) row = static_cast<BYTE*>(tovix_stbi_malloc(static_cast<size_t>(w) * 4));
  if (!px || (cmyk && !row)) {
    tovix_stbi_free(px);
    tovix_stbi_free(row);
    return kMemoryEmpty;
  }
  // A file of several scans is read whole before the first row comes: the thread faults in all
  // the pages meanwhile. Otherwise the decoder fills the first third of the rows itself (the
  // best share measured) while the thread faults in the rest's pages.
  size_t split = static_cast<size_t>(h);
  if (rowBytes * h >= kPrefaultBytes) split = jpeg_has_multiple_scans(&d.info) ? 0 : split / 3;
  if (split < static_cast<size_t>(h)) prefault.Start(dib ? px : px + rowBytes * split, rowBytes * (h - split));
  jpeg_start_decompress(&d.info);
  while (d.info.output_scanline < d.info.output_height) {
    const size_t y = d.info.output_scanline;
    if (y == split) prefault.Join();
    BYTE* dest = px + rowBytes * (dib ? h - 1 - y : y);
    JSAMPROW rows[1] = {cmyk ? row : dest};
    if (jpeg_read_scanlines(&d.info, rows, 1) != 1) break;
    if (cmyk) CmykToRgb(row, dest, w, d.info.saw_Adobe_marker, dib ? 2 : 0);
    if (rowBytes > pixelBytes) std::memset(dest + pixelBytes, 0, rowBytes - pixelBytes);
  }
  prefault.Join();
  if (d.info.output_scanline < d.info.output_height) {
    // Rows the library could not give are black.
    const size_t done = d.info.output_scanline;
    std::memset(dib ? px : px + rowBytes * done, 0, rowBytes * (h - done));
    jpeg_abort_decompress(&d.info);
  } else {
    jpeg_finish_decompress(&d.info);
  }
  tovix_stbi_free(row);
  out->w = w, out->h = h, out->comp = comp;
  out->px = px;
  return kOk;
}

/*
 * Turns WebP data into the rows block of a bottom-up 24-bit DIB, with libwebp's demuxer finding
 * the canvas and the first frame and its decoder making the pixels. WebpDecode takes the canvas
 * size from WebpSize, which asks IsWebp first, so other data is turned away before a demuxer
 * exists. An opaque frame is decoded straight into the output block; one with alpha goes through a
 * BGRA buffer and is composed over white. The caller receives the block only at the very end, once
 * nothing can fail any more.
 */
#include "WebpDecode.h"

#include <climits>
#include <cstring>
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "Compose.h"
#include "DibLayout.h"

extern "C" void* tovix_stbi_malloc(size_t n);
extern "C" void tovix_stbi_free(void* p);

namespace {
enum { kOk = 0, kUnknownType = 2, kBrokenFile = 3, kMemoryEmpty = 4 };

int Code(VP8StatusCode s) {
  switch (s) {
    case VP8_STATUS_OK: return kOk;
    case VP8_STATUS_OUT_OF_MEMORY: return kMemoryEmpty;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return kUnknownType;
    default: return kBrokenFile;
  }
}

struct Buffer {
  BYTE* p = nullptr;
  ~Buffer() { tovix_stbi_free(p); }
};
}  // namespace

bool IsWebp(const BYTE* d, size_t n) {
  // Bytes 4 to 7 hold the RIFF size, which differs from file to file, so they are not compared.
  return d && n >= 16 && !std::memcmp(d, "RIFF", 4) && !std::memcmp(d + 8, "WEBP", 4);
}

int WebpSize(const BYTE* data, size_t n, int* w, int* h) {
  if (!IsWebp(data, n)) return kUnknownType;
  WebPBitstreamFeatures f;
  // An animation's own header holds the canvas; a still picture's its bitstream.
  WebPData whole{data, n};
  if (WebPDemuxer* dm = WebPDemuxPartial(&whole, nullptr)) {
    *w = static_cast<int>(WebPDemuxGetI(dm, WEBP_FF_CANVAS_WIDTH));
    *h = static_cast<int>(WebPDemuxGetI(dm, WEBP_FF_CANVAS_HEIGHT));
    WebPDemuxDelete(dm);
  } else if (int rc = Code(WebPGetFeatures(data, n, &f))) {
    return rc;
  } else {
    *w = f.width, *h = f.height;
  }
  if (*w < 1 || *h < 1 || *w > kMaxSide || *h > kMaxSide) return kUnknownType;
  return kOk;
}

int WebpDecode(const BYTE* data, size_t n, int* outW, int* outH, BYTE** px) {
  int w = 0, h = 0;
  if (int rc = WebpSize(data, n, &w, &h)) return rc;
  // Refused by total size here, before the stride is computed or memory asked for.
  if (!DibImageBytes(w, h, 24, kMaxPluginDibBytes)) return kUnknownType;

  // The first frame and where it lies on the canvas; a still picture is its own frame.
  WebPData whole{data, n};
  std::unique_ptr<WebPDemuxer, void (*)(WebPDemuxer*)> dm(WebPDemux(&whole), WebPDemuxDelete);
  const BYTE* frame = data;
  size_t frameBytes = n;
  int fx = 0, fy = 0;
  WebPIterator it;
  bool iterating = false;
  if (dm && WebPDemuxGetFrame(dm.get(), 1, &it)) {
    iterating = true;
    frame = it.fragment.bytes, frameBytes = it.fragment.size;
    fx = it.x_offset, fy = it.y_offset;
  }
  WebPBitstreamFeatures f;
  int rc = Code(WebPGetFeatures(frame, frameBytes, &f));
  // The fragment points into data and not into the iterator, so frame stays valid after this
  // release.
  if (iterating) WebPDemuxReleaseIterator(&it);
  if (rc) return rc;
  // Keeps the frame inside the canvas; the row and column offsets below rely on it.
  if (f.width < 1 || f.height < 1 || fx + f.width > w || fy + f.height > h) return kBrokenFile;

  const DWORD stride = static_cast<DWORD>(DibStride(w, 24));
  const size_t bytes = static_cast<size_t>(stride) * h;
  Buffer out;
  out.p = static_cast<BYTE*>(tovix_stbi_malloc(bytes));
  if (!out.p) return kMemoryEmpty;
  // What the frame leaves uncovered is clear: white, like every transparent pixel.
  if (f.width != w || f.height != h) std::memset(out.p, kPluginBackground, bytes);

  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return kBrokenFile;
  // The pixels go to memory owned here, so WebPFreeDecBuffer leaves them alone.
  config.output.is_external_memory = 1;
  Buffer rgba;
  if (!f.has_alpha) {
    // Bottom-up rows straight into the block: the frame's first row is the block's row
    // h - 1 - fy, its last h - fy - height.
    config.options.flip = 1;
    config.output.colorspace = MODE_BGR;
    // With h = 10, fy = 2 and a frame 3 rows high, the pointer is at block row 5 and the frame's
    // first row ends up in row 7.
    config.output.u.RGBA.rgba = out.p + static_cast<size_t>(h - fy - f.height) * stride + 3 * static_cast<size_t>(fx);
    config.output.u.RGBA.stride = static_cast<int>(stride);
    // The last row counts only its pixels: after an offset of fx, a full stride could reach past
    // the block.
    config.output.u.RGBA.size = static_cast<size_t>(stride) * (f.height - 1) + 3 * static_cast<size_t>(f.width);
  } else {
    const size_t rowBytes = 4 * static_cast<size_t>(f.width);
    rgba.p = static_cast<BYTE*>(tovix_stbi_malloc(rowBytes * f.height));
    if (!rgba.p) return kMemoryEmpty;
    config.output.colorspace = MODE_BGRA;
    config.output.u.RGBA.rgba = rgba.p;
    config.output.u.RGBA.stride = static_cast<int>(rowBytes);
    config.output.u.RGBA.size = rowBytes * f.height;
  }
  rc = Code(WebPDecode(frame, frameBytes, &config));
  WebPFreeDecBuffer(&config.output);
  if (rc) return rc;
  if (f.has_alpha) {
    for (int y = 0; y < f.height; ++y) {
      const BYTE* s = rgba.p + 4 * static_cast<size_t>(f.width) * y;
      // The same turning over as flip does above, done by hand because the BGRA buffer is
      // top-down.
      BYTE* d = out.p + static_cast<size_t>(h - 1 - fy - y) * stride + 3 * static_cast<size_t>(fx);
      for (int x = 0; x < f.width; ++x, s += 4, d += 3) {
        d[0] = OverBackground(s[0], s[3]);
        d[1] = OverBackground(s[1], s[3]);
        d[2] = OverBackground(s[2], s[3]);
      }
    }
  }
  // The rows' padding is zero.
  if (stride != static_cast<DWORD>(3 * w))
    for (int y = 0; y < h; ++y) std::memset(out.p + static_cast<size_t>(y) * stride + 3 * w, 0, stride - 3 * w);
  *outW = w, *outH = h;
  *px = out.p;
  // Ownership has passed to the caller; without this the destructor would free the block just
  // returned.
  out.p = nullptr;
  return kOk;
}

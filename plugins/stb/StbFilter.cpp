#include "StbFilter.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "Compose.h"
#include "DibLayout.h"
#include "GlobalMemory.h"
#include "GifIndices.h"
#include "JpegTurbo.h"
#include "WebpDecode.h"
#include "stb_image.h"

extern "C" void* tovix_stbi_malloc(size_t n);
extern "C" void* tovix_stbi_realloc(void* p, size_t n);
extern "C" void tovix_stbi_free(void* p);
extern "C" int tovix_stbi_info(const stbi_uc* buffer, int len, int format, int* x, int* y, int* comp);

namespace {
// The library's pixel buffer of bytes as a rows block of the program's, given up by the caller
// on success. A fixed block is its own handle; the host's blocks are copied.
HGLOBAL AdoptRows(void* px, size_t bytes) {
#ifdef _WIN32
  (void)bytes;
  return static_cast<HGLOBAL>(px);
#else
  TGlobalBlock h(GlobalAlloc(GMEM_MOVEABLE, bytes));
  {
    TGlobalLock<BYTE> p(h.get());
    if (!p) return nullptr;
    std::memcpy(p.get(), px, bytes);
  }
  std::free(px);
  return h.Release();
#endif
}

// The load error codes of the plug-in interface.
enum { kOk = 0, kAborted = 1, kUnknownType = 2, kBrokenFile = 3, kMemoryEmpty = 4, kMemoryError = 5 };

uint32_t Be32(const BYTE* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }
uint16_t Be16(const BYTE* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

bool Starts(const BYTE* d, size_t n, const char* sig, size_t len) {
  return n >= len && std::memcmp(d, sig, len) == 0;
}

bool LooksLikeTga(const BYTE* d, size_t n) {
  if (n < 18) return false;
  const int mapType = d[1], type = d[2], mapBits = d[7], bits = d[16];
  if (mapType > 1) return false;
  if (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11) return false;
  const bool mapped = type == 1 || type == 9;
  if (mapped != (mapType == 1)) return false;
  if (mapType == 1) {
    if (mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32) return false;
    if (Le16(d + 5) == 0 || bits != 8) return false;
  } else if (Le16(d + 3) || Le16(d + 5) || mapBits) {
    return false;  // a colour map described without one
  }
  if (Le16(d + 12) == 0 || Le16(d + 14) == 0) return false;
  if (type == 3 || type == 11) return bits == 8 || bits == 16;
  return mapped || bits == 15 || bits == 16 || bits == 24 || bits == 32;
}

// ---- file structures ------------------------------------------------------------------------

struct Palette {
  int count = 0;
  BYTE rgba[256][4] = {};
};

struct Density {
  LONG x = 0, y = 0;  // pixels per metre, or a bare ratio
};

// Calls f(type, data, length) for each PNG chunk that lies inside the image.
template <typename F>
void PngChunks(const BYTE* d, size_t n, F f) {
  size_t pos = 8;
  while (pos + 12 <= n) {
    uint32_t len = Be32(d + pos);
    if (len > n - pos - 12) break;
    if (!f(d + pos + 4, d + pos + 8, static_cast<size_t>(len))) break;
    pos += 12 + static_cast<size_t>(len);
  }
}

void PngFacts(const BYTE* d, size_t n, Palette* pal, Density* dens) {
  bool indexed = n > 25 && d[25] == 3;
  PngChunks(d, n, [&](const BYTE* type, const BYTE* p, size_t len) {
    if (!std::memcmp(type, "IDAT", 4)) return false;
    if (!std::memcmp(type, "PLTE", 4) && indexed && len % 3 == 0 && len / 3 <= 256) {
      pal->count = static_cast<int>(len / 3);
      for (int i = 0; i < pal->count; ++i) {
        pal->rgba[i][0] = p[3 * i], pal->rgba[i][1] = p[3 * i + 1], pal->rgba[i][2] = p[3 * i + 2];
        pal->rgba[i][3] = 255;
      }
    } else if (!std::memcmp(type, "tRNS", 4) && indexed) {
      for (size_t i = 0; i < len && i < 256; ++i) pal->rgba[i][3] = p[i];
    } else if (!std::memcmp(type, "pHYs", 4) && len == 9) {
      uint32_t x = Be32(p), y = Be32(p + 4);
      if (x <= 0x7FFFFFFF && y <= 0x7FFFFFFF) dens->x = static_cast<LONG>(x), dens->y = static_cast<LONG>(y);
    }
    return true;
  });
}

void GifPalette(const BYTE* d, size_t n, Palette* pal) {
  if (n < 13) return;
  size_t pos = 13;
  int transparent = -1;
  auto table = [&](int flags, size_t at) {
    int count = 2 << (flags & 7);
    if (at + 3 * static_cast<size_t>(count) > n) return false;
    pal->count = count;
    for (int i = 0; i < count; ++i) {
      pal->rgba[i][0] = d[at + 3 * i], pal->rgba[i][1] = d[at + 3 * i + 1], pal->rgba[i][2] = d[at + 3 * i + 2];
      pal->rgba[i][3] = 255;
    }
    return true;
  };
  if (d[10] & 0x80) {
    if (!table(d[10], pos)) return;
    pos += 3 * static_cast<size_t>(2 << (d[10] & 7));
  }
  // Extensions up to the first image; its own table wins.
  while (pos < n) {
    if (d[pos] == 0x21 && pos + 2 < n) {
      if (d[pos + 1] == 0xF9 && pos + 7 < n && d[pos + 2] >= 4 && (d[pos + 3] & 1)) transparent = d[pos + 6];
      pos += 2;
      while (pos < n && d[pos]) pos += 1 + static_cast<size_t>(d[pos]);
      ++pos;
    } else if (d[pos] == 0x2C && pos + 10 <= n) {
      int flags = d[pos + 9];
      if ((flags & 0x80) && !table(flags, pos + 10)) pal->count = 0;
      break;
    } else {
      break;
    }
  }
  if (transparent >= 0 && transparent < pal->count) pal->rgba[transparent][3] = 0;
}

void TgaPalette(const BYTE* d, size_t n, Palette* pal) {
  if (!LooksLikeTga(d, n) || d[1] != 1) return;
  const int first = Le16(d + 3), count = Le16(d + 5), bits = d[7];
  const int bytes = (bits + 1) / 8;
  const size_t at = 18 + static_cast<size_t>(d[0]);
  if (first + count > 256 || at + static_cast<size_t>(count) * bytes > n) return;
  for (int i = 0; i < count; ++i) {
    const BYTE* e = d + at + static_cast<size_t>(i) * bytes;
    BYTE* o = pal->rgba[first + i];
    if (bytes == 2) {
      int v = Le16(e);
      o[0] = static_cast<BYTE>(((v >> 10) & 31) * 255 / 31);
      o[1] = static_cast<BYTE>(((v >> 5) & 31) * 255 / 31);
      o[2] = static_cast<BYTE>((v & 31) * 255 / 31);
      o[3] = 255;
    } else {
      o[0] = e[2], o[1] = e[1], o[2] = e[0], o[3] = bytes == 4 ? e[3] : 255;
    }
  }
  pal->count = first + count;
}

// Calls f(marker, data, length) for each JPEG segment before the first scan.
template <typename F>
void JpegSegments(const BYTE* d, size_t n, F f) {
  if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return;
  size_t pos = 2;
  while (pos + 4 <= n) {
    if (d[pos] != 0xFF) return;
    int marker = d[pos + 1];
    if (marker == 0xFF) {
      ++pos;
      continue;
    }
    if (marker == 0xDA || marker == 0xD9) return;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
      pos += 2;
      continue;
    }
    size_t len = Be16(d + pos + 2);
    if (len < 2 || pos + 2 + len > n) return;
    if (!f(marker, d + pos + 4, len - 2)) return;
    pos += 2 + len;
  }
}

// Whether the run-length rows of a Radiance file make progress: the library's row decoder takes
// a count of 0 as a run of nothing and, at the end of the data (where it reads zeros), never
// leaves its loop. Such files are refused; the walk follows the library's reading of the header
// and rows.
bool HdrRunsProgress(const BYTE* d, size_t n) {
  size_t pos = 0;
  auto get8 = [&]() -> int { return pos < n ? d[pos++] : 0; };
  auto line = [&]() {
    std::string t;
    while (pos < n) {
      int c = get8();
      if (c == '\n') break;
      if (t.size() < 1023) t += static_cast<char>(c);
    }
    return t;
  };
  // Lines are C strings to the library: one starting with a NUL is empty and ends the header.
  line();  // the identifier
  while (pos < n) {
    std::string t = line();
    if (t.empty() || t[0] == '\0') break;
  }
  std::string size = line();
  if (size.compare(0, 3, "-Y ")) return true;  // not read by the library at all
  const char* p = size.c_str() + 3;
  char* end;
  long height = std::strtol(p, &end, 10);
  while (*end == ' ') ++end;
  if (std::strncmp(end, "+X ", 3)) return true;
  long width = std::strtol(end + 3, nullptr, 10);
  if (width < 8 || width >= 32768 || height > kMaxSide || width > kMaxSide) return true;  // flat rows
  for (long y = 0; y < height; ++y) {
    int c1 = get8(), c2 = get8(), len = get8();
    if (c1 != 2 || c2 != 2 || (len & 0x80)) return true;  // flat rows from here on
    len = len << 8 | get8();
    if (len != width) return true;  // refused by the library
    for (int k = 0; k < 4; ++k) {
      for (long x = 0; x < width;) {
        int count = get8();
        if (count == 0) return false;
        if (count > 128) {
          get8();
          count -= 128;
        } else {
          pos = n - pos > static_cast<size_t>(count) ? pos + count : n;
        }
        if (count > width - x) return true;  // refused by the library
        x += count;
      }
    }
  }
  return true;
}

void JfifDensity(const BYTE* d, size_t n, Density* dens) {
  JpegSegments(d, n, [&](int marker, const BYTE* p, size_t len) {
    if (marker != 0xE0 || len < 12 || std::memcmp(p, "JFIF\0", 5)) return true;
    LONG x = Be16(p + 8), y = Be16(p + 10);
    switch (p[7]) {
      case 1: dens->x = (x * 10000 + 127) / 254, dens->y = (y * 10000 + 127) / 254; break;  // per inch
      case 2: dens->x = x * 100, dens->y = y * 100; break;                                 // per cm
      default: dens->x = x, dens->y = y; break;                                            // ratio
    }
    return false;
  });
}

// ---- pixels ---------------------------------------------------------------------------------

struct Image {
  int w = 0, h = 0, comp = 0;
  size_t bytes = 0;  // the buffer's length
  std::unique_ptr<BYTE, void (*)(void*)> px{nullptr, tovix_stbi_free};
};

BYTE Over(int c, int a) { return OverBackground(c, a); }

// Reorients the image as EXIF orientation o asks (2 to 8).
bool Orient(Image* im, int o) {
  if (o < 2 || o > 8) return true;
  const int w = im->w, h = im->h, c = im->comp;
  const bool swap = o >= 5;
  const int ow = swap ? h : w, oh = swap ? w : h;
  BYTE* out = static_cast<BYTE*>(tovix_stbi_malloc(static_cast<size_t>(w) * h * c));
  if (!out) return false;
  const BYTE* in = im->px.get();
  for (int y = 0; y < oh; ++y) {
    for (int x = 0; x < ow; ++x) {
      int sx, sy;
      switch (o) {
        case 2: sx = w - 1 - x, sy = y; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sx = x, sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        default: sx = w - 1 - y, sy = x; break;  // 8
      }
      std::memcpy(out + (static_cast<size_t>(y) * ow + x) * c, in + (static_cast<size_t>(sy) * w + sx) * c, c);
    }
  }
  im->px.reset(out);
  im->w = ow, im->h = oh;
  im->bytes = static_cast<size_t>(w) * h * c;
  return true;
}

int Report(const StbProgress* p, int done, int total) {
  return p && p->update && p->update(p->context, done, total) ? kAborted : kOk;
}

// Colour of pixel i composed over the background, as 0xRRGGBB.
inline uint32_t Composed(const BYTE* s, int comp) {
  switch (comp) {
    case 1: return s[0] * 0x010101u;
    case 2: return Over(s[0], s[1]) * 0x010101u;
    case 3: return uint32_t(s[0]) << 16 | s[1] << 8 | s[2];
    default:
      if (s[3] == 255) return uint32_t(s[0]) << 16 | s[1] << 8 | s[2];
      return uint32_t(Over(s[0], s[3])) << 16 | Over(s[1], s[3]) << 8 | Over(s[2], s[3]);
  }
}

// Index of each pixel in the palette's composed colours, or false when one is not there.
bool MapToPalette(const Image& im, const Palette& pal, RGBQUAD table[256], BYTE* bits, DWORD stride) {
  std::unordered_map<uint32_t, BYTE> index;
  for (int i = pal.count - 1; i >= 0; --i) {
    const BYTE* e = pal.rgba[i];
    uint32_t rgb = e[3] == 255 ? uint32_t(e[0]) << 16 | e[1] << 8 | e[2]
                               : uint32_t(Over(e[0], e[3])) << 16 | Over(e[1], e[3]) << 8 | Over(e[2], e[3]);
    table[i] = RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
    index[rgb] = static_cast<BYTE>(i);  // the lowest index of a colour wins
  }
  uint32_t last = 0xFFFFFFFF;
  BYTE lastIndex = 0;
  for (int y = 0; y < im.h; ++y) {
    const BYTE* s = im.px.get() + static_cast<size_t>(y) * im.w * im.comp;
    BYTE* o = bits + static_cast<size_t>(im.h - 1 - y) * stride;
    for (int x = 0; x < im.w; ++x, s += im.comp) {
      uint32_t rgb = Composed(s, im.comp);
      if (rgb != last) {
        auto it = index.find(rgb);
        if (it == index.end()) return false;
        last = rgb, lastIndex = it->second;
      }
      o[x] = lastIndex;
    }
  }
  return true;
}

// Four pixels of red, green, blue (12 bytes, as three little-endian words) to blue, green, red:
// the bytes R0 G0 B0 R1 | G1 B1 R2 G2 | B2 R3 G3 B3 become B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
inline void SwapRedBlue4(uint32_t w[3]) {
  const uint32_t a = w[0], b = w[1], c = w[2];
  w[0] = ((a >> 16) & 0xFF) | (a & 0xFF00) | ((a & 0xFF) << 16) | (((b >> 8) & 0xFF) << 24);
  w[1] = (b & 0xFF) | ((a >> 24) << 8) | ((c & 0xFF) << 16) | (b & 0xFF000000u);
  w[2] = ((b >> 16) & 0xFF) | ((c >> 24) << 8) | (c & 0xFF0000) | (((c >> 8) & 0xFF) << 24);
}

// Converts the library's top-down rows (comp bytes a pixel, w * comp bytes a row) into the
// bottom-up DIB rows of depth bits (8: grey, 24: blue, green, red) and stride bytes, in the same
// buffer, which is lengthened first when the rows grow. Pixels with alpha are composed.
int ToDibRows(Image* im, int depth, DWORD stride, const StbProgress* progress) {
  const int w = im->w, h = im->h, c = im->comp;
  const size_t in = static_cast<size_t>(w) * c, out = stride, need = out * h;
  if (need > im->bytes) {
    BYTE* bigger = static_cast<BYTE*>(tovix_stbi_realloc(im->px.get(), need));
    if (!bigger) return kMemoryEmpty;
    im->px.release();
    im->px.reset(bigger);
    im->bytes = need;
  }
  BYTE* px = im->px.get();
  const size_t pad = out - static_cast<size_t>(w) * (depth / 8);
  // One row, from its place as decoded to its place as a top-down DIB row. Rows that shrink
  // are done from the first on, rows that grow from the last on, each from its far end, so no
  // byte is overwritten before it is read.
  auto convert = [&](int y, bool backwards) {
    const BYTE* s = px + static_cast<size_t>(y) * in;
    BYTE* o = px + static_cast<size_t>(y) * out;
    const int b = depth / 8;
    if (backwards) std::memset(o + static_cast<size_t>(w) * b, 0, pad);
    for (int i = 0; i < w; ++i) {
      const int x = backwards ? w - 1 - i : i;
      const BYTE* p = s + static_cast<size_t>(x) * c;
      BYTE* q = o + static_cast<size_t>(x) * b;
      if (c == 1) {
        q[0] = p[0];
      } else if (c == 2) {
        q[0] = Over(p[0], p[1]);
      } else {
        const int a = c == 4 ? p[3] : 255;
        const BYTE r = p[0], g = p[1], bl = p[2];
        if (a == 255) {
          q[0] = bl, q[1] = g, q[2] = r;
        } else {
          q[0] = Over(bl, a), q[1] = Over(g, a), q[2] = Over(r, a);
        }
      }
    }
    if (!backwards) std::memset(o + static_cast<size_t>(w) * (depth / 8), 0, pad);
  };
  if (c == 3 && out == in) {
    // The usual case: colour rows without padding, swapped end for end as they are converted.
    for (int y = 0; y < h / 2; ++y) {
      BYTE* a = px + static_cast<size_t>(y) * out;
      BYTE* z = px + static_cast<size_t>(h - 1 - y) * out;
      size_t i = 0;
      for (; i + 12 <= in; i += 12) {
        uint32_t wa[3], wz[3];
        std::memcpy(wa, a + i, 12);
        std::memcpy(wz, z + i, 12);
        SwapRedBlue4(wa);
        SwapRedBlue4(wz);
        std::memcpy(a + i, wz, 12);
        std::memcpy(z + i, wa, 12);
      }
      for (; i < in; i += 3) {
        const BYTE a0 = a[i], a1 = a[i + 1], a2 = a[i + 2];
        a[i] = z[i + 2], a[i + 1] = z[i + 1], a[i + 2] = z[i];
        z[i] = a2, z[i + 1] = a1, z[i + 2] = a0;
      }
      if ((y & 127) == 127 && Report(progress, h + 2 * y, 2 * h)) return kAborted;
    }
    if (h & 1) convert(h / 2, false);
    return kOk;
  }
  if (out <= in) {
    if (c != 1 || out != in)  // grey rows without padding are already what they become
      for (int y = 0; y < h; ++y) convert(y, false);
  } else {
    for (int y = h - 1; y >= 0; --y) convert(y, true);
  }
  if (Report(progress, h + h / 2, 2 * h)) return kAborted;
  for (int y = 0; y < h / 2; ++y) {
    BYTE* a = px + static_cast<size_t>(y) * out;
    std::swap_ranges(a, a + out, px + static_cast<size_t>(h - 1 - y) * out);
  }
  return kOk;
}

// The code of the library's last failure: its size limits and the memory are told apart from
// damaged data.
int Failure() {
  const char* why = stbi_failure_reason();
  if (why && !std::strcmp(why, "outofmem")) return kMemoryEmpty;
  if (why && !std::strcmp(why, "too large")) return kUnknownType;
  return kBrokenFile;
}

// What the library says of a file's size and channels, after the checks that keep its known
// faults away.
int Info(const BYTE* data, int n, StbFormat format, int* w, int* h, int* comp) {
  if (format == StbFormat::Jpeg) return JpegTurboInfo(data, static_cast<size_t>(n), w, h, comp);
  if (format == StbFormat::Webp) {
    *comp = 3;
    return WebpSize(data, static_cast<size_t>(n), w, h);
  }
  if (format == StbFormat::Hdr && !HdrRunsProgress(data, static_cast<size_t>(n))) return kBrokenFile;
  return tovix_stbi_info(data, n, static_cast<int>(format), w, h, comp) ? kOk : Failure();
}

int Decode(const BYTE* data, int n, StbFormat format, Image* im) {
  if (format == StbFormat::Jpeg) {
    JpegPixels j;
    if (int rc = JpegTurboDecode(data, static_cast<size_t>(n), JpegRows::Plain, &j)) return rc;
    im->px.reset(j.px);
    im->w = j.w, im->h = j.h, im->comp = j.comp;
    im->bytes = static_cast<size_t>(j.w) * j.h * j.comp;
    return kOk;
  }
  int w = 0, h = 0, comp = 0;
  if (int rc = Info(data, n, format, &w, &h, &comp)) return rc;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide || comp < 1 || comp > 4) return kUnknownType;
  // The rows of the 24-bit picture must fit the interface's signed 32-bit sizes, and what the
  // library holds meanwhile (up to 4 channels of 16 bits) a 64-bit size.
  if (!DibImageBytes(w, h, 24, kMaxPluginDibBytes)) return kUnknownType;
  void* px;
  if (format != StbFormat::Hdr && stbi_is_16_bit_from_memory(data, n)) {
    stbi_us* wide = stbi_load_16_from_memory(data, n, &w, &h, &comp, 0);
    px = wide;
    if (wide) {
      // To 8 bits by rounding (the library's own conversion drops the low byte).
      size_t count = static_cast<size_t>(w) * h * comp;
      BYTE* narrow = reinterpret_cast<BYTE*>(wide);
      for (size_t i = 0; i < count; ++i) narrow[i] = static_cast<BYTE>((wide[i] + 128u) / 257u);
    }
  } else {
    px = stbi_load_from_memory(data, n, &w, &h, &comp, 0);
  }
  if (!px) return Failure();
  im->px.reset(static_cast<BYTE*>(px));
  im->w = w, im->h = h, im->comp = comp;
  im->bytes = static_cast<size_t>(w) * h * comp;
  return kOk;
}
}  // namespace

const StbFormatInfo kStbFormats[] = {
    {StbFormat::Png, "*.png", "PNG (Portable Network Graphics)"},
    {StbFormat::Jpeg, "*.jpg;*.jpeg;*.jpe;*.jfif", "JPEG (baseline, progressive, arithmetic-coded, CMYK)"},
    {StbFormat::Gif, "*.gif", "GIF (first frame)"},
    {StbFormat::Tga, "*.tga;*.vda;*.icb;*.vst", "Targa"},
    {StbFormat::Psd, "*.psd", "Photoshop (composite picture)"},
    {StbFormat::Hdr, "*.hdr;*.rgbe", "Radiance HDR (tone-mapped)"},
    {StbFormat::Pic, "*.pic", "Softimage PIC"},
    {StbFormat::Webp, "*.webp", "WebP (lossy, lossless, alpha; first frame)"},
};
const int kStbFormatCount = sizeof kStbFormats / sizeof kStbFormats[0];

StbFormat StbFormatOf(const BYTE* d, size_t n) {
  if (!d) return StbFormat::None;
  if (Starts(d, n, "\x89PNG\r\n\x1a\n", 8)) return StbFormat::Png;
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return StbFormat::Jpeg;
  if (Starts(d, n, "GIF87a", 6) || Starts(d, n, "GIF89a", 6)) return StbFormat::Gif;
  // The library reads RGB files of 8 and 16 bits per channel.
  if (Starts(d, n, "8BPS", 4) && n >= 26 && Be16(d + 24) == 3 && (Be16(d + 22) == 8 || Be16(d + 22) == 16))
    return StbFormat::Psd;
  if (Starts(d, n, "#?RADIANCE\n", 11) || Starts(d, n, "#?RGBE\n", 7)) return StbFormat::Hdr;
  if (n >= 92 && Starts(d, n, "\x53\x80\xF6\x34", 4) && !std::memcmp(d + 88, "PICT", 4)) return StbFormat::Pic;
  if (IsWebp(d, n)) return StbFormat::Webp;
  if (LooksLikeTga(d, n)) return StbFormat::Tga;
  return StbFormat::None;
}

int StbPictureSize(const BYTE* data, size_t n, int* width, int* height) {
  const StbFormat format = StbFormatOf(data, n);
  if (format == StbFormat::None || n > INT_MAX) return kUnknownType;
  int comp = 0;
  return Info(data, static_cast<int>(n), format, width, height, &comp);
}

int JpegOrientation(const BYTE* d, size_t n) {
  int orientation = 1;
  JpegSegments(d, n, [&](int marker, const BYTE* p, size_t len) {
    if (marker != 0xE1 || len < 14 || std::memcmp(p, "Exif\0\0", 6)) return true;
    const BYTE* t = p + 6;
    const size_t tn = len - 6;
    bool le;
    if (!std::memcmp(t, "II*\0", 4)) le = true;
    else if (!std::memcmp(t, "MM\0*", 4)) le = false;
    else return false;
    auto u16 = [&](size_t at) { return le ? Le16(t + at) : Be16(t + at); };
    auto u32 = [&](size_t at) {
      return le ? uint32_t(t[at] | t[at + 1] << 8 | t[at + 2] << 16 | uint32_t(t[at + 3]) << 24) : Be32(t + at);
    };
    uint32_t ifd = u32(4);
    if (ifd > tn || tn - ifd < 2) return false;
    const int entries = u16(ifd);
    for (int i = 0; i < entries; ++i) {
      size_t e = ifd + 2 + 12 * static_cast<size_t>(i);
      if (e + 12 > tn) break;
      if (u16(e) == 0x0112 && u16(e + 2) == 3) {
        int v = u16(e + 8);
        if (v >= 1 && v <= 8) orientation = v;
        break;
      }
    }
    return false;
  });
  return orientation;
}

namespace {
// Rows a library wrote as the DIB's own (8 bits: grey) become the picture; px is taken over.
int AdoptDib(BYTE* rowsPx, int w, int height, int depth, const Density& dens, const StbProgress* progress,
             HGLOBAL* info, HGLOBAL* bits) {
  std::unique_ptr<BYTE, void (*)(void*)> px(rowsPx, tovix_stbi_free);
  if (Report(progress, height, 2 * height)) return kAborted;
  TGlobalBlock hi(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (depth == 8 ? 256 * sizeof(RGBQUAD) : 0)));
  if (!hi) return kMemoryEmpty;
  TGlobalLock<BYTE> pi(hi.get());
  if (!pi) return kMemoryError;
  BITMAPINFOHEADER h = DibHeader(w, height, depth);
  h.biXPelsPerMeter = dens.x;
  h.biYPelsPerMeter = dens.y;
  std::memcpy(pi.get(), &h, sizeof h);
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(pi.get() + sizeof h);
  if (depth == 8)
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  if (Report(progress, 2 * height, 2 * height)) return kAborted;
  HGLOBAL rows = AdoptRows(px.get(), h.biSizeImage);
  if (!rows) return kMemoryEmpty;
  px.release();
  pi.Unlock();
  *info = hi.Release();
  *bits = rows;
  return kOk;
}

// A JPEG picture that is not turned: the library writes the DIB's rows as they are.
int JpegToDib(const BYTE* data, size_t n, const StbProgress* progress, HGLOBAL* info, HGLOBAL* bits) {
  JpegPixels j;
  if (int rc = JpegTurboDecode(data, n, JpegRows::Dib, &j)) return rc;
  Density dens;
  JfifDensity(data, n, &dens);
  return AdoptDib(j.px, j.w, j.h, 8 * j.comp, dens, progress, info, bits);
}

// A GIF file whose first image covers its screen, every pixel one of its colours: giflib's
// indices through the palette as the general way maps them (the lowest index of a colour,
// the transparent one composed over white). kUnknownType when the file is not such a one: the
// general way decodes it then.
int GifToDib(const BYTE* data, size_t n, const StbProgress* progress, HGLOBAL* info, HGLOBAL* bits) {
  int w = 0, h = 0;
  std::vector<BYTE> idx;
  Palette pal;
  GifPalette(data, n, &pal);
  if (!pal.count || !GifFirstImageIndices(data, n, &w, &h, &idx)) return kUnknownType;
  if (Report(progress, h, 2 * h)) return kAborted;
  TGlobalBlock hi(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)));
  TGlobalBlock hb(GlobalAlloc(GHND, DibImageBytes(w, h, 8)));
  if (!hi || !hb) return kMemoryEmpty;
  TGlobalLock<BYTE> pi(hi.get()), pb(hb.get());
  if (!pi || !pb) return kMemoryError;
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(pi.get() + sizeof(BITMAPINFOHEADER));
  std::unordered_map<uint32_t, BYTE> lowest;
  BYTE remap[256] = {};
  for (int i = pal.count - 1; i >= 0; --i) {
    const BYTE* e = pal.rgba[i];
    uint32_t rgb = uint32_t(Over(e[0], e[3])) << 16 | Over(e[1], e[3]) << 8 | Over(e[2], e[3]);
    table[i] = RGBQUAD{static_cast<BYTE>(rgb), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb >> 16), 0};
    lowest[rgb] = static_cast<BYTE>(i);
  }
  for (int i = 0; i < pal.count; ++i) {
    const BYTE* e = pal.rgba[i];
    remap[i] = lowest[uint32_t(Over(e[0], e[3])) << 16 | Over(e[1], e[3]) << 8 | Over(e[2], e[3])];
  }
  const DWORD stride = static_cast<DWORD>(DibStride(w, 8));
  for (int y = 0; y < h; ++y) {
    const BYTE* s = idx.data() + static_cast<size_t>(y) * w;
    BYTE* o = pb.get() + static_cast<size_t>(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      if (s[x] >= pal.count) return kUnknownType;  // a colour the palette does not have
      o[x] = remap[s[x]];
    }
  }
  BITMAPINFOHEADER hd = DibHeader(w, h, 8);
  std::memcpy(pi.get(), &hd, sizeof hd);
  if (Report(progress, 2 * h, 2 * h)) return kAborted;
  pi.Unlock();
  pb.Unlock();
  *info = hi.Release();
  *bits = hb.Release();
  return kOk;
}

int WebpToDib(const BYTE* data, size_t n, const StbProgress* progress, HGLOBAL* info, HGLOBAL* bits) {
  int w = 0, h = 0;
  BYTE* px = nullptr;
  if (int rc = WebpDecode(data, n, &w, &h, &px)) return rc;
  return AdoptDib(px, w, h, 24, Density{}, progress, info, bits);
}
}  // namespace

int StbDecode(const BYTE* data, size_t n, const StbProgress* progress, HGLOBAL* info, HGLOBAL* bits) {
  if (!data || !info || !bits) return kUnknownType;
  const StbFormat format = StbFormatOf(data, n);
  if (format == StbFormat::None || n > INT_MAX) return kUnknownType;
  if (format == StbFormat::Jpeg && JpegOrientation(data, n) == 1) return JpegToDib(data, n, progress, info, bits);
  if (format == StbFormat::Webp) return WebpToDib(data, n, progress, info, bits);
  if (format == StbFormat::Gif) {
    const int rc = GifToDib(data, n, progress, info, bits);
    if (rc != kUnknownType) return rc;
  }

  Image im;
  if (int rc = Decode(data, static_cast<int>(n), format, &im)) return rc;
  // The decode counts as the first half of the work, the conversion as the second.
  if (Report(progress, im.h, 2 * im.h)) return kAborted;

  Density dens;
  Palette pal;
  switch (format) {
    case StbFormat::Png: PngFacts(data, n, &pal, &dens); break;
    case StbFormat::Gif: GifPalette(data, n, &pal); break;
    case StbFormat::Tga: TgaPalette(data, n, &pal); break;
    case StbFormat::Jpeg: {
      JfifDensity(data, n, &dens);
      int o = JpegOrientation(data, n);
      if (!Orient(&im, o)) return kMemoryEmpty;
      if (o >= 5) std::swap(dens.x, dens.y);
      break;
    }
    default: break;
  }

  const bool grey = im.comp <= 2;
  const int depth = pal.count || grey ? 8 : 24;
  DWORD stride = static_cast<DWORD>(DibStride(im.w, depth));
  // Indices into the palette go to a block of their own; the other forms are made in place.
  TGlobalBlock hi(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (depth == 8 ? 256 * sizeof(RGBQUAD) : 0)));
  TGlobalBlock hb(pal.count ? GlobalAlloc(GHND, DibImageBytes(im.w, im.h, depth)) : nullptr);
  if (!hi || (pal.count && !hb)) return kMemoryEmpty;
  TGlobalLock<BYTE> pi(hi.get()), pb(hb.get());
  if (!pi || (pal.count && !pb)) return kMemoryError;
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(pi.get() + sizeof(BITMAPINFOHEADER));

  const bool mapped = pal.count && MapToPalette(im, pal, table, pb.get(), stride);
  int outDepth = depth;
  if (pal.count && !mapped && !grey) {
    // A pixel outside the palette (a frame smaller than the screen, say): true colour after all.
    outDepth = 24;
    stride = static_cast<DWORD>(DibStride(im.w, 24));
  }
  BITMAPINFOHEADER h = DibHeader(im.w, im.h, outDepth);
  if (!mapped) {
    if (outDepth == 8)
      for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    // The decoded pixels become the rows block itself: converted and turned bottom-up in place.
    pb.Unlock();
    hb.Reset();
    if (int rc = ToDibRows(&im, outDepth, stride, progress)) return rc;
    HGLOBAL rows = AdoptRows(im.px.get(), h.biSizeImage);
    if (!rows) return kMemoryEmpty;
    im.px.release();
    hb.Reset(rows);
  }

  h.biXPelsPerMeter = dens.x;
  h.biYPelsPerMeter = dens.y;
  std::memcpy(pi.get(), &h, sizeof h);
  if (Report(progress, 2 * im.h, 2 * im.h)) return kAborted;
  pi.Unlock();
  pb.Unlock();
  *info = hi.Release();
  *bits = hb.Release();
  return kOk;
}

std::string StbPictureText(const BYTE* d, size_t n) {
  std::string text;
  auto line = [&](const char* key, size_t keyLen, const char* value, size_t valueLen) {
    if (!text.empty()) text += "\r\n";
    if (keyLen) text.append(key, keyLen).append(": ");
    // Stops at a NUL inside the value: the text is shown as a C string.
    text.append(value, strnlen(value, valueLen));
  };
  switch (StbFormatOf(d, n)) {
    case StbFormat::Png:
      PngChunks(d, n, [&](const BYTE* type, const BYTE* p, size_t len) {
        const char* s = reinterpret_cast<const char*>(p);
        const char* nul = static_cast<const char*>(std::memchr(s, 0, len));
        if (!nul) return true;
        size_t keyLen = static_cast<size_t>(nul - s);
        size_t rest = len - keyLen - 1;
        const char* after = nul + 1;
        bool compressed = false;
        if (!std::memcmp(type, "tEXt", 4)) {
        } else if (!std::memcmp(type, "zTXt", 4)) {
          if (rest < 1) return true;
          compressed = true, ++after, --rest;
        } else if (!std::memcmp(type, "iTXt", 4)) {
          if (rest < 2) return true;
          compressed = after[0] != 0;
          after += 2, rest -= 2;
          for (int skip = 0; skip < 2; ++skip) {  // language tag, translated keyword
            const char* z = static_cast<const char*>(std::memchr(after, 0, rest));
            if (!z) return true;
            rest -= static_cast<size_t>(z - after) + 1;
            after = z + 1;
          }
        } else {
          return true;
        }
        if (!compressed) {
          line(s, keyLen, after, rest);
        } else if (rest <= INT_MAX) {
          // Bounded, so a chunk that inflates without end cannot take the memory.
          std::vector<char> out(1 << 16);
          int got = stbi_zlib_decode_buffer(out.data(), static_cast<int>(out.size()), after, static_cast<int>(rest));
          if (got >= 0) line(s, keyLen, out.data(), static_cast<size_t>(got));
        }
        return true;
      });
      break;
    case StbFormat::Jpeg:
      JpegSegments(d, n, [&](int marker, const BYTE* p, size_t len) {
        if (marker == 0xFE) line(nullptr, 0, reinterpret_cast<const char*>(p), len);
        return true;
      });
      break;
    default: break;
  }
  return text;
}

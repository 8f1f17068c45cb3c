// The Windows Imaging Component import filter: one format record per decoder the system lists
// (those the program's own readers and the stb_image filter do not cover), files recognised by
// the decoders' own byte patterns, pictures decoded by the system.
//
// COM is initialised for the length of each call, single-threaded as the system's decoders
// expect, and left as it was: a thread already in COM (the program's OLE drag and drop) keeps
// its apartment, and no COM object outlives the call that made it.
#include <windows.h>
#include <wincodec.h>

#include <string>
#include <vector>

#include "DibLayout.h"
#include "GlobalMemory.h"
#include "PluginInput.h"
#include "tovixplg.h"
#include "WicFormats.h"

#define EXPORT extern "C" __declspec(dllexport)

namespace {
template <typename T>
class Com {
 public:
  Com() = default;
  ~Com() {
    if (p_) p_->Release();
  }
  Com(const Com&) = delete;
  Com& operator=(const Com&) = delete;
  T** operator&() { return &p_; }
  T* operator->() const { return p_; }
  T* get() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// COM on this thread for one call.
class ComScope {
 public:
  ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
  ~ComScope() {
    if (SUCCEEDED(hr_)) CoUninitialize();  // S_OK and S_FALSE both count once
  }
  // RPC_E_CHANGED_MODE: the thread is in another apartment already, where COM works as well.
  bool Usable() const { return SUCCEEDED(hr_) || hr_ == RPC_E_CHANGED_MODE; }

 private:
  HRESULT hr_;
};

struct Format {
  GUID container;
  std::string patterns;
  std::string description;
  std::vector<WicPattern> signatures;
};

std::vector<Format> gFormats;
bool gListed = false;

std::string Narrow(const std::wstring& w) {
  if (w.empty()) return {};
  int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string s(n > 0 ? n : 1, '\0');
  WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &s[0], n, nullptr, nullptr);
  s.resize(std::char_traits<char>::length(s.c_str()));
  return s;
}

// A text of the decoder info, asked for in the two-call form the interface uses.
template <typename Getter>
std::wstring Text(Getter get) {
  UINT n = 0;
  if (FAILED(get(0, nullptr, &n)) || n == 0) return {};
  std::wstring w(n, L'\0');
  if (FAILED(get(n, &w[0], &n))) return {};
  w.resize(wcslen(w.c_str()));
  return w;
}

bool MakeFactory(IWICImagingFactory** factory) {
  return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                    IID_IWICImagingFactory, reinterpret_cast<void**>(factory)));
}

// The system's decoders, read once (at the scan) and kept while the plug-in is loaded.
void ListFormats() {
  if (gListed) return;
  gListed = true;
  ComScope com;
  if (!com.Usable()) return;
  Com<IWICImagingFactory> factory;
  if (!MakeFactory(&factory)) return;
  Com<IEnumUnknown> components;
  if (FAILED(factory->CreateComponentEnumerator(WICDecoder, WICComponentEnumerateDefault, &components))) return;
  for (;;) {
    Com<IUnknown> item;
    ULONG got = 0;
    if (components->Next(1, &item, &got) != S_OK || !got) break;
    Com<IWICBitmapDecoderInfo> info;
    if (FAILED(item->QueryInterface(IID_IWICBitmapDecoderInfo, reinterpret_cast<void**>(&info)))) continue;
    IWICBitmapDecoderInfo* di = info.get();
    std::string ext = Narrow(Text([di](UINT n, WCHAR* b, UINT* a) { return di->GetFileExtensions(n, b, a); }));
    if (!WicOffered(ext)) continue;
    Format f;
    if (FAILED(di->GetContainerFormat(&f.container))) continue;
    f.patterns = WicFilePatterns(ext);
    f.description = Narrow(Text([di](UINT n, WCHAR* b, UINT* a) { return di->GetFriendlyName(n, b, a); }));
    if (f.description.empty()) f.description = f.patterns;
    UINT count = 0, bytes = 0;
    if (SUCCEEDED(di->GetPatterns(0, nullptr, &count, &bytes)) && count) {
      std::vector<BYTE> buffer(bytes);
      auto* p = reinterpret_cast<WICBitmapPattern*>(buffer.data());
      if (SUCCEEDED(di->GetPatterns(bytes, p, &count, &bytes))) {
        for (UINT i = 0; i < count; ++i) {
          WicPattern s;
          s.position = p[i].Position.QuadPart;
          s.bytes.assign(p[i].Pattern, p[i].Pattern + p[i].Length);
          s.mask.assign(p[i].Mask, p[i].Mask + p[i].Length);
          s.endOfStream = p[i].EndOfStream != FALSE;
          f.signatures.push_back(std::move(s));
        }
      }
    }
    if (!f.patterns.empty() && !f.signatures.empty()) gFormats.push_back(std::move(f));
  }
}

const Format* FormatOf(const BYTE* data, size_t n) {
  ListFormats();
  for (const Format& f : gFormats)
    for (const WicPattern& p : f.signatures)
      if (WicPatternMatches(p, data, n)) return &f;
  return nullptr;
}

int Decode(const PluginInput& in, HGLOBAL* info, HGLOBAL* bits, ProgressCallback cb, LONG_PTR lData) {
  const Format* format = FormatOf(in.Data(), in.Size());
  if (!format) return TOVIX_ERR_UNKNOWNTYPE;
  ComScope com;
  if (!com.Usable()) return TOVIX_ERR_INTERNAL;
  Com<IWICImagingFactory> factory;
  if (!MakeFactory(&factory)) return TOVIX_ERR_INTERNAL;
  Com<IWICStream> stream;
  if (FAILED(factory->CreateStream(&stream)) ||
      FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(in.Data()), static_cast<DWORD>(in.Size()))))
    return TOVIX_ERR_MEMORYEMPTY;
  Com<IWICBitmapDecoder> decoder;
  // Only the decoder of the format that was recognised.
  if (FAILED(factory->CreateDecoder(format->container, nullptr, &decoder)) ||
      FAILED(decoder->Initialize(stream.get(), WICDecodeMetadataCacheOnDemand)))
    return TOVIX_ERR_BROKENFILE;
  Com<IWICBitmapFrameDecode> frame;
  if (FAILED(decoder->GetFrame(0, &frame))) return TOVIX_ERR_BROKENFILE;
  UINT w = 0, h = 0;
  if (FAILED(frame->GetSize(&w, &h))) return TOVIX_ERR_BROKENFILE;
  double dpiX = 0, dpiY = 0;
  frame->GetResolution(&dpiX, &dpiY);

  // Indexed pictures keep their palette, grey ones get a grey ramp, the rest become true colour.
  WICPixelFormatGUID pf;
  if (FAILED(frame->GetPixelFormat(&pf))) return TOVIX_ERR_BROKENFILE;
  const int indexBits = pf == GUID_WICPixelFormat1bppIndexed   ? 1
                        : pf == GUID_WICPixelFormat2bppIndexed ? 2
                        : pf == GUID_WICPixelFormat4bppIndexed ? 4
                        : pf == GUID_WICPixelFormat8bppIndexed ? 8
                                                               : 0;
  const bool indexed = indexBits != 0;
  const bool grey = pf == GUID_WICPixelFormatBlackWhite || pf == GUID_WICPixelFormat2bppGray ||
                    pf == GUID_WICPixelFormat4bppGray || pf == GUID_WICPixelFormat8bppGray ||
                    pf == GUID_WICPixelFormat16bppGray;
  const int depth = indexed || grey ? 8 : 24;
  if (int rc = WicCheckSize(w, h, depth)) return rc;

  RGBQUAD table[256] = {};
  Com<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(&converter))) return TOVIX_ERR_MEMORYEMPTY;
  HRESULT hr;
  if (indexed) {
    Com<IWICPalette> palette;
    UINT count = 0;
    WICColor colours[256];
    if (FAILED(factory->CreatePalette(&palette)) || FAILED(frame->CopyPalette(palette.get())) ||
        FAILED(palette->GetColors(256, colours, &count)))
      return TOVIX_ERR_BROKENFILE;
    WicTableFromColours(colours, count, table);
    hr = S_OK;  // the frame's own indices are read and unpacked here
  } else if (grey) {
    for (int i = 0; i < 256; ++i) table[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat8bppGray, WICBitmapDitherTypeNone, nullptr, 0,
                               WICBitmapPaletteTypeCustom);
  } else {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0,
                               WICBitmapPaletteTypeCustom);
  }
  if (FAILED(hr)) return TOVIX_ERR_UNKNOWNTYPE;

  const DWORD stride = static_cast<DWORD>(DibStride(w, depth));
  BITMAPINFOHEADER bih = DibHeader(static_cast<LONG>(w), static_cast<LONG>(h), depth);
  TGlobalBlock hi(GlobalAlloc(GHND, sizeof(BITMAPINFOHEADER) + (depth == 8 ? sizeof table : 0)));
  TGlobalBlock hb(GlobalAlloc(GHND, bih.biSizeImage));
  TGlobalLock<BYTE> pi(hi.get()), pb(hb.get());
  int rc = pi && pb ? TOVIX_OK : TOVIX_ERR_MEMORYEMPTY;
  // The decoder's rows, top-down, a band at a time: 32-bit BGRA or 8-bit.
  const UINT band = 64;
  const UINT inStride = indexed ? (w * indexBits + 7) / 8 : depth == 8 ? w : w * 4;
  IWICBitmapSource* source = indexed ? static_cast<IWICBitmapSource*>(frame.get()) : converter.get();
  std::vector<BYTE> rows;
  if (rc == TOVIX_OK) {
    try {
      rows.resize(static_cast<size_t>(inStride) * band);
    } catch (...) {
      rc = TOVIX_ERR_MEMORYEMPTY;
    }
  }
  for (UINT y = 0; rc == TOVIX_OK && y < h; y += band) {
    const UINT n = h - y < band ? h - y : band;
    WICRect r{0, static_cast<INT>(y), static_cast<INT>(w), static_cast<INT>(n)};
    if (FAILED(source->CopyPixels(&r, inStride, inStride * n, rows.data()))) {
      rc = TOVIX_ERR_BROKENFILE;
      break;
    }
    for (UINT i = 0; i < n; ++i) {
      BYTE* out = pb.get() + static_cast<size_t>(h - 1 - (y + i)) * stride;
      const BYTE* in = rows.data() + static_cast<size_t>(i) * inStride;
      if (indexed)
        WicUnpackIndices(in, indexBits, w, out);
      else if (depth == 8)
        CopyMemory(out, in, w);
      else
        WicRowFromBgra(in, out, w);
    }
    if (cb && cb(static_cast<int>(y + n), static_cast<int>(h), lData)) rc = TOVIX_ERR_ABORTED;
  }
  if (rc != TOVIX_OK) return rc;
  // Dots per inch to pixels per metre.
  bih.biXPelsPerMeter = dpiX > 0 && dpiX < 1e6 ? static_cast<LONG>(dpiX / 0.0254 + 0.5) : 0;
  bih.biYPelsPerMeter = dpiY > 0 && dpiY < 1e6 ? static_cast<LONG>(dpiY / 0.0254 + 0.5) : 0;
  CopyMemory(pi.get(), &bih, sizeof bih);
  if (depth == 8) CopyMemory(pi.get() + sizeof bih, table, sizeof table);
  pi.Unlock();
  pb.Unlock();
  *info = hi.Release();
  *bits = hb.Release();
  return TOVIX_OK;
}
}  // namespace

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  if (index == 0) return PluginInfoText(TOVIX_KIND_IMPORT, out, outlen);
  if (index == 1) return PluginInfoText("Windows Imaging Component import filter", out, outlen);
  ListFormats();
  size_t k = static_cast<size_t>(index - 2) / 2;
  if (index < 2 || k >= gFormats.size()) return 0;
  return PluginInfoText(index % 2 ? gFormats[k].description.c_str() : gFormats[k].patterns.c_str(), out, outlen);
}

EXPORT int WINAPI IsSupported(LPCSTR, void* data) {
  return data && FormatOf(static_cast<const BYTE*>(data), TOVIX_LOOK_BYTES) != nullptr;
}

EXPORT int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                             ProgressCallback cb, LONG_PTR lData) {
  if (!info || !bits) return TOVIX_ERR_INTERNAL;
  PluginInput in(buf, len, flag);
  if (in.Error()) return in.Error();
  return Decode(in, info, bits, cb, lData);
}

// The data a plug-in entry point is given: a file from an offset (flag bit 0 clear) or an image
// in memory (bit 0 set). Shared by the plug-ins we ship. Windows only.
#pragma once

#include <windows.h>

#include <memory>
#include <new>

#include "GlobalMemory.h"
#include "tovixplg.h"

class PluginInput {
 public:
  // Files larger than this are not read (the decoders take int sizes).
  static constexpr LONGLONG kMaxBytes = 0x7FFFFFFF;

  // Reads or views the data; Error() tells whether that worked.
  PluginInput(LPCSTR buf, LONG len, UINT flag) {
    if (!buf) {
      error_ = TOVIX_ERR_READERROR;
    } else if (flag & TOVIX_FROM_MEMORY) {
      data_ = reinterpret_cast<const BYTE*>(buf);
      size_ = len > 0 ? static_cast<size_t>(len) : 0;
    } else {
      error_ = ReadFrom(buf, len > 0 ? len : 0);
    }
  }
  int Error() const { return error_; }
  const BYTE* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  int ReadFrom(LPCSTR path, LONG offset) {
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (f == INVALID_HANDLE_VALUE) return TOVIX_ERR_READERROR;
    int rc = TOVIX_OK;
    LARGE_INTEGER size;
    LARGE_INTEGER at;
    at.QuadPart = offset;
    if (!GetFileSizeEx(f, &size) || size.QuadPart < offset || !SetFilePointerEx(f, at, nullptr, FILE_BEGIN)) {
      rc = TOVIX_ERR_READERROR;
    } else if (size.QuadPart - offset > kMaxBytes) {
      rc = TOVIX_ERR_UNKNOWNTYPE;
    } else {
      const size_t bytes = static_cast<size_t>(size.QuadPart - offset);
      // Not zeroed first: every byte kept is read from the file.
      copy_.reset(new (std::nothrow) BYTE[bytes ? bytes : 1]);
      if (!copy_) rc = TOVIX_ERR_MEMORYEMPTY;
      size_t done = 0;
      while (rc == TOVIX_OK && done < bytes) {
        DWORD want = static_cast<DWORD>(bytes - done > (1u << 24) ? (1u << 24) : bytes - done);
        DWORD got = 0;
        if (!ReadFile(f, copy_.get() + done, want, &got, nullptr)) rc = TOVIX_ERR_READERROR;
        else if (got == 0) break;  // shorter than it said: what is there is decoded
        done += got;
      }
      data_ = copy_.get();
      size_ = done;
    }
    CloseHandle(f);
    return rc;
  }

  std::unique_ptr<BYTE[]> copy_;
  const BYTE* data_ = nullptr;
  size_t size_ = 0;
  int error_ = TOVIX_OK;
};

// Copies text to a new block for GetPictureInfo; null for an empty text.
inline HGLOBAL PluginTextBlock(const char* text, size_t n) {
  if (!n) return nullptr;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n + 1);
  if (TGlobalLock<char> p(h); p) {
    CopyMemory(p.get(), text, n);
    p.get()[n] = 0;
  }
  return h;
}

// Copies text into a GetPluginInfo buffer; its length, or 0 when there is nothing to give.
inline int PluginInfoText(const char* text, LPSTR out, int outlen) {
  if (!text || !out || outlen <= 0) return 0;
  lstrcpynA(out, text, outlen);
  return lstrlenA(out);
}

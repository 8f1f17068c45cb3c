/* The test plug-in: an import filter for a small text format that says what picture to make
 * and how to misbehave. Built in several variants (see CMakeLists.txt).
 *
 * A file of the format starts with "TPLG" and holds lines "key value":
 *   w, h, bits          the picture's size and depth (1, 4, 8, 24; any number is passed on)
 *   xppm, yppm          pixels per metre in the header
 *   sizezero 1          biSizeImage 0 in the header
 *   infobytes, bitsbytes  sizes of the blocks handed back (a header that lies)
 *   error N             GetPicture returns N
 *   fault 1             GetPicture writes through a null pointer (after a progress call)
 *   infofault 1, supfault 1  the same in GetPictureInfo, in IsSupported
 *   crtfault N          GetPicture hands the C library's memset a bad pointer (N bytes at 16)
 *   recurse 1           GetPicture recurses until the stack runs out
 *   bisize, clrused     biSize and biClrUsed of the header handed back (a header that lies)
 *   slow MS             sleeps MS after each row (progress is reported per row)
 *   text T              GetPictureInfo delivers T as the picture's text
 * A bitmap file with "TP" in its first reserved field is taken too and read as a 3 x 2 picture,
 * so that a file both this plug-in and the program's own reader accept can be told apart.
 *
 * The pixels: 24 bits: (x*37 + y*11, x*5 + y*71, x*13 + y*29 + 50) as red, green, blue, each
 * mod 256, y counted from the top; up to 8 bits: index (x + 2y) mod 2^bits, colour i of the table
 * (i*7, 255 - i, i*3) mod 256. */
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovixplg.h"

#define EXPORT __declspec(dllexport)

typedef struct {
  long w, h, bits, xppm, yppm, sizezero, error, slow, fault, infofault, supfault, clrused, crtfault, recurse;
  long long bisize; /* -1: honest */
  long long infobytes, bitsbytes; /* -1: honest */
  char text[256];
} Spec;

static int ReadSpec(const char* data, size_t n, Spec* s) {
  memset(s, 0, sizeof *s);
  s->w = 4, s->h = 3, s->bits = 24, s->infobytes = -1, s->bitsbytes = -1, s->bisize = -1;
  if (n >= 8 && data[0] == 'B' && data[1] == 'M' && data[6] == 'T' && data[7] == 'P') {
    s->w = 3, s->h = 2;
    return 1;
  }
  if (n < 4 || memcmp(data, "TPLG", 4) != 0) return 0;
  char buf[4097];
  if (n > 4096) n = 4096;
  memcpy(buf, data, n);
  buf[n] = 0;
  for (char* line = strtok(buf, "\r\n"); line; line = strtok(NULL, "\r\n")) {
    char key[32];
    int used = 0;
    if (sscanf(line, "%31s %n", key, &used) < 1) continue;
    const char* v = line + used;
    if (!strcmp(key, "text")) {
      strncpy(s->text, v, sizeof s->text - 1);
      continue;
    }
    long long x = atoll(v);
    if (!strcmp(key, "w")) s->w = (long)x;
    else if (!strcmp(key, "h")) s->h = (long)x;
    else if (!strcmp(key, "bits")) s->bits = (long)x;
    else if (!strcmp(key, "xppm")) s->xppm = (long)x;
    else if (!strcmp(key, "yppm")) s->yppm = (long)x;
    else if (!strcmp(key, "sizezero")) s->sizezero = (long)x;
    else if (!strcmp(key, "error")) s->error = (long)x;
    else if (!strcmp(key, "slow")) s->slow = (long)x;
    else if (!strcmp(key, "fault")) s->fault = (long)x;
    else if (!strcmp(key, "infofault")) s->infofault = (long)x;
    else if (!strcmp(key, "supfault")) s->supfault = (long)x;
    else if (!strcmp(key, "crtfault")) s->crtfault = (long)x;
    else if (!strcmp(key, "recurse")) s->recurse = (long)x;
    else if (!strcmp(key, "clrused")) s->clrused = (long)x;
    else if (!strcmp(key, "bisize")) s->bisize = x;
    else if (!strcmp(key, "infobytes")) s->infobytes = x;
    else if (!strcmp(key, "bitsbytes")) s->bitsbytes = x;
  }
  return 1;
}

/* The data of buf/len/flag: a copy of up to 4096 bytes. */
__attribute__((unused)) static size_t Fetch(LPCSTR buf, LONG len, UINT flag, char* out) {
  if (flag & 1) {
    size_t n = len > 4096 ? 4096 : (size_t)(len > 0 ? len : 0);
    memcpy(out, buf, n);
    return n;
  }
  FILE* f = fopen(buf, "rb");
  if (!f) return 0;
  size_t n = 0;
  if (fseek(f, len, SEEK_SET) == 0) n = fread(out, 1, 4096, f);
  fclose(f);
  return n;
}

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  static const char* texts[] = {
    TP_TAG, "Tovix test plug-in",
    "*.tpa", "Test picture A",
#ifndef TP_ONE_FORMAT
    "*.tpb;*.tpbb", "Test picture B",
    "*.tpc", "Test picture C",
#endif
  };
  if (index < 0 || index >= (int)(sizeof texts / sizeof texts[0]) || outlen <= 0) return 0;
  lstrcpynA(out, texts[index], outlen);
  return lstrlenA(out);
}

#ifdef TP_IS_SUPPORTED
EXPORT int WINAPI IsSupported(LPCSTR name, void* data) {
  Spec s;
  (void)name;
  int mine = ReadSpec((const char*)data, TOVIX_LOOK_BYTES, &s);
  if (mine && s.supfault) *(volatile int*)(INT_PTR)(s.supfault - 1) = 1;
  return mine;
}
#endif

#ifdef TP_PICTURE_INFO
EXPORT int WINAPI GetPictureInfo(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec) {
  char data[4096];
  Spec s;
  if (!ReadSpec(data, Fetch(buf, len, flag, data), &s)) return TOVIX_ERR_UNKNOWNTYPE;
  if (s.infofault) *(volatile int*)(INT_PTR)(s.infofault - 1) = 1;
  rec->hText = NULL;
  if (s.text[0]) {
    size_t n = strlen(s.text) + 1;
    rec->hText = GlobalAlloc(GMEM_MOVEABLE, n);
    if (!rec->hText) return TOVIX_ERR_MEMORYEMPTY;
    memcpy(GlobalLock(rec->hText), s.text, n);
    GlobalUnlock(rec->hText);
  }
  return TOVIX_OK;
}
#endif

/* Some variants leave out every caller of these. */
#define MAYBE_UNUSED __attribute__((unused))

static BYTE Pixel(int bits, long x, long y) { return (BYTE)((x + 2 * y) % (1L << bits)); }

/* Never returns: each call takes another kilobyte of stack. */
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
MAYBE_UNUSED static int Deeper(volatile int n) {
  volatile char room[1024];
  room[n & 1023] = (char)n;
  return Deeper(n + 1) + room[0];
}
#pragma GCC diagnostic pop

MAYBE_UNUSED static int Decode(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                  ProgressCallback cb, LONG_PTR lData) {
  char data[4096];
  Spec s;
  if (!ReadSpec(data, Fetch(buf, len, flag, data), &s)) return TOVIX_ERR_UNKNOWNTYPE;
  if (s.error) return (int)s.error;
  if (s.fault) {
    if (cb) cb(0, 1, lData);
    *(volatile int*)(INT_PTR)(s.fault - 1) = 1;
  }
  if (s.recurse) return Deeper(0);
  if (s.crtfault) {
    /* The fault happens inside the C library, not in this plug-in's code. */
    void* (*volatile set)(void*, int, size_t) = memset;
    set((void*)(INT_PTR)16, 0, (size_t)s.crtfault);
  }
  int depth = (int)s.bits;
  int table = depth >= 1 && depth <= 8 ? 1 << depth : 0;
  /* Unsigned: a lying size may wrap, and then the honest block sizes are not handed back. */
  unsigned long long stride = ((unsigned long long)depth * (s.w > 0 ? s.w : 0) + 31) / 32 * 4;
  unsigned long long rows = stride * (unsigned long long)(s.h > 0 ? s.h : 0);
  long long ib = s.infobytes >= 0 ? s.infobytes : 40 + 4LL * table;
  long long bb = s.bitsbytes >= 0 ? s.bitsbytes : rows > (1ULL << 40) ? (1LL << 40) : (long long)rows;
  if (ib > (64 << 20) || bb > (256 << 20)) return TOVIX_ERR_MEMORYEMPTY;
  HGLOBAL hi = GlobalAlloc(GHND, (SIZE_T)(ib > 40 ? ib : 40));
  HGLOBAL hb = GlobalAlloc(GHND, (SIZE_T)(bb ? bb : 1));
  if (!hi || !hb) {
    if (hi) GlobalFree(hi);
    if (hb) GlobalFree(hb);
    return TOVIX_ERR_MEMORYEMPTY;
  }
  BYTE* pi = (BYTE*)GlobalLock(hi);
  BITMAPINFOHEADER h = {s.bisize >= 0 ? (DWORD)s.bisize : 40, s.w, s.h, 1, (WORD)depth, BI_RGB,
                        s.sizezero ? 0 : (DWORD)rows, s.xppm, s.yppm, (DWORD)s.clrused, 0};
  memcpy(pi, &h, sizeof h);
  for (int i = 0; i < table && 40 + 4LL * i + 4 <= ib; ++i) {
    RGBQUAD q = {(BYTE)(i * 3), (BYTE)(255 - i), (BYTE)(i * 7), 0};
    memcpy(pi + 40 + 4 * i, &q, 4);
  }
  GlobalUnlock(hi);
  BYTE* pb = (BYTE*)GlobalLock(hb);
  for (long y = 0; y < s.h && (unsigned long long)(y + 1) * stride <= (unsigned long long)bb; ++y) {
    BYTE* row = pb + (s.h - 1 - y) * stride; /* bottom-up */
    for (long x = 0; x < s.w; ++x) {
      if (depth == 24) {
        row[3 * x + 2] = (BYTE)(x * 37 + y * 11);
        row[3 * x + 1] = (BYTE)(x * 5 + y * 71);
        row[3 * x] = (BYTE)(x * 13 + y * 29 + 50);
      } else if (depth == 8) {
        row[x] = Pixel(8, x, y);
      } else if (depth == 4) {
        row[x / 2] |= (BYTE)(Pixel(4, x, y) << ((x & 1) ? 0 : 4));
      } else if (depth == 1) {
        row[x / 8] |= (BYTE)(Pixel(1, x, y) << (7 - x % 8));
      }
    }
    if (s.slow) Sleep((DWORD)s.slow);
    if (cb && cb((int)(y + 1), (int)s.h, lData)) {
      GlobalUnlock(hb);
      GlobalFree(hi);
      GlobalFree(hb);
      return TOVIX_ERR_ABORTED;
    }
  }
  GlobalUnlock(hb);
  *info = hi;
  *bits = hb;
  return TOVIX_OK;
}

#ifdef TP_GET_PICTURE
EXPORT int WINAPI GetPicture(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                             ProgressCallback cb, LONG_PTR lData) {
  return Decode(buf, len, flag, info, bits, cb, lData);
}
#endif

#ifdef TP_PREVIEW
EXPORT int WINAPI GetPreview(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                             ProgressCallback cb, LONG_PTR lData) {
  return Decode(buf, len, flag, info, bits, cb, lData);
}
#endif


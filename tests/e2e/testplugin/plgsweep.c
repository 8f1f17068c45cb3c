/* Hands many files to one plug-in in one process, the way the program calls it, for the
 * bad-input sweep:
 *   plgsweep PLUGIN LIST SECONDS
 * LIST names one file a line. Per file: IsSupported on its first 2048 bytes (zero-filled), then
 * for an import filter GetPictureInfo and GetPicture from the file, for an archive extractor
 * GetArchiveInfo and GetFile of every member listed. One line per file on standard output:
 *   file<TAB>NAME<TAB>picture<TAB>W x H x BITS<TAB>MS      a picture whose blocks hold what it says
 *   file<TAB>NAME<TAB>members<TAB>N/GOT<TAB>MS             a listing of N members, GOT of them unpacked
 *   file<TAB>NAME<TAB>error<TAB>CODE<TAB>MS                an error code (unsupported: 2)
 *   file<TAB>NAME<TAB>bad<TAB>WHAT<TAB>MS                  a result that breaks the interface's rules
 * A file that takes longer than SECONDS gives "hang", an exception inside the plug-in "crash"
 * with its code; both end the process (exit code 3), and the caller goes on from the next file. */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovixplg.h"

static char current[MAX_PATH + 1];
static LARGE_INTEGER started, frequency;
static volatile LONG busy;
static HANDLE done;

static long Elapsed(void) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return (long)((now.QuadPart - started.QuadPart) * 1000 / frequency.QuadPart);
}

static LONG WINAPI Crash(EXCEPTION_POINTERS* e) {
  printf("file\t%s\tcrash\t%08lx\t%ld\n", current, (unsigned long)e->ExceptionRecord->ExceptionCode, Elapsed());
  fflush(stdout);
  TerminateProcess(GetCurrentProcess(), 3);
  return EXCEPTION_EXECUTE_HANDLER;
}

static DWORD WINAPI Watchdog(LPVOID seconds) {
  for (;;) {
    if (WaitForSingleObject(done, (DWORD)(UINT_PTR)seconds * 1000) == WAIT_TIMEOUT && busy) {
      printf("file\t%s\thang\t-\t%ld\n", current, Elapsed());
      fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 3);
    }
  }
  return 0;
}

static int WINAPI Progress(int d, int total, LONG_PTR data) {
  (void)d, (void)total, (void)data;
  return 0;
}

/* Whether a picture's blocks hold what its header says. */
static const char* CheckPicture(HGLOBAL info, HGLOBAL bits, long* w, long* h, int* depth) {
  if (!info || !bits) return "no block";
  const BITMAPINFOHEADER* bih = (const BITMAPINFOHEADER*)GlobalLock(info);
  if (!bih) return "info not lockable";
  const char* wrong = NULL;
  *w = bih->biWidth, *h = bih->biHeight, *depth = bih->biBitCount;
  SIZE_T table = bih->biBitCount <= 8 ? (SIZE_T)4 << bih->biBitCount : 0;
  if (GlobalSize(info) < sizeof *bih + (bih->biClrUsed ? bih->biClrUsed * 4 : table)) wrong = "info smaller than its table";
  long long stride = (((long long)bih->biWidth * bih->biBitCount + 31) / 32) * 4;
  long long height = bih->biHeight < 0 ? -(long long)bih->biHeight : bih->biHeight;
  if (!wrong && (bih->biWidth < 1 || height < 1)) wrong = "no pixels";
  if (!wrong && (long long)GlobalSize(bits) < stride * height) wrong = "rows block smaller than its rows";
  GlobalUnlock(info);
  return wrong;
}

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 4) return 2;
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX);
  HMODULE lib = LoadLibraryA(argv[1]);
  if (!lib) return 2;
  IsSupportedProc supported = (IsSupportedProc)(void*)GetProcAddress(lib, "IsSupported");
  GetPictureInfoProc pictureInfo = (GetPictureInfoProc)(void*)GetProcAddress(lib, "GetPictureInfo");
  GetPictureProc picture = (GetPictureProc)(void*)GetProcAddress(lib, "GetPicture");
  GetArchiveInfoProc list = (GetArchiveInfoProc)(void*)GetProcAddress(lib, "GetArchiveInfo");
  GetFileProc get = (GetFileProc)(void*)GetProcAddress(lib, "GetFile");
  if (!supported || !(picture || (list && get))) return 2;
  FILE* names = fopen(argv[2], "r");
  if (!names) return 2;
  QueryPerformanceFrequency(&frequency);
  done = CreateEventA(NULL, FALSE, FALSE, NULL);
  SetUnhandledExceptionFilter(Crash);
  CreateThread(NULL, 0, Watchdog, (LPVOID)(UINT_PTR)atoi(argv[3]), 0, NULL);

  char line[MAX_PATH + 2];
  while (fgets(line, sizeof line, names)) {
    line[strcspn(line, "\r\n")] = 0;
    if (!line[0]) continue;
    strcpy(current, line);
    QueryPerformanceCounter(&started);
    InterlockedExchange(&busy, 1);
    SetEvent(done);  /* the watchdog's wait starts again */
    char look[TOVIX_LOOK_BYTES] = {0};
    FILE* in = fopen(line, "rb");
    if (in) {
      fread(look, 1, sizeof look, in);
      fclose(in);
    }
    char result[64] = "";
    const char* kind = "error";
    if (!supported(line, look)) {
      sprintf(result, "%d", TOVIX_ERR_UNKNOWNTYPE);
    } else if (picture) {
      PluginPictureInfo rec;
      memset(&rec, 0, sizeof rec);
      if (pictureInfo && pictureInfo(line, 0, TOVIX_FROM_FILE, &rec) == 0 && rec.hText) GlobalFree(rec.hText);
      HGLOBAL info = NULL, bits = NULL;
      int rc = picture(line, 0, TOVIX_FROM_FILE, &info, &bits, Progress, 7);
      if (rc) {
        sprintf(result, "%d", rc);
        if (info || bits) kind = "bad", strcpy(result, "blocks handed back with a failure");
      } else {
        long w = 0, h = 0;
        int depth = 0;
        const char* wrong = CheckPicture(info, bits, &w, &h, &depth);
        kind = wrong ? "bad" : "picture";
        if (wrong) strcpy(result, wrong);
        else sprintf(result, "%ldx%ldx%d", w, h < 0 ? -h : h, depth);
      }
      if (info) GlobalFree(info);
      if (bits) GlobalFree(bits);
    } else {
      HGLOBAL h = NULL;
      int rc = list(line, 0, TOVIX_FROM_FILE, &h);
      if (rc || !h) {
        sprintf(result, "%d", rc);
        if (h) kind = "bad", strcpy(result, "list handed back with a failure");
        else if (!rc) kind = "bad", strcpy(result, "no list with success");
      } else {
        const ArchiveEntry* e = (const ArchiveEntry*)GlobalLock(h);
        SIZE_T room = GlobalSize(h) / sizeof *e;
        int n = 0, got = 0;
        while (e && (SIZE_T)n < room && e[n].method[0]) ++n;
        if ((SIZE_T)n >= room) kind = "bad", strcpy(result, "list without its end record");
        for (int i = n; i-- > 0;) {  /* the last first, as opening every member does */
          HGLOBAL data = NULL;
          if (get(line, (LONG)e[i].position, &data, TOVIX_GETFILE_FILE, Progress, 7) == 0 && data) ++got;
          if (data) GlobalFree(data);
        }
        if (e) GlobalUnlock(h);
        GlobalFree(h);
        if (!strcmp(kind, "error")) kind = "members", sprintf(result, "%d/%d", n, got);
      }
    }
    InterlockedExchange(&busy, 0);
    printf("file\t%s\t%s\t%s\t%ld\n", line, kind, result, Elapsed());
    fflush(stdout);
  }
  fclose(names);
  return 0;
}

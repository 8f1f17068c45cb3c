/* Calls an archive extractor's entry points the way the program does and prints what they say:
 *   arcprobe PLUGIN list ARCHIVE
 *       GetArchiveInfo on the file: "entry<TAB>method<TAB>position<TAB>size<TAB>path<TAB>name" per
 *       record, then "result<TAB>code".
 *   arcprobe PLUGIN get ARCHIVE MEMBER OUT [memory] [cancel]
 *       GetFileInfo, then GetFile, on the file (flags 384, 256) or, with "memory", on the whole
 *       archive read into memory (385, 257, the image handed over from the member's header on);
 *       the bytes go to OUT. "info<TAB>code<TAB>method<TAB>size", then
 *       "result<TAB>code<TAB>bytes<TAB>progress calls<TAB>last done<TAB>last total". With "cancel"
 *       the progress callback asks to stop at its first call.
 *   arcprobe PLUGIN all ARCHIVE
 *       Lists the archive and writes every member's bytes to standard output in turn, as
 *       "unzip -p" does (the benchmark); exit code 1 when one fails.
 *   arcprobe PLUGIN back ARCHIVE
 *       As all, the last member first, in the order the program opens every member.
 * Exit code 2 when the library or an entry point is missing. */
#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovixplg.h"

static int calls, lastDone, lastTotal, cancelAt;

static int WINAPI Progress(int done, int total, LONG_PTR data) {
  (void)data;
  ++calls;
  lastDone = done;
  lastTotal = total;
  return cancelAt && calls >= cancelAt;
}

static char* ReadAll(const char* path, LONG* size) {
  FILE* f = fopen(path, "rb");
  if (!f) return NULL;
  fseek(f, 0, SEEK_END);
  long n = ftell(f);
  fseek(f, 0, SEEK_SET);
  char* p = (char*)malloc(n > 0 ? (size_t)n : 1);
  if (p && fread(p, 1, (size_t)n, f) != (size_t)n) {
    free(p);
    p = NULL;
  }
  fclose(f);
  *size = (LONG)n;
  return p;
}

static int Write(FILE* out, HGLOBAL h) {
  SIZE_T n = GlobalSize(h);
  const char* p = n ? (const char*)GlobalLock(h) : "";
  if (!p) return 0;
  fwrite(p, 1, n, out);
  if (n) GlobalUnlock(h);
  return (int)n;
}

int main(int argc, char** argv) {
  _setmode(_fileno(stdout), _O_BINARY);
  if (argc < 4) return 2;
  HMODULE lib = LoadLibraryA(argv[1]);
  if (!lib) return 2;
  GetArchiveInfoProc list = (GetArchiveInfoProc)(void*)GetProcAddress(lib, "GetArchiveInfo");
  GetFileInfoProc info = (GetFileInfoProc)(void*)GetProcAddress(lib, "GetFileInfo");
  GetFileProc get = (GetFileProc)(void*)GetProcAddress(lib, "GetFile");
  if (!list || !info || !get) return 2;
  const char* archive = argv[3];

  if (!strcmp(argv[2], "list") || !strcmp(argv[2], "all") || !strcmp(argv[2], "back")) {
    const int back = !strcmp(argv[2], "back");
    const int all = back || !strcmp(argv[2], "all");
    HGLOBAL h = NULL;
    int rc = list(archive, 0, TOVIX_FROM_FILE, &h);
    int failed = rc != 0;
    if (h) {
      const ArchiveEntry* first = (const ArchiveEntry*)GlobalLock(h);
      int n = 0;
      while (first && first[n].method[0]) ++n;
      for (int i = 0; i < n; ++i) {
        const ArchiveEntry* e = first + (back ? n - 1 - i : i);
        if (!all) {
          printf("entry\t%s\t%lu\t%lu\t%s\t%s\n", e->method, (unsigned long)e->position, (unsigned long)e->size,
                 e->path, e->filename);
          continue;
        }
        HGLOBAL data = NULL;
        if (get(archive, (LONG)e->position, &data, TOVIX_GETFILE_FILE, NULL, 0) || !data) {
          failed = 1;
          continue;
        }
        Write(stdout, data);
        GlobalFree(data);
      }
      GlobalUnlock(h);
      GlobalFree(h);
    }
    if (!all) printf("result\t%d\n", rc);
    return all ? failed : 0;
  }

  if (!strcmp(argv[2], "get") && argc >= 6) {
    int memory = 0;
    for (int i = 6; i < argc; ++i) {
      if (!strcmp(argv[i], "memory")) memory = 1;
      if (!strcmp(argv[i], "cancel")) cancelAt = 1;
    }
    LONG size = 0;
    char* image = memory ? ReadAll(archive, &size) : NULL;
    if (memory && !image) return 2;
    ArchiveEntry rec;
    memset(&rec, 0xEE, sizeof rec);
    int rc = memory ? info(image, size, argv[4], TOVIX_FILEINFO_MEMORY, &rec)
                    : info(archive, 0, argv[4], TOVIX_FILEINFO_FILE, &rec);
    printf("info\t%d\t%.5s\t%lu\n", rc, rec.method[0] ? rec.method : "", (unsigned long)rec.size);
    if (rc || !rec.method[0]) return 0;
    HGLOBAL data = NULL;
    if (memory) {
      if (rec.position > (DWORD)size) return 2;
      rc = get(image + rec.position, size - (LONG)rec.position, &data, TOVIX_GETFILE_MEMORY, Progress, 7);
    } else {
      rc = get(archive, (LONG)rec.position, &data, TOVIX_GETFILE_FILE, Progress, 7);
    }
    int n = rc && data ? -2 : -1; /* -2: a block handed back with a failure */
    if (rc == 0 && data) {
      FILE* out = fopen(argv[5], "wb");
      if (!out) return 2;
      n = Write(out, data);
      fclose(out);
      GlobalFree(data);
    }
    printf("result\t%d\t%d\t%d\t%d\t%d\n", rc, n, calls, lastDone, lastTotal);
    free(image);
    return 0;
  }
  return 2;
}

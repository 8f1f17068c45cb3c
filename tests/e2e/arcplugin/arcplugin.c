/* The test archive extractor (not shipped). Its archives are "TVXARC1\n" followed by members,
 * each a 16-bit little-endian name length, the name (its folders separated by backslashes), a
 * 32-bit little-endian size and the bytes, stored plainly. A member may itself be such an
 * archive. The same source is built into the host tests of the archive host.
 * To test the program's fault guard, a member named "fault.list" makes GetArchiveInfo write
 * through a null pointer, and asking GetFileInfo or GetFile for a member named "fault.get" does
 * the same (in the Windows build only). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "tovixplg.h"

#define MAGIC "TVXARC1\n"
#define MAGIC_LEN 8

#if defined(__cplusplus)
#define EXPORT extern "C"
#elif defined(_WIN32)
#define EXPORT __declspec(dllexport)
#else
#define EXPORT
#endif

typedef struct Member {
  const unsigned char* name;
  unsigned nameLen;
  unsigned long size;
  unsigned long record; /* offset of the member's record in the archive */
  const unsigned char* data;
} Member;

static unsigned long Le32(const unsigned char* p) {
  return p[0] | (p[1] << 8) | ((unsigned long)p[2] << 16) | ((unsigned long)p[3] << 24);
}

/* One member's record at offset at of an image of n bytes; 0 when it does not fit. */
static int ParseMember(const unsigned char* image, unsigned long n, unsigned long at, Member* m) {
  unsigned long left, size;
  unsigned nameLen;
  if (at > n || n - at < 2) return 0;
  nameLen = image[at] | (image[at + 1] << 8);
  left = n - at - 2;
  if (nameLen == 0 || left < nameLen + 4UL) return 0;
  size = Le32(image + at + 2 + nameLen);
  if (size > left - nameLen - 4) return 0;
  m->name = image + at + 2;
  m->nameLen = nameLen;
  m->size = size;
  m->record = at;
  m->data = image + at + 2 + nameLen + 4;
  return 1;
}

/* The next member after the one at m (or the first when m->name is null). */
static int NextMember(const unsigned char* image, unsigned long n, Member* m) {
  unsigned long at = m->name ? (unsigned long)(m->data - image) + m->size : MAGIC_LEN;
  if (at >= n) return 0;
  return ParseMember(image, n, at, m);
}

/* Whether a member's name splits into a folder and a name that fit an entry. */
static int FillEntry(const Member* m, unsigned long base, ArchiveEntry* e) {
  unsigned cut = 0, i;
  for (i = 0; i < m->nameLen; ++i)
    if (m->name[i] == '\\') cut = i + 1;
  if (cut >= sizeof e->path || m->nameLen - cut >= sizeof e->filename) return 0;
  memset(e, 0, sizeof *e);
  memcpy(e->method, "-st0-", 6);
  e->position = (DWORD)(base + m->record);
  e->size = (DWORD)m->size;
  memcpy(e->path, m->name, cut);
  memcpy(e->filename, m->name + cut, m->nameLen - cut);
  return 1;
}

/* The archive image: the file from offset (read whole) or the memory. *owned is what to free. */
static const unsigned char* Image(LPCSTR buf, LONG len, UINT flag, unsigned long* n, void** owned) {
  *owned = NULL;
  if (flag & 1) {
    if (!buf || len < MAGIC_LEN) return NULL;
    *n = (unsigned long)len;
    return (const unsigned char*)buf;
  } else {
    FILE* f = fopen(buf, "rb");
    long size;
    unsigned char* data;
    if (!f) return NULL;
    if (fseek(f, 0, SEEK_END) != 0 || (size = ftell(f)) < 0 || len < 0 || size < len ||
        fseek(f, len, SEEK_SET) != 0) {
      fclose(f);
      return NULL;
    }
    data = (unsigned char*)malloc((size_t)(size - len) + 1);
    if (!data || fread(data, 1, (size_t)(size - len), f) != (size_t)(size - len)) {
      free(data);
      fclose(f);
      return NULL;
    }
    fclose(f);
    *owned = data;
    *n = (unsigned long)(size - len);
    return data;
  }
}

static int IsArchive(const unsigned char* image, unsigned long n) {
  return image && n >= MAGIC_LEN && memcmp(image, MAGIC, MAGIC_LEN) == 0;
}

static int SameName(const Member* m, LPCSTR member) {
  unsigned i;
  if (strlen(member) != m->nameLen) return 0;
  for (i = 0; i < m->nameLen; ++i) {
    unsigned char a = m->name[i], b = (unsigned char)member[i];
    if (a >= 'a' && a <= 'z') a -= 32;
    if (b >= 'a' && b <= 'z') b -= 32;
    if (a != b) return 0;
  }
  return 1;
}

static int NameIs(const Member* m, const char* name) {
  return m->nameLen == strlen(name) && memcmp(m->name, name, m->nameLen) == 0;
}

/* Only the Windows build faults on command: the host build runs under the fuzzer, which would
 * stop at a fault planted on purpose. */
#ifdef _WIN32
static void Fault(void) { *(volatile int*)(size_t)0 = 1; }
#else
static void Fault(void) {}
#endif

static const char* const kInfo[] = {"00AM", "Test archive extractor", "*.tva", "Test archive"};

EXPORT int WINAPI GetPluginInfo(int index, LPSTR out, int outlen) {
  size_t n;
  if (index < 0 || index >= (int)(sizeof kInfo / sizeof kInfo[0]) || outlen <= 0) return 0;
  n = strlen(kInfo[index]);
  if (n >= (size_t)outlen) n = (size_t)outlen - 1;
  memcpy(out, kInfo[index], n);
  out[n] = 0;
  return (int)n;
}

EXPORT int WINAPI IsSupported(LPCSTR name, void* data) {
  (void)name;
  return data && memcmp(data, MAGIC, MAGIC_LEN) == 0;
}

EXPORT int WINAPI GetArchiveInfo(LPCSTR buf, LONG len, UINT flag, HGLOBAL* list) {
  void* owned;
  unsigned long n = 0, count = 0, base = (flag & 1) ? 0 : (unsigned long)len;
  const unsigned char* image = Image(buf, len, flag, &n, &owned);
  Member m;
  HGLOBAL h;
  ArchiveEntry* e;
  memset(&m, 0, sizeof m);
  if (!IsArchive(image, n)) {
    free(owned);
    return TOVIX_ERR_UNKNOWNTYPE;
  }
  while (NextMember(image, n, &m)) {
    if (NameIs(&m, "fault.list")) Fault();
    ++count;
  }
  h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (count + 1) * sizeof(ArchiveEntry));
  if (!h || !(e = (ArchiveEntry*)GlobalLock(h))) {
    if (h) GlobalFree(h);
    free(owned);
    return TOVIX_ERR_MEMORYERROR;
  }
  memset(&m, 0, sizeof m);
  while (NextMember(image, n, &m))
    if (FillEntry(&m, base, e)) ++e;
  GlobalUnlock(h);
  free(owned);
  *list = h;
  return 0;
}

EXPORT int WINAPI GetFileInfo(LPCSTR buf, LONG len, LPCSTR member, UINT flag, ArchiveEntry* rec) {
  void* owned;
  unsigned long n = 0, base = (flag & 1) ? 0 : (unsigned long)len;
  const unsigned char* image = Image(buf, len, flag, &n, &owned);
  Member m;
  int rc = TOVIX_ERR_READERROR;
  memset(&m, 0, sizeof m);
  if (!IsArchive(image, n) || !member || !rec) {
    free(owned);
    return TOVIX_ERR_UNKNOWNTYPE;
  }
  if (!strcmp(member, "fault.get")) Fault();
  while (NextMember(image, n, &m))
    if (SameName(&m, member) && FillEntry(&m, base, rec)) {
      rc = 0;
      break;
    }
  free(owned);
  return rc;
}

/* The member whose record is at the start of image (n bytes) into a new block. */
static int CopyOut(const unsigned char* image, unsigned long n, HGLOBAL* out, ProgressCallback cb,
                   LONG_PTR lData) {
  Member m;
  HGLOBAL h;
  void* p;
  if (!ParseMember(image, n, 0, &m)) return TOVIX_ERR_BROKENFILE;
  if (NameIs(&m, "fault.get")) Fault();
  if (cb && cb(0, (int)m.size, lData)) return TOVIX_ERR_ABORTED;
  h = GlobalAlloc(GMEM_MOVEABLE, m.size ? m.size : 1);
  if (!h || !(p = GlobalLock(h))) {
    if (h) GlobalFree(h);
    return TOVIX_ERR_MEMORYERROR;
  }
  memcpy(p, m.data, m.size);
  GlobalUnlock(h);
  if (cb && cb((int)m.size, (int)m.size, lData)) {
    GlobalFree(h);
    return TOVIX_ERR_ABORTED;
  }
  *out = h;
  return 0;
}

EXPORT int WINAPI GetFile(LPCSTR buf, LONG position, HGLOBAL* out, UINT flag, ProgressCallback cb,
                          LONG_PTR lData) {
  int rc;
  if (!buf || !out || position < 0) return TOVIX_ERR_READERROR;
  if (flag & 1) return CopyOut((const unsigned char*)buf, (unsigned long)position, out, cb, lData);
  {
    void* owned;
    unsigned long n = 0;
    const unsigned char* image = Image(buf, position, 0, &n, &owned);
    if (!image) return TOVIX_ERR_READERROR;
    rc = CopyOut(image, n, out, cb, lData);
    free(owned);
  }
  return rc;
}

/*
 * tovixplg.h - the plug-in interface of Tovix (64-bit Windows).
 *
 * This is the only file a plug-in author needs. A plug-in is a DLL with the extension ".plg"
 * placed in the folder of tovix.exe. Tovix loads every such file at start-up, binds the
 * functions below by their undecorated names with GetProcAddress and calls them with the
 * WINAPI convention (on x64 there is one calling convention; the macro is kept so the same
 * source builds for other targets).
 *
 * Export the functions from extern "C" code, with a .def file or __declspec(dllexport).
 * plugins/example in Tovix's sources is a whole import filter written against this file alone.
 *
 * Tovix calls a plug-in from its one user-interface thread, one call at a time.
 *
 * Two kinds of plug-in exist, told apart by the tag GetPluginInfo(0) returns:
 *   "00IN"  import filter: decodes pictures (GetPictureInfo, GetPicture, GetPreview)
 *   "00AM"  archive extractor: lists and unpacks archives (GetArchiveInfo, GetFileInfo,
 *           GetFile)
 * Both export GetPluginInfo and IsSupported.
 *
 * Widths: int is 32 bits, LONG 32 bits, UINT 32 bits, pointers and handles native (64 bits).
 * A 32-bit DLL cannot be loaded into the 64-bit program.
 *
 * Ownership: every HGLOBAL a plug-in hands back is allocated by the plug-in with GlobalAlloc
 * (GMEM_MOVEABLE is usual) and unlocked; from then on it belongs to Tovix, which locks, reads
 * and frees it with GlobalFree. A plug-in never touches such a handle again. On failure a
 * plug-in frees what it allocated and leaves the out-parameters alone.
 *
 * Results: 0 is success; otherwise one of the TOVIX_ERR_* codes below, which Tovix reports
 * to the user unchanged ("BrokenFile  :name" and so on).
 *
 * buf/len/flag: with bit 0 of flag clear, buf is the path of the file and len the offset at
 * which the picture data begin in it (0, or 128 when the file has a 128-byte preamble); with
 * bit 0 set, buf points at the data in memory and len is their size in bytes. A path is in the
 * system's ANSI code page, as CreateFileA and fopen take it.
 */
#ifndef TOVIXPLG_H
#define TOVIXPLG_H

#ifdef _WIN32
#include <windows.h>
#else
/* Tovix's own host builds of its portable code take the Windows types from its port header. */
#include "winport.h"
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Kind tags, GetPluginInfo(0). */
#define TOVIX_KIND_IMPORT "00IN"
#define TOVIX_KIND_ARCHIVE "00AM"

/* flag values. */
#define TOVIX_FROM_FILE 0u           /* buf is a path, len an offset */
#define TOVIX_FROM_MEMORY 1u         /* buf is the data, len their size */
#define TOVIX_GETFILE_FILE 256u      /* GetFile on an archive file */
#define TOVIX_GETFILE_MEMORY 257u    /* GetFile on an archive image in memory */
#define TOVIX_FILEINFO_FILE 384u     /* GetFileInfo on an archive file */
#define TOVIX_FILEINFO_MEMORY 385u   /* GetFileInfo on an archive image in memory */

/* Result codes. */
#define TOVIX_ERR_NOTSUPPORTED (-1) /* no such operation (GetPreview: Tovix decodes in full) */
#define TOVIX_OK 0
#define TOVIX_ERR_ABORTED 1         /* the progress callback asked to stop */
#define TOVIX_ERR_UNKNOWNTYPE 2     /* not a file this plug-in reads */
#define TOVIX_ERR_BROKENFILE 3      /* damaged data */
#define TOVIX_ERR_MEMORYEMPTY 4     /* out of memory */
#define TOVIX_ERR_MEMORYERROR 5     /* a block cannot be allocated or locked */
#define TOVIX_ERR_READERROR 6       /* the file cannot be read */
#define TOVIX_ERR_WINDOWERROR 7
#define TOVIX_ERR_INTERNAL 8
#define TOVIX_ERR_WRITEERROR 9
#define TOVIX_ERR_ENDOFFILE 10      /* the data end too soon */
/* 11 to 16 are free for a plug-in's own failures; Tovix shows them as "D0:" to "D5:". */

/* Buffer sizes Tovix passes to GetPluginInfo. */
#define TOVIX_INFO_TAG_LEN 8
#define TOVIX_INFO_TEXT_LEN 128
#define TOVIX_INFO_FORMAT_LEN 255

/* How many bytes IsSupported sees of a file. */
#define TOVIX_LOOK_BYTES 2048

/*
 * Called by a plug-in as it goes: done of total steps. lData is the value Tovix passed to the
 * entry point (it carries the address of Tovix's progress receiver, which is why it is a
 * LONG_PTR). A nonzero result asks the plug-in to stop and return TOVIX_ERR_ABORTED.
 * Tovix passes a null callback when nothing shows progress; a plug-in checks before calling.
 * Calling it once a row is cheap: Tovix redraws its progress bar and lets the user's Cancel
 * through at most every 50 ms, and answers at once otherwise.
 */
typedef int(WINAPI* ProgressCallback)(int done, int total, LONG_PTR lData);

#pragma pack(push, 1)

/* GetPictureInfo's record. Bytes 0 to 23 are the plug-in's own; Tovix reads only hText. */
typedef struct PluginPictureInfo {
  BYTE own[24];
  /* A block of text that comes with the picture (a comment, the text chunks of a file),
     NUL-terminated, or 0. Shown by Tovix as the picture's included document; Tovix frees it. */
  HGLOBAL hText;
} PluginPictureInfo;

/* One member of an archive: GetArchiveInfo returns a block of these ended by a record whose
   first byte is 0; GetFileInfo fills one. Texts are NUL-terminated. */
typedef struct ArchiveEntry {
  char method[6];      /* offset 0: how the member is stored, e.g. "-lh5-" */
  DWORD position;      /* offset 6: handed back to GetFile as its position */
  BYTE own1[4];        /* offset 10: the plug-in's own */
  DWORD size;          /* offset 14: the member's size in bytes once unpacked */
  BYTE own2[5];        /* offset 18: the plug-in's own */
  char path[200];      /* offset 23: the member's folder inside the archive, "" at the top */
  char filename[200];  /* offset 223: the member's name */
  BYTE own3[3];        /* offset 423: the plug-in's own */
} ArchiveEntry;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(PluginPictureInfo) == 32, "PluginPictureInfo is 32 bytes");
static_assert(sizeof(ArchiveEntry) == 426, "ArchiveEntry is 426 bytes");
#endif

/*
 * The entry points. A plug-in exports those of its kind by these names.
 *
 * GetPluginInfo(index, out, outlen): copies one text to out (at most outlen bytes with the
 *   NUL) and returns its length, or 0 when there is no such entry. index 0: the kind tag
 *   (outlen 8); 1: a line naming the plug-in (outlen 128); 2k+2: the file patterns of format k,
 *   e.g. "*.png" or "*.jpg;*.jpeg" (outlen 255); 2k+3: its description (outlen 255). Tovix
 *   asks 2, 3, 4, 5, ... until 0 and makes one entry of its open list per format.
 *
 * IsSupported(name, data): nonzero when the plug-in reads the file. data holds its first 2048
 *   bytes (zero-filled past the end of a shorter file) or points at the whole image in memory
 *   (also zero-filled up to 2048 bytes); name is the file's path (or only its name). Decide by
 *   content where the format allows.
 *
 * GetPictureInfo(buf, len, flag, rec): fills rec; 0 on success. Optional.
 *
 * GetPicture(buf, len, flag, info, bits, cb, lData): decodes the picture. On success *info is
 *   a block with a 40-byte BITMAPINFOHEADER (biSize 40, biPlanes 1, biBitCount 1, 4, 8 or 24,
 *   biCompression BI_RGB, positive biWidth and biHeight of at most 32767, biSizeImage the size
 *   of the rows, or 0 for rows of less than 2 GB) followed for up to 8 bits by the colour table
 *   (biClrUsed entries, or 2^biBitCount when it is 0), and *bits a block with the rows, bottom
 *   row first, each padded to a multiple of 4 bytes. biXPelsPerMeter and biYPelsPerMeter give the pixel aspect (0 when
 *   unknown). Tovix refuses a header that breaks these rules, and blocks smaller than it says.
 *   GetPicture is called on files IsSupported accepted, but checks every field itself before it
 *   allocates anything: the data are outside input and a header may lie.
 *
 * GetPreview: as GetPicture, with flag 0, for a reduced picture that is cheaper to make than
 *   the whole one (the open dialog shows it). Optional: without it Tovix decodes in full.
 *
 * GetArchiveInfo(buf, len, flag, list): *list = the archive's members (see ArchiveEntry).
 * GetFileInfo(buf, len, member, flag, rec): flag 384 or 385; fills rec for the member named
 *   by its path inside the archive; 0 and a nonzero first byte of rec when it is there.
 * GetFile(buf, position, out, flag, cb, lData): flag 256 or 257; *out = the member's bytes.
 */
typedef int(WINAPI* GetPluginInfoProc)(int index, LPSTR out, int outlen);
typedef int(WINAPI* IsSupportedProc)(LPCSTR name, void* data);
typedef int(WINAPI* GetPictureInfoProc)(LPCSTR buf, LONG len, UINT flag, PluginPictureInfo* rec);
typedef int(WINAPI* GetPictureProc)(LPCSTR buf, LONG len, UINT flag, HGLOBAL* info, HGLOBAL* bits,
                                    ProgressCallback cb, LONG_PTR lData);
typedef GetPictureProc GetPreviewProc;
typedef int(WINAPI* GetArchiveInfoProc)(LPCSTR buf, LONG len, UINT flag, HGLOBAL* list);
typedef int(WINAPI* GetFileInfoProc)(LPCSTR buf, LONG len, LPCSTR member, UINT flag,
                                     ArchiveEntry* rec);
typedef int(WINAPI* GetFileProc)(LPCSTR buf, LONG position, HGLOBAL* out, UINT flag,
                                 ProgressCallback cb, LONG_PTR lData);

#ifdef __cplusplus
}
#endif

#endif /* TOVIXPLG_H */

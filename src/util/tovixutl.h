// TOVIXUTL, the viewer's pixel library: the interface shared by the library, the viewer and the
// tests.
//
// Pictures are packed device-independent bitmaps held in movable global memory blocks: a header
// block (BITMAPINFOHEADER and colour table) and a bits block (rows bottom-up, each padded to a
// multiple of 4 bytes). Every function locks the blocks it is given only for the call, keeps no
// state, and hands every block it makes back through an out-parameter.
//
// The viewer binds the functions by ordinal (the import library made from tovixutl.def does that,
// or GetProcAddress with the ordinals below). Widths and heights are read from headers as the low
// 16 bits of biWidth/biHeight, as signed numbers.
//
// Status values: 0 done, 1 stopped by the progress procedure, 4 a block could not be allocated,
// 5 a block could not be locked (or is smaller than the sizes given say it must be).
//
// Progress: a function that takes a ProgressProc reports (0, total) before it starts, (k, total)
// after each unit k (row, or source column for the rotations) with k % 16 == 0, and (total, total)
// at the end, also after a stop. A non-zero answer stops the functions that make a new picture;
// Flip8, the mirrors and mkOptPalette ignore it. A null procedure means no reports.
//
// Behaviour chosen for inputs the classic design left open (none of these read or write outside
// the blocks passed in or made by the call):
//  - Resampling (ordinal 1, c24bto8b_e, aspect_conv): when the rounded step needs source weight
//    beyond a row's last pixel, those positions take the value of the row's last pixel.
//  - Widths or heights of 0 or less (from arguments or headers): no pixel is read or written;
//    the result blocks are still made with 0 rows (or 0-pixel rows) and the status is 0.
//  - size_conv: a scale factor that does not fit 16 signed bits (wanted size 128 times the source
//    or more) is held at 32767; a result wider or higher than 32767 pixels, which no header could
//    describe, is refused with status 4. A source with a width or height of 0 or less gives a
//    black 1 x 1 result. Colour-table entries beyond the header block read as black. The columns
//    that a 1 x n result reads beyond the source width read as 0, however many there are. When
//    the 40-byte header cannot be allocated the new bits are freed and the status is 4.
//    The fill bytes of the result's rows are 0.
//  - adjustPreview: a negative pixels-per-metre value makes both count as 1 (square pixels); a box
//    width or height of 0 or less counts as 1. When the caller's header cannot be locked both
//    blocks are freed and the status is 5.
//  - b1_movepic: moves by a whole stride or more, or by all the rows or more, leave zeros where
//    no content lands (the whole block for a move beyond the picture). Every row is shifted within
//    its own stride, so the result is the same as a shift of the whole block as one bit stream
//    with the vacated bits cleared.
//  - b1_compopic / b1_pickuppic: offsets outside the picture copy the part that overlaps, which
//    may be nothing. Bits a cut-out word would take from beyond the source row's stride are 0.
//    A copy of a block into itself works from a snapshot of the source rows; when the snapshot
//    cannot be allocated nothing is copied and the result is 4.
//  - mkOptPalette: a picture without pixels gives the 73 colours of the empty grid (8 corners,
//    grey, the centres of the 64 grid boxes). More than 266 colours wanted is taken as 266 (256
//    boxes at most). The box means are formed in 64 bits, so pictures of any size average
//    correctly. When the new palette block cannot be allocated after the old one was freed, the
//    handle is set to 0.
//  - c24bto8b_e: a palette of more than 256 colours uses its first 256; a palette block too short
//    for the count uses the colours it holds; entries beyond the palette are black.
//  - Every function: a lock failure, or a block smaller than its sizes require, does nothing to
//    the caller's pictures and gives 5 (for the rotations and in-place functions too, whose
//    documented results are otherwise 0 and -1).
#pragma once

#include "winport.h"

#if !defined(_WIN32) && !defined(__cdecl)
#define __cdecl
#endif

typedef int(CALLBACK* ProgressProc)(int done, int total, LONG_PTR data);

#ifdef __cplusplus
extern "C" {
#endif

// Colour reduction: 24-bit bits to 8-bit bits and a 1064-byte header block.
// Ordinal 1: ordered dither to the fixed 3-3-2 palette (green, red, blue), resampling each row to
// outWidth pixels. The header (fixed palette, input width) is made first and handed back even when
// the bits cannot be made; after a complete run with outWidth != width its biWidth and
// biSizeImage are those of outWidth.
int __cdecl c24bto8b(HGLOBAL bits24, HGLOBAL info, int outWidth, HGLOBAL* outBits, HGLOBAL* outInfo,
                     ProgressProc proc, LONG_PTR data);
// Ordinal 2: error diffusion to the fixed palette (palette 0) or to nColours RGB triples.
int __cdecl c24bto8b_e(HGLOBAL bits24, HGLOBAL info, int outWidth, HGLOBAL* outBits,
                       HGLOBAL* outInfo, HGLOBAL palette, int nColours, ProgressProc proc,
                       LONG_PTR data);
// Ordinal 21: optimised palette for c24bto8b_e. Frees *palette when not 0 and stores a new block
// of RGB triples. Returns the number of colours (9 + boxes), or -1 when a block cannot be made.
int __cdecl mkOptPalette(int w, int h, HGLOBAL bits24, HGLOBAL* palette, int nWanted,
                         ProgressProc proc, LONG_PTR data);

// Scaling.
int __cdecl aspect_conv(int width, int height, int outWidth, HGLOBAL bits24, HGLOBAL* outBits,
                        ProgressProc proc, LONG_PTR data);
int __cdecl size_conv(unsigned short wantW, unsigned short wantH, HGLOBAL* outBits,
                      HGLOBAL* outInfo, HGLOBAL bits, HGLOBAL info, ProgressProc proc,
                      LONG_PTR data);
int __cdecl adjustPreview(int boxW, int boxH, HGLOBAL* bits, HGLOBAL* info);
int __cdecl b8_resizeHeight(LONG rowBytes, int rows, int newRows, HGLOBAL* bits);
int __cdecl b8_resizeWidth(int rowBytes, int rows, int newRowBytes, HGLOBAL* bits);

// Bit-addressed copies (row lengths and x in bits, y in rows from the top as shown).
int __cdecl b1_movepic(LONG rowBits, int rows, LONG dxBits, int dyRows, HGLOBAL bits);
int __cdecl b1_compopic(LONG dstRowBits, int dstRows, LONG srcRowBits, int srcRows, LONG x, int y,
                        HGLOBAL dst, HGLOBAL src);
int __cdecl b1_pickuppic(LONG srcRowBits, int srcRows, LONG x, int y, LONG cutRowBits, int cutRows,
                         HGLOBAL src, HGLOBAL dst);

// Geometric transforms. The destination of a rotation is h pixels wide and w rows high, in a
// block the caller made. Results 0, or -1 after a stop.
int __cdecl rotateCCW8(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data);
int __cdecl rotateCCW24(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data);
int __cdecl transpose4(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data);
int __cdecl rotateCW8(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data);
int __cdecl rotateCW24(int w, int h, HGLOBAL src, HGLOBAL dst, ProgressProc proc, LONG_PTR data);
int __cdecl Flip8(int rowBytes, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data);
int __cdecl Mirror4(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data);
int __cdecl Mirror8(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data);
int __cdecl Mirror24(int w, int h, HGLOBAL bits, ProgressProc proc, LONG_PTR data);

#ifdef __cplusplus
}  // extern "C"

// Ordinal 5: ordered dither at the same width, out-parameters first. The header block is made
// only after a run that was not stopped.
int __cdecl c24bto8b(HGLOBAL* outBits, HGLOBAL* outInfo, HGLOBAL bits24, HGLOBAL info,
                     ProgressProc proc, LONG_PTR data) __asm__("c24bto8b_samewidth");
#endif

// Ordinals, for binding with GetProcAddress(module, MAKEINTRESOURCEA(n)).
enum TovixUtlOrdinal {
  kOrdC24bto8bResample = 1,
  kOrdC24bto8bE = 2,
  kOrdAspectConv = 3,
  kOrdSizeConv = 4,
  kOrdC24bto8b = 5,
  kOrdAdjustPreview = 6,
  kOrdB8ResizeHeight = 7,
  kOrdB8ResizeWidth = 8,
  kOrdB1Movepic = 9,
  kOrdB1Compopic = 10,
  kOrdB1Pickuppic = 11,
  kOrdRotateCCW8 = 12,
  kOrdRotateCCW24 = 13,
  kOrdTranspose4 = 14,
  kOrdRotateCW8 = 15,
  kOrdRotateCW24 = 16,
  kOrdFlip8 = 17,
  kOrdMirror4 = 18,
  kOrdMirror8 = 19,
  kOrdMirror24 = 20,
  kOrdMkOptPalette = 21,
};

// Function types of the exports, for binding by ordinal.
typedef int(__cdecl* C24bto8bResampleFn)(HGLOBAL, HGLOBAL, int, HGLOBAL*, HGLOBAL*, ProgressProc,
                                         LONG_PTR);
typedef int(__cdecl* C24bto8bEFn)(HGLOBAL, HGLOBAL, int, HGLOBAL*, HGLOBAL*, HGLOBAL, int,
                                  ProgressProc, LONG_PTR);
typedef int(__cdecl* AspectConvFn)(int, int, int, HGLOBAL, HGLOBAL*, ProgressProc, LONG_PTR);
typedef int(__cdecl* SizeConvFn)(unsigned short, unsigned short, HGLOBAL*, HGLOBAL*, HGLOBAL,
                                 HGLOBAL, ProgressProc, LONG_PTR);
typedef int(__cdecl* C24bto8bFn)(HGLOBAL*, HGLOBAL*, HGLOBAL, HGLOBAL, ProgressProc, LONG_PTR);
typedef int(__cdecl* AdjustPreviewFn)(int, int, HGLOBAL*, HGLOBAL*);
typedef int(__cdecl* B8ResizeHeightFn)(LONG, int, int, HGLOBAL*);
typedef int(__cdecl* B8ResizeWidthFn)(int, int, int, HGLOBAL*);
typedef int(__cdecl* B1MovepicFn)(LONG, int, LONG, int, HGLOBAL);
typedef int(__cdecl* B1CompopicFn)(LONG, int, LONG, int, LONG, int, HGLOBAL, HGLOBAL);
typedef int(__cdecl* B1PickuppicFn)(LONG, int, LONG, int, LONG, int, HGLOBAL, HGLOBAL);
typedef int(__cdecl* RotateFn)(int, int, HGLOBAL, HGLOBAL, ProgressProc, LONG_PTR);
typedef int(__cdecl* InPlaceFn)(int, int, HGLOBAL, ProgressProc, LONG_PTR);
typedef int(__cdecl* MkOptPaletteFn)(int, int, HGLOBAL, HGLOBAL*, int, ProgressProc, LONG_PTR);

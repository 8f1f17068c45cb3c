// Checks of what an import filter hands back. A plug-in is outside input: its header is
// believed only after it has been checked against the blocks it came with, before any pixel is
// touched. Portable.
#pragma once

#include <cstdint>

#include "TDib.h"
#include "winport.h"

// Checks the header block and the rows block of a picture a plug-in decoded, as it handed them
// over into dib, and completes them: a header whose image size is 0 gets
// ((bits * width + 31) / 32 * 4) * height + 4, a colour table shorter than 2^bits entries
// (biClrUsed given) is filled up with zeros, and a rows block shorter than the image size is
// lengthened with zeros; the blocks may move. Returns 0 with dib's sizes set and *aspect the pair
// of its resolution, or UnknownType (a header this program does not read: sides outside
// 1..32767, a bit count other than 1, 4, 8, 24, compression, a header size other than 40),
// BrokenFile (blocks smaller than the header says), InternalErr (no block), MemoryError or
// MemoryEmpty. The blocks stay in dib in every case.
int AcceptPluginDib(TDib* dib, uint16_t* aspect);

// The aspect pair from pixels per metre: both halved (arithmetic shift) while either is 256 or
// more, a halving to 0 giving 1; y * 256 + x. Both 0 give 0 (square). A negative resolution
// means nothing and counts as 0.
uint16_t PluginAspect(LONG xPelsPerMeter, LONG yPelsPerMeter);

// Makes sure a text block a plug-in delivered ends with a NUL inside the block (appending one
// when it does not). False when the block cannot be read or grown; the caller then drops it.
bool TerminatePluginText(HGLOBAL* text);

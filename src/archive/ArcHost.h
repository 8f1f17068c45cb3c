// Paths that run through archives as if they were folders (C:\PICS\SET.ARC\SUB\A.BMP, also
// through an archive stored inside another archive): finding the archive and its member,
// extracting members into memory, and the documents that belong to a picture inside an archive.
#pragma once

#include <string>
#include <vector>

#include "PathName.h"
#include "tovixplg.h"

class TOXFile;
class TOXProgres;

// A whole path through archives is at most this long (with its terminating zero).
constexpr size_t kMaxArchivePath = 260;

// The members of a list block from GetArchiveInfo, up to the record whose first byte is 0 or
// the block's end; each text is ended within its field.
std::vector<ArchiveEntry> ReadEntries(HGLOBAL list);
// The member's path inside its archive: its folder (without a leading backslash) and its name.
std::string MemberName(const ArchiveEntry& e);

// The offsets at which a path may be cut into an archive and what lies inside it: every
// backslash, double-byte aware, in order.
std::vector<size_t> ArchiveCuts(const char* path, LeadByteTest lead = SystemLeadByte);

// Extracts the member a path through archives names. 0 and *out = the member's bytes (owned by
// the caller; *size their count, which may be less than the block) or: ReadError when no leading
// part of the path is a file or the member is not found, UnknownType when an archive along the
// way has no extractor, or the extractor's own code.
int ExtractMember(const char* path, HGLOBAL* out, DWORD* size);

// The documents of the picture member inside archive: the archive's members whose name matches
// the picture's with each extension of the ';'-separated list (with docList, any name with one
// of them in the picture's folder). Each is appended to the picture's document list (its name
// part). Returns the count, or -1 when archive cannot be resolved.
int ListArchiveDocuments(const char* archive, const char* member, const char* extensions,
                         bool docList, TOXFile* picture);

// Where extraction shows its progress: made for each extraction, deleted after it. Without a
// maker (the host build) nothing is shown.
typedef TOXProgres* (*ExtractProgressMaker)();
void SetExtractProgressMaker(ExtractProgressMaker maker);

// Short blocks are padded with zeros to this size before the loaders look at them (2048 bytes,
// also 128 bytes in).
constexpr DWORD kArchiveLook = 2048 + 2 * 128;
// Enlarges a block of size bytes to at least kArchiveLook bytes, zeros after size; false when
// it cannot be done (the block is unchanged).
bool PadBlock(HGLOBAL* block, DWORD size);

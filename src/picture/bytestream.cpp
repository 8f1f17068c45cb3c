/*
 * Hands out bytes in order from a file or a memory block through one pair of fields, readPos and
 * the count still available behind it. In memory the whole block is available from the start and
 * Fill refuses; over a file, Fill loads the next buffer once the count reaches zero. bufFilePos
 * ties the buffer to the file, so whatever moves the file or replaces the buffer must leave it at
 * the file position of bufStart. Failures do not stop the calls: the first code is kept and short
 * reads are filled up with zeros.
 */
#include "bytestream.h"

#include <cstring>
#include <new>

#include "LoadError.h"

namespace {
bytestream::ArchiveExtractor gExtractor = nullptr;
}

void bytestream::SetArchiveExtractor(ArchiveExtractor extractor) { gExtractor = extractor; }

bytestream::bytestream(const char* path) {
  FILE* f = path ? std::fopen(path, "rb") : nullptr;
  if (f) {
    // The stream's own buffer is the only one: large reads go from the file straight to their
    // destination, small ones through one copy.
    std::setvbuf(f, nullptr, _IONBF, 0);
    InitFile(f, true);
    return;
  }
  DWORD len = 0;
  HGLOBAL h = (gExtractor && path) ? gExtractor(path, &len) : nullptr;
  if (!h) {
    Fail(ReadError);
    return;
  }
  // The stream owns the block before locking it, so a failed lock does not leak it.
  block.Reset(h);
  blockLock = TGlobalLock<const BYTE>(h);
  if (!blockLock) {
    Fail(MemoryError);
    return;
  }
  // Never trust a length beyond the block itself.
  if (len > GlobalSize(h)) len = static_cast<DWORD>(GlobalSize(h));
  bufStart = readPos = blockLock.get();
  length = available = len;
}

bytestream::bytestream(const void* data, DWORD len) {
  bufStart = readPos = static_cast<const BYTE*>(data);
  // Null data counts as an empty block, whatever len says: the first read gives EndOfFile.
  length = available = data ? len : 0;
}

bytestream::bytestream(FILE* f, bool owns) {
  if (!f) {
    Fail(ReadError);
    return;
  }
  InitFile(f, owns);
  // A file handed over part-way keeps its own positions: Tell starts at ftell, not at 0.
  long pos = std::ftell(f);
  bufFilePos = pos > 0 ? static_cast<LONG>(pos) : 0;
}

void bytestream::InitFile(FILE* f, bool owns) {
  file = f;
  ownsFile = owns;
  buffer = new (std::nothrow) BYTE[kBufferSize];
  if (!buffer) Fail(MemoryError);
  bufStart = readPos = buffer;
}

bytestream::~bytestream() {
  delete[] buffer;
  if (file && ownsFile) std::fclose(file);
}

// Moves bufFilePos past the consumed bytes before the buffer is overwritten. A read error and the
// end of the file both return false, which the callers record as EndOfFile.
bool bytestream::Fill() {
  if (!file || !buffer) return false;
  bufFilePos += static_cast<LONG>(readPos - bufStart);
  size_t n = std::fread(buffer, 1, kBufferSize, file);
  bufStart = readPos = buffer;
  available = static_cast<DWORD>(n);
  return n != 0;
}

int bytestream::GetByte() {
  if (available == 0 && !Fill()) {
    Fail(EndOfFile);
    return 0;
  }
  --available;
  return *readPos++;
}

// Empties the buffer first, then either refills it or bypasses it. With 100 bytes available, a
// request for 70000 copies 100 and reads 69900 directly; a request for 50000 copies 100, fills the
// buffer and copies 49900 from it.
DWORD bytestream::Read(void* dest, DWORD count) {
  BYTE* out = static_cast<BYTE*>(dest);
  DWORD left = count;
  while (left) {
    if (available == 0 && file && buffer && left >= kBufferSize) {
      // What a buffer could not hold is read into its place directly.
      bufFilePos += static_cast<LONG>(readPos - bufStart);
      bufStart = readPos = buffer;
      size_t n = std::fread(out, 1, left, file);
      bufFilePos += static_cast<LONG>(n);
      if (n < left) {
        std::memset(out + n, 0, left - n);
        Fail(EndOfFile);
      }
      break;
    }
    if (available == 0 && !Fill()) {
      std::memset(out, 0, left);
      Fail(EndOfFile);
      break;
    }
    DWORD n = available < left ? available : left;
    std::memcpy(out, readPos, n);
    readPos += n;
    available -= n;
    out += n;
    left -= n;
  }
  return count;
}

LONG bytestream::Tell() const {
  if (!file) return static_cast<LONG>(readPos - bufStart);
  return bufFilePos + static_cast<LONG>(readPos - bufStart);
}

LONG bytestream::Seek(LONG offset, int origin) {
  LONG here = Tell();
  long long target;
  if (!file) {
    switch (origin) {
      case FromStart: target = offset; break;
      case FromCurrent: target = static_cast<long long>(here) + offset; break;
      case FromEnd: target = static_cast<long long>(length) + offset; break;
      default: Fail(InternalErr); return here;
    }
    if (target < 0 || target > static_cast<long long>(length)) {
      Fail(InternalErr);
      return here;
    }
    readPos = bufStart + target;
    available = length - static_cast<DWORD>(target);
    return static_cast<LONG>(target);
  }

  if (origin == FromCurrent) {
    target = static_cast<long long>(here) + offset;
    // Also where the file itself stands, as the buffer was read up to there. With bufFilePos 1000,
    // here 1200 and 300 available, bufEnd is 1500; a move by -100 gives target 1100, read position
    // 100 and 400 available.
    long long bufEnd = static_cast<long long>(here) + available;
    // A move inside the current buffer only moves the read position.
    if (target >= bufFilePos && target <= bufEnd) {
      readPos = bufStart + (target - bufFilePos);
      available = static_cast<DWORD>(bufEnd - target);
      return static_cast<LONG>(target);
    }
  } else if (origin == FromStart) {
    target = offset;
  } else if (origin == FromEnd) {
    if (std::fseek(file, 0, SEEK_END) != 0) {
      Fail(InternalErr);
      return here;
    }
    target = static_cast<long long>(std::ftell(file)) + offset;
  } else {
    Fail(InternalErr);
    return here;
  }
  if (target < 0 || target > 0x7FFFFFFF ||
      std::fseek(file, static_cast<long>(target), SEEK_SET) != 0) {
    Fail(InternalErr);
    // The file position may have moved; put it back under the buffer's end.
    std::fseek(file, static_cast<long>(here + available), SEEK_SET);
    return here;
  }
  // The buffer no longer matches the file position, so it is emptied and the next read fills it
  // from target.
  bufFilePos = static_cast<LONG>(target);
  bufStart = readPos = buffer;
  available = 0;
  return static_cast<LONG>(target);
}

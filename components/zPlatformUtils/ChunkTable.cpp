/*
 * Appends chunks to a zCMem buffer and tracks the bytes used and the chunk count. Chunks have no
 * index, so scans and index lookups walk the length words from the start.
 */
#include "components/zPlatformUtils/ChunkTable.h"

#include <cstdint>
#include <cstring>

zCChunkTable::zCChunkTable(unsigned long initialSize, unsigned long expansion)
    : zCMem(initialSize), expansion(expansion), used(0), count(0), scanCount(0) {}

unsigned char zCChunkTable::Grow(char* data, unsigned long length) { return Grow(data, length, nullptr, 0); }

unsigned char zCChunkTable::Grow(char* data1, unsigned long length1, char* data2, unsigned long length2) {
  // The second test compares length2 against the room left after length1, so the sum cannot
  // overflow.
  if (length1 > kMaxDataBytes || length2 > kMaxDataBytes - length1) return 0;
  // Example: 10 and 5 data bytes make a 17-byte chunk. The largest chunk is 0xFFFF bytes, which
  // fits the 16-bit word.
  unsigned long chunk = length1 + length2 + 2;
  if (chunk > 0xFFFFFFFFul - used) return 0;
  unsigned long needed = used + chunk;
  if (needed > Size()) {
    unsigned long newSize = expansion > 0xFFFFFFFFul - needed ? 0xFFFFFFFFul : needed + expansion;
    if (!Resize(newSize, 1, 0)) return 0;
  }
  char* p = GetMem() + used;
  uint16_t word = (uint16_t)chunk;
  std::memcpy(p, &word, 2);
  if (length1) std::memcpy(p + 2, data1, length1);
  if (length2) std::memcpy(p + 2 + length1, data2, length2);
  // used and count change last, so a failed resize leaves the table as it was.
  used = needed;
  ++count;
  return 1;
}

unsigned char zCChunkTable::BeginScan(zCChunkScanner& scanner) {
  if (count == 0) return 0;
  scanner.Reset();
  ++scanCount;
  return 1;
}

char* zCChunkTable::Next(zCChunkScanner& scanner) {
  if (scanner.Index() >= count) return nullptr;
  char* chunk = GetMem() + scanner.Offset();
  scanner.SetIndex(scanner.Index() + 1);
  // The length word counts itself, so adding it reaches the next chunk.
  scanner.SetOffset(scanner.Offset() + LengthAt(chunk));
  return chunk + 2;
}

void zCChunkTable::EndScan(zCChunkScanner&) {
  if (scanCount) --scanCount;
}

char* zCChunkTable::Item_(unsigned long i) {
  if (i >= count) return nullptr;
  char* chunk = GetMem();
  while (i--) chunk += LengthAt(chunk);
  return chunk + 2;
}

void zCChunkTable::RemoveAll(unsigned char freeMemory) {
  count = used = 0;
  if (freeMemory) Resize(0, 1, 0);
}

unsigned long zCChunkTable::LengthAt(const char* p) {
  uint16_t word;
  std::memcpy(&word, p, 2);
  return word;
}

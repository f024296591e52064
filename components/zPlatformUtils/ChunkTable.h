#pragma once
// Chunk tables: records of different sizes packed back to back in one growable buffer. Each
// chunk is a 16-bit length (the whole chunk, these two bytes included, in the machine's byte
// order) followed by its data, with no gaps or alignment. Chunks are appended, read in order
// with a scanner or reached by index, and removed only all at once.
#include "components/zCComponent/zCMem.h"
#include "components/zPlatformUtils/zPlatformUtils_export.h"

// Position of a scan: chunks passed and the byte offset of the next chunk.
class ZPLATFORMUTILS_API zCChunkScanner {
 public:
  zCChunkScanner() : index(0), offset(0) {}
  void Reset() { index = offset = 0; }
  unsigned long Index() const { return index; }
  unsigned long Offset() const { return offset; }
  void SetIndex(unsigned long value) { index = value; }
  void SetOffset(unsigned long value) { offset = value; }

 private:
  unsigned long index;
  unsigned long offset;
};

class ZPLATFORMUTILS_API zCChunkTable : public zCMem {
 public:
  // The length word counts itself, so one chunk holds at most this many data bytes.
  enum : unsigned long { kMaxChunkBytes = 0xFFFF, kMaxDataBytes = kMaxChunkBytes - 2 };

  zCChunkTable(unsigned long initialSize, unsigned long expansion);
  zCChunkTable(const zCChunkTable&) = delete;
  zCChunkTable& operator=(const zCChunkTable&) = delete;

  // Appends one chunk (data1 followed by data2 in the second form). 0, with the table
  // unchanged, when memory is short or the data exceed kMaxDataBytes.
  unsigned char Grow(char* data, unsigned long length);
  unsigned char Grow(char* data1, unsigned long length1, char* data2, unsigned long length2);

  unsigned char BeginScan(zCChunkScanner& scanner);
  // The data of the next chunk, or null after the last.
  char* Next(zCChunkScanner& scanner);
  void EndScan(zCChunkScanner& scanner);
  unsigned char Scanning() const { return scanCount != 0; }

  // The data of chunk i (i below the count).
  char* GetEntry(unsigned long i) { return Item_(i); }
  void RemoveAll(unsigned char freeMemory);

  unsigned long Used() const { return count; }
  unsigned long OutIndex() const { return count; }
  unsigned long Expansion() const { return expansion; }
  void SetExpansion(unsigned long value) { expansion = value; }
  // Bytes of the buffer that hold chunks.
  unsigned long UsedBytes() const { return used; }

 protected:
  char* Item_(unsigned long i);

 private:
  static unsigned long LengthAt(const char* p);

  unsigned long expansion;
  unsigned long used;
  unsigned long count;
  unsigned long scanCount;
};

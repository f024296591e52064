#pragma once
// Memory that a composite file keeps of its own bytes while it is open, so that walking a chain
// it has seen or reading on from where it stopped costs no system call. Both hold exact copies of
// bytes of the file: the file drops whatever a write of its own touches, and drops everything
// when it opens or closes, so a copy never differs from the disk.
//
//  CCmTagCache:    the three words of block tags, by offset (16 bytes a block, at most kMaxRows).
//  CCmReadAhead:   one window of consecutive bytes read ahead of a transfer (at most kSize bytes).
//  CCmWriteBehind: consecutive bytes written at the end of the file, held until they reach a
//                  boundary of kAlign bytes (at most kSize bytes). Block tags put every entry 12
//                  bytes off the file system's pages; written as they come, a file of entries
//                  takes half as long again to write and to flush as the same bytes written in
//                  whole aligned pieces.
//
// Their memory comes from the C run-time heap, not the process pool: a pool request may start a
// memory recovery that writes spool blocks to this very file in the middle of a transfer.
#include "core/qelcorvix_export.h"

class QELCORVIX_API CCmTagCache {
 public:
  enum : unsigned long {
    kTagBytes = 12,
    kInitialRows = 256,
    kMaxRows = 16384  // 256 KB; a full cache starts again empty
  };

  CCmTagCache();
  ~CCmTagCache();
  CCmTagCache(const CCmTagCache&) = delete;
  CCmTagCache& operator=(const CCmTagCache&) = delete;

  // The tag at offset, when it is held.
  bool Find(unsigned long offset, unsigned long& length, unsigned long& dataLength, unsigned long& next) const;
  // Holds the tag now stored at offset; tags it overlaps are dropped.
  void Put(unsigned long offset, unsigned long length, unsigned long dataLength, unsigned long next);
  // Drops every tag of which a byte lies in [begin, end).
  void Forget(unsigned long begin, unsigned long end);
  // Drops everything and gives the memory back.
  void Clear();
  unsigned long Count() const { return count; }

 private:
  struct SRow {
    unsigned long offset;
    unsigned long length;
    unsigned long dataLength;
    unsigned long next;
  };

  unsigned long LowerBound(unsigned long offset) const;
  bool MakeRoom();

  SRow* rows;
  unsigned long count;
  unsigned long capacity;
};

class QELCORVIX_API CCmReadAhead {
 public:
  enum : unsigned long { kSize = 262144 };

  CCmReadAhead();
  ~CCmReadAhead();
  CCmReadAhead(const CCmReadAhead&) = delete;
  CCmReadAhead& operator=(const CCmReadAhead&) = delete;

  // Copies the bytes held from offset on, at most count; answers how many were copied.
  unsigned long Take(unsigned long offset, char* out, unsigned long count) const;
  // The window's memory for a new fill (kSize bytes), or null when there is none; the old
  // contents are dropped.
  char* BeginFill();
  // The fill holds length bytes of the file from offset on.
  void EndFill(unsigned long offset, unsigned long length);
  // Drops the window when a byte of it lies in [begin, end).
  void Forget(unsigned long begin, unsigned long end);
  void Clear();
  unsigned long Start() const { return start; }
  unsigned long Length() const { return length; }

 private:
  char* bytes;
  unsigned long start;
  unsigned long length;
};

class QELCORVIX_API CCmWriteBehind {
 public:
  enum : unsigned long { kSize = 262144, kAlign = 65536 };

  CCmWriteBehind();
  ~CCmWriteBehind();
  CCmWriteBehind(const CCmWriteBehind&) = delete;
  CCmWriteBehind& operator=(const CCmWriteBehind&) = delete;

  // Takes as many of count bytes meant for offset as fit, when they go on from the bytes held
  // (or none are held); answers how many it took (0 also when there is no memory).
  unsigned long Add(unsigned long offset, const char* data, unsigned long count);
  // The bytes held that end at the last kAlign boundary of the file, or all when none does.
  unsigned long AlignedLength() const;
  // The first count bytes were written: they are no longer held.
  void Drop(unsigned long count);
  void Clear();
  unsigned char Full() const { return length == kSize; }
  const char* Bytes() const { return bytes; }
  unsigned long Start() const { return start; }
  unsigned long Length() const { return length; }
  unsigned long long End() const { return (unsigned long long)start + length; }

 private:
  char* bytes;
  unsigned long start;
  unsigned long length;
};

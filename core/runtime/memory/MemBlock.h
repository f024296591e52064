#pragma once
// Owned pool memory and the two small records that size and walk tables.
//  CMemBlock:     a run of pool memory, an optional prologue (subclass headers) in front of the
//                 data; resize, copy, compare, swap, hand over and adopt.
//  CMemBlockT<T>: a block whose data is a run of elements of T.
//  CDynParms:     units at creation and units per growth step of a table.
//  CIterator:     the position of an iteration over a table.
#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

// Size arithmetic in 32 bits: these answer false instead of a wrapped (and therefore short) size,
// so that a caller never allocates less than it is about to use.
inline bool CorvixSizeSum(unsigned long a, unsigned long b, unsigned long& sum) {
  if (a > 0xFFFFFFFFul - b) return false;
  sum = a + b;
  return true;
}

inline bool CorvixSizeProduct(unsigned long a, unsigned long b, unsigned long& product) {
  unsigned long long wide = (unsigned long long)a * b;
  if (wide > 0xFFFFFFFFull) return false;
  product = (unsigned long)wide;
  return true;
}

class QELCORVIX_API CMemBlock : public CBaseObject {
 public:
  // Asks the pool for prologue + data bytes unless doNotAllocate is set; a failed or skipped
  // allocation leaves the block empty (every field 0).
  CMemBlock(unsigned long dataSize, CMemPool* pool, unsigned long prologueSize = 0, unsigned char doNotAllocate = 0);
  CMemBlock(const CMemBlock& other);
  CMemBlock& operator=(const CMemBlock& other);
  ~CMemBlock() override;

  unsigned char IsValid() const { return allocated && pool && pool->IsValid(); }

  // Data forms act on the data alone, the forms ending in '_' on the whole allocation.
  unsigned long Copy(const CMemBlock& other);
  unsigned long Copy_(const CMemBlock& other);
  long Compare(const CMemBlock& other) const;
  long Compare_(const CMemBlock& other) const;
  unsigned char Swap(CMemBlock& other);
  unsigned char Resize(unsigned long newDataSize, unsigned char keep);

  // Handing over and adopting whole allocations; Attach expects an empty block.
  void Detach(char*& base, unsigned long& size, CMemPool*& pool);
  void Attach(char* memory, unsigned long size, CMemPool* pool);
  void Detach_(char*& data, unsigned long& dataSize, char*& base, unsigned long& totalSize, CMemPool*& pool);
  void Attach_(char* data, unsigned long dataSize, char* base, unsigned long totalSize, CMemPool* pool);

  void Set(unsigned char value) { Fill(data, dataSize, value); }
  void Set32(unsigned long value) { Fill32(data, dataSize, value); }
  void Zero() { Fill(data, dataSize, 0); }
  void Set_(unsigned char value) { Fill(base, totalSize, value); }
  void Set32_(unsigned long value) { Fill32(base, totalSize, value); }
  void Zero_() { Fill(base, totalSize, 0); }

  // Open scanners and navigators count themselves here.
  void RegisterNavigator() { ++navigators; }
  void UnregisterNavigator() { --navigators; }

  CMemPool* Pool() const { return pool; }
  char* Get() const { return data; }
  char* Get_() const { return base; }
  unsigned long Size() const { return dataSize; }
  unsigned long Size_() const { return totalSize; }
  unsigned long Prologue_() const { return totalSize - dataSize; }
  unsigned long Navigators() const { return navigators; }

 private:
  void AllocateLike(const CMemBlock& source);
  void Release();
  void Clear();
  unsigned char ResizeThroughSpill(unsigned long newTotalSize, unsigned long newDataSize, unsigned char keep);
  static void Fill(char* destination, unsigned long count, unsigned char value);
  static void Fill32(char* destination, unsigned long count, unsigned long value);

  CMemPool* pool;
  char* base;
  unsigned long totalSize;
  char* data;
  unsigned long dataSize;
  unsigned long navigators;
  unsigned char allocated;
};

template <class T>
class CMemBlockT : public CMemBlock {
 public:
  // An element count whose byte size does not fit 32 bits leaves the block empty.
  CMemBlockT(CMemPool* pool, unsigned long n, unsigned long prologueSize = 0, unsigned char doNotAllocate = 0)
      : CMemBlock(ByteSize(n), pool, prologueSize, doNotAllocate || !Fits(n)) {}

  T* GetT() const { return reinterpret_cast<T*>(Get()); }

 protected:
  static bool Fits(unsigned long n) {
    unsigned long bytes;
    return CorvixSizeProduct(n, sizeof(T), bytes);
  }
  static unsigned long ByteSize(unsigned long n) { return Fits(n) ? n * (unsigned long)sizeof(T) : 0; }
};

class QELCORVIX_API CDynParms : public CBaseObject {
 public:
  CDynParms() : prealloc(0), expandF(0) {}
  CDynParms(unsigned long prealloc, unsigned long expandF) : prealloc(prealloc), expandF(expandF) {}
  CDynParms(const CDynParms&) = default;
  CDynParms& operator=(const CDynParms&) = default;

  unsigned long Prealloc() const { return prealloc; }
  unsigned long ExpandF() const { return expandF; }  // 0: the table cannot grow
  void SetPrealloc(unsigned long units) { prealloc = units; }
  void SetExpandF(unsigned long units) { expandF = units; }

 private:
  unsigned long prealloc;
  unsigned long expandF;
};

class QELCORVIX_API CIterator : public CBaseObject {
 public:
  CIterator() : index(0) {}
  CIterator(const CIterator&) = default;
  CIterator& operator=(const CIterator&) = default;

  unsigned long Index() const { return index; }
  void SetIndex(unsigned long i) { index = i; }

 private:
  unsigned long index;
};

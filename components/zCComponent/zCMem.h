#pragma once
// The component layer's own small building blocks.
//  zCBase:        empty root; objects made with new come zero-filled (CBaseRecord).
//  zCMem:         growable byte buffer {size, mem} on the C run-time heap; when it holds text,
//                 size counts the terminating NUL.
//  zCMemT<T>:     the same buffer meant for entries of T.
//  zCDynTable<T>: typed growable table in a zCMem block {growStep, capacity, count, scanCount}.
// The heap calls stay inside this library (Resize and the destructor are exported functions), so
// a block is always freed by the run-time that allocated it.
#include <new>

#include "components/zCComponent/zCComponent_export.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/memory/MemPool.h"

class ZCCOMPONENT_API zCBase : public CBaseRecord {};

class ZCCOMPONENT_API zCMem : public zCBase {
 public:
  // size bytes, zero-filled when zero is set; an allocation failure leaves the buffer empty.
  explicit zCMem(unsigned long size = 0, unsigned char zero = 0);
  zCMem(const zCMem&) = delete;  // two buffers would free one block
  zCMem& operator=(const zCMem&) = delete;
  virtual ~zCMem();

  // mem and size agree: both empty or both set.
  unsigned char IsValid() const { return (mem == nullptr) == (size == 0); }
  char* GetMem() const { return mem; }
  unsigned long Size() const { return size; }

  // 1 on success; 0 leaves the buffer as it was. The flag has no effect.
  unsigned char Resize(unsigned long newSize, unsigned char flag = 1, unsigned char zeroFill = 0);
  // The buffer becomes a copy of text with its NUL.
  unsigned char FromCString(const char* text);
  // Appends text over the terminating NUL of the text already held.
  unsigned char AppendFromCString(const char* text);
  // Appends length raw bytes at the end, then text with its NUL when text is not null.
  unsigned char AppendData(const char* data, unsigned long length, const char* text);

  static void Set(char* p, unsigned char value, unsigned long n) { CMemPool::MemSet(p, value, n); }
  static void Set(unsigned long* p, unsigned long value, unsigned long n) { CMemPool::MemSet(p, value, n); }
  static void Zero(char* p, unsigned long n) { CMemPool::MemSet(p, 0, n); }
  // Overlapping ranges are allowed.
  static void Copy(char* destination, const char* source, unsigned long n);
  // 0 equal; -1 when at the first difference a's byte is smaller (unsigned); 1 otherwise.
  static long Compare(const char* a, const char* b, unsigned long n);

 protected:
  unsigned long size;
  char* mem;
};

template <class T>
class zCMemT : public zCMem {
 public:
  zCMemT() {}
};

// Entries are moved by bytes, so T must be relocatable that way (pointers and plain records).
template <class T>
class zCDynTable : public zCMemT<T> {
 public:
  // A grow step of 0 makes a table that never grows.
  explicit zCDynTable(unsigned long step = 0) : growStep(step), capacity(0), count(0), scanCount(0) {}

  unsigned long GrowStep() const { return growStep; }
  void SetGrowStep(unsigned long step) { growStep = step; }
  unsigned long Capacity() const { return capacity; }
  unsigned long Count() const { return count; }
  unsigned long ScanCount() const { return scanCount; }
  T* Entries() const { return reinterpret_cast<T*>(this->mem); }
  T& operator[](unsigned long index) const { return Entries()[index]; }

  void BeginScan() { ++scanCount; }
  void EndScan() {
    if (scanCount) --scanCount;
  }

  // Appends k copies of value; 0, with the table unchanged, when it would have to grow and cannot.
  unsigned char Append(const T& value, unsigned long k = 1) {
    unsigned long needed;
    if (!CorvixSizeSum(count, k, needed)) return 0;
    T copy(value);  // value may lie inside the block that is about to move
    if (needed > capacity && !Grow(needed - capacity)) return 0;
    for (unsigned long i = count; i < needed; ++i) ::new (static_cast<void*>(Entries() + i)) T(copy);
    count = needed;
    return 1;
  }

  // Entries behind index move down by one; with shrink the block keeps only count entries.
  void RemoveAt(unsigned long index, unsigned char shrink) {
    if (index >= count) return;
    zCMem::Copy(reinterpret_cast<char*>(Entries() + index), reinterpret_cast<char*>(Entries() + index + 1),
                (count - index - 1) * sizeof(T));
    --count;
    if (shrink) Shrink();
  }

  // Count 0; the block stays.
  void RemoveAll() { count = 0; }

  void Shrink() {
    if (this->Resize(count * sizeof(T), 1, 0)) capacity = count;
  }

 private:
  // Grows by the larger of the grow step and the shortfall.
  unsigned char Grow(unsigned long shortfall) {
    if (growStep == 0) return 0;
    unsigned long added = shortfall > growStep ? shortfall : growStep;
    unsigned long newCapacity, bytes;
    if (!CorvixSizeSum(capacity, added, newCapacity)) return 0;
    if (!CorvixSizeProduct(newCapacity, sizeof(T), bytes)) return 0;
    if (!this->Resize(bytes, 1, 0)) return 0;
    capacity = newCapacity;
    return 1;
  }

  unsigned long growStep;
  unsigned long capacity;
  unsigned long count;
  unsigned long scanCount;
};

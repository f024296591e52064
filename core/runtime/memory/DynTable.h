#pragma once
// Growable tables of elements in pool memory.
//  CDynTable<T>: elements 0 .. count - 1 back to back in one memory block; grows by the larger of
//                its grow step and the shortfall, never shrinks its capacity.
//  CDynQueue<T>: the same table used first in, first out.
// Elements are moved by bytes (growth, removal), so T must be relocatable that way; the framework's
// records are.
#include <new>

#include "core/runtime/memory/MemBlock.h"

template <class T>
class CDynTable : public CMemBlockT<T> {
 public:
  typedef long (*CompareProc)(const T* element, const T* key);

  // A null pool means the process pool.
  explicit CDynTable(const CDynParms& parms, CMemPool* pool = nullptr, unsigned long prologueSize = 0)
      : CMemBlockT<T>(pool ? pool : CMemPool::Data(), parms.Prealloc(), prologueSize),
        growStep(parms.ExpandF()),
        capacity(this->Size() / sizeof(T)),
        count(0),
        accessCount(0) {}
  CDynTable(const CDynTable& other)
      : CMemBlockT<T>(other),
        growStep(other.growStep),
        capacity(this->Size() / sizeof(T)),
        count(other.count < capacity ? other.count : capacity),
        accessCount(other.accessCount) {}
  CDynTable& operator=(const CDynTable& other) {
    if (this == &other) return *this;
    CMemBlockT<T>::operator=(other);
    growStep = other.growStep;
    capacity = this->Size() / sizeof(T);
    count = other.count < capacity ? other.count : capacity;
    accessCount = other.accessCount;
    return *this;
  }

  // Appends n elements, each a copy of *value (with a null value they keep the block's bytes).
  // Answers 0, with the table unchanged, when it would have to grow and cannot.
  unsigned char InsertEntries(const T* value, unsigned long n) {
    if (n == 0) return 1;
    unsigned long needed;
    if (!CorvixSizeSum(count, n, needed)) return 0;
    if (!value) {
      if (!Reserve(needed)) return 0;
      count = needed;
      return 1;
    }
    // The value may lie inside this table, whose memory moves when it grows.
    T copy(*value);
    if (!Reserve(needed)) return 0;
    for (unsigned long i = count; i < needed; ++i) ::new (static_cast<void*>(Entry(i))) T(copy);
    count = needed;
    return 1;
  }

  // Removes up to n elements from index on; the elements behind them move down.
  unsigned char RemoveEntries(unsigned long index, unsigned long n) {
    if (index >= count) return 0;
    if (n > count - index) n = count - index;
    unsigned long behind = count - index - n;
    if (n && behind) CMemPool::MemCopy(Entry(index), Entry(index + n), behind * (unsigned long)sizeof(T));
    count -= n;
    return 1;
  }

  unsigned char RemoveAllEntries() {
    count = 0;
    return 1;
  }

  // Starts an iteration: index 0 and one more open access. The caller ends it with EndAccess.
  unsigned char FirstEntry(CIterator& iterator) {
    if (count == 0) return 0;
    iterator.SetIndex(0);
    ++accessCount;
    return 1;
  }

  // From the iterator's index, the first element that compare reports equal (0) to key.
  unsigned char FindNextEntry(const T* key, CIterator& iterator, CompareProc compare) const {
    for (unsigned long i = iterator.Index(); i < count; ++i) {
      if (compare(Entry(i), key) == 0) {
        iterator.SetIndex(i);
        return 1;
      }
    }
    return 0;
  }

  void BeginAccess() { ++accessCount; }
  void EndAccess() { --accessCount; }

  T* Entry(unsigned long index) const { return this->GetT() + index; }  // unchecked
  unsigned long Count() const { return count; }
  unsigned long Capacity() const { return capacity; }
  unsigned long GrowStep() const { return growStep; }
  unsigned long AccessCount() const { return accessCount; }

  // Makes room for needed elements in all without adding any, growing by max(grow step,
  // shortfall): a caller that is about to add many grows the table once instead of step by step.
  // Answers false, with the table unchanged, when it cannot (a table of grow step 0 never grows).
  bool Reserve(unsigned long needed) {
    if (needed <= capacity) return true;
    if (growStep == 0) return false;
    unsigned long step = needed - capacity > growStep ? needed - capacity : growStep;
    unsigned long newCapacity, bytes;
    if (!CorvixSizeSum(capacity, step, newCapacity)) return false;
    if (!CorvixSizeProduct(newCapacity, sizeof(T), bytes)) return false;
    if (!this->Resize(bytes, 1)) return false;
    capacity = newCapacity;
    return true;
  }

 private:
  unsigned long growStep;
  unsigned long capacity;
  unsigned long count;
  unsigned long accessCount;
};

// Appends n copies of a word-sized element (a 32-bit word or a pointer, as the progress stack
// keeps); 0 when the table cannot grow.
template <class T>
inline unsigned char DynTableAppend(CDynTable<T>& table, const T& element, unsigned long n) {
  static_assert(sizeof(T) == 4 || sizeof(T) == sizeof(void*), "a table of word-sized elements");
  return table.InsertEntries(&element, n);
}

template <class T>
class CDynQueue : public CDynTable<T> {
 public:
  explicit CDynQueue(const CDynParms& parms, CMemPool* pool = nullptr, unsigned long prologueSize = 0)
      : CDynTable<T>(parms, pool, prologueSize) {}

  // Appends one element; 0 when the queue cannot grow.
  unsigned char Post(const T& element) { return this->InsertEntries(&element, 1); }

  // Copies the first element out and removes it; 0 when the queue is empty.
  unsigned char Take(T& element) {
    if (this->Count() == 0) return 0;
    element = *this->Entry(0);
    return this->RemoveEntries(0, 1);
  }
};

#include "core/runtime/memory/MemBlock.h"

#include <utility>

#include "core/runtime/files/File.h"

CMemBlock::CMemBlock(unsigned long dataSize, CMemPool* pool, unsigned long prologueSize, unsigned char doNotAllocate)
    : pool(nullptr), base(nullptr), totalSize(0), data(nullptr), dataSize(0), navigators(0), allocated(0) {
  unsigned long total;
  if (doNotAllocate || !pool || !CorvixSizeSum(prologueSize, dataSize, total)) return;
  char* memory = static_cast<char*>(pool->Allocate(total));
  if (!memory) return;
  this->pool = pool;
  base = memory;
  totalSize = total;
  data = memory + prologueSize;
  this->dataSize = dataSize;
  allocated = 1;
}

CMemBlock::CMemBlock(const CMemBlock& other)
    : CBaseObject(other), pool(nullptr), base(nullptr), totalSize(0), data(nullptr), dataSize(0), navigators(0),
      allocated(0) {
  AllocateLike(other);
}

CMemBlock& CMemBlock::operator=(const CMemBlock& other) {
  if (this == &other) return *this;
  Release();
  AllocateLike(other);
  return *this;
}

CMemBlock::~CMemBlock() { Release(); }

// A fresh allocation from the source's pool with the source's layout and whole contents.
void CMemBlock::AllocateLike(const CMemBlock& source) {
  if (!source.allocated || !source.pool) return;
  char* memory = static_cast<char*>(source.pool->Allocate(source.totalSize));
  if (!memory) return;
  CMemPool::MemCopy(memory, source.base, source.totalSize);
  pool = source.pool;
  base = memory;
  totalSize = source.totalSize;
  data = memory + source.Prologue_();
  dataSize = source.dataSize;
  allocated = 1;
}

void CMemBlock::Release() {
  if (allocated && pool) pool->Dispose(base);
  Clear();
}

// Empty and not allocated; the navigator count belongs to the object, not to its memory.
void CMemBlock::Clear() {
  pool = nullptr;
  base = nullptr;
  totalSize = 0;
  data = nullptr;
  dataSize = 0;
  allocated = 0;
}

unsigned long CMemBlock::Copy(const CMemBlock& other) {
  unsigned long count = dataSize < other.dataSize ? dataSize : other.dataSize;
  if (count) CMemPool::MemCopy(data, other.data, count);
  return count;
}

unsigned long CMemBlock::Copy_(const CMemBlock& other) {
  unsigned long count = totalSize < other.totalSize ? totalSize : other.totalSize;
  if (count) CMemPool::MemCopy(base, other.base, count);
  return count;
}

long CMemBlock::Compare(const CMemBlock& other) const {
  unsigned long count = dataSize < other.dataSize ? dataSize : other.dataSize;
  return count ? CMemPool::MemCompare(data, other.data, count) : 0;
}

long CMemBlock::Compare_(const CMemBlock& other) const {
  unsigned long count = totalSize < other.totalSize ? totalSize : other.totalSize;
  return count ? CMemPool::MemCompare(base, other.base, count) : 0;
}

// The allocated flags stay with their objects, so a swap between a block that holds memory and
// one that does not would orphan the memory (or free nothing): it is refused.
unsigned char CMemBlock::Swap(CMemBlock& other) {
  if (allocated != other.allocated) return 0;
  std::swap(pool, other.pool);
  std::swap(base, other.base);
  std::swap(totalSize, other.totalSize);
  std::swap(data, other.data);
  std::swap(dataSize, other.dataSize);
  return 1;
}

unsigned char CMemBlock::Resize(unsigned long newDataSize, unsigned char keep) {
  if (newDataSize == dataSize) {
    if (!keep) Zero();
    return 1;
  }
  unsigned long prologue = Prologue_();
  unsigned long newTotal;
  if (!pool || !CorvixSizeSum(prologue, newDataSize, newTotal)) return 0;
  char* memory = static_cast<char*>(pool->Allocate(newTotal));
  if (!memory) return ResizeThroughSpill(newTotal, newDataSize, keep);
  // The pool clears fresh memory: without keep only the prologue survives and the data starts at 0.
  unsigned long carried = keep ? (totalSize < newTotal ? totalSize : newTotal) : prologue;
  if (carried) CMemPool::MemCopy(memory, base, carried);
  if (allocated) pool->Dispose(base);
  base = memory;
  totalSize = newTotal;
  data = memory + prologue;
  dataSize = newDataSize;
  allocated = 1;
  return 1;
}

// Last resort of Resize when the pool cannot provide the new size even after recovery: write the
// block out to a temporary file, give its memory back, and try again. Without a temporary file
// service the block stays as it was and the resize fails.
// Memory is short: park the contents in a scratch file, free the old memory, then allocate anew.
unsigned char CMemBlock::ResizeThroughSpill(unsigned long newTotalSize, unsigned long newDataSize, unsigned char keep) {
  if (!allocated) return 0;
  return CTmpFile::ResizeThroughFile(pool, base, totalSize, data, dataSize, newTotalSize, newDataSize, keep);
}

void CMemBlock::Detach(char*& outBase, unsigned long& outSize, CMemPool*& outPool) {
  outBase = base;
  outSize = totalSize;
  outPool = pool;
  Clear();
}

void CMemBlock::Attach(char* memory, unsigned long size, CMemPool* memoryPool) {
  pool = memoryPool;
  base = memory;
  totalSize = size;
  data = memory;
  dataSize = size;
  allocated = 1;
}

void CMemBlock::Detach_(char*& outData, unsigned long& outDataSize, char*& outBase, unsigned long& outTotalSize,
                        CMemPool*& outPool) {
  outData = data;
  outDataSize = dataSize;
  outBase = base;
  outTotalSize = totalSize;
  outPool = pool;
  Clear();
}

void CMemBlock::Attach_(char* newData, unsigned long newDataSize, char* newBase, unsigned long newTotalSize,
                        CMemPool* memoryPool) {
  pool = memoryPool;
  base = newBase;
  totalSize = newTotalSize;
  data = newData;
  dataSize = newDataSize;
  allocated = 1;
}

void CMemBlock::Fill(char* destination, unsigned long count, unsigned char value) {
  if (count) CMemPool::MemSet(destination, value, count);
}

void CMemBlock::Fill32(char* destination, unsigned long count, unsigned long value) {
  if (count) CMemPool::MemSet(reinterpret_cast<unsigned long*>(destination), value, count);
}

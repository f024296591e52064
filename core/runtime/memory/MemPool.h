/*
 * Declares the pool, which hands out tagged, zeroed heap memory within a byte budget and calls a
 * recovery procedure to make room. Beside it are the static memory helpers, system memory outside
 * the budget, and the host buffer suite, whose procedures all pools share. CSelector and the
 * owned-object guards are scope helpers around pools and owned objects.
 */
#pragma once
// The memory pool: the accounting allocator over the system heap, with its recovery cycle, the
// memory helpers and the host buffer suite.
#include <cstddef>
#include <cstdint>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/memory/BaseRecord.h"
#include "core/runtime/memory/SysHeap.h"
#include "core/qelcorvix_export.h"

// Recovery procedure of a pool: lowers amount by what it freed.
typedef void (*CMemRecoveryProc)(unsigned long& amount, char* unusedNull, intptr_t userData);

// A nonzero answer from the allocation procedure means failure; BufferAllocate passes it back when
// the retry after recovery also fails.
typedef short (*CBufferAllocProc)(long size, intptr_t* bufferId);
typedef char* (*CBufferLockProc)(intptr_t bufferId, unsigned char moveHigh);
typedef void (*CBufferUnlockProc)(intptr_t bufferId);
typedef void (*CBufferFreeProc)(intptr_t bufferId);
typedef unsigned long (*CBufferSpaceProc)();

class QELCORVIX_API CMemPool : public CBaseObject {
 public:
  // The answer of Allocate(0): a non-null pointer to nothing that Dispose ignores.
  static void* const kZeroSizeMarker;

  // size is the budget: Available is size minus used, floored at 0.
  CMemPool(unsigned long size, CMemRecoveryProc recoveryProc, intptr_t recoveryUserData);
  CMemPool(const CMemPool&);
  CMemPool& operator=(const CMemPool&);
  ~CMemPool() override;

  // The process pool.
  static unsigned char Initialize(unsigned long objectsSize, unsigned long spObjectsSize, unsigned long dataSize);
  static unsigned char Terminate();
  // All three answer the data pool, the one Initialize creates.
  static CMemPool* Data() { return data; }
  static CMemPool* Objects() { return data; }
  static CMemPool* SpObjects() { return data; }

  unsigned char IsValid() const { return valid; }
  unsigned long Size() const { return size; }
  unsigned long Used() const { return used; }
  unsigned long FreeTotal() const { return size - used; }
  unsigned long FreeContiguous() const { return size - used; }
  unsigned char Recovering() const { return recovering; }
  CMemRecoveryProc RecoveryProc() const { return recoveryProc; }
  void SetRecoveryProc(CMemRecoveryProc proc) { recoveryProc = proc; }
  intptr_t RecoveryProcUserData() const { return recoveryUserData; }
  void SetRecoveryProcUserData(intptr_t userData) { recoveryUserData = userData; }
  // Alloc_ leaves used alone; these calls and the buffer suite are what move it, so they decide
  // how much the pool may still hand out.
  void OutsideAlloc_(unsigned long bytes) { used += bytes; }
  void OutsideDispose_(unsigned long bytes) { used -= bytes; }
  // Selection is inert: every pointer counts as in the pool, and Select answers null.
  unsigned char InPool(const void*) const { return 1; }
  char* Select() { return nullptr; }
  void Deselect(char*) {}
  unsigned char IsSelected() const { return 1; }

  // Allocation and recovery.
  void* Allocate(unsigned long n);
  void Dispose(void* p);
  unsigned char Recover(unsigned long amount);
  unsigned char RecoverContiguous(unsigned long n);
  unsigned char MakeMinimumFree(unsigned long n);
  unsigned char MakeMinimumFreeContiguous(unsigned long n);
  // amount goes in as the bytes wanted and comes back as what is still missing, with 0 meaning all
  // of it was freed.
  void CallRecvProc(unsigned long& amount);

  // Memory helpers.
  static void MemSet(char* destination, unsigned char value, unsigned long count);
  static void MemSet(unsigned long* destination, unsigned long value, unsigned long count);
  static void MemZero(void* destination, unsigned long count);
  static void MemCopy(void* destination, const void* source, unsigned long count);
  static long MemCompare(const void* a, const void* b, unsigned long count);
  void Set(char* destination, unsigned char value, unsigned long count) { MemSet(destination, value, count); }
  void Set(unsigned long* destination, unsigned long value, unsigned long count) { MemSet(destination, value, count); }
  void Zero(void* destination, unsigned long count) { MemZero(destination, count); }
  void Copy(void* destination, const void* source, unsigned long count) { MemCopy(destination, source, count); }
  long Compare(const void* a, const void* b, unsigned long count) { return MemCompare(a, b, count); }

  // System memory: straight from the system heap, zeroed, untagged.
  static void* AllocateSys(unsigned long n);
  static void DisposeSys(void* p);
  static void DisposeSysHard(void* p);
  static unsigned long FreeTotalSys();
  static unsigned long FreeContiguousSys();

  // The host buffer suite.
  static void SetBufferProcs(CBufferAllocProc alloc, CBufferLockProc lock, CBufferUnlockProc unlock,
                             CBufferFreeProc free, CBufferSpaceProc space);
  static long BufferSpace();
  long BufferAllocate(unsigned long n, intptr_t& bufferId);
  char* BufferLock(intptr_t bufferId);
  char* BufferAllocLock(unsigned long n, intptr_t& bufferId);
  void BufferUnlock(intptr_t bufferId);
  void BufferDispose(unsigned long n, intptr_t bufferId);
  static long BufferRecover(unsigned long n);

 protected:
  // These bypass recovery but keep the tag format, so memory from Alloc_ must go back through
  // Free_ or Dispose, which step back over the tag.
  void* Alloc_(unsigned long n);
  void Free_(void* p);

 private:
  void* AllocateWithRecovery(unsigned long n);
  // Floored at 0, so a used above size does not wrap into a huge budget.
  unsigned long Available() const { return size > used ? size - used : 0; }
  static void SetMemory_(char* destination, unsigned char value, unsigned long count);
  static void SetMemory_(unsigned long* destination, unsigned long value, unsigned long count);

  void* heapHandle;
  unsigned long size;
  unsigned long used;
  CMemRecoveryProc recoveryProc;
  intptr_t recoveryUserData;
  // Set while the recovery procedure runs, and suppresses nested recovery calls on this pool.
  unsigned char recovering;
  unsigned char valid;

  static CMemPool* data;
  static CMemPool* objects;
  static CMemPool* spobjects;
  static char* selected;
  // Static, so SetBufferProcs changes the procedures for every pool at once.
  static CBufferAllocProc allocproc;
  static CBufferLockProc lockproc;
  static CBufferUnlockProc unlockproc;
  static CBufferFreeProc freeproc;
  static CBufferSpaceProc spaceproc;
};

// Scope guard for pool selection (selection has no effect in this system).
class QELCORVIX_API CSelector : public CBaseObject {
 public:
  // Keeps what Select answered so that the destructor can hand it back to Deselect.
  explicit CSelector(CMemPool* pool) : previous(pool ? pool->Select() : nullptr), pool(pool) {}
  CSelector(const CSelector& other) : CBaseObject(other), previous(other.previous), pool(other.pool) {}
  ~CSelector() override {
    if (pool) pool->Deselect(previous);
  }
  CMemPool* Pool() const { return pool; }

 private:
  char* previous;
  CMemPool* pool;
};

// Owned-object guard: on release deletes the object the variable points to (when it owns it)
// and clears the variable. Used to clean up on failure paths.
struct SOwnedObject {
  // Address of the variable that holds the object, so DeleteOwnedObject_ can clear it.
  CBaseObject** target;
  unsigned char owns;
};

QELCORVIX_API void DeleteOwnedObject_(SOwnedObject& guard);

// RAII form of the owned-object guard.
template <class T>
class COwnedObjectGuard {
 public:
  // Holds a reference to the variable itself, so it sees later reassignment and sets the variable
  // to null after deleting.
  COwnedObjectGuard(T*& variable, unsigned char owns = 1) : variable(variable), owns(owns) {}
  ~COwnedObjectGuard() {
    if (owns && variable) {
      delete variable;
      variable = nullptr;
    }
  }
  void Release() { owns = 0; }  // the object survives the scope

 private:
  T*& variable;
  unsigned char owns;
};

#pragma once
// Spool memory: the system's virtual memory.
//  CSmRef:       the two composite-file entries of a stored block (its memory, its header).
//  CSpoolMem:    a memory block whose memory may be dropped whenever nobody holds it and is
//                recreated on the next hold, read back from a composite file when linked.
//  CHolder:      scope guard that holds a block while its memory is touched.
//  CSmScanner,
//  CSmNavigator: the cursors over a block with such a guard built in.
// A storage procedure, one per record kind, converts between the memory form and the stored
// (big-endian) form; it is driven by the storage messages of CSpoolMem::EStorageMsg, handles
// the ones its record kind needs and passes the rest to CSpoolMem::StorageP.
#include <cstdint>

#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/memory/Scanner.h"
#include "core/qelcorvix_export.h"

class CCmFile;

class QELCORVIX_API CSmRef : public CBaseObject {
 public:
  enum : unsigned long { kNone = 0xFFFFFFFFul };

  CSmRef(unsigned long data = kNone, unsigned long pers = kNone) : dataR(data), persR(pers) {}
  CSmRef(const CSmRef& other) = default;
  CSmRef& operator=(const CSmRef& other) = default;

  unsigned long DataR() const { return dataR; }
  unsigned long PersR() const { return persR; }
  void SetDataR(unsigned long entry) { dataR = entry; }
  void SetPersR(unsigned long entry) { persR = entry; }

 private:
  unsigned long dataR;  // entry of the block's memory (prologue and data)
  unsigned long persR;  // entry of the block's persistent header
};

class QELCORVIX_API CSpoolMem : public CMemBlock {
 public:
  enum EStorageMsg {
    kSmRead = 0,             // read the data entry into the block
    kSmWrite = 1,            // write the block to the data entry
    kSmRestore = 2,          // read the header entry and restore the block's description
    kSmPreserve = 3,         // build the header and write it to the header entry
    kSmReadPre = 4,          // (the block) about to read; false cancels
    kSmReadPost = 5,         // (the block) the memory was read: checks, conversion to native order
    kSmWritePre = 6,         // (the block) about to write: conversion to big-endian; false cancels
    kSmWritePost = 7,        // (the block) the memory was written: conversion back
    kSmRestoreHeader = 8,    // (a CMemBlock holding the header) decode it
    kSmPreserveHeader = 9,   // (a CMemBlock of the header size) fill it
    kSmHeaderSize = 10       // (an unsigned long) store the header's size in bytes
  };
  enum EUserData { kUserData0 = 0, kUserData1 = 1, kUserData2 = 2, kUserData3 = 3 };

  // The third argument points to what the message carries (see EStorageMsg); true is success.
  typedef bool (*CStorageProc)(CSpoolMem* block, EStorageMsg message, unsigned long* argument);
  typedef bool (*CRecreatedProc)(CSpoolMem* block);

  // No memory yet; a null pool means the process pool.
  CSpoolMem(unsigned long size, CMemPool* pool = nullptr, unsigned long prologue = 0);
  CSpoolMem(const CSpoolMem& other);             // ends the program
  CSpoolMem& operator=(const CSpoolMem& other);  // ends the program
  ~CSpoolMem() override;

  // Linking to two new entries of a file, or to two existing ones (restoring the description
  // from the header entry when restore is set).
  bool Link(CCmFile* file, CStorageProc proc);
  bool Link(CCmFile* file, const CSmRef& reference, unsigned char restore, CStorageProc proc);
  bool Unlink(unsigned char freeEntries);

  bool Hold();
  bool Release(unsigned char changed, unsigned char write);
  bool Write();
  bool Purge();
  bool Revert();
  bool Discard();
  bool Restore();
  bool Preserve();
  bool Update();
  void Touch() { lastAccess = ++accesses; }
  bool Resize(unsigned long newSize, unsigned char keep, unsigned char sizeOnly);

  // Fills, copies and compares hold every spool block involved for their duration; they answer
  // false only when a hold failed.
  bool Set(unsigned char value);
  bool Set_(unsigned char value);
  bool Set32(unsigned long value);
  bool Set32_(unsigned long value);
  bool Zero();
  bool Zero_();
  bool Copy(const CMemBlock& source, unsigned long* copied);
  bool Copy(CSpoolMem& source, unsigned long* copied);
  bool Copy_(const CMemBlock& source, unsigned long* copied);
  bool Copy_(CSpoolMem& source, unsigned long* copied);
  bool Compare(const CMemBlock& other, long& order);
  bool Compare(CSpoolMem& other, long& order);
  bool Compare_(const CMemBlock& other, long& order);
  bool Compare_(CSpoolMem& other, long& order);
  bool Swap(CSpoolMem& other);
  // Memory-block forms a spool block cannot honour: they end the program.
  long Compare(const CMemBlock& other) const;
  long Compare_(const CMemBlock& other) const;
  unsigned char Swap(CMemBlock& other);

  unsigned char IsValid() const;
  unsigned char HasMemory() const;
  unsigned char IsHeld() const { return holdCount != 0; }
  unsigned char IsLinked() const { return spoolFile != nullptr; }
  unsigned char CanBePurged() const { return !holdCount && allocated && !purgeDisabled; }
  unsigned char IsAllocated() const { return allocated; }
  unsigned char IsDirty() const { return changed; }
  void SetChanged(unsigned char value) { changed = value; }
  unsigned char IsReadOnly() const { return readOnly; }
  void SetReadOnly(unsigned char value) { readOnly = value; }
  unsigned char AutoFree() const { return autoFree; }
  void SetAutoFree(unsigned char value) { autoFree = value; }
  unsigned char PurgeDisabled() const { return purgeDisabled; }
  void SetPurgeDisabled(unsigned char value) { purgeDisabled = value; }
  unsigned char AutoPreserve() const { return autoPreserve; }
  void SetAutoPreserve(unsigned char value) { autoPreserve = value; }

  CCmFile* SpoolF() const { return spoolFile; }
  const CSmRef& SpoolFRef() const { return reference; }
  long SmResult() const { return result; }
  void SetSmResult(long status) { result = status; }
  CStorageProc StorageProc() const { return storageProc; }
  unsigned long Size() const { return size; }
  unsigned long Size_() const { return size + prologue; }
  unsigned long Prologue_() const { return prologue; }
  CMemPool* SmPool() const { return pool; }
  unsigned long MostRecentAccess() const { return lastAccess; }
  unsigned long HoldCount() const { return holdCount; }
  CRecreatedProc RecreatedProc() const { return recreatedProc; }
  void SetRecreatedProc(CRecreatedProc proc) { recreatedProc = proc; }
  intptr_t UserData(EUserData index) const { return userData[index & 3]; }
  intptr_t SetUserData(EUserData index, intptr_t value);

  static unsigned long NextAccess() { return accesses + 1; }
  static unsigned long accesses;  // the access clock

  // The default storage procedure: raw bytes, an empty header.
  static bool StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument);

 protected:
  virtual bool Allocate();
  virtual bool Dispose();
  virtual bool Recreated();

  // Sends a storage message to the block's procedure.
  bool Store(EStorageMsg message, unsigned long* argument);
  // Memory parameters for the next allocation (the block must not be allocated).
  void ResetMMP(unsigned long newSize, CMemPool* newPool, unsigned long newPrologue);
  // Moves the memory of an allocated block into another pool with its contents; false, with
  // nothing changed, when that pool has no room.
  bool MoveToPool(CMemPool* newPool);
  // For blocks whose memory does not come from their pool (images): marks the memory they
  // attached or detached themselves as present or gone.
  void SetAllocated_(unsigned char value) { allocated = value; }

 private:
  void ClearLink();
  bool WriteThroughHold();
  bool WriteChanged();
  unsigned char FileIsReadOnly(CCmFile* file, long& status) const;
  bool ReadDataEntry();
  bool WriteDataEntry();
  bool RestoreFromHeader();
  bool PreserveHeader();
  bool FillUnderHold(void (CMemBlock::*fill)(unsigned char), unsigned char value);
  bool Fill32UnderHold(void (CMemBlock::*fill)(unsigned long), unsigned long value);

  CCmFile* spoolFile;
  CSmRef reference;
  long result;
  CStorageProc storageProc;
  unsigned long size;
  unsigned long prologue;
  CMemPool* pool;
  unsigned long lastAccess;
  unsigned long holdCount;
  CRecreatedProc recreatedProc;
  intptr_t userData[4];
  unsigned char allocated;
  unsigned char changed;
  unsigned char readOnly;
  unsigned char autoFree;
  unsigned char purgeDisabled;
  unsigned char autoPreserve;
  unsigned char valid;
};

typedef CSpoolMem::CStorageProc CSmStorageProc;

class QELCORVIX_API CHolder : public CBaseObject {
 public:
  // Called with the holder and 0 when the release at the end fails.
  typedef void (*CErrorProc)(CHolder* holder, unsigned long unused);

  // Holds the block when condition is set; the release at the end marks the block changed when
  // changed is set and writes a changed block when writeOnRelease is set.
  CHolder(CSpoolMem* block, unsigned char changed = 0, unsigned char writeOnRelease = 0, CErrorProc errorProc = nullptr,
          unsigned char condition = 1);
  CHolder(const CHolder&) = delete;  // a copy would release a hold it never took
  CHolder& operator=(const CHolder&) = delete;
  ~CHolder() override;

  unsigned char IsValid() const { return !condition || held; }
  unsigned char IsHeld() const { return held; }
  unsigned char Condition() const { return condition; }
  unsigned char HasChanged() const { return changed; }
  void SetChanged(unsigned char value) { changed = value; }
  unsigned char WillBeWritten() const { return writeOnRelease; }
  void WriteOnRelease(unsigned char value) { writeOnRelease = value; }
  CSpoolMem* SpoolMem() const { return block; }

  // Reports the block's result status through the application object, when one exists.
  static void DefaultErrorP(CHolder* holder, unsigned long unused);

 private:
  CSpoolMem* block;
  CErrorProc errorProc;
  unsigned char condition;
  unsigned char held;
  unsigned char changed;
  unsigned char writeOnRelease;
};

// The holder of a spool cursor, a base so that the block is held before the cursor is set up on
// it and released after the cursor is gone.
class QELCORVIX_API CSmHolding {
 public:
  CSmHolding(CSpoolMem* block, unsigned char changed, unsigned char writeOnRelease, CHolder::CErrorProc errorProc)
      : holder(block, changed, writeOnRelease, errorProc, 1) {}
  CHolder& Holder() { return holder; }
  // The block when the hold succeeded, else null (the cursor is then not set up).
  CSpoolMem* HeldBlock() { return holder.IsHeld() ? holder.SpoolMem() : nullptr; }

 protected:
  CHolder holder;
};

class QELCORVIX_API CSmScanner : private CSmHolding, public CScanner {
 public:
  CSmScanner(CSpoolMem* block, unsigned long bytesPerUnit, const CiRange* range = nullptr, unsigned char changed = 0,
             unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr);
  CSmScanner(const CSmScanner&) = delete;
  CSmScanner& operator=(const CSmScanner&) = delete;

  unsigned char IsValid() const { return CScanner::IsValid() && holder.IsValid(); }
  CHolder& Holder() { return holder; }
  CSpoolMem* SpoolMem() const { return holder.SpoolMem(); }
};

class QELCORVIX_API CSmNavigator : private CSmHolding, public CNavigator {
 public:
  CSmNavigator(CSpoolMem* block, unsigned long bytesPerUnit, unsigned long unitsPerRow, const CiRect* area = nullptr,
               unsigned long bytesPerRow = 0, unsigned char changed = 0, unsigned char writeOnRelease = 0,
               CHolder::CErrorProc errorProc = nullptr);
  CSmNavigator(const CSmNavigator&) = delete;
  CSmNavigator& operator=(const CSmNavigator&) = delete;

  unsigned char IsValid() const { return CNavigator::IsValid() && holder.IsValid(); }
  CHolder& Holder() { return holder; }
  CSpoolMem* SpoolMem() const { return holder.SpoolMem(); }
};

#pragma once
// Spool dynamic tables: growable arrays of fixed-size rows in one spool block, so that they can
// be written to a composite file, purged under memory pressure and restored.
//  CStCreationT<T>, CSpoolTableT<T>: a spool table whose unit is a T.
//  CStScannerT<T>:    the scanner of such a table.
//  CSpoolDynTable<T>: the growable table (grow step, used rows, scan count).
//  CSdtCreation<T>:   its creation record: the system and the sizing (initial rows, grow rows).
//  CSdtParms<T>:      its subscription parameters, with the default storage procedure that keeps
//                     the table's 32-byte header.
//  CMaintainer<T>:    guard that puts a variable's value back at the end of a scope.
// Rows are reached only while the block is held (a CHolder); the row operations hold it
// themselves. Rows are moved by bytes, so T must be relocatable that way. A table that is not
// valid (its subscription failed) fails every row operation: its rows could never be stored.
//
// Stored header (the header entry), 32 bytes, every word big-endian:
//   0 unit size (must equal sizeof(T)), 4 capacity (rows), 8 grow step, 12 used rows,
//   16..31 zero.
// The data entry holds capacity x unit size bytes, the rows as the storage procedure leaves them
// (the default one stores them as they lie in memory).
#include <cstdint>

#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/spool/Subscriber.h"
#include "core/runtime/status/ByteOrder.h"

template <class T>
class CStCreationT : public CStCreation {
 public:
  CStCreationT(CSpoolSys* system = nullptr, unsigned long totalUnits = 0)
      : CStCreation(system, sizeof(T), totalUnits) {}
};

template <class T>
class CSpoolTableT : public CSpoolTable {
 public:
  explicit CSpoolTableT(const CStCreationT<T>& creation) : CSpoolTable(creation) {}
  CSpoolTableT(const CStCreationT<T>& creation, const CSuParms& parms) : CSpoolTable(creation, parms) {}

  using CSpoolTable::Resize;
  // The table becomes units rows of T.
  unsigned char Resize(unsigned long units, unsigned char keep, unsigned char sizeOnly) {
    return CSpoolTable::Resize(sizeof(T), units, keep, sizeOnly);
  }

  T* GetT() const { return reinterpret_cast<T*>(Get()); }
};

// The scanner of a table of T (CSpoolTableT<T>): units of one T, the first one typed.
template <class T>
class CStScannerT : public CStScanner {
 public:
  // A table of T and then CStScanner's arguments (range, changed, write on release, error procedure).
  template <class... TRest>
  explicit CStScannerT(CSpoolTableT<T>* table, TRest... rest) : CStScanner(table, rest...) {}

  T* GetT() const { return reinterpret_cast<T*>(B_()); }
};

template <class T>
class CSdtCreation : public CStCreationT<T> {
 public:
  CSdtCreation(CSpoolSys* system, const CDynParms& parms)
      : CStCreationT<T>(system, parms.Prealloc()), parms(parms) {}

  const CDynParms& Parms() const { return parms; }

 private:
  CDynParms parms;
};

template <class T>
class CSdtParms;

template <class T>
class CSpoolDynTable : public CSpoolTableT<T> {
 public:
  // A key comparison: 0 when the row matches the key.
  template <class K>
  using CCompareProc = long (*)(const T* row, const K* key);

  // An unsubscribed table of the creation's initial rows, none used.
  explicit CSpoolDynTable(const CSdtCreation<T>& creation)
      : CSpoolTableT<T>(creation), growStep(creation.Parms().ExpandF()), used(0), scanCount(0) {}
  // The same, subscribed to the creation's system with the parameters.
  CSpoolDynTable(const CSdtCreation<T>& creation, const CSdtParms<T>& parms)
      : CSpoolTableT<T>(creation, parms), growStep(creation.Parms().ExpandF()), used(0), scanCount(0) {}

  // Appends n rows, each a copy of *fill (a null fill leaves them as they are). A table that must
  // grow adds max(grow step, shortfall) rows; with grow step 0 it refuses and nothing changes.
  unsigned char InsertEntries(const T* fill, unsigned long n) {
    if (!this->IsValid()) return 0;
    if (n == 0) return 1;
    unsigned long needed;
    if (!CorvixSizeSum(used, n, needed)) return 0;
    // The fill may lie in this table, whose memory moves when it grows.
    const unsigned char hasFill = fill != nullptr;
    alignas(T) unsigned char copyBytes[sizeof(T)];
    if (hasFill) CMemPool::MemCopy(copyBytes, fill, sizeof(T));
    if (needed > this->TotalUnits() && !Grow(needed)) return 0;
    // Held for change even without a fill: the used count is stored with the rows, and a block
    // that is not marked changed would never write the new count.
    CHolder holder(this, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return 0;
    if (hasFill)
      for (unsigned long i = used; i < needed; ++i) CMemPool::MemCopy(Entry(i), copyBytes, sizeof(T));
    used = needed;
    return 1;
  }

  // Removes up to n rows from index on; the rows behind them move down.
  unsigned char RemoveEntries(unsigned long index, unsigned long n) {
    if (!this->IsValid() || index >= used) return 0;
    if (n > used - index) n = used - index;
    if (n == 0) return 1;
    unsigned long behind = used - index - n;
    // Held for change also when only the count shrinks, so that the new count is written.
    CHolder holder(this, 1, 0, nullptr, 1);
    if (!holder.IsHeld()) return 0;
    if (behind) CMemPool::MemCopy(Entry(index), Entry(index + n), behind * (unsigned long)sizeof(T));
    used -= n;
    return 1;
  }

  // Starts a scan at row 0 (the caller ends it with EndScan).
  unsigned char FirstEntry(CIterator& iterator) {
    if (!this->IsValid() || used == 0) return 0;
    iterator.SetIndex(0);
    ++scanCount;
    return 1;
  }

  // The next row; fails on the last row (and on a table emptied during the scan).
  unsigned char NextEntry(CIterator& iterator) const {
    if (!this->IsValid() || used == 0 || iterator.Index() >= used - 1) return 0;
    iterator.SetIndex(iterator.Index() + 1);
    return 1;
  }

  // The first row from 0 on that compare reports equal to key.
  template <class K>
  unsigned char FindEntry(const K* key, unsigned long& index, CCompareProc<K> compare) {
    if (!this->IsValid() || used == 0) return 0;
    ++scanCount;
    CIterator iterator;
    unsigned char found = FindNextEntry(key, iterator, compare);
    --scanCount;
    if (found) index = iterator.Index();
    return found;
  }

  // The first row from the iterator's index on that compare reports equal to key.
  template <class K>
  unsigned char FindNextEntry(const K* key, CIterator& iterator, CCompareProc<K> compare) {
    if (!this->IsValid() || iterator.Index() >= used) return 0;
    CHolder holder(this, 0, 0, nullptr, 1);
    if (!holder.IsHeld()) return 0;
    for (unsigned long i = iterator.Index(); i < used; ++i) {
      if (compare(Entry(i), key) == 0) {
        iterator.SetIndex(i);
        return 1;
      }
    }
    return 0;
  }

  void EndScan() {
    if (scanCount) --scanCount;
  }

  // Row i of the held table, unchecked.
  T* Entry(unsigned long index) const { return this->GetT() + index; }
  unsigned long Used() const { return used; }
  unsigned long Capacity() const { return this->TotalUnits(); }
  unsigned long GrowStep() const { return growStep; }
  unsigned long ScanCount() const { return scanCount; }

 private:
  friend class CSdtParms<T>;

  unsigned char Grow(unsigned long needed) {
    if (growStep == 0) return 0;
    unsigned long capacity = this->TotalUnits();
    unsigned long shortfall = needed - capacity;
    unsigned long newCapacity;
    if (!CorvixSizeSum(capacity, shortfall > growStep ? shortfall : growStep, newCapacity)) return 0;
    return this->Resize(newCapacity, 1, 0);
  }

  unsigned long growStep;
  unsigned long used;
  unsigned long scanCount;
};

template <class T>
class CSdtParms : public CSuParms {
 public:
  enum : unsigned long { kHeaderSize = 32 };

  // A null storage procedure means the table's default one.
  CSdtParms(unsigned char restore = 0, const CResRef& reference = CResRef(), const CSmRef& smReference = CSmRef(),
            CSmStorageProc storageP = nullptr, CCFProcedure sscfProc = CSpoolSys::SSCFProc,
            long priority = CSpoolSys::kDefaultPriority)
      : CSuParms(restore, reference, smReference, storageP ? storageP : DefaultStorageP(), sscfProc, priority) {}

  using CSuParms::StorageP;
  // The default storage procedure of a table of T: keeps the 32-byte header, passes everything
  // else to CSpoolMem::StorageP.
  static bool StorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
    switch (message) {
      case CSpoolMem::kSmHeaderSize:
        if (!argument) return false;
        *argument = kHeaderSize;
        return true;
      case CSpoolMem::kSmPreserveHeader:
        return FillHeader(static_cast<CSpoolDynTable<T>*>(block), reinterpret_cast<CMemBlock*>(argument));
      case CSpoolMem::kSmRestoreHeader:
        return LoadHeader(static_cast<CSpoolDynTable<T>*>(block), reinterpret_cast<CMemBlock*>(argument));
      default:
        return CSpoolMem::StorageP(block, message, argument);
    }
  }

  static CSmStorageProc DefaultStorageP() { return static_cast<CSmStorageProc>(&CSdtParms<T>::StorageP); }

 private:
  static bool FillHeader(CSpoolDynTable<T>* table, CMemBlock* header) {
    if (!header || header->Size() < kHeaderSize) return false;
    char* bytes = header->Get();
    CorvixPutBE32_(bytes + 0, table->BytesPerUnit());
    CorvixPutBE32_(bytes + 4, table->TotalUnits());
    CorvixPutBE32_(bytes + 8, table->growStep);
    CorvixPutBE32_(bytes + 12, table->used);
    return true;
  }

  // The table takes the stored capacity without reading its rows; they are read on the next
  // hold. A header of another row size, or with more rows used than allocated, is refused; so is
  // one whose rows are not in the data entry: a table's data is written whole (its capacity),
  // only a new table's header is written before any row (none used, no data).
  static bool LoadHeader(CSpoolDynTable<T>* table, CMemBlock* header) {
    if (!header || header->Size() < kHeaderSize) {
      table->SetSmResult(kErrInvalidParameter);
      return false;
    }
    const char* bytes = header->Get();
    unsigned long unitSize = CorvixGetBE32_(bytes + 0);
    unsigned long capacity = CorvixGetBE32_(bytes + 4);
    unsigned long growStep = CorvixGetBE32_(bytes + 8);
    unsigned long used = CorvixGetBE32_(bytes + 12);
    if (unitSize != sizeof(T) || capacity < used) {
      table->SetSmResult(kErrInvalidParameter);
      return false;
    }
    const CCmFile* file = table->SpoolF();
    const unsigned long stored = file ? file->EntrySize(table->SpoolFRef().DataR()) : 0;
    const unsigned long long rows = stored ? capacity : used;
    if (rows && rows * unitSize + table->Prologue_() > stored) {
      table->SetSmResult(kErrDamagedData);
      return false;
    }
    table->growStep = growStep;
    table->used = used;
    return table->Resize(capacity, 0, 1);
  }
};

template <class T>
class CMaintainer {
 public:
  explicit CMaintainer(T& variable) : saved(variable), target(&variable), keep(0) {}
  CMaintainer(const CMaintainer&) = delete;
  CMaintainer& operator=(const CMaintainer&) = delete;
  ~CMaintainer() {
    if (!keep) *target = saved;
  }

  // With keep set, the variable keeps whatever it holds at the end.
  void SetKeep(unsigned char value) { keep = value; }
  unsigned char Keep() const { return keep; }
  const T& Saved() const { return saved; }

 private:
  T saved;
  T* target;
  unsigned char keep;
};

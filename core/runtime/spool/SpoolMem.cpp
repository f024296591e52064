/*
 * Spool memory blocks drop their memory while nobody holds them and rebuild it on the next hold,
 * reading it back from a pair of composite-file entries when the block is linked. Hold allocates
 * prologue and data from the block's pool, or from CMemPool::Data() when the pool is null, then
 * sends kSmRead. Release counts the hold down and may write a changed block. All file traffic goes
 * through Store, which hands each message to the block's storage procedure or to StorageP.
 * StorageP's handlers send pre and post messages back through Store, so a custom procedure can
 * convert the bytes around each read and write. CHolder pairs Hold with Release for a scope, and
 * resizing, fills, copies, compares, swaps and the cursors all rely on it.
 */
#include "core/runtime/spool/SpoolMem.h"

#include <utility>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"

// The access clock: each construction and each Touch advance it and stamp lastAccess, so a larger
// MostRecentAccess means a more recent use.
unsigned long CSpoolMem::accesses = 0;

// --- CSpoolMem: construction ---

CSpoolMem::CSpoolMem(unsigned long size, CMemPool* pool, unsigned long prologue)
    : CMemBlock(size, pool, prologue, 1),
      spoolFile(nullptr),
      reference(),
      result(0),
      storageProc(nullptr),
      size(size),
      prologue(prologue),
      pool(pool),
      lastAccess(++accesses),
      holdCount(0),
      recreatedProc(nullptr),
      userData{0, 0, 0, 0},
      allocated(0),
      changed(0),
      readOnly(0),
      autoFree(0),
      purgeDisabled(0),
      autoPreserve(0),
      valid(1) {}

CSpoolMem::CSpoolMem(const CSpoolMem& other) : CMemBlock(0, nullptr, 0, 1) {
  (void)other;
  CORVIX_ILLEGAL_COPY(CSpoolMem);
}

CSpoolMem& CSpoolMem::operator=(const CSpoolMem&) {
  CORVIX_ILLEGAL_ASSIGN(CSpoolMem);
  return *this;
}

// Unlinking writes a changed block (or frees its entries with auto-free); the memory itself goes
// with the memory-block part.
CSpoolMem::~CSpoolMem() {
  if (!valid) return;
  // Unlink refuses while the block is held. With autoFree it frees both entries; otherwise it
  // writes a changed, allocated block through a hold before the link is cleared.
  Unlink(autoFree);
  Dispose();
  valid = 0;
}

intptr_t CSpoolMem::SetUserData(EUserData index, intptr_t value) {
  // Masking keeps any index within the four words; for example, index 5 reaches word 1.
  intptr_t previous = userData[index & 3];
  userData[index & 3] = value;
  return previous;
}

unsigned char CSpoolMem::IsValid() const {
  if (!valid) return 0;
  // An unlinked block stays valid until destroyed; a linked one also needs its file open.
  return !spoolFile || spoolFile->IsOpen();
}

unsigned char CSpoolMem::HasMemory() const {
  // Allocated memory alone is not enough: a current hold and a valid base pool are required too.
  return holdCount && allocated && CMemBlock::Pool() && CMemBlock::Pool()->IsValid();
}

// --- CSpoolMem: memory ---

bool CSpoolMem::Allocate() {
  if (allocated) return true;
  unsigned long total;
  // One allocation covers prologue and data; if CorvixSizeSum answers false, nothing is allocated.
  if (!CorvixSizeSum(prologue, size, total)) return false;
  CMemPool* memoryPool = pool ? pool : CMemPool::Data();
  if (!memoryPool) return false;
  char* memory = static_cast<char*>(memoryPool->Allocate(total));
  if (!memory) return false;
  // With prologue 16 and size 100, 116 bytes are taken and the data starts at memory + 16; the
  // base and total go along so Dispose can return them.
  Attach_(memory + prologue, size, memory, total, memoryPool);
  allocated = 1;
  return true;
}

bool CSpoolMem::Dispose() {
  if (allocated) {
    char *data, *base;
    unsigned long dataSize, totalSize;
    CMemPool* memoryPool;
    Detach_(data, dataSize, base, totalSize, memoryPool);
    // The base pointer, not the data pointer, goes back to the pool. allocated is cleared even
    // when nothing was attached, so Dispose always answers true.
    if (memoryPool) memoryPool->Dispose(base);
  }
  allocated = 0;
  return true;
}

// Without a recreated procedure, recreation counts as done.
bool CSpoolMem::Recreated() { return recreatedProc ? recreatedProc(this) : true; }

// Only the stored parameters change; the next Allocate uses them, and attached memory is left as
// it is.
void CSpoolMem::ResetMMP(unsigned long newSize, CMemPool* newPool, unsigned long newPrologue) {
  size = newSize;
  pool = newPool;
  prologue = newPrologue;
}

bool CSpoolMem::MoveToPool(CMemPool* newPool) {
  if (!allocated) return false;
  CMemPool* target = newPool ? newPool : CMemPool::Data();
  unsigned long total = Size_();
  // The whole prologue and data move, so an allocation failure is caught before the old memory is
  // touched.
  char* memory = target ? static_cast<char*>(target->Allocate(total)) : nullptr;
  if (!memory) {
    result = kErrOutOfMemory;
    return false;
  }
  if (total) CMemPool::MemCopy(memory, Get_(), total);
  Dispose();
  // pool keeps the argument as given, even when it is null, so a later Allocate again resolves
  // null to the process pool.
  pool = newPool;
  Attach_(memory + prologue, size, memory, total, target);
  allocated = 1;
  return true;
}

bool CSpoolMem::Store(EStorageMsg message, unsigned long* argument) {
  CStorageProc proc = storageProc ? storageProc : StorageP;
  return proc(this, message, argument);
}

// --- CSpoolMem: holding ---

bool CSpoolMem::Hold() {
  // result is cleared and the clock touched even when the block already has memory; in that case
  // Hold only counts up.
  result = 0;
  Touch();
  if (allocated) {
    ++holdCount;
    return true;
  }
  if (!Allocate()) {
    result = kErrOutOfMemory;
    return false;
  }
  // The count rises before the read and the recreated procedure run, so IsHeld and HasMemory
  // answer true inside them.
  ++holdCount;
  // An unlinked block skips the read. If the read or recreation fails, the count and the memory
  // are both undone, leaving the block unallocated with result as the storage code set it.
  if ((IsLinked() && !Store(kSmRead, nullptr)) || !Recreated()) {
    --holdCount;
    Dispose();
    return false;
  }
  return true;
}

bool CSpoolMem::Release(unsigned char changed, unsigned char write) {
  result = 0;
  // The parameter shadows the member. A read-only block is never marked changed here, though a
  // flag that was already set stays.
  if (changed && !readOnly) this->changed = 1;
  bool written = true;
  if (write && this->changed) written = WriteChanged();
  // A release without a hold leaves the count at zero. Releasing never drops memory; only Purge or
  // Discard do.
  if (holdCount) --holdCount;
  return written;
}

// A block stays changed until its data is on file: a failed write keeps it changed, so that no
// purge drops it afterwards. A block without a file has nowhere to go; it counts as written.
bool CSpoolMem::WriteChanged() {
  if (!IsLinked()) {
    changed = 0;
    return true;
  }
  if (!Store(kSmWrite, nullptr)) return false;
  changed = 0;
  // A failed preserve still leaves changed cleared, because the data entry is already written.
  return !autoPreserve || Store(kSmPreserve, nullptr);
}

bool CSpoolMem::WriteThroughHold() {
  if (!Hold()) return false;
  // Hold reads the block back first if it has no memory, and Release(1, 1) marks it changed and
  // writes it.
  return Release(1, 1);
}

bool CSpoolMem::Write() {
  if (!allocated || !changed) return true;
  return WriteThroughHold();
}

bool CSpoolMem::Purge() {
  // A changed block is written first and keeps its memory if that write fails.
  if (holdCount || !allocated || purgeDisabled) return false;
  if (changed && !WriteThroughHold()) return false;
  return Dispose();
}

bool CSpoolMem::Revert() {
  if (holdCount) return false;
  // The edits stay in memory but are no longer owed to the file: a later Purge drops them without
  // writing, and the next Hold rereads the file.
  changed = 0;
  return true;
}

bool CSpoolMem::Discard() {
  if (holdCount) return false;
  changed = 0;
  if (!allocated) {
    // Size 0 means the next Hold allocates only the prologue.
    size = 0;
    return true;
  }
  if (purgeDisabled) return false;
  Dispose();
  size = 0;
  return true;
}

bool CSpoolMem::Restore() {
  if (!IsLinked() || holdCount) return false;
  changed = 0;
  if (allocated) {
    if (purgeDisabled) return false;
    Dispose();
  }
  // Memory and size are dropped, so kSmRestore rebuilds the description, and with StorageP the
  // size, from the file.
  size = 0;
  return Store(kSmRestore, nullptr);
}

bool CSpoolMem::Preserve() {
  if (!IsLinked() || readOnly) return false;
  return Store(kSmPreserve, nullptr);
}

bool CSpoolMem::Update() {
  if (!IsLinked()) return false;
  // Preserve runs only after a successful Write.
  return Write() && Preserve();
}

bool CSpoolMem::Resize(unsigned long newSize, unsigned char keep, unsigned char sizeOnly) {
  if (newSize == size) return true;
  // With no memory to change, only the size is recorded, and the next Allocate uses it. This
  // covers an unlinked block and a sizeOnly call such as the one from kSmRestoreHeader.
  if (!allocated && (!IsLinked() || sizeOnly)) {
    size = newSize;
    return true;
  }
  // The hold reads a linked block in first, so keep can carry its stored bytes, and its release
  // marks the block changed.
  CHolder holder(this, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  if (!CMemBlock::Resize(newSize, keep)) return false;
  size = newSize;
  return true;
}

// --- CSpoolMem: linking ---

unsigned char CSpoolMem::FileIsReadOnly(CCmFile* file, long& status) const {
  unsigned char fileReadOnly = 0;
  // A nonzero status means the query failed, and the flag is not used.
  status = file->IsReadOnly(fileReadOnly, 1);
  return fileReadOnly;
}

void CSpoolMem::ClearLink() {
  spoolFile = nullptr;
  reference = CSmRef();
  storageProc = nullptr;
}

bool CSpoolMem::Link(CCmFile* file, CStorageProc proc) {
  result = 0;
  // These refusals leave result at 0, so SmResult cannot tell them from success.
  if (IsLinked() || holdCount || !file || !file->IsOpen()) return false;
  long status;
  unsigned char fileReadOnly = FileIsReadOnly(file, status);
  if (status) {
    result = status;
    return false;
  }
  if (fileReadOnly || readOnly) {
    result = kErrPermission;
    return false;
  }
  unsigned long dataEntry, headerEntry;
  if ((status = file->UseFreeEntry(dataEntry)) != 0) {
    result = status;
    return false;
  }
  // If the header entry cannot be had, the data entry taken just before is given back.
  if ((status = file->UseFreeEntry(headerEntry)) != 0) {
    file->FreeEntry(dataEntry);
    result = status;
    return false;
  }
  spoolFile = file;
  reference = CSmRef(dataEntry, headerEntry);
  storageProc = proc;
  // The new entries are empty: memory the block already holds exists nowhere else and must be
  // written before it may be purged.
  if (allocated) changed = 1;
  return true;
}

bool CSpoolMem::Link(CCmFile* file, const CSmRef& ref, unsigned char restore, CStorageProc proc) {
  result = 0;
  if (IsLinked() || holdCount || !file || !file->IsOpen()) return false;
  if (!file->EntryIsUsed(ref.DataR()) || !file->EntryIsUsed(ref.PersR())) return false;
  // The link is set before Restore, which needs IsLinked and Store; any failure after this point
  // clears it again.
  spoolFile = file;
  reference = ref;
  storageProc = proc;
  if (restore && !Restore()) {
    ClearLink();
    return false;
  }
  long status;
  unsigned char fileReadOnly = FileIsReadOnly(file, status);
  if (status) {
    result = status;
    ClearLink();
    return false;
  }
  // The file's read-only state replaces the block's own flag, and may clear it.
  readOnly = fileReadOnly;
  return true;
}

bool CSpoolMem::Unlink(unsigned char freeEntries) {
  if (holdCount) return false;
  if (!IsLinked()) return true;
  bool done = true;
  if (freeEntries) {
    long dataStatus = spoolFile->FreeEntry(reference.DataR());
    long headerStatus = spoolFile->FreeEntry(reference.PersR());
    // The header status is reported only when freeing the data entry succeeded.
    result = dataStatus ? dataStatus : headerStatus;
    changed = 0;
    done = result == 0;
  } else if (allocated && changed) {
    done = WriteThroughHold();
  }
  // The link is cleared even when freeing or writing failed; the false answer is the only trace.
  ClearLink();
  return done;
}

// --- CSpoolMem: fills, copies, compares ---

bool CSpoolMem::FillUnderHold(void (CMemBlock::*fill)(unsigned char), unsigned char value) {
  // changed is set and writeOnRelease is not, so the fill marks the block changed (unless
  // read-only) and stays in memory until written.
  CHolder holder(this, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  (this->*fill)(value);
  return true;
}

bool CSpoolMem::Fill32UnderHold(void (CMemBlock::*fill)(unsigned long), unsigned long value) {
  CHolder holder(this, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  (this->*fill)(value);
  return true;
}

bool CSpoolMem::Set(unsigned char value) { return FillUnderHold(&CMemBlock::Set, value); }
bool CSpoolMem::Set_(unsigned char value) { return FillUnderHold(&CMemBlock::Set_, value); }
bool CSpoolMem::Set32(unsigned long value) { return Fill32UnderHold(&CMemBlock::Set32, value); }
bool CSpoolMem::Set32_(unsigned long value) { return Fill32UnderHold(&CMemBlock::Set32_, value); }
// Zero is the byte fill with 0.
bool CSpoolMem::Zero() { return FillUnderHold(&CMemBlock::Set, 0); }
bool CSpoolMem::Zero_() { return FillUnderHold(&CMemBlock::Set_, 0); }

bool CSpoolMem::Copy(const CMemBlock& source, unsigned long* copied) {
  CHolder holder(this, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  // The copied count is passed on unchecked; a zero count still answers true.
  unsigned long count = CMemBlock::Copy(source);
  if (copied) *copied = count;
  return true;
}

bool CSpoolMem::Copy(CSpoolMem& source, unsigned long* copied) {
  // The source is held without being marked changed, so both blocks have memory while the
  // destination is held inside the other overload.
  CHolder sourceHolder(&source, 0, 0, nullptr, 1);
  if (!sourceHolder.IsHeld()) return false;
  return Copy(static_cast<const CMemBlock&>(source), copied);
}

bool CSpoolMem::Copy_(const CMemBlock& source, unsigned long* copied) {
  CHolder holder(this, 1, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  unsigned long count = CMemBlock::Copy_(source);
  if (copied) *copied = count;
  return true;
}

bool CSpoolMem::Copy_(CSpoolMem& source, unsigned long* copied) {
  CHolder sourceHolder(&source, 0, 0, nullptr, 1);
  if (!sourceHolder.IsHeld()) return false;
  return Copy_(static_cast<const CMemBlock&>(source), copied);
}

bool CSpoolMem::Compare(const CMemBlock& other, long& order) {
  // Reading holds do not mark the block changed.
  CHolder holder(this, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  order = CMemBlock::Compare(other);
  return true;
}

bool CSpoolMem::Compare(CSpoolMem& other, long& order) {
  CHolder otherHolder(&other, 0, 0, nullptr, 1);
  if (!otherHolder.IsHeld()) return false;
  return Compare(static_cast<const CMemBlock&>(other), order);
}

bool CSpoolMem::Compare_(const CMemBlock& other, long& order) {
  CHolder holder(this, 0, 0, nullptr, 1);
  if (!holder.IsHeld()) return false;
  order = CMemBlock::Compare_(other);
  return true;
}

bool CSpoolMem::Compare_(CSpoolMem& other, long& order) {
  CHolder otherHolder(&other, 0, 0, nullptr, 1);
  if (!otherHolder.IsHeld()) return false;
  return Compare_(static_cast<const CMemBlock&>(other), order);
}

long CSpoolMem::Compare(const CMemBlock&) const { CORVIX_ILLEGAL_OVERLOAD("CSpoolMem::Compare"); }

long CSpoolMem::Compare_(const CMemBlock&) const { CORVIX_ILLEGAL_OVERLOAD("CSpoolMem::Compare_"); }

unsigned char CSpoolMem::Swap(CMemBlock&) { CORVIX_ILLEGAL_OVERLOAD("CSpoolMem::Swap"); }

// The memory and everything that describes it change places; the user words and the valid
// flags stay with their objects.
bool CSpoolMem::Swap(CSpoolMem& other) {
  if (&other == this) return true;
  // Each holder takes one hold. Since hold counts change places too, each object still carries
  // exactly that extra hold when its holder releases it.
  CHolder mine(this, 0, 0, nullptr, 1);
  if (!mine.IsHeld()) return false;
  CHolder theirs(&other, 0, 0, nullptr, 1);
  if (!theirs.IsHeld()) return false;
  CMemBlock::Swap(other);
  std::swap(spoolFile, other.spoolFile);
  std::swap(reference, other.reference);
  std::swap(result, other.result);
  std::swap(storageProc, other.storageProc);
  std::swap(size, other.size);
  std::swap(prologue, other.prologue);
  std::swap(pool, other.pool);
  std::swap(lastAccess, other.lastAccess);
  std::swap(holdCount, other.holdCount);
  std::swap(recreatedProc, other.recreatedProc);
  std::swap(allocated, other.allocated);
  std::swap(changed, other.changed);
  std::swap(readOnly, other.readOnly);
  std::swap(autoFree, other.autoFree);
  std::swap(purgeDisabled, other.purgeDisabled);
  std::swap(autoPreserve, other.autoPreserve);
  return true;
}

// --- CSpoolMem: the default storage procedure ---

bool CSpoolMem::StorageP(CSpoolMem* block, EStorageMsg message, unsigned long* argument) {
  // StorageP has an empty header. The pre, post and kSmPreserveHeader messages fall to the default
  // case and succeed, with nothing done.
  if (!block) return false;
  switch (message) {
    case kSmRead:
      return block->ReadDataEntry();
    case kSmWrite:
      return block->WriteDataEntry();
    case kSmRestore:
      return block->RestoreFromHeader();
    case kSmPreserve:
      return block->PreserveHeader();
    case kSmRestoreHeader: {
      // The block takes the stored size (the entry holds prologue and data) without reading.
      unsigned long stored = block->spoolFile ? block->spoolFile->EntrySize(block->reference.DataR()) : 0;
      // A 116-byte entry with prologue 16 gives Resize(100, 0, 1). An entry no longer than the
      // prologue gives 0.
      unsigned long dataBytes = stored > block->prologue ? stored - block->prologue : 0;
      return block->Resize(dataBytes, 0, 1);
    }
    case kSmHeaderSize:
      if (argument) *argument = 0;
      return true;
    default:
      return true;
  }
}

// Reads at most the block's whole memory: a longer entry gives its first bytes, a shorter one
// fills the front of the zeroed memory. Any status of the file (a damaged chain, the end of the
// file) fails the read, so a block never comes back with less than the entry says it holds.
bool CSpoolMem::ReadDataEntry() {
  unsigned long entry = reference.DataR();
  unsigned long stored = spoolFile->EntrySize(entry);
  // An entry never written reads as success, with no pre or post message.
  if (stored == 0) return true;
  // The block itself is the argument of the pre and post messages; a procedure casts it back.
  unsigned long* self = reinterpret_cast<unsigned long*>(this);
  if (!Store(kSmReadPre, self)) return false;
  unsigned long whole = Size_();
  // Only a longer entry is read in part, from offset 0 up to the block's whole size.
  long status = stored > whole ? spoolFile->ReadEntryPartial_(entry, *this, 0, whole) : spoolFile->ReadEntry_(entry, *this);
  result = status;
  if (status) return false;
  return Store(kSmReadPost, self);
}

// The entry is sized to the whole memory and must then say so before a byte is written; the
// post message always follows, since the pre message may have converted the memory in place.
bool CSpoolMem::WriteDataEntry() {
  unsigned long* self = reinterpret_cast<unsigned long*>(this);
  if (!Store(kSmWritePre, self)) return false;
  unsigned long entry = reference.DataR();
  unsigned long whole = Size_();
  // With prologue 16 and size 100, the entry is sized to 116 bytes.
  long status = spoolFile->AllocateEntry(entry, whole);
  if (status == 0 && spoolFile->EntrySize(entry) != whole) status = kErrDamagedCompositeFile;
  if (status == 0) status = spoolFile->WriteEntry_(entry, *this);
  result = status;
  // The post message runs even after a failed write. The answer fails if either the write or the
  // post message failed, and result keeps the file status.
  bool post = Store(kSmWritePost, self);
  return status == 0 && post;
}

bool CSpoolMem::RestoreFromHeader() {
  unsigned long headerSize = 0;
  // The procedure gives the header size; StorageP gives 0.
  if (!Store(kSmHeaderSize, &headerSize)) return false;
  unsigned long entry = reference.PersR();
  // If the procedure expects 12 bytes and the entry holds 0, the restore fails with
  // kErrInvalidFormat before anything is read.
  if (spoolFile->EntrySize(entry) != headerSize) {
    result = kErrInvalidFormat;
    return false;
  }
  // A temporary block from the process pool carries the header to the procedure and is freed when
  // this call ends.
  CMemBlock header(headerSize, CMemPool::Data(), 0);
  if (!header.IsValid()) {
    result = kErrOutOfMemory;
    return false;
  }
  long status = spoolFile->ReadEntry_(entry, header);
  if (status) {
    result = status;
    return false;
  }
  return Store(kSmRestoreHeader, reinterpret_cast<unsigned long*>(&header));
}

bool CSpoolMem::PreserveHeader() {
  unsigned long headerSize = 0;
  if (!Store(kSmHeaderSize, &headerSize)) return false;
  CMemBlock header(headerSize, CMemPool::Data(), 0);
  if (!header.IsValid()) {
    result = kErrOutOfMemory;
    return false;
  }
  // The procedure fills the header before the entry is sized and written.
  if (!Store(kSmPreserveHeader, reinterpret_cast<unsigned long*>(&header))) return false;
  unsigned long entry = reference.PersR();
  long status = spoolFile->AllocateEntry(entry, headerSize);
  if (status == 0 && spoolFile->EntrySize(entry) != headerSize) status = kErrDamagedCompositeFile;
  if (status == 0) status = spoolFile->WriteEntry_(entry, header);
  result = status;
  return status == 0;
}

// --- CHolder ---

CHolder::CHolder(CSpoolMem* block, unsigned char changed, unsigned char writeOnRelease, CErrorProc errorProc,
                 unsigned char condition)
    : block(block),
      errorProc(errorProc ? errorProc : DefaultErrorP),
      condition(condition),
      held(0),
      changed(changed),
      writeOnRelease(writeOnRelease) {
  // Without condition, or with a null block, nothing is held; IsValid still answers true when
  // condition is unset.
  if (condition && block) held = block->Hold();
}

CHolder::~CHolder() {
  if (!held) return;
  held = 0;
  // held is cleared first. The error procedure runs only when Release reports failure, and by then
  // the hold count has already dropped.
  if (!block->Release(changed, writeOnRelease)) errorProc(this, 0);
}

void CHolder::DefaultErrorP(CHolder* holder, unsigned long) {
  if (!CAppl::Appl() || !holder || !holder->block) return;
  // Without an application object, a failed release goes unreported.
  CAppl::Appl()->Tell(holder->block->SmResult());
}

// --- Cursors ---

CSmScanner::CSmScanner(CSpoolMem* block, unsigned long bytesPerUnit, const CiRange* range, unsigned char changed,
                       unsigned char writeOnRelease, CHolder::CErrorProc errorProc)
    : CSmHolding(block, changed, writeOnRelease, errorProc), CScanner(HeldBlock(), bytesPerUnit, range) {}

// CSmHolding comes first among the bases, so its hold has run before HeldBlock is passed on. After
// a failed hold, the cursor gets a null block and IsValid answers false.
CSmNavigator::CSmNavigator(CSpoolMem* block, unsigned long bytesPerUnit, unsigned long unitsPerRow, const CiRect* area,
                           unsigned long bytesPerRow, unsigned char changed, unsigned char writeOnRelease,
                           CHolder::CErrorProc errorProc)
    : CSmHolding(block, changed, writeOnRelease, errorProc),
      CNavigator(HeldBlock(), bytesPerUnit, unitsPerRow, area, bytesPerRow) {}

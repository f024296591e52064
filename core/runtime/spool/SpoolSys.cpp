/*
 * Keeps a spool system's subscriber list and relays the application's memory-recovery requests to
 * it. A system is built in two steps: the protected constructor leaves it invalid, and
 * Constructor_ attaches open storage, a pool and a new subscriber list, then may join the
 * application's recovery list with MRCFProc. MRCFProc turns a request into a walk over the
 * subscribers through Send; each entry's procedure, such as SSCFProc, purges, counts or writes one
 * block against an amount shared by pointer. CSpoolEnv owns the composite file it opens or creates
 * and links subscribers to it, while CDiscardEnv only lists them. Purge and write failures pass
 * through ReportFailure, whose static tick state limits how often they are shown.
 */
#include "core/runtime/spool/SpoolSys.h"

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/spool/Subscriber.h"

// --- Ticks ---

CSpoolSys::CTickProc CSpoolSys::tickProc = nullptr;
// Starts at zero, so with a clock installed a failure is shown only once the clock reads at least
// kReportInterval.
unsigned long CSpoolSys::lastFailureTick = 0;

CSpoolSys::CTickProc CSpoolSys::SetTickProc(CTickProc proc) {
  CTickProc previous = tickProc;
  tickProc = proc;
  return previous;
}

// A failure is shown only when a quiet spell of the report interval has passed since the
// previous reportable failure, shown or not. Ticks wrap, so only their difference counts.
void CSpoolSys::ReportFailure(long status) {
  // A status that CorvixReportError_ rejects is neither shown nor moves the quiet-spell clock.
  if (!CorvixReportError_(status)) return;
  // With interval 180 and the last failure at tick 1000, a failure at 1100 is silent (difference
  // 100) but restarts the spell, so the next one is shown only from tick 1280 on.
  unsigned long now = tickProc ? tickProc() : lastFailureTick + kReportInterval;
  if (now - lastFailureTick >= kReportInterval && CAppl::Appl()) CAppl::Appl()->Tell(status);
  lastFailureTick = now;
}

// --- CSpoolSys: construction ---

CSpoolSys::CSpoolSys(ESortBy sortBy)
    : pool(nullptr),
      storage(nullptr),
      subscribers(nullptr),
      sortBy(sortBy),
      joined(0),
      valid(0) {}

CSpoolSys::CSpoolSys(CCmFile* storage, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                     unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority)
    : CSpoolSys(sortBy) {
  Constructor_(storage, pool, parms, sortBy, joinRecovery, mrProc, mrPriority);
}

CSpoolSys::CSpoolSys(const CSpoolSys& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CSpoolSys); }

CSpoolSys& CSpoolSys::operator=(const CSpoolSys&) {
  CORVIX_ILLEGAL_ASSIGN(CSpoolSys);
  return *this;
}

// Joins the application's recovery list only when an application exists; without one the
// system simply is not asked.
void CSpoolSys::Constructor_(CCmFile* storage, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                             unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority) {
  // Every field is reset first, so each early return below leaves the system invalid and not
  // joined.
  this->pool = nullptr;
  this->storage = nullptr;
  this->sortBy = sortBy;
  joined = 0;
  valid = 0;
  if (!storage) return;
  // A missing pool falls back to the process data pool, while missing storage leaves the pool null
  // as well.
  this->pool = pool ? pool : CMemPool::Data();
  if (!storage->IsOpen()) return;
  this->storage = storage;
  // The subscriber list always lives in the data pool, whatever pool the blocks use.
  subscribers = new CCmFunction(parms, CMemPool::Data(), 0);
  if (!subscribers || !subscribers->CMemBlock::IsValid()) return;
  SetSortBy(sortBy);
  if (joinRecovery && CAppl::Appl()) {
    // The system's own address is its identity in the recovery list; the destructor removes it by
    // that same identity.
    if (!CAppl::Appl()->MemRecoverCF().SubscribeToMRCF(reinterpret_cast<intptr_t>(this), mrProc, mrPriority)) return;
    joined = 1;
  }
  valid = 1;
}

CSpoolSys::~CSpoolSys() {
  // Only a system that finished construction and joined the list is removed, and only if the list
  // still holds it.
  if (valid && joined && CAppl::Appl()) {
    CMemRecover& list = CAppl::Appl()->MemRecoverCF();
    intptr_t identity = reinterpret_cast<intptr_t>(this);
    if (list.IsMRCFSubscriber(identity)) list.RemoveFromMRCF(identity);
  }
  delete subscribers;
  subscribers = nullptr;
  valid = 0;
}

unsigned char CSpoolSys::IsValid() const {
  // Storage and pool are rechecked on every call, so a file closed or a pool invalidated later
  // makes the system invalid.
  return valid && storage && storage->IsOpen() && pool && pool->IsValid();
}

// --- CSpoolSys: the subscriber list ---

// The subscriber list sorts itself in the system's order whenever a sort is pending; access
// order changes with every hold, so recovery marks it pending each time (see RecoverMem).
void CSpoolSys::SetSortBy(ESortBy order) {
  sortBy = order;
  if (!subscribers) return;
  // Any order other than kSortByAccess sorts by priority.
  subscribers->SetSortOrder(order == kSortByAccess ? AccessTimeSortP : PrioritySortP);
  // Marks a sort as pending so that the next sorted walk reorders the list by the new procedure.
  subscribers->SetSorted();
}

void CSpoolSys::SetUnsorted() {
  if (subscribers) subscribers->SetUnsorted();
}

void CSpoolSys::SetSorted() {
  if (subscribers) subscribers->SetSorted();
}

unsigned char CSpoolSys::Unsorted() const { return subscribers ? subscribers->Unsorted() : 0; }

CCFEntry* CSpoolSys::SubToEntry(const CSubscriber* subscriber) {
  if (!subscribers) return nullptr;
  // Entries are keyed by the subscriber's address, the same identity that SubscribeToSSCF and the
  // other list calls use.
  return subscribers->IdToEntry(reinterpret_cast<intptr_t>(subscriber));
}

unsigned char CSpoolSys::IsSSCFSubscriber(const CSubscriber* subscriber) { return SubToEntry(subscriber) != nullptr; }

unsigned char CSpoolSys::SubscribeToSSCF(const CSubscriber* subscriber, CCFProcedure procedure, long priority) {
  return subscribers && subscribers->SubscribeTo(reinterpret_cast<intptr_t>(subscriber), procedure, priority);
}

unsigned char CSpoolSys::RemoveFromSSCF(const CSubscriber* subscriber) {
  return subscribers && subscribers->RemoveFrom(reinterpret_cast<intptr_t>(subscriber));
}

unsigned char CSpoolSys::GetSSCFSubscriberPriority(const CSubscriber* subscriber, long& priority) {
  return subscribers && subscribers->GetSubscriberPriority(reinterpret_cast<intptr_t>(subscriber), priority);
}

unsigned char CSpoolSys::SetSSCFSubscriberPriority(const CSubscriber* subscriber, long priority) {
  return subscribers && subscribers->SetSubscriberPriority(reinterpret_cast<intptr_t>(subscriber), priority);
}

// --- CSpoolSys: orders ---

namespace {

long Sign(long long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

// The entry's identity is the subscriber address stored at subscription, read back as its spool
// block.
CSpoolMem* BlockOf(const CCFEntry* entry) { return reinterpret_cast<CSubscriber*>(entry->Identity()); }

}  // namespace

// Access stamps come from a wrapping 32-bit clock: the older of two stamps is the one behind by
// their (signed) difference, which holds across the wrap.
long CSpoolSys::AccessTimeSortP(const CCFEntry* a, const CCFEntry* b) {
  unsigned long stampA = BlockOf(a)->MostRecentAccess();
  unsigned long stampB = BlockOf(b)->MostRecentAccess();
  // Casting the difference to 32 bits makes the wrap harmless: stamps 5 and 0xFFFFFFFE differ by
  // 7, so a, stamped 5, counts as the more recent access and the answer is 1.
  return Sign((int32_t)(uint32_t)(stampA - stampB));
}

// --- CSpoolSys: recovery ---

// Recovery walks the subscribers in the system's order, sorting first when needed; the other
// requests walk the list as it stands.
long CSpoolSys::Send(long request, unsigned long* amount, unsigned char sorted) {
  if (!subscribers) return 0;
  // The request travels as the message value and the amount pointer as its first parameter, where
  // AmountOf reads it back.
  CCFEntryParms message(0, request, reinterpret_cast<intptr_t>(amount), 0, 0, 0);
  // Send sorts the list first if a sort is pending, whereas Execute walks the entries as they
  // stand.
  return sorted ? subscribers->Send(&message) : subscribers->Execute(&message);
}

unsigned char CSpoolSys::RecoverMem(unsigned long& amount) {
  // Nothing is asked, so no subscriber is visited.
  if (amount == 0) return 1;
  // Access stamps change between recoveries, so the access order is marked pending each time so
  // that the list sorts again before the walk.
  if (sortBy == kSortByAccess) SetSorted();
  Send(kMrRecover, &amount, 1);
  return 1;
}

unsigned char CSpoolSys::RecoverAllMem(unsigned long& freed) {
  // The walk starts from the largest count and subscribers subtract what they free: purging blocks
  // of 100 and 50 bytes leaves 0xFFFFFFFF minus 150, so freed becomes 150.
  unsigned long left = 0xFFFFFFFFul;
  Send(kMrRecover, &left, 0);
  freed = 0xFFFFFFFFul - left;
  return 1;
}

unsigned char CSpoolSys::RecoverableMem(unsigned long& amount) {
  amount = 0;
  Send(kMrRecoverable, &amount, 0);
  return 1;
}

unsigned char CSpoolSys::UsedMem(unsigned long& amount) {
  amount = 0;
  Send(kMrUsed, &amount, 0);
  return 1;
}

unsigned char CSpoolSys::UsedLogicalMem(unsigned long& amount) {
  amount = 0;
  Send(kMrUsedLogical, &amount, 0);
  return 1;
}

// Answers 1 only when the walk's result is 0; SSCFProc returns 1 for a block whose write failed.
unsigned char CSpoolSys::WriteAll() { return Send(kMrWriteAll, nullptr, 0) == 0; }

namespace {

// Counts are 32 bits; a total beyond that stays at the largest count instead of wrapping.
void AddCapped(unsigned long* total, unsigned long bytes) {
  // A null total, as in a write-all message, adds nothing; otherwise a total of 0xFFFFFF00 plus
  // 0x200 bytes stays at 0xFFFFFFFF.
  if (!total) return;
  *total = *total > 0xFFFFFFFFul - bytes ? 0xFFFFFFFFul : *total + bytes;
}

unsigned long* AmountOf(const CCFEntryParms* message) { return reinterpret_cast<unsigned long*>(message->Par0()); }

}  // namespace

long CSpoolSys::MRCFProc(intptr_t system, const CCFEntryParms* message, CCFEntryData*) {
  CSpoolSys* self = reinterpret_cast<CSpoolSys*>(system);
  unsigned long* amount = AmountOf(message);
  // A message without an amount has nothing to recover into or add to, so it is ignored.
  if (!self || !amount) return 0;
  unsigned long own = 0;
  switch (message->Value()) {
    case kMrRecover:
      self->RecoverMem(*amount);
      // Answers 1 once the requested amount has been fully met.
      return *amount == 0;
    case kMrRecoverable:
      self->RecoverableMem(own);
      break;
    case kMrUsed:
      self->UsedMem(own);
      break;
    case kMrUsedLogical:
      self->UsedLogicalMem(own);
      break;
    default:
      return 0;
  }
  // The system's own count is gathered from zero and then added, capped, to the running total of
  // the recovery list.
  AddCapped(amount, own);
  return 0;
}

long CSpoolSys::SSCFProc(intptr_t subscriber, const CCFEntryParms* message, CCFEntryData*) {
  CSpoolMem* block = reinterpret_cast<CSubscriber*>(subscriber);
  if (!block) return 0;
  unsigned long* amount = AmountOf(message);
  // The size is read once, before any purge, and is what the recovery and count requests below are
  // measured by.
  unsigned long bytes = block->Size_();
  switch (message->Value()) {
    case kMrRecover:
      if (!amount) return 0;
      // A block that cannot be purged frees nothing but still reports whether the request is
      // already met.
      if (!block->CanBePurged()) return *amount == 0;
      if (block->Purge()) {
        *amount -= bytes < *amount ? bytes : *amount;
      } else {
        ReportFailure(block->SmResult());
      }
      return *amount == 0;
    case kMrRecoverable:
      if (block->CanBePurged()) AddCapped(amount, bytes);
      return 0;
    case kMrUsed:
      // Used memory counts only allocated blocks, whereas the logical count below takes every
      // block's size.
      if (block->IsAllocated()) AddCapped(amount, bytes);
      return 0;
    case kMrUsedLogical:
      AddCapped(amount, bytes);
      return 0;
    case kMrWriteAll:
      if (block->Write()) return 0;
      ReportFailure(block->SmResult());
      return 1;
    default:
      return 0;
  }
}

// --- CSpoolEnv ---

CSpoolEnv::CSpoolEnv() : CSpoolSys(kSortByAccess), file(nullptr), autoDelete(0), envValid(0) {
  OpenOrCreate(nullptr, nullptr, CDynParms(64, 64), kSortByAccess, 1, MRCFProc, kDefaultPriority);
}

CSpoolEnv::CSpoolEnv(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                     unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority)
    : CSpoolSys(sortBy), file(nullptr), autoDelete(0), envValid(0) {
  OpenOrCreate(fsp, pool, parms, sortBy, joinRecovery, mrProc, mrPriority);
}

CSpoolEnv::CSpoolEnv(const CSpoolEnv& other) : CSpoolSys(other) { CORVIX_ILLEGAL_COPY(CSpoolEnv); }

CSpoolEnv& CSpoolEnv::operator=(const CSpoolEnv&) {
  CORVIX_ILLEGAL_ASSIGN(CSpoolEnv);
  return *this;
}

// A temporary name is reserved only for a moment: another process that started at the same time
// may be handed the same name before either creates the file. The file of a temporary name is
// therefore created exclusively, and a name that was taken in between makes way for a new one.
CCmFile* CSpoolEnv::CreateTemporaryFile(const CDynParms& parms) {
  const int kTries = 16;
  for (int i = 0; i < kTries; ++i) {
    CFileSp fileSpec;
    // A failure to make a temporary name ends the attempt at once, since further tries would fail
    // too.
    if (CFileSp::MakeTemporarySpec(fileSpec) != 0) return nullptr;
    CCmFile* made = new CCmFile(fileSpec);
    if (!made) return nullptr;
    if (made->Create(parms, "Corv", ".tmp", nullptr) == 0) {
      made->Open(CFile::kPermReadWrite, nullptr);
      if (made->IsOpen()) return made;
      // The file was created under this name but could not be opened, so it is removed before
      // another name is tried.
      made->Delete(1);
    }
    delete made;
  }
  return nullptr;
}

void CSpoolEnv::OpenOrCreate(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                             unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority) {
  // A file this environment creates gets twice the given directory sizes, so {64, 64} becomes
  // {128, 128}, while Constructor_ still receives the original parameters.
  CDynParms doubled(2 * parms.Prealloc(), 2 * parms.ExpandF());
  if (!fsp) {
    file = CreateTemporaryFile(doubled);
    autoDelete = file ? 1 : 0;
  } else {
    file = new CCmFile(*fsp);
    if (!file) return;
    long status = file->Open(CFile::kPermReadWrite, nullptr);
    // Only a missing file is created; any other open failure leaves the file closed, and it is
    // discarded below.
    if (status == kErrFileNotFound && file->Create(doubled, "Corv", ".tmp", nullptr) == 0) {
      // A file created here is marked to be deleted when the environment ends.
      autoDelete = 1;
      file->Open(CFile::kPermReadWrite, nullptr);
    }
  }
  if (file && file->IsOpen()) {
    Constructor_(file, pool, parms, sortBy, joinRecovery, mrProc, mrPriority);
    envValid = 1;
    return;
  }
  // On failure a file this environment created is deleted again so that no empty file is left.
  if (file && autoDelete) file->Delete(1);
  delete file;
  file = nullptr;
  autoDelete = 0;
}

CSpoolEnv::~CSpoolEnv() {
  // Only an environment whose file opened owns one; the base destructor then leaves the recovery
  // list.
  if (!envValid) return;
  file->Close();
  if (autoDelete) file->Delete(1);
  delete file;
  file = nullptr;
  envValid = 0;
}

unsigned char CSpoolEnv::IsValid() const { return envValid && CSpoolSys::IsValid(); }

unsigned char CSpoolEnv::CanSubscribe(CSubscriber* subscriber) { return subscriber && subscriber->IsValid(); }

unsigned char CSpoolEnv::Subscribe(CSubscriber* subscriber, const CSuParms& parms) {
  if (!CanSubscribe(subscriber)) return 0;
  // The block is linked to the file first; if listing then fails, it is unlinked again so that no
  // half-subscribed block remains.
  if (!subscriber->Link(Storage(), parms.StorageP())) return 0;
  if (SubscribeToSSCF(subscriber, parms.SSCFProc(), parms.Priority())) return 1;
  subscriber->Unlink(1);
  return 0;
}

unsigned char CSpoolEnv::Unsubscribe(CSubscriber* subscriber) {
  // A block that was not listed is left linked as it is and the call answers 0.
  if (!RemoveFromSSCF(subscriber)) return 0;
  return subscriber->Unlink(1);
}

// --- CDiscardEnv ---

unsigned char CDiscardEnv::Subscribe(CSubscriber* subscriber, const CSuParms& parms) {
  if (!CanSubscribe(subscriber)) return 0;
  // Blocks are listed but never linked to the file, so purging one drops its contents.
  return SubscribeToSSCF(subscriber, parms.SSCFProc(), parms.Priority());
}

unsigned char CDiscardEnv::Unsubscribe(CSubscriber* subscriber) { return RemoveFromSSCF(subscriber); }

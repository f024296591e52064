#include "core/runtime/spool/SpoolSys.h"

#include <cstdlib>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/spool/Subscriber.h"

// --- Ticks ---

CSpoolSys::CTickProc CSpoolSys::tickProc = CorvixTicks_;
unsigned long CSpoolSys::lastFailureTick = 0;

CSpoolSys::CTickProc CSpoolSys::SetTickProc(CTickProc proc) {
  CTickProc previous = tickProc;
  tickProc = proc ? proc : CorvixTicks_;
  return previous;
}

// A failure is shown only when a quiet spell of the report interval has passed since the
// previous reportable failure, shown or not. Ticks wrap, so only their difference counts.
void CSpoolSys::ReportFailure(long status) {
  if (!CorvixReportError_(status)) return;
  unsigned long now = tickProc();
  if (now - lastFailureTick >= kReportInterval && CAppl::Appl()) CAppl::Appl()->Tell(status);
  lastFailureTick = now;
}

// --- CSpoolSys: construction ---

CSpoolSys::CSpoolSys(ESortBy sortBy)
    : pool(nullptr),
      storage(nullptr),
      subscribers(nullptr),
      sortBy(sortBy),
      sortPending(0),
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
  this->pool = nullptr;
  this->storage = nullptr;
  this->sortBy = sortBy;
  sortPending = 0;
  joined = 0;
  valid = 0;
  if (!storage) return;
  this->pool = pool ? pool : CMemPool::Data();
  if (!storage->IsOpen()) return;
  this->storage = storage;
  subscribers = new CCmFunction(parms, CMemPool::Data(), 0);
  if (!subscribers || !subscribers->CMemBlock::IsValid()) return;
  if (joinRecovery && CAppl::Appl()) {
    if (!CAppl::Appl()->MemRecoverCF().SubscribeToMRCF(reinterpret_cast<intptr_t>(this), mrProc, mrPriority)) return;
    joined = 1;
  }
  valid = 1;
}

CSpoolSys::~CSpoolSys() {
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
  return valid && storage && storage->IsOpen() && pool && pool->IsValid();
}

// --- CSpoolSys: the subscriber list ---

void CSpoolSys::SetSortBy(ESortBy order) {
  sortBy = order;
  sortPending = 1;
}

CCFEntry* CSpoolSys::SubToEntry(const CSubscriber* subscriber) {
  if (!subscribers) return nullptr;
  return subscribers->IdToEntry(reinterpret_cast<intptr_t>(subscriber));
}

unsigned char CSpoolSys::IsSSCFSubscriber(const CSubscriber* subscriber) { return SubToEntry(subscriber) != nullptr; }

unsigned char CSpoolSys::SubscribeToSSCF(const CSubscriber* subscriber, CCFProcedure procedure, long priority) {
  if (!subscribers) return 0;
  sortPending = 1;
  CCFEntry entry(reinterpret_cast<intptr_t>(subscriber), procedure, priority, 0);
  return subscribers->AddMember(&entry);
}

unsigned char CSpoolSys::RemoveFromSSCF(const CSubscriber* subscriber) {
  CCFEntry* entry = SubToEntry(subscriber);
  return entry && subscribers->RemoveMember(entry);
}

unsigned char CSpoolSys::GetSSCFSubscriberPriority(const CSubscriber* subscriber, long& priority) {
  CCFEntry* entry = SubToEntry(subscriber);
  if (!entry) return 0;
  priority = entry->CmFunc0();
  return 1;
}

unsigned char CSpoolSys::SetSSCFSubscriberPriority(const CSubscriber* subscriber, long priority) {
  CCFEntry* entry = SubToEntry(subscriber);
  if (!entry) return 0;
  if (entry->CmFunc0() != priority) {
    entry->SetCmFunc0(priority);
    sortPending = 1;
  }
  return 1;
}

// --- CSpoolSys: orders ---

namespace {

long Sign(long long difference) { return difference < 0 ? -1 : (difference > 0 ? 1 : 0); }

CSpoolMem* BlockOf(const CCFEntry* entry) { return reinterpret_cast<CSubscriber*>(entry->Identity()); }

long (*activeOrder)(const CCFEntry*, const CCFEntry*) = nullptr;

int QsortEntries(const void* a, const void* b) {
  return (int)activeOrder(static_cast<const CCFEntry*>(a), static_cast<const CCFEntry*>(b));
}

}  // namespace

// Access stamps come from a wrapping 32-bit clock: the older of two stamps is the one behind by
// their (signed) difference, which holds across the wrap.
long CSpoolSys::AccessTimeSortP(const CCFEntry* a, const CCFEntry* b) {
  unsigned long stampA = BlockOf(a)->MostRecentAccess();
  unsigned long stampB = BlockOf(b)->MostRecentAccess();
  return Sign((int32_t)(uint32_t)(stampA - stampB));
}

long CSpoolSys::PrioritySortP(const CCFEntry* a, const CCFEntry* b) {
  return Sign((long long)a->CmFunc0() - (long long)b->CmFunc0());
}

long CSpoolSys::SubscriberSortP(const CCFEntry* a, const CCFEntry* b) {
  if (a->Identity() < b->Identity()) return -1;
  return a->Identity() > b->Identity() ? 1 : 0;
}

// Between two recoveries only the blocks held in the meantime change places (they move to the
// end in access order), so an insertion sort puts the list in order in about one pass. When the
// order changed more than that, the C library's quick sort takes over.
void CSpoolSys::SortEntries(long (*order)(const CCFEntry*, const CCFEntry*)) {
  if (!subscribers || subscribers->Count() < 2) return;
  CCFEntry* entries = subscribers->Entry(0);
  unsigned long count = subscribers->Count();
  unsigned long movesLeft = 8 * count + 64;
  for (unsigned long i = 1; i < count; ++i) {
    if (order(&entries[i], &entries[i - 1]) >= 0) continue;
    CCFEntry moving(entries[i]);
    unsigned long j = i;
    for (; j > 0 && order(&moving, &entries[j - 1]) < 0 && movesLeft; --j, --movesLeft) entries[j] = entries[j - 1];
    entries[j] = moving;
    if (movesLeft == 0) break;
  }
  if (movesLeft) return;
  long (*saved)(const CCFEntry*, const CCFEntry*) = activeOrder;
  activeOrder = order;
  std::qsort(entries, count, sizeof(CCFEntry), QsortEntries);
  activeOrder = saved;
}

// Access order changes with every hold, so it is rebuilt before every recovery; the priority
// order only when a priority changed.
void CSpoolSys::SortForRecovery() {
  if (sortBy == kSortByAccess) {
    SortEntries(AccessTimeSortP);
  } else if (sortPending) {
    SortEntries(PrioritySortP);
    sortPending = 0;
  }
}

// --- CSpoolSys: recovery ---

long CSpoolSys::Send(long request, unsigned long* amount) {
  if (!subscribers) return 0;
  CCFEntryParms message(0, request, reinterpret_cast<intptr_t>(amount), 0, 0, 0);
  return subscribers->Execute(&message);
}

unsigned char CSpoolSys::RecoverMem(unsigned long& amount) {
  if (amount == 0) return 1;
  SortForRecovery();
  Send(kMrRecover, &amount);
  return 1;
}

unsigned char CSpoolSys::RecoverAllMem(unsigned long& freed) {
  unsigned long left = 0xFFFFFFFFul;
  Send(kMrRecover, &left);
  freed = 0xFFFFFFFFul - left;
  return 1;
}

unsigned char CSpoolSys::RecoverableMem(unsigned long& amount) {
  amount = 0;
  Send(kMrRecoverable, &amount);
  return 1;
}

unsigned char CSpoolSys::UsedMem(unsigned long& amount) {
  amount = 0;
  Send(kMrUsed, &amount);
  return 1;
}

unsigned char CSpoolSys::UsedLogicalMem(unsigned long& amount) {
  amount = 0;
  Send(kMrUsedLogical, &amount);
  return 1;
}

unsigned char CSpoolSys::WriteAll() { return Send(kMrWriteAll, nullptr) == 0; }

namespace {

// Counts are 32 bits; a total beyond that stays at the largest count instead of wrapping.
void AddCapped(unsigned long* total, unsigned long bytes) {
  if (!total) return;
  *total = *total > 0xFFFFFFFFul - bytes ? 0xFFFFFFFFul : *total + bytes;
}

unsigned long* AmountOf(const CCFEntryParms* message) { return reinterpret_cast<unsigned long*>(message->Par0()); }

}  // namespace

long CSpoolSys::MRCFProc(intptr_t system, const CCFEntryParms* message, CCFEntryData*) {
  CSpoolSys* self = reinterpret_cast<CSpoolSys*>(system);
  unsigned long* amount = AmountOf(message);
  if (!self || !amount) return 0;
  unsigned long own = 0;
  switch (message->Value()) {
    case kMrRecover:
      self->RecoverMem(*amount);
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
  AddCapped(amount, own);
  return 0;
}

long CSpoolSys::SSCFProc(intptr_t subscriber, const CCFEntryParms* message, CCFEntryData*) {
  CSpoolMem* block = reinterpret_cast<CSubscriber*>(subscriber);
  if (!block) return 0;
  unsigned long* amount = AmountOf(message);
  unsigned long bytes = block->Size_();
  switch (message->Value()) {
    case kMrRecover:
      if (!amount) return 0;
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

void CSpoolEnv::OpenOrCreate(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                             unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority) {
  CFileSp fileSpec;
  if (fsp) {
    fileSpec = *fsp;
  } else if (CFileSp::MakeTemporarySpec(fileSpec) != 0) {
    return;
  }
  file = new CCmFile(fileSpec);
  if (!file) return;
  long status = file->Open(CFile::kPermReadWrite, nullptr);
  if (status == kErrFileNotFound) {
    CDynParms doubled(2 * parms.Prealloc(), 2 * parms.ExpandF());
    if (file->Create(doubled, "Corv", ".tmp", nullptr) == 0) {
      autoDelete = 1;
      file->Open(CFile::kPermReadWrite, nullptr);
    }
  }
  if (file->IsOpen()) {
    Constructor_(file, pool, parms, sortBy, joinRecovery, mrProc, mrPriority);
    envValid = 1;
    return;
  }
  if (autoDelete) file->Delete(1);
  delete file;
  file = nullptr;
  autoDelete = 0;
}

CSpoolEnv::~CSpoolEnv() {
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
  if (!subscriber->Link(Storage(), parms.StorageP())) return 0;
  if (SubscribeToSSCF(subscriber, parms.SSCFProc(), parms.Priority())) return 1;
  subscriber->Unlink(1);
  return 0;
}

unsigned char CSpoolEnv::Unsubscribe(CSubscriber* subscriber) {
  if (!RemoveFromSSCF(subscriber)) return 0;
  return subscriber->Unlink(1);
}

// --- CDiscardEnv ---

unsigned char CDiscardEnv::Subscribe(CSubscriber* subscriber, const CSuParms& parms) {
  if (!CanSubscribe(subscriber)) return 0;
  return SubscribeToSSCF(subscriber, parms.SSCFProc(), parms.Priority());
}

unsigned char CDiscardEnv::Unsubscribe(CSubscriber* subscriber) { return RemoveFromSSCF(subscriber); }

#include "core/runtime/memory/MemRecover.h"

// What the memory-recovery list and the notification list share: subscriptions by identity whose
// priority lives in CmFunc0, and a sort-pending flag that every change of order raises.
namespace {

unsigned char Subscribe(CCmFunction& list, unsigned char& sortPending, intptr_t identity, CCFProcedure procedure,
                        long priority) {
  sortPending = 1;
  CCFEntry entry(identity, procedure, priority, 0);
  return list.AddMember(&entry);
}

unsigned char Unsubscribe(CCmFunction& list, intptr_t identity) {
  CCFEntry key(identity, nullptr);
  return list.RemoveMember(&key);
}

unsigned char GetPriority(CCmFunction& list, intptr_t identity, long& priority) {
  CCFEntry* entry = list.IdToEntry(identity);
  if (!entry) return 0;
  priority = entry->CmFunc0();
  return 1;
}

unsigned char SetPriority(CCmFunction& list, unsigned char& sortPending, intptr_t identity, long priority) {
  CCFEntry* entry = list.IdToEntry(identity);
  if (!entry) return 0;
  if (entry->CmFunc0() != priority) {
    entry->SetCmFunc0(priority);
    sortPending = 1;
  }
  return 1;
}

}  // namespace

// --- CMemRecover ---

CMemRecover::CMemRecover(CMemPool* targetPool, const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CCmFunction(parms, pool, prologueSize), targetPool(targetPool), sortPending(0) {
  if (!CMemBlock::IsValid() || !targetPool) return;
  targetPool->SetRecoveryProc(MemPoolRecv);
  targetPool->SetRecoveryProcUserData(reinterpret_cast<intptr_t>(this));
}

// Only the list that is installed uninstalls itself: a copy, or a list that another one replaced
// on the pool, must not take the pool's procedure away from the list that owns it.
CMemRecover::~CMemRecover() {
  if (!CMemBlock::IsValid() || !targetPool || !targetPool->IsValid()) return;
  if (targetPool->RecoveryProc() != MemPoolRecv) return;
  if (targetPool->RecoveryProcUserData() != reinterpret_cast<intptr_t>(this)) return;
  targetPool->SetRecoveryProc(nullptr);
  targetPool->SetRecoveryProcUserData(0);
}

unsigned char CMemRecover::IsValid() const {
  return CMemBlock::IsValid() && targetPool && targetPool->IsValid();
}

void CMemRecover::MemPoolRecv(unsigned long& amount, char*, intptr_t list) {
  CMemRecover* self = reinterpret_cast<CMemRecover*>(list);
  if (!self || amount == 0) return;
  self->SortIfPending();
  self->SendRequest(kMrRecover, amount);
}

unsigned char CMemRecover::SubscribeToMRCF(intptr_t identity, CCFProcedure procedure, long priority) {
  return Subscribe(*this, sortPending, identity, procedure, priority);
}

unsigned char CMemRecover::RemoveFromMRCF(intptr_t identity) { return Unsubscribe(*this, identity); }

unsigned char CMemRecover::IsMRCFSubscriber(intptr_t identity) { return MRCFIdToEntry(identity) != nullptr; }

unsigned char CMemRecover::GetMRCFSubscriberPriority(intptr_t identity, long& priority) {
  return GetPriority(*this, identity, priority);
}

unsigned char CMemRecover::SetMRCFSubscriberPriority(intptr_t identity, long priority) {
  return SetPriority(*this, sortPending, identity, priority);
}

unsigned char CMemRecover::RecoverMem(unsigned long& amount) {
  if (amount == 0) return 1;
  SortIfPending();
  SendRequest(kMrRecover, amount);
  return 1;
}

// The subscribers lower a local amount that starts at the largest value; what they took off it is
// what they freed.
unsigned char CMemRecover::RecoverAllMem(unsigned long& freed) {
  unsigned long left = 0xFFFFFFFFul;
  SendRequest(kMrRecover, left);
  freed = 0xFFFFFFFFul - left;
  return 1;
}

unsigned char CMemRecover::RecoverableMem(unsigned long& total) {
  total = 0;
  SendRequest(kMrRecoverable, total);
  return 1;
}

unsigned char CMemRecover::UsedMem(unsigned long& total) {
  total = 0;
  SendRequest(kMrUsed, total);
  return 1;
}

unsigned char CMemRecover::UsedLogicalMem(unsigned long& total) {
  total = 0;
  SendRequest(kMrUsedLogical, total);
  return 1;
}

void CMemRecover::SortIfPending() {
  if (!sortPending) return;
  SortByPriority_();
  sortPending = 0;
}

long CMemRecover::SendRequest(EMemRequest request, unsigned long& amount) {
  CCFEntryParms message(0, request, reinterpret_cast<intptr_t>(&amount), 0, 0, 0);
  return Execute(&message);
}

// --- CNotification ---

CNotification::CNotification() : CCmFunction(CDynParms(4, 8), nullptr, 0), sortPending(0) {}

CNotification::CNotification(const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CCmFunction(parms, pool, prologueSize), sortPending(0) {}

unsigned char CNotification::SubscribeTo(intptr_t identity, CCFProcedure procedure, long priority) {
  return Subscribe(*this, sortPending, identity, procedure, priority);
}

unsigned char CNotification::RemoveFrom(intptr_t identity) { return Unsubscribe(*this, identity); }

unsigned char CNotification::IsSubscriber(intptr_t identity) { return IdToEntry(identity) != nullptr; }

unsigned char CNotification::GetSubscriberPriority(intptr_t identity, long& priority) {
  return GetPriority(*this, identity, priority);
}

unsigned char CNotification::SetSubscriberPriority(intptr_t identity, long priority) {
  return SetPriority(*this, sortPending, identity, priority);
}

void CNotification::Tell(const CNotificationParms& notification) {
  if (sortPending) {
    SortByPriority_();
    sortPending = 0;
  }
  Execute(&notification);
}

void CNotification::Tell(const char* name, long value, intptr_t par0) {
  Tell(CNotificationParms(name, 0, value, par0, 0, 0, 0));
}

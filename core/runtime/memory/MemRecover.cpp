#include "core/runtime/memory/MemRecover.h"

// --- CMemRecover ---

CMemRecover::CMemRecover(CMemPool* targetPool, const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CCmFunction(parms, pool, prologueSize), targetPool(targetPool) {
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
  self->Ask(kMrRecover, amount, 1);
}

unsigned char CMemRecover::RecoverMem(unsigned long& amount) {
  if (amount == 0) return 1;
  Ask(kMrRecover, amount, 1);
  return 1;
}

// The subscribers lower a local amount that starts at the largest value; what they took off it is
// what they freed.
unsigned char CMemRecover::RecoverAllMem(unsigned long& freed) {
  unsigned long left = 0xFFFFFFFFul;
  Ask(kMrRecover, left, 0);
  freed = 0xFFFFFFFFul - left;
  return 1;
}

unsigned char CMemRecover::RecoverableMem(unsigned long& total) {
  total = 0;
  Ask(kMrRecoverable, total, 0);
  return 1;
}

unsigned char CMemRecover::UsedMem(unsigned long& total) {
  total = 0;
  Ask(kMrUsed, total, 0);
  return 1;
}

unsigned char CMemRecover::UsedLogicalMem(unsigned long& total) {
  total = 0;
  Ask(kMrUsedLogical, total, 0);
  return 1;
}

// Recovery asks in priority order, sorting first when a sort is pending; the questions of how much
// (and RecoverAllMem) ask the list as it stands.
long CMemRecover::Ask(EMemRequest request, unsigned long& amount, unsigned char sorted) {
  CCFEntryParms message(0, request, reinterpret_cast<intptr_t>(&amount), 0, 0, 0);
  return sorted ? Send(&message) : Execute(&message);
}

// --- CNotification ---

CNotification::CNotification() : CCmFunction(CDynParms(4, 8), nullptr, 0) {}

CNotification::CNotification(const CDynParms& parms, CMemPool* pool, unsigned long prologueSize)
    : CCmFunction(parms, pool, prologueSize) {}

void CNotification::Tell(const CNotificationParms& notification) { Send(&notification); }

void CNotification::Tell(const char* name, long value, intptr_t par0) {
  Tell(CNotificationParms(name, 0, value, par0, 0, 0, 0));
}

#pragma once
// The two priority-ordered call-forward lists that the application owns.
//  CMemRecover:   the memory-recovery list; installed as a pool's recovery procedure, it asks its
//                 subscribers (the spool systems) in ascending priority to free memory.
//  CNotification: named notifications (CNotificationParms::Selector) to subscribers in ascending
//                 priority, for example "errors_", through which every status reaches the user.
// Both are priority lists of CCmFunction: subscribing or changing a priority only marks a sort as
// pending, and the sort runs before the next send that needs the order.
#include "core/runtime/memory/CallForward.h"

// Memory requests: the message's Value, with Par0 the address of an unsigned long amount.
enum EMemRequest : long {
  kMrRecover = 0,        // free memory, lower the amount; answer 1 once it reached 0
  kMrRecoverable = 1,    // add the bytes that could be freed
  kMrUsed = 2,           // add the bytes held in memory
  kMrUsedLogical = 3     // add the bytes managed, in memory or written out
};

class QELCORVIX_API CMemRecover : public CCmFunction {
 public:
  // Installs the list as the target pool's recovery procedure when its table came from a valid pool.
  CMemRecover(CMemPool* targetPool, const CDynParms& parms, CMemPool* pool = nullptr, unsigned long prologueSize = 0);
  CMemRecover(const CMemRecover&) = default;  // the copy is not installed anywhere
  CMemRecover& operator=(const CMemRecover&) = default;
  ~CMemRecover() override;

  unsigned char IsValid() const;

  // The list's priority operations under the names of the memory-recovery list.
  unsigned char SubscribeToMRCF(intptr_t identity, CCFProcedure procedure, long priority) {
    return SubscribeTo(identity, procedure, priority);
  }
  unsigned char RemoveFromMRCF(intptr_t identity) { return RemoveFrom(identity); }
  unsigned char IsMRCFSubscriber(intptr_t identity) { return IsSubscriber(identity); }
  unsigned char GetMRCFSubscriberPriority(intptr_t identity, long& priority) {
    return GetSubscriberPriority(identity, priority);
  }
  unsigned char SetMRCFSubscriberPriority(intptr_t identity, long priority) {
    return SetSubscriberPriority(identity, priority);
  }

  // The sort-pending flag: SetMRCFSorted marks a sort as pending, SetMRCFUnsorted clears the mark.
  void SetMRCFSorted() { SetSorted(); }
  void SetMRCFUnsorted() { SetUnsorted(); }
  unsigned char MRCFUnsorted() const { return Unsorted(); }

  unsigned char RecoverMem(unsigned long& amount);
  unsigned char RecoverAllMem(unsigned long& freed);
  unsigned char RecoverableMem(unsigned long& total);
  unsigned char UsedMem(unsigned long& total);
  unsigned char UsedLogicalMem(unsigned long& total);

  CMemPool* TargetPool() const { return targetPool; }

 protected:
  static void MemPoolRecv(unsigned long& amount, char* unusedNull, intptr_t list);
  CCFEntry* MRCFIdToEntry(intptr_t identity) { return IdToEntry(identity); }

 private:
  long Ask(EMemRequest request, unsigned long& amount, unsigned char sorted);

  CMemPool* targetPool;
};

class QELCORVIX_API CNotificationParms : public CCFEntryParms {
 public:
  // The inherited Par2 and Par3 words stay 0; Par2 and Par3 here are the notification's own.
  CNotificationParms() : selector(nullptr), par2(0), par3(0) {}
  CNotificationParms(const char* name, long messageClass, long value, intptr_t par0, intptr_t par1, intptr_t par2,
                     intptr_t par3)
      : CCFEntryParms(messageClass, value, par0, par1, 0, 0), selector(name), par2(par2), par3(par3) {}
  CNotificationParms(const CNotificationParms&) = default;

  const char* Selector() const { return selector; }
  intptr_t Par2() const { return par2; }
  intptr_t Par3() const { return par3; }
  void SetPar2(intptr_t v) { par2 = v; }
  void SetPar3(intptr_t v) { par3 = v; }

 private:
  const char* const selector;
  intptr_t par2;
  intptr_t par3;
};

class QELCORVIX_API CNotification : public CCmFunction {
 public:
  CNotification();  // 4 entries at creation, grows by 8, the process pool
  explicit CNotification(const CDynParms& parms, CMemPool* pool = nullptr, unsigned long prologueSize = 0);
  CNotification(const CNotification&) = default;
  CNotification& operator=(const CNotification&) = default;

  // Sends the notification to the subscribers in ascending priority; their answer is dropped.
  void Tell(const CNotificationParms& notification);
  void Tell(const char* name, long value, intptr_t par0);
};

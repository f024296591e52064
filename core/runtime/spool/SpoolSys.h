#pragma once
// Spool systems: groups of spool blocks that share one composite file and one memory pool, and
// that give memory back when a pool runs short.
//  CSpoolSys:   the abstract system; keeps its subscriber list (SSCF) and joins the
//               application's memory-recovery list, from which it purges its least recently
//               used (or lowest-priority) unheld blocks.
//  CSpoolEnv:   a spool environment over a scratch composite file it opens or creates.
//  CDiscardEnv: an environment whose subscribers are only listed, never linked: purging drops
//               their memory.
#include <cstdint>

#include "core/runtime/files/FileSpec.h"
#include "core/runtime/memory/MemRecover.h"
#include "core/qelcorvix_export.h"

class CCmFile;
class CSubscriber;
class CSuParms;

// A request of subscriber lists only, beside the memory requests of EMemRequest: write every
// changed block (no amount).
enum : long { kMrWriteAll = 1003 };

class QELCORVIX_API CSpoolSys : public CBaseObject {
 public:
  enum ESortBy {
    kSortByAccess = 0,   // the block used longest ago is purged first
    kSortByPriority = 1  // the lowest priority value is purged first
  };
  enum ESystemId { kSysDiscardEnv = 0, kSysSpoolEnv = 1, kSysResourceEnv = 2 };
  enum : long { kDefaultPriority = 0x3FFFFFFF };
  enum : unsigned long { kReportInterval = 180 };  // ticks between two failure reports

  typedef unsigned long (*CTickProc)();

  CSpoolSys(CCmFile* storage, CMemPool* pool, const CDynParms& parms, ESortBy sortBy, unsigned char joinRecovery,
            CCFProcedure mrProc, long mrPriority);
  CSpoolSys(const CSpoolSys& other);             // ends the program
  CSpoolSys& operator=(const CSpoolSys& other);  // ends the program
  ~CSpoolSys() override;

  unsigned char IsValid() const;
  static CCFProcedure DefaultMRCF() { return MRCFProc; }

  virtual ESortBy SortBy() const { return sortBy; }
  virtual void SetSortBy(ESortBy order);
  // The sort-pending flag of the subscriber list: SetSorted sets it, SetUnsorted clears it.
  virtual void SetUnsorted();
  virtual void SetSorted();
  virtual unsigned char Unsorted() const;
  virtual unsigned char IsSSCFSubscriber(const CSubscriber* subscriber);
  virtual unsigned char SubscribeToSSCF(const CSubscriber* subscriber, CCFProcedure procedure, long priority);
  virtual unsigned char RemoveFromSSCF(const CSubscriber* subscriber);
  virtual unsigned char GetSSCFSubscriberPriority(const CSubscriber* subscriber, long& priority);
  virtual unsigned char SetSSCFSubscriberPriority(const CSubscriber* subscriber, long priority);
  virtual ESystemId Identify() = 0;
  virtual unsigned char Subscribe(CSubscriber* subscriber, const CSuParms& parms) = 0;
  virtual unsigned char Unsubscribe(CSubscriber* subscriber) = 0;
  virtual unsigned char RecoverMem(unsigned long& amount);
  virtual unsigned char RecoverAllMem(unsigned long& freed);
  virtual unsigned char RecoverableMem(unsigned long& amount);
  virtual unsigned char UsedMem(unsigned long& amount);
  virtual unsigned char UsedLogicalMem(unsigned long& amount);
  virtual unsigned char WriteAll();
  virtual CMemPool* Pool() const { return pool; }
  virtual CCmFile* Storage() const { return storage; }
  virtual CCmFunction* SubscribersCF() const { return subscribers; }

  // The system's procedure in the memory-recovery list (identity: the system).
  static long MRCFProc(intptr_t system, const CCFEntryParms* message, CCFEntryData* data);
  // The default procedure of a subscriber entry (identity: the subscriber).
  static long SSCFProc(intptr_t subscriber, const CCFEntryParms* message, CCFEntryData* data);

  static long AccessTimeSortP(const CCFEntry* a, const CCFEntry* b);
  static long PrioritySortP(const CCFEntry* a, const CCFEntry* b) { return CCmFunction::PrioritySortP(a, b); }
  static long SubscriberSortP(const CCFEntry* a, const CCFEntry* b) { return CCmFunction::IdentitySortP(a, b); }

  // The clock of the failure reports, in ticks of 1/60 s that wrap (only differences count): the
  // application layer installs its tick count when the library loads; tests replace it. Without
  // a clock every failure is reported. Answers the previous one.
  static CTickProc SetTickProc(CTickProc proc);

 protected:
  // An invalid system without storage; a subclass completes it with Constructor_.
  explicit CSpoolSys(ESortBy sortBy);
  void Constructor_(CCmFile* storage, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                    unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority);
  CCFEntry* SubToEntry(const CSubscriber* subscriber);

 private:
  long Send(long request, unsigned long* amount, unsigned char sorted);
  static void ReportFailure(long status);

  CMemPool* pool;
  CCmFile* storage;
  CCmFunction* subscribers;
  ESortBy sortBy;
  unsigned char joined;
  unsigned char valid;

  static CTickProc tickProc;
  static unsigned long lastFailureTick;
};

class QELCORVIX_API CSpoolEnv : public CSpoolSys {
 public:
  // No file named, the process pool, {64, 64}, access order, recovery with MRCFProc at the
  // default priority.
  CSpoolEnv();
  // Opens the composite file fsp names, or creates it (with twice the given
  // directory sizes) and then deletes it at the end; without fsp a temporary name
  // is used.
  CSpoolEnv(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy, unsigned char joinRecovery,
            CCFProcedure mrProc, long mrPriority);
  CSpoolEnv(const CSpoolEnv& other);             // ends the program
  CSpoolEnv& operator=(const CSpoolEnv& other);  // ends the program
  ~CSpoolEnv() override;

  unsigned char IsValid() const;

  ESystemId Identify() override { return kSysSpoolEnv; }
  unsigned char Subscribe(CSubscriber* subscriber, const CSuParms& parms) override;
  unsigned char Unsubscribe(CSubscriber* subscriber) override;
  virtual unsigned char AutoDelete() const { return autoDelete; }
  virtual void SetAutoDelete(unsigned char value) { autoDelete = value; }

 protected:
  static unsigned char CanSubscribe(CSubscriber* subscriber);

 private:
  static CCmFile* CreateTemporaryFile(const CDynParms& parms);
  void OpenOrCreate(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy,
                    unsigned char joinRecovery, CCFProcedure mrProc, long mrPriority);

  CCmFile* file;
  unsigned char autoDelete;
  unsigned char envValid;
};

class QELCORVIX_API CDiscardEnv : public CSpoolEnv {
 public:
  CDiscardEnv() {}
  CDiscardEnv(const CFileSp* fsp, CMemPool* pool, const CDynParms& parms, ESortBy sortBy, unsigned char joinRecovery,
              CCFProcedure mrProc, long mrPriority)
      : CSpoolEnv(fsp, pool, parms, sortBy, joinRecovery, mrProc, mrPriority) {}

  ESystemId Identify() override { return kSysDiscardEnv; }
  unsigned char Subscribe(CSubscriber* subscriber, const CSuParms& parms) override;
  unsigned char Unsubscribe(CSubscriber* subscriber) override;
};

#pragma once
// Subscribers: spool blocks that belong to a spool system.
//  CSuCreation, CStCreation: in which system and how large a subscriber (a spool table) is made.
//  CSuParms:                 how it is stored and how its memory is given back.
//  CSubscriber:              takes its pool from its system and subscribes to it (a spool
//                            environment links it to two entries of its file), may stand for a
//                            resource, and can move to another system.
//  CSpoolTable:              a subscriber of a fixed number of equal units.
//  CStScanner:               the scanner over a spool table, unit = the table's unit.
#include <cstdint>

#include "core/runtime/resources/ResRef.h"
#include "core/runtime/spool/SpoolMem.h"
#include "core/runtime/spool/SpoolSys.h"

class QELCORVIX_API CSuCreation : public CBaseObject {
 public:
  CSuCreation(CSpoolSys* system = nullptr, unsigned long size = 0, unsigned long prologue = 0)
      : system(system), size(size), prologue(prologue) {}
  CSuCreation(const CSuCreation& other) = default;
  CSuCreation& operator=(const CSuCreation& other) = default;

  CSpoolSys* System() const { return system; }
  void SetSystem(CSpoolSys* value) { system = value; }
  unsigned long Size() const { return size; }
  void SetSize(unsigned long value) { size = value; }
  unsigned long Prologue() const { return prologue; }
  void SetPrologue(unsigned long value) { prologue = value; }

 private:
  CSpoolSys* system;
  unsigned long size;
  unsigned long prologue;
};

// A product of sizes that does not fit 32 bits becomes the largest size, which no pool grants,
// instead of a wrapped (short) one.
inline unsigned long CorvixSizeProductOrMax(unsigned long a, unsigned long b) {
  unsigned long product;
  return CorvixSizeProduct(a, b, product) ? product : 0xFFFFFFFFul;
}

class QELCORVIX_API CStCreation : public CSuCreation {
 public:
  CStCreation(CSpoolSys* system = nullptr, unsigned long bytesPerUnit = 0, unsigned long totalUnits = 0)
      : CSuCreation(system, 0, 0), bytesPerUnit(bytesPerUnit), totalUnits(totalUnits) {
    UpdateSize();
  }
  CStCreation(const CStCreation& other) = default;
  CStCreation& operator=(const CStCreation& other) = default;

  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long TotalUnits() const { return totalUnits; }
  void SetBytesPerUnit(unsigned long value) {
    bytesPerUnit = value;
    UpdateSize();
  }
  void SetTotalUnits(unsigned long value) {
    totalUnits = value;
    UpdateSize();
  }

 protected:
  void UpdateSize() { SetSize(CorvixSizeProductOrMax(bytesPerUnit, totalUnits)); }

 private:
  unsigned long bytesPerUnit;
  unsigned long totalUnits;
};

class QELCORVIX_API CSuParms : public CBaseObject {
 public:
  CSuParms(unsigned char restore = 0, const CResRef& reference = CResRef(), const CSmRef& smReference = CSmRef(),
           CSmStorageProc storageP = CSpoolMem::StorageP, CCFProcedure sscfProc = CSpoolSys::SSCFProc,
           long priority = CSpoolSys::kDefaultPriority)
      : restore(restore),
        reference(reference),
        smReference(smReference),
        storageP(storageP),
        sscfProc(sscfProc),
        priority(priority) {}
  CSuParms(const CSuParms& other) = default;
  CSuParms& operator=(const CSuParms& other) = default;

  unsigned char Restore() const { return restore; }
  const CResRef& Reference() const { return reference; }
  const CSmRef& SmReference() const { return smReference; }
  CSmStorageProc StorageP() const { return storageP; }
  CCFProcedure SSCFProc() const { return sscfProc; }
  long Priority() const { return priority; }
  void SetRestore(unsigned char value) { restore = value; }
  void SetReference(const CResRef& value) { reference = value; }
  void SetSmReference(const CSmRef& value) { smReference = value; }
  void SetStorageP(CSmStorageProc value) { storageP = value; }
  void SetSSCFProc(CCFProcedure value) { sscfProc = value; }
  void SetPriority(long value) { priority = value; }

 private:
  unsigned char restore;     // restore from existing entries rather than store new
  CResRef reference;         // the resource the subscriber stands for
  CSmRef smReference;        // the existing entries to restore from
  CSmStorageProc storageP;   // storage procedure of the record kind
  CCFProcedure sscfProc;     // the subscriber's procedure in the system's list
  long priority;             // recovery priority
};

class QELCORVIX_API CSubscriber : public CSpoolMem {
 public:
  // Made in the creation's system (its pool), not subscribed.
  explicit CSubscriber(const CSuCreation& creation);
  // The same, then subscribed with the parameters, unless the system is a resource environment
  // (whose owner subscribes it later); valid only when that succeeded.
  CSubscriber(const CSuCreation& creation, const CSuParms& parms);
  CSubscriber(const CSubscriber& other);             // ends the program
  CSubscriber& operator=(const CSubscriber& other);  // ends the program
  ~CSubscriber() override;

  unsigned char IsValid() const { return valid && CSpoolMem::IsValid(); }

  virtual unsigned char MoveToSystem(CSpoolSys* system, unsigned char logicalToo);
  virtual unsigned char Subscribe(const CSuParms& parms);
  virtual unsigned char Unsubscribe();

  unsigned char Swap(CSubscriber& other);
  unsigned char Swap(CSpoolMem& other);  // ends the program

  void LinkResourceRef(const CResRef& reference);
  void UnlinkResourceRef() { resourceLink = 0; }

  CSpoolSys* SystemPhy() const { return systemPhy; }
  void SetSystemPhy(CSpoolSys* system) { systemPhy = system; }
  CSpoolSys* SystemLog() const { return systemLog; }
  void SetSystemLog(CSpoolSys* system) { systemLog = system; }
  const CResRef& ResourceRef() const { return resourceRef; }
  unsigned char HasResourceLink() const { return resourceLink; }
  unsigned char DoesSubscribe() const { return subscribed; }

 private:
  unsigned char OfferToApplResEnv(const CSuParms& parms);

  CSpoolSys* systemPhy;
  CSpoolSys* systemLog;
  CResRef resourceRef;
  unsigned char resourceLink;
  unsigned char subscribed;
  unsigned char valid;
};

class QELCORVIX_API CSpoolTable : public CSubscriber {
 public:
  explicit CSpoolTable(const CStCreation& creation);
  CSpoolTable(const CStCreation& creation, const CSuParms& parms);

  // The data becomes bytesPerUnit x totalUnits bytes.
  unsigned char Resize(unsigned long bytesPerUnit, unsigned long totalUnits, unsigned char keep,
                       unsigned char sizeOnly);
  unsigned char Resize(unsigned long size, unsigned char keep, unsigned char sizeOnly);  // ends the program
  unsigned char Swap(CSpoolTable& other);

  unsigned long BytesPerUnit() const { return bytesPerUnit; }
  unsigned long TotalUnits() const { return totalUnits; }

 private:
  unsigned long bytesPerUnit;
  unsigned long totalUnits;
};

class QELCORVIX_API CStScanner : public CSmScanner {
 public:
  CStScanner(CSpoolTable* table, const CiRange* range = nullptr, unsigned char changed = 0,
             unsigned char writeOnRelease = 0, CHolder::CErrorProc errorProc = nullptr)
      : CSmScanner(table, table ? table->BytesPerUnit() : 0, range, changed, writeOnRelease, errorProc), table(table) {}

  CSpoolTable* SpoolTable() const { return table; }

 private:
  CSpoolTable* table;
};

/*
 * Ties a spool block to a spool system: a subscriber takes its pool from the system it is created
 * in and joins that system's subscriber list through the system's Subscribe. Two system pointers
 * are kept, a physical one that holds the subscription and a logical one, and both are moved by
 * MoveToSystem. When a resource environment backed by a read-only file cannot supply a resource,
 * Subscribe can pass it to the application's resource environment instead. Status travels through
 * the block's SmResult and, for resource environments, their ResResult. CSpoolTable adds a unit
 * size and a unit count whose product is the block size.
 */
#include "core/runtime/spool/Subscriber.h"

#include <utility>

#include "core/application/Appl.h"
#include "core/runtime/files/CompositeFile.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/resources/ResourceEnv.h"

// --- CSubscriber: construction ---

CSubscriber::CSubscriber(const CSuCreation& creation)
    : CSpoolMem(creation.Size(), creation.System() ? creation.System()->Pool() : nullptr, creation.Prologue()),
      systemPhy(creation.System()),
      systemLog(creation.System()),
      resourceRef(),
      resourceLink(0),
      subscribed(0),
      valid(CSpoolMem::IsValid()) {}

CSubscriber::CSubscriber(const CSuCreation& creation, const CSuParms& parms) : CSubscriber(creation) {
  // In a resource environment the subscriber stays unsubscribed but keeps the validity of its
  // memory.
  if (systemPhy && systemPhy->Identify() == CSpoolSys::kSysResourceEnv) return;
  valid = Subscribe(parms);
}

CSubscriber::CSubscriber(const CSubscriber& other) : CSpoolMem(other) { CORVIX_ILLEGAL_COPY(CSubscriber); }

CSubscriber& CSubscriber::operator=(const CSubscriber&) {
  CORVIX_ILLEGAL_ASSIGN(CSubscriber);
  return *this;
}

CSubscriber::~CSubscriber() {
  if (valid && subscribed) {
    // The status is cleared first so that it reflects only the unsubscription.
    SetSmResult(0);
    systemPhy->Unsubscribe(this);
    subscribed = 0;
  }
  valid = 0;
}

// --- CSubscriber: subscription ---

unsigned char CSubscriber::Subscribe(const CSuParms& parms) {
  if (subscribed) {
    SetSmResult(kErrUnexpectedStatus);
    return 0;
  }
  if (!systemPhy) {
    SetSmResult(kErrInvalidParameter);
    return 0;
  }
  // Restoring from existing entries is allowed only in a resource environment.
  if (parms.Restore() && systemPhy->Identify() != CSpoolSys::kSysResourceEnv) {
    SetSmResult(kErrInvalidParameter);
    return 0;
  }
  SetSmResult(0);
  subscribed = systemPhy->Subscribe(this, parms);
  // Only a refused subscription tries the application environment.
  if (!subscribed) subscribed = OfferToApplResEnv(parms);
  return subscribed;
}

// A resource that a read-only resource file does not hold may come from the application's
// default resource environment when its reference allows it. The first environment's status
// ends as the application environment's.
unsigned char CSubscriber::OfferToApplResEnv(const CSuParms& parms) {
  // Only a resource environment, and only a reference that may be global, qualifies; the first
  // environment's result must be kErrNotFound and its file opened for reading only.
  if (systemPhy->Identify() != CSpoolSys::kSysResourceEnv || !parms.Reference().CanBeGlobal()) return 0;
  CResourceEnv* first = static_cast<CResourceEnv*>(systemPhy);
  CResourceEnv* global = CAppl::Appl() ? CAppl::Appl()->ResEnv() : nullptr;
  if (!global || global == first || first->ResResult() != kErrNotFound) return 0;
  if (!first->Storage() || first->Storage()->Permission() != CFile::kPermRead) return 0;
  // The subscriber points at the global environment during the attempt and is pointed back at the
  // first if it is refused.
  systemPhy = global;
  unsigned char accepted = global->Subscribe(this, parms);
  if (!accepted) {
    // A refusal without a status of its own takes the subscriber's status, so the first
    // environment always ends with a reason.
    if (global->ResResult() == 0) global->SetResResult(SmResult());
    systemPhy = first;
  }
  first->SetResResult(global->ResResult());
  return accepted;
}

unsigned char CSubscriber::Unsubscribe() {
  SetSmResult(0);
  if (!subscribed) return 0;
  unsigned char done = systemPhy->Unsubscribe(this);
  // The flag is cleared even when the system refuses, so a later Subscribe is not blocked by it.
  subscribed = 0;
  return done;
}

// --- CSubscriber: moving and swapping ---

unsigned char CSubscriber::MoveToSystem(CSpoolSys* system, unsigned char logicalToo) {
  if (!system) return 0;
  if (subscribed && !Unsubscribe()) return 0;
  if (IsLinked() || IsHeld()) return 0;
  SetSmResult(0);
  // Memory changes pools only when the target system uses a different pool than the current one.
  if (IsAllocated() && systemPhy && systemPhy->Pool() != system->Pool()) {
    // A purge would drop the contents of this unlinked block: the memory moves over instead.
    if (!MoveToPool(system->Pool())) return 0;
  }
  systemPhy = system;
  if (logicalToo) systemLog = system;
  return 1;
}

unsigned char CSubscriber::Swap(CSubscriber& other) {
  // Only blocks in the same systems with the same subscription state may trade contents; the
  // resource fields follow only after the memory swap succeeds.
  if (systemPhy != other.systemPhy || systemLog != other.systemLog || subscribed != other.subscribed) return 0;
  if (!CSpoolMem::Swap(other)) return 0;
  std::swap(resourceRef, other.resourceRef);
  std::swap(resourceLink, other.resourceLink);
  return 1;
}

unsigned char CSubscriber::Swap(CSpoolMem&) { CORVIX_ILLEGAL_OVERLOAD("CSubscriber::Swap"); }

void CSubscriber::LinkResourceRef(const CResRef& reference) {
  resourceRef = reference;
  resourceLink = 1;
}

// --- CSpoolTable ---

CSpoolTable::CSpoolTable(const CStCreation& creation)
    : CSubscriber(creation), bytesPerUnit(creation.BytesPerUnit()), totalUnits(creation.TotalUnits()) {}

CSpoolTable::CSpoolTable(const CStCreation& creation, const CSuParms& parms)
    : CSubscriber(creation, parms), bytesPerUnit(creation.BytesPerUnit()), totalUnits(creation.TotalUnits()) {}

unsigned char CSpoolTable::Resize(unsigned long newBytesPerUnit, unsigned long newTotalUnits, unsigned char keep,
                                  unsigned char sizeOnly) {
  unsigned long bytes;
  // A product that overflows 32 bits fails with kErrInvalidSize before any memory changes.
  if (!CorvixSizeProduct(newBytesPerUnit, newTotalUnits, bytes)) {
    SetSmResult(kErrInvalidSize);
    return 0;
  }
  if (!CSpoolMem::Resize(bytes, keep, sizeOnly)) return 0;
  // Unit counts change only after the memory resize succeeds, so a failure leaves them matching
  // the old size.
  bytesPerUnit = newBytesPerUnit;
  totalUnits = newTotalUnits;
  return 1;
}

unsigned char CSpoolTable::Resize(unsigned long, unsigned char, unsigned char) {
  CORVIX_ILLEGAL_OVERLOAD("CSpoolTable::Resize");
}

unsigned char CSpoolTable::Swap(CSpoolTable& other) {
  if (!CSubscriber::Swap(other)) return 0;
  // The unit fields are swapped only after the subscriber swap succeeded, keeping each table's
  // units consistent with its memory.
  unsigned long units = bytesPerUnit;
  bytesPerUnit = other.bytesPerUnit;
  other.bytesPerUnit = units;
  units = totalUnits;
  totalUnits = other.totalUnits;
  other.totalUnits = units;
  return 1;
}

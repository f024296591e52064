/*
 * Reads 'eset' records and builds the child elements they list, and starts and stops the library's
 * element kinds under a shared counter. ElementSetStorageP is the storage procedure handed to the
 * record subscription. After a read it passes the count and each entry's numeric fields through
 * CorvixFlip32_, then checks the size and the tag; it refuses writes. ConstructFromRes loads the
 * record through the scoped CElementSetRecord and walks its entries in order. For each entry,
 * ConstructEntry sends a CConstructR request through the registry's Execute and attaches the
 * resulting element to the parent. CCorvixUI::Initialize and Terminate share the init count and
 * the registry pointer ercf.
 */
#include "elements/element/ElRegistry.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/Progress.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/code/ExSystem.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "elements/kinds/BehaviourElement.h"
#include "elements/kinds/DistortElement.h"
#include "elements/kinds/RoomElement.h"
#include "elements/kinds/RoomSetElement.h"
#include "elements/kinds/TextEditElement.h"
#include "elements/kinds/TextElement.h"

// These are the four-character resource types of the records; the header gives each one's text.
const char kCElementResType[] = "elem";
const char kCElRegistryResType[] = "eset";
const char kCCoElementResType[] = "coel";
const char kCImElementResType[] = "imel";
const char kCTxElementResType[] = "txel";
const char kCTeElementResType[] = "teel";
const char kCRmElementResType[] = "rmel";
const char kCRsElementResType[] = "rsel";
const char kCPaElementResType[] = "pael";
const char kCSeElementResType[] = "seel";
const char kCHoCanvasResType[] = "hoca";

namespace {

// An 'eset' record: a 76-byte header whose last word is the entry count, then the entries.
const unsigned long kSetCount = 72;
const unsigned long kSetHeaderSize = 76;
const unsigned long kSetEntrySize = 80;
// Fields of an entry (byte offsets from its start).
enum ESetEntryField : unsigned long {
  kEntryKind = 0,       // char[16]: the resource type of the child's kind record
  kEntryId = 16,        // the child's records: id, then name (char[32])
  kEntryName = 20,
  kEntryPriority = 52,  // in the parent's table
  kEntryUserData = 56,
  kEntryFlags = 60      // bit 0: by name
};
const long kRecordPriority = 0x3FFFFFFF;

// SetFailure stores kErrInvalidFormat as the block's result and returns false, so each check can
// end with return SetFailure(block).
bool SetFailure(CSpoolMem* block) {
  block->SetSmResult(kErrInvalidFormat);
  return false;
}

// The 'eset' record read back: the count first, then the size is checked against it (so that
// no count can make the entries lie outside the block), then the entries are turned.
bool ReadElementSet(CSpoolMem* block) {
  unsigned char* record = reinterpret_cast<unsigned char*>(block->Get());
  const unsigned long size = block->Size();
  if (!record || size < kSetHeaderSize) return SetFailure(block);
  // The count has to pass through CorvixFlip32_ before it can be read as a number.
  CorvixFlip32_(record + kSetCount);
  const unsigned long n = CorvixGet_<unsigned long>(record + kSetCount);
  // The first test bounds n before it is multiplied, so n * 80 cannot wrap; the second then
  // demands an exact size. Size 236: (236-76)/80 = 2, and 76+2*80 = 236, so only n = 2 passes.
  // Size 200 fails for every n, because 76+80 = 156.
  if (n > (size - kSetHeaderSize) / kSetEntrySize || size != kSetHeaderSize + n * kSetEntrySize)
    return SetFailure(block);
  for (unsigned long i = 0; i < n; ++i) {
    unsigned char* entry = record + kSetHeaderSize + i * kSetEntrySize;
    CorvixFlip32_(entry + kEntryId);
    CorvixFlip32_(entry + kEntryPriority);
    CorvixFlip32_(entry + kEntryUserData);
    CorvixFlip32_(entry + kEntryFlags);
  }
  // The first 8 bytes must read "eset" then "0100". These bytes are never flipped, so they are
  // compared as stored.
  if (std::memcmp(record, "eset", 4) != 0 || std::memcmp(record + 4, "0100", 4) != 0) return SetFailure(block);
  block->SetSmResult(kErrNone);
  return true;
}

// Holds one 'eset' record of an environment for a scope.
class CElementSetRecord {
 public:
  // The subscriber is created against env. Load reports failure if that creation did not give a
  // valid block.
  explicit CElementSetRecord(CResourceEnv& env) : env(env), block(CSuCreation(&env, 0, 0)) {}
  CElementSetRecord(const CElementSetRecord&) = delete;
  CElementSetRecord& operator=(const CElementSetRecord&) = delete;
  // The block is released only if Load reached a successful Hold, which is what sets held.
  ~CElementSetRecord() {
    if (held) block.Release(0, 0);
  }

  // A non-null name selects the record by name; otherwise id selects it. ElementSetStorageP checks
  // the bytes on read. Hold keeps them in place for Bytes() and Count() for as long as this object
  // lives.
  long Load(long id, const char* name) {
    if (!block.IsValid()) return CorvixError_(env.ResResult());
    CResRef reference = name ? CResRef(kCElRegistryResType, name, 0) : CResRef(kCElRegistryResType, id, 0);
    CSuParms parms(1, reference, CSmRef(), ElementSetStorageP, CSpoolSys::SSCFProc, kRecordPriority);
    if (!block.Subscribe(parms)) return CorvixError_(env.ResResult());
    if (!block.Hold()) return CorvixError_(block.SmResult());
    held = 1;
    // An empty entry is read without the storage procedure.
    return block.Size() >= kSetHeaderSize ? kErrNone : kErrInvalidFormat;
  }
  const unsigned char* Bytes() const { return reinterpret_cast<const unsigned char*>(block.Get()); }
  // The count is already flipped by the storage procedure. It is meaningful only after Load has
  // returned kErrNone.
  unsigned long Count() const { return CorvixGet_<unsigned long>(Bytes() + kSetCount); }

 private:
  CResourceEnv& env;
  CSubscriber block;
  unsigned char held = 0;
};

}  // namespace

// A null block is refused. A read is checked by ReadElementSet. Both write messages answer false,
// so the record is read only. Every other message goes to the default CSpoolMem::StorageP.
bool ElementSetStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  if (!block) return false;
  switch (message) {
    case CSpoolMem::kSmReadPost:
      return ReadElementSet(block);
    case CSpoolMem::kSmWritePre:
    case CSpoolMem::kSmWritePost:
      return false;
    default:
      return CSpoolMem::StorageP(block, message, argument);
  }
}

// Adds a row {identity, procedure} and returns the result of AddMember.
unsigned char CElRegistry::SubscribeToERCF(intptr_t identity, CCFProcedure procedure) {
  CCFEntry entry(identity, procedure);
  return AddMember(&entry);
}

// Returns 0 when no row has this identity. RemoveMember is handed a copy of the row rather than a
// pointer into the table.
unsigned char CElRegistry::RemoveFromERCF(intptr_t identity) {
  CCFEntry* entry = ERCFIdToEntry(identity);
  if (!entry) return 0;
  CCFEntry copy(*entry);
  return RemoveMember(&copy);
}

// The kind and name buffers hold 16 and 32 characters plus a NUL. known is set when Execute
// returns nonzero. An element that the kind has not already given a parent is attached under the
// entry's priority and user data. If parent is null, the attach status is kErrInvalidParameter and
// the element is deleted.
long CElRegistry::ConstructEntry(CElement* parent, CResourceEnv& env, const unsigned char* entry, unsigned char& known) {
  // Names in records are outside input: copied bounded.
  char kind[17];
  char name[33];
  CorvixRecordText_(entry + kEntryKind, 16, kind);
  CorvixRecordText_(entry + kEntryName, 32, name);
  // Bit 0 of the flags word chooses lookup by name rather than by id.
  const unsigned char byName = CorvixGet_<unsigned long>(entry + kEntryFlags) & 1;
  CConstructR request = {&env, kind, CorvixGet_<long>(entry + kEntryId), name, byName, parent, nullptr, 0};
  CCFEntryParms message(0, 0, reinterpret_cast<intptr_t>(&request), 0, 0, 0);
  known = Execute(&message) != 0;
  if (!known) return 0;
  if (request.element && !request.element->Parent()) {
    long status = parent ? parent->AddDescendent(request.element, CorvixGet_<long>(entry + kEntryPriority),
                                                 (intptr_t)CorvixGet_<long>(entry + kEntryUserData), nullptr,
                                                 CExSysCreation(CAppl::Appl() ? CAppl::Appl()->SpObjectsEnv() : nullptr,
                                                                CDynParms(0, 32)))
                         : (long)kErrInvalidParameter;
    if (status || request.element->Parent() != parent) {
      // A child that cannot be attached has no owner: it goes.
      delete request.element;
      request.element = nullptr;
    }
    // A status reported by the kind itself is kept; the attach status fills in only when the kind
    // reported 0.
    if (!request.result) request.result = status;
  }
  return request.result;
}

// Any error from Load is returned as it is. The progress object is sized to the entry count and
// advances once per entry.
long CElRegistry::ConstructFromRes(CElement* parent, CResourceEnv& env, long id, const char* name) {
  CElementSetRecord record(env);
  long status = record.Load(id, name);
  if (status) return status;
  const unsigned long n = record.Count();
  CProgress progress(n, nullptr, 0);
  status = 0;
  // The loop stops at the first entry whose status is nonzero. Children built before that entry
  // stay attached to the parent.
  for (unsigned long i = 0; i < n && status == 0; ++i) {
    unsigned char known = 0;
    status = ConstructEntry(parent, env, record.Bytes() + kSetHeaderSize + i * kSetEntrySize, known);
    if (!known) return 0;  // no kind knows the entry: the set ends here, without error
    progress.Advance(nullptr, 1);
  }
  return status;
}

// --- start of the kinds ---

unsigned long CCorvixUI::init = 0;
// init and ercf are shared by Initialize, Terminate and the accessors in the header.
CElRegistry* CCorvixUI::ercf = nullptr;

namespace {

// Pairs each kind's start function with its stop function, so both can be run from one table.
struct CKindStart {
  unsigned char (*initialize)();
  unsigned char (*terminate)();
};

// Every kind of this library with a record, in the order they start.
const CKindStart kKinds[] = {
    {CElement::Initialize, CElement::Terminate},
    {CCoElement::Initialize, CCoElement::Terminate},
    {CImElement::Initialize, CImElement::Terminate},
    {CTxElement::Initialize, CTxElement::Terminate},
    {CTeElement::Initialize, CTeElement::Terminate},
    {CRmElement::Initialize, CRmElement::Terminate},
    {CRsElement::Initialize, CRsElement::Terminate},
    {CPaElement::Initialize, CPaElement::Terminate},
    {CSeElement::Initialize, CSeElement::Terminate},
    {CDiElement::Initialize, CDiElement::Terminate},
};
const unsigned long kKindCount = sizeof(kKinds) / sizeof(kKinds[0]);

}  // namespace

// Only the first call creates the registry and starts the kinds in table order. If a kind fails,
// the kinds already started are stopped in reverse order, the registry is deleted and
// kErrFailedCreation is returned. In every failing case init is left unchanged.
long CCorvixUI::Initialize() {
  if (init == 0) {
    ercf = new CElRegistry(CDynParms(16, 16), nullptr, 0);
    if (!ercf || !ercf->IsValid()) {
      long status = ercf ? kErrFailedCreation : kErrOutOfMemory;
      delete ercf;
      ercf = nullptr;
      return status;
    }
    for (unsigned long k = 0; k < kKindCount; ++k) {
      if (kKinds[k].initialize()) continue;
      while (k-- > 0) kKinds[k].terminate();
      delete ercf;
      ercf = nullptr;
      return kErrFailedCreation;
    }
  }
  // Every successful call is counted, including later calls that do nothing else.
  ++init;
  return 0;
}

// Returns 0 when the kinds were never started. Only the call that brings the count to 0 stops them
// and deletes the registry.
unsigned char CCorvixUI::Terminate() {
  if (init == 0) return 0;
  if (--init == 0) {
    // With kKindCount 10, k-- > 0 yields 9 down to 0, so the kinds stop in the reverse of their
    // start order.
    for (unsigned long k = kKindCount; k-- > 0;) kKinds[k].terminate();
    delete ercf;
    ercf = nullptr;
  }
  return 1;
}

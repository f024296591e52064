// CRsElement: going from room to room under the busy pointer, the 'rsel' record and
// registration.
#include "elements/kinds/RoomSetElement.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElSystem.h"
#include "elements/kinds/ColorElementRecord.h"
#include "elements/kinds/KindFactory.h"

namespace {

// SetupFromRes reads the table reference at 56, the setup reference at 92, the flags at 128 and a
// 32-character initial room name at 24.
const unsigned long kSetRecordSize = 132;
const unsigned short kSetWords[] = {56, 92, 128};
const CCanvasRecordForm kSetForm = {kSetRecordSize, "rsel", kSetWords, 3};
const long kSetSymbolKinds[1] = {'s_go'};

// The busy pointer for a scope: set when it was not busy, made ready again at the end; the
// pointer is refreshed at both ends.
class CBusyPointerScope {
 public:
  // Only the scope that switched the pointer to busy sets it ready again, so nested scopes leave
  // an outer busy state alone.
  CBusyPointerScope() : appl(CAppl::Appl()), setHere(0) {
    if (!appl) return;
    if (!appl->PointerBusy()) {
      appl->SetPointerBusy();
      setHere = 1;
    }
    appl->PointerHeart(0);
  }
  // Copying is deleted so that one busy state is not made ready twice.
  CBusyPointerScope(const CBusyPointerScope&) = delete;
  CBusyPointerScope& operator=(const CBusyPointerScope&) = delete;
  ~CBusyPointerScope() {
    if (!appl) return;
    if (setHere) appl->SetPointerReady();
    appl->PointerHeart(0);
  }

 private:
  CAppl* appl;
  unsigned char setHere;
};

}  // namespace

bool RsElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kSetForm, block, message, argument);
}

// A new set has no current room.
CRsElement::CRsElement(const CElemCreate& create) : CRmElement(create), current(nullptr), goToProc(nullptr) {}

CRsElement::~CRsElement() {
  CCFEntryParms enter;
  CCFEntryParms leave;
  // The virtual GoTo resolves to this class's own version here, so any bound go-to procedure still
  // takes over; notices are sent and the result is dropped.
  GoTo(nullptr, enter, leave);
}

long CRsElement::GoTo(const char* name, CCFEntryParms& enter, CCFEntryParms& leave) {
  // As in Decide, the start notice can veto, and a failing go-to skips the went-to notice.
  long status = RoomNotice(kRoomSetNoticeClass, kRoomSetGoToStart);
  if (status) return status;
  status = err_ = GoTo_(name, enter, leave);
  if (status) return status;
  return RoomNotice(kRoomSetNoticeClass, kRoomSetWentTo);
}

long CRsElement::FindRoom(const char* name, CRmElement*& room) {
  room = nullptr;
  if (!Descendency()) {
    // Children are built on demand, so the first lookup can construct the set's contents.
    long status = ConstructDescendents(1, 1);
    if (status) return status;
    if (!Descendency()) return kErrNotFound;
  }
  CElement* found = nullptr;
  // A table without that name answers 14; here that is "no such room".
  long status = Descendency()->FindByName(name, found, 0);
  // A zero status with nothing found also counts as no such room.
  if (status == kErrUnexpectedType || (!status && !found)) return kErrNotFound;
  if (status) return status;
  room = dynamic_cast<CRmElement*>(found);
  // A child that is not a room answers kErrUnexpectedType.
  return room ? 0 : (long)kErrUnexpectedType;
}

// The current room is forgotten when it is no longer a child (its contents were destroyed).
void CRsElement::ForgetGoneCurrent() {
  if (!current) return;
  CElSystem* children = Descendency();
  const unsigned long n = children ? children->Used() : 0;
  for (unsigned long i = 0; i < n; ++i) {
    CElement* child = nullptr;
    // A child that cannot be fetched at its index is passed over.
    if (!children->Element(i, child) && child == current) return;
  }
  // The forgotten room is not left; it is simply no longer current.
  current = nullptr;
}

long CRsElement::GoTo_(const char* name, CCFEntryParms& enter, CCFEntryParms& leave) {
  // A bound go-to procedure replaces everything below, including the busy pointer and the
  // forgetting of a gone room.
  if (goToProc) return goToProc(this, name, enter, leave);
  CBusyPointerScope busy;
  ForgetGoneCurrent();
  CRmElement* target = nullptr;
  // A null name leaves target null, so Switch only leaves the current room.
  if (name) {
    long status = FindRoom(name, target);
    if (status) return status;
  }
  return Switch(target, enter, leave);
}

long CRsElement::Switch(CRmElement* target, CCFEntryParms& enter, CCFEntryParms& leave) {
  // Going to the current room, or from no room to none, does nothing and asks nothing.
  if (target == current) return 0;
  // Both rooms are asked before anything changes, so a veto keeps the current room entered.
  long status = current ? current->CanLeave(leave) : 0;
  if (status) return status;
  if (target) {
    status = target->CanEnter(enter);
    if (status) return status;
  }
  // The leave status is ignored, and the set stops having a current room either way.
  if (current) current->Leave(leave);
  current = nullptr;
  if (!target) return 0;
  status = target->Enter(enter);
  // A room that fails to enter leaves the set with no current room.
  if (!status) current = target;
  return status;
}

// --- resources ---

long CRsElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  // The room part is set up first from its own 'rmel' record; the 'rsel' record is then loaded
  // under the same id and name.
  long status = CRmElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCRsElementResType, RsElementStorageP, kSetRecordSize);
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(128);
  const CKindRecordRef table = record.Reference(flags, 0, 1, 2, 56, 60);
  if (table.present) {
    status = LinkSymbolReferenceTable(env, table.id, table.Name());
    if (status) return status;
  }
  const CKindRecordRef setup = record.Reference(flags, 3, 4, 5, 92, 96);
  if (setup.present) {
    status = ElCallRecordProc(env, setup, this);
    if (status) return status;
  }
  char initial[33];
  record.Text(24, 32, initial);
  // An empty name means no room is entered at setup.
  if (!initial[0]) return 0;
  CCFEntryParms enter;
  CCFEntryParms leave;
  // The initial room is entered only after the setup procedure has run.
  return GoTo(initial, enter, leave);
}

long CRsElement::LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name) {
  // Seeding the slot with the current procedure keeps it when the table's entry is empty or
  // unresolved.
  char* slots[1] = {reinterpret_cast<char*>(goToProc)};
  long status = LinkProcedures(env, id, name, kSetSymbolKinds, slots, 1);
  goToProc = reinterpret_cast<RoomSetGoToProc>(slots[0]);
  return status;
}

long CRsElement::FindByPathName(const char* path, CRsElement*& found) { return FindKindByPathName(this, path, found); }

QELV_KIND_REGISTRATION(CRsElement, kCRsElementResType)

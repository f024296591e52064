// CRmElement: entering and leaving, the 'rmel' record, procedure binding and registration.
#include "elements/kinds/RoomElement.h"

#include <cstring>

#include "core/application/Appl.h"
#include "core/application/canvas/CanvasRecord.h"
#include "core/runtime/code/Fragment.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/resources/ResourceEnv.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/kinds/ColorElementRecord.h"
#include "elements/kinds/KindFactory.h"
#include "elements/kinds/RoomSetElement.h"

namespace {

// SetupFromRes reads the table reference at 24, the setup reference at 60 and the flags at 96.
const unsigned long kRoomRecordSize = 100;
const unsigned short kRoomWords[] = {24, 60, 96};
const CCanvasRecordForm kRoomForm = {kRoomRecordSize, "rmel", kRoomWords, 3};

// The symbol kinds of a room's table: can-enter, can-leave, enter, leave.
const long kRoomSymbolKinds[4] = {'r_ce', 'r_cl', 'r_en', 'r_lv'};

}  // namespace

bool RmElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kRoomForm, block, message, argument);
}

// The defaults are: build the contents, show on enter and hide on leave, with destroy and modal
// off. A loaded record replaces all five from its flags.
CRmElement::CRmElement(const CElemCreate& create)
    : CElement(create),
      visitors(0),
      visits(0),
      canEnterProc(nullptr),
      canLeaveProc(nullptr),
      enterProc(nullptr),
      leaveProc(nullptr),
      constructOnEnter(1),
      destroyOnLeave(0),
      showOnEnter(1),
      hideOnLeave(1),
      modal(0) {}

CRmElement::~CRmElement() {}

// The result is null when the parent is not a room set.
CRsElement* CRmElement::Administrator() const { return dynamic_cast<CRsElement*>(Parent()); }

long CRmElement::RoomNotice(long messageClass, long value) {
  // The room itself travels as the third word of the notice; the answer is also kept in err_.
  CCFEntryParms message(messageClass, value, reinterpret_cast<intptr_t>(this), 0, 0, 0);
  return err_ = CustomMsg(message);
}

long CRmElement::Decide(long before, long (CRmElement::*decision)(CCFEntryParms&), long after,
                        CCFEntryParms& message) {
  // A veto from the before notice skips the decision, and a failed decision skips the after
  // notice.
  long status = RoomNotice(kRoomNoticeClass, before);
  if (status) return status;
  status = err_ = (this->*decision)(message);
  if (status) return status;
  return RoomNotice(kRoomNoticeClass, after);
}

long CRmElement::CanEnter(CCFEntryParms& message) {
  return Decide(kRoomCanEnterBefore, &CRmElement::CanEnter_, kRoomCanEnterAfter, message);
}

long CRmElement::CanLeave(CCFEntryParms& message) {
  return Decide(kRoomCanLeaveBefore, &CRmElement::CanLeave_, kRoomCanLeaveAfter, message);
}

long CRmElement::Enter(CCFEntryParms& message) {
  long status = RoomNotice(kRoomNoticeClass, kRoomEnterStart);
  if (status) return status;
  // The counts rise before the contents are built and before Enter_ runs, so the enter procedure
  // already sees the new count.
  ++visitors;
  ++visits;
  // Contents are built only while the room has none yet.
  if (constructOnEnter && !Descendency()) status = err_ = ConstructDescendents(1, 1);
  if (!status) status = err_ = Enter_(message);
  if (!status) status = RoomNotice(kRoomNoticeClass, kRoomEntered);
  if (status) {
    // Not entered: a later entry must still be the first one that shows the room.
    --visitors;
    --visits;
    return status;
  }
  // Only the first open entry makes the application modal and shows the room. For example, a
  // second entry only raises visitors to 2.
  if (visitors == 1) {
    if (modal && CAppl::Appl()) CAppl::Appl()->BeginModality();
    if (showOnEnter) Show(1);
  }
  return 0;
}

long CRmElement::Leave(CCFEntryParms& message) {
  // Leaving a room that was never entered is rejected before any notice is sent.
  if (visitors == 0) return kErrNotEnoughEntries;
  long status = RoomNotice(kRoomNoticeClass, kRoomLeaveStart);
  if (status) return status;
  // The last leave hides the room and ends the modality before Leave_ runs, whatever Leave_
  // answers.
  if (visitors == 1) {
    if (hideOnLeave) Hide(1);
    if (modal && CAppl::Appl()) CAppl::Appl()->EndModality();
  }
  status = Leave_(message);
  // The count falls even when Leave_ fails, so a failed leave still counts as done.
  --visitors;
  if (!status) {
    CCFEntryParms notice(kRoomNoticeClass, kRoomLeft, reinterpret_cast<intptr_t>(this), 0, 0, 0);
    // This goes straight to CustomMsg, so err_ is not updated by the left notice.
    status = CustomMsg(notice);
  }
  // The contents are destroyed after the last leave even when a status is being returned.
  if (destroyOnLeave && visitors == 0) DestroyDescendents();
  return status;
}

// --- resources ---

long CRmElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCRmElementResType, RmElementStorageP, kRoomRecordSize);
  // Without a record, the constructor defaults or the earlier settings stay in force.
  if (status || record.Missing()) return status;
  const unsigned long flags = record.Flags(96);
  // Flag bits 0 to 4 are the five switches. For example, flags 0x5 turn on building and showing
  // and turn the other three off.
  SetConstructOnEnter(flags & 0x1);
  SetDestroyOnLeave((flags >> 1) & 1);
  SetShowOnEnter((flags >> 2) & 1);
  SetHideOnLeave((flags >> 3) & 1);
  SetModal((flags >> 4) & 1);
  // Bits 5 to 7 hold the table reference and bits 8 to 10 the setup reference.
  const CKindRecordRef table = record.Reference(flags, 5, 6, 7, 24, 28);
  if (table.present) {
    status = LinkSymbolReferenceTable(env, table.id, table.Name());
    if (status) return status;
  }
  const CKindRecordRef setup = record.Reference(flags, 8, 9, 10, 60, 64);
  return setup.present ? ElCallRecordProc(env, setup, this) : 0;
}

long CRmElement::LinkProcedures(CResourceEnv& env, long id, const char* name, const long* kinds, char** slots,
                                unsigned long count) {
  CAppl* appl = CAppl::Appl();
  CFragmentSys* fragments = appl ? appl->FragmentSys() : nullptr;
  if (!fragments) return kErrNoFragmentSystem;
  CIxText text(env, id, name, kIxNoIndex);
  if (text.Result()) return text.Result();
  CIxTxHolder holder(&text, 1);
  if (holder.Result()) return CorvixError_(holder.Result());
  // Entries beyond count are ignored, and slots past the number of entries keep their values.
  unsigned long n = text.Entries() < count ? text.Entries() : count;
  while (n-- > 0) {
    const char* entry = text.Text(n);
    if (!entry || !entry[0]) continue;
    char* symbol = nullptr;
    long status = CFragmentSys::ResolveFromSRT(symbol, entry, kinds[n], fragments);
    if (status == kErrHandled) {
      slots[n] = nullptr;
    } else if (status) {
      // A failure returns with the higher slots already overwritten.
      return status;
    } else if (symbol) {
      slots[n] = symbol;
    }
  }
  return 0;
}

long CRmElement::LinkSymbolReferenceTable(CResourceEnv& env, long id, const char* name) {
  // The slots are seeded with the current procedures, so unresolved or empty entries leave those
  // procedures in place.
  char* slots[4] = {reinterpret_cast<char*>(canEnterProc), reinterpret_cast<char*>(canLeaveProc),
                    reinterpret_cast<char*>(enterProc), reinterpret_cast<char*>(leaveProc)};
  long status = LinkProcedures(env, id, name, kRoomSymbolKinds, slots, 4);
  // The slots are written back even when linking failed, so a partial binding takes effect.
  canEnterProc = reinterpret_cast<RoomProc>(slots[0]);
  canLeaveProc = reinterpret_cast<RoomProc>(slots[1]);
  enterProc = reinterpret_cast<RoomProc>(slots[2]);
  leaveProc = reinterpret_cast<RoomProc>(slots[3]);
  return status;
}

long CRmElement::FindByPathName(const char* path, CRmElement*& found) { return FindKindByPathName(this, path, found); }

QELV_KIND_REGISTRATION(CRmElement, kCRmElementResType)

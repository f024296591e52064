/*
 * Implements the 'seel' element on top of the parameter element. SetupFromRes sets up the
 * parameter part first, then loads the element's own record and runs up to two procedures it
 * names: the behaviour one, then a plain one. The procedure overload of SetSeBehavior installs a
 * button procedure and sets behaviour to 'none'; after that, every later procedure install returns
 * 0 and changes nothing. The text and resource overloads run a procedure and pass its status
 * through Redrawn. Redrawn invalidates the element only after success.
 */
#include "elements/kinds/BehaviourElement.h"

#include "core/runtime/code/PdProc.h"
#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/ElRegistry.h"
#include "elements/kinds/ColorElementRecord.h"

namespace {

// The word offsets listed are the long fields SetupFromRes reads: 24, 60 and 96.
const unsigned long kSeelSize = 100;
const unsigned short kSeelWords[] = {24, 60, 96};
const CCanvasRecordForm kSeelForm = {kSeelSize, "seel", kSeelWords, sizeof(kSeelWords) / sizeof(kSeelWords[0])};

}  // namespace

bool SeElementStorageP(CSpoolMem* block, CSpoolMem::EStorageMsg message, unsigned long* argument) {
  return CorvixCanvasRecordStorage_(kSeelForm, block, message, argument);
}

long CSeElement::FindByPathName(const char* path, CSeElement*& found) { return ElFindKind(this, path, found); }

long CSeElement::Redrawn(long status, unsigned char redraw) {
  // A failing status is returned unchanged with no invalidation. A hidden element, or one where no
  // redraw was asked, is not invalidated either.
  if (status || !redraw || !Visible()) return status;
  return Invalidated_(1);
}

long CSeElement::SetSeBehavior(BehaviorProc procedure, unsigned char redraw) {
  // The guard makes the first installed procedure stick.
  if (behavior == 'none') return 0;
  SetButton(procedure);
  SetWanted(kSelfOnlyButton, 0);
  behavior = 'none';
  return Redrawn(0, redraw);
}

long CSeElement::SetSeBehavior(CIxText& text, CCFEntryParms* message, unsigned char redraw) {
  // Used when the caller passes no message: Class 0, Value 0 and Par0 set to this element.
  CCFEntryParms standard(0, 0, reinterpret_cast<intptr_t>(this), 0, 0, 0);
  return Redrawn(CPdProc::call_(text, message ? message : &standard), redraw);
}

long CSeElement::SetSeBehavior(CResourceEnv& env, long id, CCFEntryParms* message, unsigned char redraw) {
  CCFEntryParms standard(0, 0, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(&env), 0, 0);
  return Redrawn(CPdProc::call_(env, id, message ? message : &standard), redraw);
}

long CSeElement::SetSeBehavior(CResourceEnv& env, const char* name, CCFEntryParms* message, unsigned char redraw) {
  CCFEntryParms standard(0, 0, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(&env), 0, 0);
  return Redrawn(CPdProc::call_(env, name, message ? message : &standard), redraw);
}

long CSeElement::SetupFromRes(CResourceEnv& env, long id, const char* name) {
  long status = CPaElement::SetupFromRes(env, id, name);
  if (status) return status;
  CKindRecord record(env, id, name);
  status = record.Load(kCSeElementResType, SeElementStorageP, kSeelSize);
  // A missing record returns 0 and keeps what the parameter setup produced.
  if (status || record.Missing()) return status;
  // Bits 3, 4 and 5 of the flags word describe the behaviour reference, with identity at 24 and
  // name at 28. Bits 0, 1 and 2 describe the plain procedure, with identity at 60 and name at 64.
  const unsigned long flags = record.Flags(96);
  const CKindRecordRef behaviour = record.Reference(flags, 3, 4, 5, 24, 28);
  if (behaviour.present) {
    // If the behaviour procedure fails, the element is not set up further and the plain procedure
    // never runs.
    status = Redrawn(ElCallRecordProc(env, behaviour, this), 1);
    if (status) return status;
  }
  const CKindRecordRef procedure = record.Reference(flags, 0, 1, 2, 60, 64);
  return procedure.present ? ElCallRecordProc(env, procedure, this) : 0;
}

QELV_KIND_REGISTRATION(CSeElement, kCSeElementResType)

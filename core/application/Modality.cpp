/*
 * Scope guards over the pointer and modality state of the application object that CAppl::Appl
 * returns. Each constructor reads the state first, changes it only when it differs from what the
 * guard wants, and keeps the reading. The destructor uses that same reading to undo only its own
 * change, so guards nest: an inner hider under an outer one sees the pointer already hidden and
 * does nothing either way. CModality puts the three pointer changes into one guard around
 * BeginModality and EndModality.
 */
#include "core/application/Modality.h"

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {
// Every guard asks for the application object anew on each call rather than keeping it.
CAppl* Appl() { return CAppl::Appl(); }
}  // namespace

CPointerHider::CPointerHider() : hidden(Appl()->PointerHidden()) {
  if (!hidden) Appl()->HidePointer();
  Appl()->PointerHeart(0);
}
CPointerHider::~CPointerHider() {
  if (!hidden) Appl()->ShowPointer();
  Appl()->PointerHeart(0);
}
CPointerHider::CPointerHider(const CPointerHider& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CPointerHider); }
CPointerHider& CPointerHider::operator=(const CPointerHider&) { CORVIX_ILLEGAL_ASSIGN(CPointerHider); }

CPointerShower::CPointerShower() : hidden(Appl()->PointerHidden()) {
  if (hidden) Appl()->ShowPointer();
  Appl()->PointerHeart(0);
}
CPointerShower::~CPointerShower() {
  if (hidden) Appl()->HidePointer();
  Appl()->PointerHeart(0);
}
CPointerShower::CPointerShower(const CPointerShower& other) : CBaseObject(other) {
  CORVIX_ILLEGAL_COPY(CPointerShower);
}
CPointerShower& CPointerShower::operator=(const CPointerShower&) { CORVIX_ILLEGAL_ASSIGN(CPointerShower); }

CPointerSys::CPointerSys() : system(Appl()->PointerSystem()) {
  if (!system) Appl()->BeginPointerSys();
  Appl()->PointerHeart(0);
}
CPointerSys::~CPointerSys() {
  if (!system) Appl()->EndPointerSys();
  Appl()->PointerHeart(0);
}
CPointerSys::CPointerSys(const CPointerSys& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CPointerSys); }
CPointerSys& CPointerSys::operator=(const CPointerSys&) { CORVIX_ILLEGAL_ASSIGN(CPointerSys); }

CPointerBusy::CPointerBusy() : busy(Appl()->PointerBusy()) {
  if (!busy) Appl()->SetPointerBusy();
  Appl()->PointerHeart(0);
}
CPointerBusy::~CPointerBusy() {
  if (!busy) Appl()->SetPointerReady();
  Appl()->PointerHeart(0);
}
CPointerBusy::CPointerBusy(const CPointerBusy& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CPointerBusy); }
CPointerBusy& CPointerBusy::operator=(const CPointerBusy&) { CORVIX_ILLEGAL_ASSIGN(CPointerBusy); }

// The inverse of CPointerBusy: busy here means the pointer was busy, which this guard makes ready
// and the destructor makes busy again.
CPointerReady::CPointerReady() : busy(Appl()->PointerBusy()) {
  if (busy) Appl()->SetPointerReady();
  Appl()->PointerHeart(0);
}
CPointerReady::~CPointerReady() {
  if (busy) Appl()->SetPointerBusy();
  Appl()->PointerHeart(0);
}
CPointerReady::CPointerReady(const CPointerReady& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CPointerReady); }
CPointerReady& CPointerReady::operator=(const CPointerReady&) { CORVIX_ILLEGAL_ASSIGN(CPointerReady); }

CModality::CModality(unsigned char showPointer, unsigned char makeReady, unsigned char systemPointer,
                     unsigned char osModality)
    : showPointer(showPointer), makeReady(makeReady), systemPointer(systemPointer), osModality(osModality) {
  CAppl* appl = Appl();
  // Modality begins before the pointer state is read, so the reading is the state inside the modal
  // level; the destructor restores the pointer first and ends the modal levels last, in reverse.
  appl->BeginModality();
  if (osModality) appl->BeginOsModality();
  hidden = appl->PointerHidden();
  busy = appl->PointerBusy();
  system = appl->PointerSystem();
  if (showPointer && hidden) appl->ShowPointer();
  if (makeReady && busy) appl->SetPointerReady();
  // The system pointer is switched on only when it was off; with systemPointer 0 or system already
  // 1, the destructor calls no EndPointerSys.
  if (systemPointer && !system) appl->BeginPointerSys();
  appl->PointerHeart(0);
}

CModality::~CModality() {
  CAppl* appl = Appl();
  if (showPointer && hidden) appl->HidePointer();
  if (makeReady && busy) appl->SetPointerBusy();
  if (systemPointer && !system) appl->EndPointerSys();
  if (osModality) appl->EndOsModality();
  appl->EndModality();
  appl->PointerHeart(0);
}

CModality::CModality(const CModality& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CModality); }
CModality& CModality::operator=(const CModality&) { CORVIX_ILLEGAL_ASSIGN(CModality); }

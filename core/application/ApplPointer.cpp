// Modality depths and the pointer state of the application, reconciled with the system cursor on
// the pointer heart.
#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"
#include "core/application/Timer.h"

namespace {

// Sends a modality change (code 7 or 8) with the depth before the change.
void SendDepthChange(CAppl* appl, long code, unsigned long depthBefore, unsigned char backwards) {
  CReceiverData data;
  // Receivers get the depth before the change in Message0.
  data.SetMessage0(depthBefore);
  if (backwards) appl->SendBackwards(code, data, 0);
  else appl->Send(code, data, 0);
}

}  // namespace

void CAppl::BeginModality() {
  // The depth changes after the send: the first Begin reports 0 and moves to 1, and its End
  // reports 1 and moves back to 0.
  SendDepthChange(this, kEvModality, modality++, 0);
  PointerHeart(0);
}

void CAppl::EndModality() {
  SendDepthChange(this, kEvModality, modality--, 1);
  PointerHeart(0);
}

void CAppl::BeginOsModality() {
  SendDepthChange(this, kEvOsModality, osModality++, 0);
  PointerHeart(0);
}

void CAppl::EndOsModality() {
  SendDepthChange(this, kEvOsModality, osModality--, 1);
  PointerHeart(0);
}

unsigned char CAppl::CanActivate(unsigned long depth) {
  // True only at exactly the given depth, so a deeper modality also blocks activation.
  return IsFrontProcess() && modality == depth && osModality == 0 && !Minimized();
}

unsigned char CAppl::PointerCorvix(unsigned long depth) {
  // The system keeps the pointer in system mode, under a deeper or OS modality, when minimized or
  // in the background.
  if (pointerSystem || modality > depth || osModality || Minimized() || !IsFrontProcess()) return 0;
  if (MenuBarHidden()) return 1;
  C2iVector p = PointerLoc();
  CiRect bar = MenuBarRect();
  // With the menu bar shown, the same half-open test as in Heartbeat gives the pointer to the
  // system over the bar.
  return !(bar.left <= p.x && p.x < bar.right && bar.top <= p.y && p.y < bar.bottom);
}

// Any nonzero Message0 counts as handled.
unsigned char CAppl::PointerHandled(const CReceiverData& data) { return data.Message0() != 0; }
void CAppl::SetPointerHandled(CReceiverData& data) { data.SetMessage0(kErrHandled); }

void CAppl::ShowPointer() {
  pointerHidden = 0;
  PointerHeart(0);
  // Showing does nothing visible while masked; hiding always hides.
  if (!pointerMasked) show_p();
}

void CAppl::HidePointer() {
  pointerHidden = 1;
  PointerHeart(0);
  hide_p();
}

void CAppl::MaskPointer() {
  pointerMasked = 1;
  hide_p();
  PointerHeart(0);
}

void CAppl::UnmaskPointer() {
  pointerMasked = 0;
  PointerHeart(0);
  if (!pointerHidden) show_p();
}

void CAppl::SetPointerBusy() {
  pointerBusy = 1;
  PointerHeart(0);
  setbusy_p();
}

void CAppl::SetPointerReady() {
  pointerBusy = 0;
  PointerHeart(0);
  setready_p();
}

void CAppl::BeginPointerSys() {
  pointerSystem = 1;
  PointerHeart(0);
}

void CAppl::EndPointerSys() {
  pointerSystem = 0;
  PointerHeart(0);
}

void CAppl::ResetPointer() {
  reset_p();
  // Leaves the masked, busy and system flags as they are; RestartPointer clears those too.
  pointerHidden = 0;
}

void CAppl::RestartPointer() {
  ResetPointer();
  pointerSystem = 0;
  pointerMasked = 0;
  pointerBusy = 0;
}

// At most one throttled heart per tick, and none from inside a heart.
void CAppl::PointerHeart(unsigned char throttle) {
  unsigned long now = CorvixTicks_();
  // A throttled call in the same tick as the last heart returns at once.
  if (throttle && now == pointerTicks) return;
  if (pointerPulse) return;
  pointerTicks = now;
  pointerPulse = 1;
  // A result of 0 reapplies the full state and clears the mask; otherwise only visibility is set
  // from the hidden and masked flags.
  long taken = heart_p();
  if (taken == 0) {
    pointerMasked = 0;
    if (pointerHidden) {
      hide_p();
    } else {
      if (pointerBusy) setbusy_p();
      else setready_p();
      show_p();
    }
  } else if (!pointerHidden && !pointerMasked) {
    show_p();
  } else {
    hide_p();
  }
  pointerPulse = 0;
}

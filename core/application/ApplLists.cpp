// The application's lists (heartbeat HCF, receivers RCF, operating system OCF), the heartbeat and
// the asynchronous system queue.
#include "core/application/Appl.h"
#include "core/application/ReceiverData.h"

namespace {

// Packs an event into the list's parameter record: the code goes in the second slot, the address
// of the caller's data in the third and extra in the fourth, so receivers reach the caller's
// object itself, not a copy.
CCFEntryParms EventMessage(long code, CReceiverData& data, intptr_t extra) {
  return CCFEntryParms(0, code, reinterpret_cast<intptr_t>(&data), extra, 0, 0);
}

// Lets the three IdToEntry wrappers share one check, so a list that was never created yields
// nullptr.
CCFEntry* FindEntry(CCmFunction* list, intptr_t id) { return list ? list->IdToEntry(id) : nullptr; }

}  // namespace

// HCF: no priorities; every entry has priority 0, so the stable sort keeps subscription order.
unsigned char CAppl::IsHCFSubscriber(intptr_t id) { return heartbeatCF && heartbeatCF->IsSubscriber(id); }
// Every HCF subscriber gets priority 0 here; the result is 0 both when the list does not exist and
// when the subscription fails.
unsigned char CAppl::SubscribeToHCF(intptr_t id, CCFProcedure procedure) {
  return heartbeatCF && heartbeatCF->SubscribeTo(id, procedure, 0);
}
unsigned char CAppl::RemoveFromHCF(intptr_t id) { return heartbeatCF && heartbeatCF->RemoveFrom(id); }

unsigned char CAppl::IsRCFSubscriber(intptr_t id) { return receiversCF && receiversCF->IsSubscriber(id); }
unsigned char CAppl::SubscribeToRCF(intptr_t id, CCFProcedure procedure, long priority) {
  return receiversCF && receiversCF->SubscribeTo(id, procedure, priority);
}
unsigned char CAppl::RemoveFromRCF(intptr_t id) { return receiversCF && receiversCF->RemoveFrom(id); }
unsigned char CAppl::GetRCFSubscriberPriority(intptr_t id, long& priority) {
  return receiversCF && receiversCF->GetSubscriberPriority(id, priority);
}
unsigned char CAppl::SetRCFSubscriberPriority(intptr_t id, long priority) {
  return receiversCF && receiversCF->SetSubscriberPriority(id, priority);
}

// Returns 0 without sending when the receivers list does not exist, so a 0 does not prove any
// receiver ran; otherwise the list's own status comes back as it stands.
long CAppl::Send(long code, CReceiverData& data, intptr_t extra) {
  if (!receiversCF) return 0;
  CCFEntryParms message = EventMessage(code, data, extra);
  return receiversCF->Send(&message);
}

// Walks the same receivers in the reverse order; EndModality uses it so that ending a modality
// notifies in the opposite order to BeginModality.
long CAppl::SendBackwards(long code, CReceiverData& data, intptr_t extra) {
  if (!receiversCF) return 0;
  CCFEntryParms message = EventMessage(code, data, extra);
  return receiversCF->SendBackwards(&message);
}

unsigned char CAppl::IsOCFSubscriber(intptr_t id) { return operSysCF && operSysCF->IsSubscriber(id); }
unsigned char CAppl::SubscribeToOCF(intptr_t id, CCFProcedure procedure, long priority) {
  return operSysCF && operSysCF->SubscribeTo(id, procedure, priority);
}
unsigned char CAppl::RemoveFromOCF(intptr_t id) { return operSysCF && operSysCF->RemoveFrom(id); }
unsigned char CAppl::GetOCFSubscriberPriority(intptr_t id, long& priority) {
  return operSysCF && operSysCF->GetSubscriberPriority(id, priority);
}
unsigned char CAppl::SetOCFSubscriberPriority(intptr_t id, long priority) {
  return operSysCF && operSysCF->SetSubscriberPriority(id, priority);
}

// Operating-system messages always carry code 0 and extra 0; only the data address changes between
// sends.
long CAppl::SendOS(CReceiverData& data) {
  if (!operSysCF) return 0;
  CCFEntryParms message = EventMessage(0, data, 0);
  return operSysCF->Send(&message);
}

long CAppl::SendOSBackwards(CReceiverData& data) {
  if (!operSysCF) return 0;
  CCFEntryParms message = EventMessage(0, data, 0);
  return operSysCF->SendBackwards(&message);
}

CCFEntry* CAppl::HCFIdToEntry(intptr_t id) { return FindEntry(heartbeatCF, id); }
CCFEntry* CAppl::RCFIdToEntry(intptr_t id) { return FindEntry(receiversCF, id); }
CCFEntry* CAppl::OCFIdToEntry(intptr_t id) { return FindEntry(operSysCF, id); }
long CAppl::PrioritySortP(const CCFEntry* a, const CCFEntry* b) { return CCmFunction::PrioritySortP(a, b); }

// An empty area is dropped before any receiver sees it; otherwise the rectangle's address travels
// in Message0, so receivers read the caller's rectangle in place during the send.
void CAppl::GlobalRepaint(const CiRect& area) {
  if (!area.NotEmpty()) return;
  CReceiverData data;
  data.SetMessage0(reinterpret_cast<uintptr_t>(&area));
  Send(kEvGlobalRepaint, data, 0);
}

void CAppl::Heartbeat(unsigned char dispatch, unsigned char pointer, unsigned char asq) {
  // The automatic menu bar is shown while the pointer lies inside its rectangle, half-open on the
  // right and bottom: with left 0 and right 800, x 799 shows it and x 800 hides it.
  if (menuBarAuto && IsFrontProcess() && !Minimized()) {
    C2iVector p = PointerLoc();
    CiRect bar = MenuBarRect();
    if (bar.left <= p.x && p.x < bar.right && bar.top <= p.y && p.y < bar.bottom) ShowMenuBar();
    else HideMenuBar();
  }
  // The pulse is counted before the send, so subscribers get the new value in the third slot.
  ++hbCurrentPulse;
  if (heartbeatCF) {
    CCFEntryParms message(0, 0, (intptr_t)hbCurrentPulse, 0, 0, 0);
    long status = heartbeatCF->Send(&message);
    // A nonzero status from the heartbeat list is reported, but the rest of the beat still runs.
    if (status) Tell(status);
  }
  // The throttled form, so a beat in the same tick as an earlier pointer heart skips it.
  if (pointer) PointerHeart(1);
  if (asq) ProcessASQ();
  if (dispatch) Dispatch();
}

// A missing queue and a rejected Post both report kErrOutOfMemory; 0 means the entry was queued.
long CAppl::PostToASQ(CSysQueueProc procedure, const CCFEntryParms& parms) {
  if (!asySysQ) return kErrOutOfMemory;
  return asySysQ->Post(CSysQueueEntry(procedure, parms)) ? 0L : (long)kErrOutOfMemory;
}

// Runs at most one entry; an empty queue or an entry without a procedure returns quietly. The
// entry is taken off the queue before its procedure runs, so the procedure may post again.
void CAppl::ProcessASQOne() {
  CSysQueueEntry entry;
  if (!asySysQ || !asySysQ->Take(entry)) return;
  if (!entry.Procedure()) return;
  long status = entry.Procedure()(entry.Data());
  if (status) Tell(status);
}

// Entries posted while the queue is processed wait for the next call.
void CAppl::ProcessASQ() {
  if (!asySysQ) return;
  // n is the count at the start, so at most that many entries run; the second test stops early
  // when the procedures themselves emptied the queue, e.g. 3 queued at the start but only 1 left
  // after the first runs.
  for (unsigned long n = asySysQ->Count(); n > 0 && asySysQ->Count() > 0; --n) {
    ProcessASQOne();
    // Keeps the pointer state current between entries, throttled to one heart per tick.
    PointerHeart(1);
  }
}

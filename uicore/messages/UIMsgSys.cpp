/*
 * Keeps the single receiver list and carries posted messages to it. PostMsg makes an owning copy,
 * records it with a fresh serial in the outstanding table and queues UICoreQueueProc with the
 * system, copy and serial as parameters. When the queue runs, the copy is delivered through Send
 * only if that same system still lists that copy and serial. Disposing of the system frees every
 * copy still listed.
 */
#include "uicore/messages/UIMsgSys.h"
#include "core/runtime/status/CorvixStatus.h"

#include <cstring>

#include "core/application/Appl.h"

// The queued copy of a posted message: the message and the three names it owns.
class zCUIPostedMsg : public CBaseObject {
 public:
  // The member copy is taken first, then its name pointers are redirected to this object's own
  // arrays, so the posted message outlives the sender's storage.
  explicit zCUIPostedMsg(const zCUIMsg& source) : msg(source) {
    Copy(name, source.IDName());
    Copy(cls, source.IDClass());
    Copy(group, source.IDGroup());
    msg.SetIDName(name);
    msg.SetIDClass(cls);
    msg.SetIDGroup(group);
  }
  zCUIPostedMsg(const zCUIPostedMsg&) = delete;
  zCUIPostedMsg& operator=(const zCUIPostedMsg&) = delete;

  zCUIMsg msg;
  char name[zCUIMsgSys::kPostedNameSize];
  char cls[zCUIMsgSys::kPostedNameSize];
  char group[zCUIMsgSys::kPostedNameSize];

 private:
  static void Copy(char (&to)[zCUIMsgSys::kPostedNameSize], const char* from) {
    // strncpy stops at 127 characters; the last byte is set explicitly because strncpy leaves no
    // terminator on a cut.
    std::strncpy(to, from ? from : "", sizeof to - 1);
    to[sizeof to - 1] = 0;
  }
};

zCUIMsgSys* zCUIMsgSys::defuicmf = nullptr;
unsigned long zCUIMsgSys::postSerial = 0;

zCUIMsgSys::zCUIMsgSys(const CDynParms& parms, CMemPool* pool, unsigned long flags)
    : CCmFunction(parms, pool, flags), valid(0), outstanding(CDynParms(0, 16)) {
  valid = CCmFunction::IsValid() && outstanding.IsValid();
}

zCUIMsgSys::~zCUIMsgSys() { FreeOutstanding(); }

long zCUIMsgSys::Create() {
  // Only one system exists at a time; a failed construction deletes the object and leaves defuicmf
  // null.
  if (defuicmf) return kErrUnexpectedStatus;
  zCUIMsgSys* sys = new zCUIMsgSys(CDynParms(0, kGrowth), CMemPool::Data(), 0);
  if (!sys) return kErrOutOfMemory;
  if (!sys->IsValid()) {
    delete sys;
    return kErrOutOfMemory;
  }
  defuicmf = sys;
  return 0;
}

long zCUIMsgSys::Dispose() {
  zCUIMsgSys* sys = defuicmf;
  // The pointer is cleared before deletion; the destructor then frees every queued copy, and their
  // queue entries later fail the Par0 check.
  defuicmf = nullptr;
  delete sys;
  return 0;
}

unsigned char zCUIMsgSys::Add(intptr_t id, EntryProc proc) {
  // The entry keeps the procedure in the list's generic form; Send casts it back before calling.
  CCFEntry entry(id, reinterpret_cast<CCFProcedure>(proc));
  return AddMember(&entry);
}

unsigned char zCUIMsgSys::Remove(intptr_t id) {
  CCFEntry key(id, nullptr);
  return RemoveMember(&key);
}

long zCUIMsgSys::Send(const zCUIMsg* msg) {
  // The count is read at every step: a receiver added during the send is reached.
  for (unsigned long i = 0; i < Count(); ++i) {
    CCFEntry* entry = Entry(i);
    EntryProc proc = reinterpret_cast<EntryProc>(entry->Procedure());
    if (!proc) continue;
    long answer = proc(entry->Identity(), const_cast<zCUIMsg*>(msg), &entry->Data());
    if (answer) return answer;
  }
  return 0;
}

long zCUIMsgSys::PostMsg(const zCUIMsg& msg) {
  zCUIPostedMsg* copy = new zCUIPostedMsg(msg);
  if (!copy) return kErrOutOfMemory;
  // The serial is paired with the pointer, so a new copy allocated at a freed copy's address does
  // not match a stale queue entry.
  SOutstanding row = {copy, ++postSerial};
  if (!outstanding.InsertEntries(&row, 1)) {
    delete copy;
    return kErrOutOfMemory;
  }
  CCFEntryParms parms(zCUIMsg::kClass, 0, reinterpret_cast<intptr_t>(this), reinterpret_cast<intptr_t>(copy),
                      (intptr_t)row.serial, 0);
  long status = CAppl::Appl() ? CAppl::Appl()->PostToASQ(UICoreQueueProc, parms) : (long)kErrUnexpectedStatus;
  // When queuing fails, the row is taken back out before the copy is deleted, so the table never
  // lists freed memory.
  if (status) {
    TakeOutstanding(copy, row.serial);
    delete copy;
  }
  return status;
}

long zCUIMsgSys::UICoreQueueProc(CCFEntryParms& parms) {
  zCUIPostedMsg* copy = reinterpret_cast<zCUIPostedMsg*>(parms.Par1());
  if (!copy) return 0;
  // Par1 is cleared, so running the same parameters again finds no copy.
  parms.SetPar1(0);
  // The system that posted may be gone (and its copies freed with it): deliver only a copy that
  // the living system still holds.
  zCUIMsgSys* sys = defuicmf;
  if (!sys || reinterpret_cast<intptr_t>(sys) != parms.Par0()) return 0;
  if (!sys->TakeOutstanding(copy, (unsigned long)parms.Par2())) return 0;
  long answer = sys->Send(&copy->msg);
  delete copy;
  return answer;
}

unsigned char zCUIMsgSys::TakeOutstanding(const zCUIPostedMsg* copy, unsigned long serial) {
  for (unsigned long i = 0; i < outstanding.Count(); ++i) {
    const SOutstanding* row = outstanding.Entry(i);
    if (row->copy == copy && row->serial == serial) {
      outstanding.RemoveEntries(i, 1);
      return 1;
    }
  }
  return 0;
}

void zCUIMsgSys::FreeOutstanding() {
  for (unsigned long i = 0; i < outstanding.Count(); ++i) delete outstanding.Entry(i)->copy;
  outstanding.RemoveAllEntries();
}

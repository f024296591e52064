#include "core/application/Appl.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"
#include "core/geometry/MathTables.h"
#include "core/application/Timer.h"

CAppl* CAppl::appl_ = nullptr;
unsigned char CAppl::valid = 0;

namespace {

const long kApplErrorsPriority = 0x7FFFFFEE;

template <class T>
void DeleteAndClear(T*& object) {
  delete object;
  object = nullptr;
}

}  // namespace

CAppl::CAppl(const CApplParms& parms) {
  appl_ = this;
  pointerTicks = CorvixTicks_();
  if (parms.Name()) {
    std::strncpy(name, parms.Name(), sizeof name - 1);
    name[sizeof name - 1] = 0;
  }
  if (!CMemPool::Data() &&
      !CMemPool::Initialize(parms.ObjPoolSize(), parms.SpObjPoolSize(), parms.DataPoolSize()))
    return;
  CMath::Initialize();

  notification = new CNotification(CDynParms(4, 8));
  memRecover = new CMemRecover(CMemPool::Data(), CDynParms(32, 16));
  heartbeatCF = new CCmFunction(CDynParms(64, 32));
  receiversCF = new CCmFunction(CDynParms(16, 16));
  operSysCF = new CCmFunction(CDynParms(16, 16));
  asySysQ = new CDynQueue<CSysQueueEntry>(CDynParms(64, 32));
  if (!notification || !notification->IsValid() || !memRecover || !memRecover->IsValid() || !heartbeatCF ||
      !heartbeatCF->IsValid() || !receiversCF || !receiversCF->IsValid() || !operSysCF || !operSysCF->IsValid() ||
      !asySysQ || !asySysQ->IsValid())
    return;

  notification->SubscribeTo(reinterpret_cast<intptr_t>(this), ApplErrorsP, kApplErrorsPriority);
  eraseOpt = 1;
  valid = 1;
}

CAppl::CAppl(const CAppl& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CAppl); }

CAppl& CAppl::operator=(const CAppl&) {
  CORVIX_ILLEGAL_ASSIGN(CAppl);
  return *this;
}

// Lists are deleted whether or not the construction completed, so a failed start leaks nothing.
CAppl::~CAppl() {
  valid = 0;
  DeleteAndClear(asySysQ);
  DeleteAndClear(operSysCF);
  DeleteAndClear(receiversCF);
  DeleteAndClear(heartbeatCF);
  DeleteAndClear(memRecover);
  if (notification) notification->RemoveFrom(reinterpret_cast<intptr_t>(this));
  DeleteAndClear(notification);
  if (appl_ == this) appl_ = nullptr;
}

void CAppl::Tell(long status) { Tell(errors_, status, 0); }

void CAppl::Tell(const char* selector, long value, long par0) {
  if (notification) notification->Tell(selector, value, par0);
}

void CAppl::Tell(const CNotificationParms& parms) {
  if (notification) notification->Tell(parms);
}

void CAppl::TellFatal(long status) {
  Tell(status);
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

void CAppl::TellFatal(const char* selector, long value, long par0) {
  Tell(selector, value, par0);
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

void CAppl::TellFatal(const CNotificationParms& parms) {
  Tell(parms);
  Fatality_(__FILE__, __LINE__, "CAppl::TellFatal");
}

unsigned char CAppl::ShowMenuBar() {
  menuBarHidden = 0;
  return 1;
}

long CAppl::ApplErrorsP(intptr_t identity, const CCFEntryParms* message, CCFEntryData*) {
  const CNotificationParms* notice = static_cast<const CNotificationParms*>(message);
  if (!notice->Selector() || std::strcmp(notice->Selector(), errors_) != 0) return 0;
  if (CorvixReportError_(notice->Value())) {
    char text[kCorvixErrorDescSize];
    CorvixErrorDesc_(notice->Value(), text);
    reinterpret_cast<CAppl*>(identity)->NotifyError(text);
  }
  return 1;
}

#include "Appl.h"

#include <cstring>

#include "CorvixStatus.h"

CAppl* CAppl::appl_ = nullptr;
unsigned char CAppl::valid = 0;

CAppl::CAppl(const CApplParms& parms) {
  appl_ = this;
  if (parms.Name()) {
    std::strncpy(name, parms.Name(), sizeof name - 1);
    name[sizeof name - 1] = 0;
  }
  if (!CMemPool::Data() &&
      !CMemPool::Initialize(parms.ObjPoolSize(), parms.SpObjPoolSize(), parms.DataPoolSize()))
    return;
  eraseOpt = 1;
  valid = 1;
}

CAppl::CAppl(const CAppl& other) : CBaseObject(other) { CORVIX_ILLEGAL_COPY(CAppl); }

CAppl& CAppl::operator=(const CAppl&) {
  CORVIX_ILLEGAL_ASSIGN(CAppl);
  return *this;
}

CAppl::~CAppl() {
  valid = 0;
  if (appl_ == this) appl_ = nullptr;
}

void CAppl::Tell(long status) { Tell(errors_, status, 0); }
void CAppl::Tell(const char*, long, long) {}
void CAppl::Tell(const CNotificationParms&) {}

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

long CAppl::ApplErrorsP(CCFEntryParms&) { return 0; }

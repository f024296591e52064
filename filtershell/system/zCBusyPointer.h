#pragma once
// The application's busy pointer for the length of a scope: set (with one pointer heartbeat)
// unless it is busy already, and made ready again at the end only when it was set here.
#include "core/application/Appl.h"

class zCBusyPointer {
 public:
  zCBusyPointer() : appl(CAppl::Appl()), setHere(appl && !appl->PointerBusy()) {
    if (!setHere) return;
    appl->SetPointerBusy();
    appl->PointerHeart(0);
  }
  zCBusyPointer(const zCBusyPointer&) = delete;
  zCBusyPointer& operator=(const zCBusyPointer&) = delete;
  ~zCBusyPointer() {
    if (!setHere) return;
    appl->SetPointerReady();
    appl->PointerHeart(0);
  }

 private:
  CAppl* appl;
  bool setHere;
};

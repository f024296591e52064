#include <windows.h>

#include "hostplugin/QelvHub/zCPSApplFilter.h"
#include "hostplugin/QelvHub/zCPSAppl.h"

zCPSAppl* zCPSApplFilter::application = nullptr;
HINSTANCE zCPSApplFilter::instance = nullptr;

long zCPSApplFilter::DoStart() {
  long status = zCPSFilter::DoStart();
  if (status) return status;
  // Without an application the result stays 1: the editor hears of a failure.
  if (!zCPSAppl::CreatePSAppl(application, instance)) return 0;
  HWND owner = reinterpret_cast<HWND>(GetOwnerWindow());
  if (owner) EnableWindow(owner, FALSE);
  application->Run();
  if (owner) {
    EnableWindow(owner, TRUE);
    SetForegroundWindow(owner);
  }
  return 0;
}

long zCPSApplFilter::DoFinish() {
  delete application;
  application = nullptr;
  return zCPSFilter::DoFinish();
}

extern "C" void ENTRYPOINT(short selector, FilterRecord* record, intptr_t*, short* result) {
  zCPSApplFilter filter(record);
  long answer = filter.Selector(selector);
  if (result) *result = (short)(answer & 0xFFFF);
}

// A name that does not fit is refused; the module then loads nothing under a cut name.
extern "C" void SETENTRYNAME(const char* name) { zCPSFilter::SetEntryName(name); }

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) zCPSApplFilter::SetModuleInstance(module);
  if (reason == DLL_PROCESS_DETACH) zCPSApplFilter::SetModuleInstance(nullptr);
  return TRUE;
}

#include "CorvixSys.h"

#include <windows.h>
#include <mmsystem.h>

#include <cfloat>
#include <cstdio>

#include "CorvixStatus.h"
#include "Random.h"
#include "WindowsEnv.h"

unsigned char gCorvixDontNotify_ = 0;

namespace {

const unsigned long kReadyMark = 0x0ABCDEF0;
unsigned long readyMark = 0;
HMODULE libraryModule = nullptr;

}  // namespace

// The C run time has built the static objects (the system heap among them) before this runs;
// the library registers itself so that resources are also looked up in it.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);
      libraryModule = module;
      CWindowsEnv::AddResReference(reinterpret_cast<intptr_t>(module));
      break;
    case DLL_PROCESS_DETACH:
      CWindowsEnv::RemoveResReference(reinterpret_cast<intptr_t>(libraryModule));
      libraryModule = nullptr;
      break;
    default:
      break;
  }
  return TRUE;
}

long CorvixSysInitialize_(long, unsigned char dontNotify, unsigned char keepFloatingPoint) {
  unsigned long clock = timeGetTime();
  if (!keepFloatingPoint) {
    _clearfp();
    _controlfp(_MCW_EM, _MCW_EM);  // every floating-point exception masked
  }
  CRandom::globalseed_().SetSeed(clock);
  gCorvixDontNotify_ = dontNotify;
  readyMark = kReadyMark;
  return 0;
}

long CorvixSysTerminate_(long) {
  readyMark = 0;
  return 0;
}

unsigned char CorvixIsReady_() { return readyMark == kReadyMark; }

void CorvixBeep_() { MessageBeep(0xFFFFFFFF); }

char* CorvixErrorDesc_(long status, char* buffer) {
  buffer[0] = 0;
  const char* text = CorvixBuiltInErrorText_(status);
  if (text)
    std::snprintf(buffer, kCorvixErrorDescSize, "%s", text);
  else
    std::snprintf(buffer, kCorvixErrorDescSize, kCorvixGenericErrorFormat, (int)status);
  return buffer;
}

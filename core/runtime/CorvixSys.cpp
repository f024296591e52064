#include "CorvixSys.h"

#include <windows.h>
#include <mmsystem.h>

#include <cfloat>
#include <cstdio>

#include "CorvixStatus.h"
#include "Random.h"

unsigned char gCorvixDontNotify_ = 0;

namespace {

const unsigned long kReadyMark = 0x0ABCDEF0;
unsigned long readyMark = 0;

}  // namespace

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

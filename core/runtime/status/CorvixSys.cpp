#include "core/runtime/status/CorvixSys.h"

#include <windows.h>
#include <mmsystem.h>

#include <cfloat>
#include <cstdio>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/resources/IxText.h"
#include "core/geometry/Random.h"

unsigned char gCorvixDontNotify_ = 0;

namespace {

const unsigned long kReadyMark = 0x0ABCDEF0;
unsigned long readyMark = 0;
HMODULE libraryModule = nullptr;
CorvixModuleProc moduleProc = nullptr;

}  // namespace

void CorvixSetModuleProc_(CorvixModuleProc proc) { moduleProc = proc; }

// The C run time has built the static objects (the system heap among them, and the module
// procedure that they installed) before this runs; the library registers itself so that
// resources are also looked up in it.
extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  switch (reason) {
    case DLL_PROCESS_ATTACH:
      DisableThreadLibraryCalls(module);
      libraryModule = module;
      if (moduleProc) moduleProc(reinterpret_cast<intptr_t>(module), 1);
      break;
    case DLL_PROCESS_DETACH:
      if (moduleProc) moduleProc(reinterpret_cast<intptr_t>(libraryModule), 0);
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

// The message comes from the "errors_" table of the application's resource environment when
// there is one, else from the built-in texts; without a valid application the built-in text is
// answered. A table text is data, never a format: only its first integer conversion (%d, %i, %ld
// or %li; %% is a percent sign) is replaced by the status, every other character is copied as it
// stands, and the copy stops at the buffer's end (kCorvixErrorDescSize bytes).
char* CorvixErrorDesc_(long status, char* buffer) {
  struct SBoundedWriter {
    char* out;
    unsigned long used;
    void Put(char c) {
      if (used + 1 < kCorvixErrorDescSize) out[used++] = c;
      out[used] = 0;
    }
    void Put(const char* text) {
      while (*text) Put(*text++);
    }
    void PutWithStatus(const char* text, long value) {
      char number[16];
      std::snprintf(number, sizeof number, "%ld", value);
      unsigned char substituted = 0;
      for (const char* at = text; *at; ++at) {
        const char* conversion = at + 1;
        if (*conversion == 'l') ++conversion;
        if (at[0] == '%' && at[1] == '%') {
          Put('%');
          ++at;
        } else if (at[0] == '%' && !substituted && (*conversion == 'd' || *conversion == 'i')) {
          Put(number);
          substituted = 1;
          at = conversion;
        } else {
          Put(*at);
        }
      }
    }
  };
  SBoundedWriter writer = {buffer, 0};
  buffer[0] = 0;
  const char* builtIn = CorvixBuiltInErrorText_(status);
  const char* text = builtIn ? builtIn : kCorvixGenericErrorFormat;
  CAppl* appl = CAppl::Appl();
  CResourceEnv* env = appl && appl->IsValid() ? appl->ResEnv() : nullptr;
  CIxString* localized = env ? new CIxString(text, (unsigned long)CorvixErrorIndex_(status), errors_, env) : nullptr;
  if (localized) text = localized->IxString();
  if (builtIn)
    writer.Put(text);
  else
    writer.PutWithStatus(text, status);
  delete localized;
  return buffer;
}

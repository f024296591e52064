#pragma once
// Library start and stop, and the message text of a status.
#include <cstdint>

#include "core/qelcorvix_export.h"

// When non-zero the notification family of the diagnostics is silent.
extern QELCORVIX_API unsigned char gCorvixDontNotify_;

// Size of the buffer the application passes to CorvixErrorDesc_.
enum : unsigned long { kCorvixErrorDescSize = 192 };

extern "C" {
QELCORVIX_API long CorvixSysInitialize_(long unused, unsigned char dontNotify, unsigned char keepFloatingPoint);
QELCORVIX_API long CorvixSysTerminate_(long unused);
QELCORVIX_API unsigned char CorvixIsReady_();
QELCORVIX_API void CorvixBeep_();
}

// Writes the message of a status into buffer (kCorvixErrorDescSize bytes) and answers buffer.
QELCORVIX_API char* CorvixErrorDesc_(long status, char* buffer);

// Hears of the library's own module when the process loads it (attach 1) and unloads it
// (attach 0): the application layer's list of resource modules installs itself here while the
// library's static objects are built, which is before the load is announced.
typedef void (*CorvixModuleProc)(intptr_t module, unsigned char attach);
void CorvixSetModuleProc_(CorvixModuleProc proc);

#pragma once
// Developers' diagnostics: notifications that report a source position and let the developer
// continue, break into the debugger or silence that line for the rest of the run; assertions and
// verifications that report and always break. Every text also goes to the debugger's output.
#include "core/qelcorvix_export.h"

extern QELCORVIX_API const char newline_[];

extern "C" {
QELCORVIX_API void Notify_(const char* file, unsigned long line);
QELCORVIX_API void NotifyN_(const char* file, unsigned long line, long value);
QELCORVIX_API void NotifyU_(const char* file, unsigned long line, unsigned long value);
QELCORVIX_API void NotifyH_(const char* file, unsigned long line, unsigned long value);
QELCORVIX_API void NotifyF_(const char* file, unsigned long line, double value);
QELCORVIX_API void NotifyR_(const char* file, unsigned long line, const char* reason);
QELCORVIX_API void NotifyOS_(const char* file, unsigned long line);
QELCORVIX_API void Assert_(const char* file, unsigned long line);
QELCORVIX_API void AssertR_(const char* file, unsigned long line, const char* reason);
QELCORVIX_API void AssertOS_(const char* file, unsigned long line);
QELCORVIX_API void Verify_(const char* file, unsigned long line);
QELCORVIX_API void VerifyR_(const char* file, unsigned long line, const char* reason);
QELCORVIX_API void VerifyOS_(const char* file, unsigned long line);
}

// The three ways out of a diagnostic: the debugger's output, the prompt (a Yes/No/Cancel box
// answering IDYES, IDNO or IDCANCEL) and the break into the debugger. Test programs replace them;
// a null procedure restores the system's own.
struct SCorvixDiagnosticsOutlets {
  void (*output)(const char* text);
  int (*prompt)(const char* text, const char* caption);
  void (*breakIntoDebugger)();
};
QELCORVIX_API void CorvixSetDiagnosticsOutlets_(const SCorvixDiagnosticsOutlets& outlets);

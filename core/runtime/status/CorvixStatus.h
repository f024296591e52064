#pragma once
// Status codes of the whole system, their built-in English texts and message-table slots,
// the mapping of Windows error codes and the fatal end. The byte-order helpers of stored records
// are in ByteOrder.h.
#include "core/qelcorvix_export.h"

enum ECorvixError : long {
  kErrNone = 0,
  kErrGeneric = 1,
  kErrInvalidFormat = 2,
  kErrIncorrectVersion = 3,
  kErrInvalidTagcode = 4,
  kErrInvalidKeycode = 5,
  kErrNotFound = 6,
  kErrDuplicated = 7,
  kErrDamagedData = 8,
  kErrOutOfMemory = 9,
  kErrCorruptedMemory = 10,
  kErrVirtualMemory = 11,
  kErrExpansion = 12,
  kErrFailedCreation = 13,
  kErrUnexpectedType = 14,
  kErrUnexpectedStatus = 15,
  kErrInvalidParameter = 16,
  kErrInUse = 17,
  kErrBusy = 18,
  kErrTooManyEntries = 19,
  kErrNotEnoughEntries = 20,
  kErrBufferSize = 21,
  kErrInvalidSize = 22,
  kErrInvalidNesting = 23,
  kErrCancelled = 24,
  kErrNothingDone = 25,
  kErrHandled = 26,
  kErrNotImplemented = 27,
  kErrDamagedCompositeFile = 28,
  kErrCannotExpand = 29,
  kErrCompositeFileExpected = 100,
  kErrNoFragmentSystem = 110,
  kErrCanvasUpdateMemory = 120,
  kErrCanvasUpdate = 121,
  kErrDiskFull = -34,
  kErrDamagedMedia = -36,
  kErrEndOfFile = -39,
  kErrFileNotFound = -43,
  kErrPermission = -54,
  kErrInvalidPath = -120
};

// Status of the last file or system operation.
extern QELCORVIX_API long err_;
// Name of the status message table and of the notification that reports a status.
extern QELCORVIX_API const char errors_[];

// 0 for the silent statuses (0, kErrCancelled, kErrNothingDone and kErrHandled), else 1.
QELCORVIX_API unsigned char CorvixReportError_(long status);
// The status, or kErrGeneric when it is 0, so that a failed step whose cause left no status still
// fails.
QELCORVIX_API long CorvixError_(long status);
// The status of a Windows error code (without one: of the calling thread's last error).
QELCORVIX_API long CorvixWinError_(unsigned long winError);
QELCORVIX_API long CorvixWinError_();
// Short for CorvixError_ (Cv: Corvix, E: error).
QELCORVIX_API long CvE_(long status);
// Short for CorvixError_(CorvixWinError_(...)), the status of a Windows error that is never 0.
QELCORVIX_API long CvWE_();
QELCORVIX_API long CvWE_(unsigned long winError);
// The same as CvWE_, spelt out (CorvixWinE_: Corvix Windows error).
QELCORVIX_API long CorvixWinE_();
QELCORVIX_API long CorvixWinE_(unsigned long winError);

// Built-in English text of a status (null for the statuses that have none: 0, kErrCancelled,
// kErrNothingDone, kErrHandled and unknown codes, which use the generic "An unexpected error (code
// %d) has occurred.").
QELCORVIX_API const char* CorvixBuiltInErrorText_(long status);
// Index of the status in the "errors_" message table (0: the generic entry).
QELCORVIX_API long CorvixErrorIndex_(long status);
// The generic message, a format with exactly one integer conversion.
extern QELCORVIX_API const char kCorvixGenericErrorFormat[];

// The fatal end: tells the user through the application (when one exists) and ends the process
// with a non-zero exit code, running the exit handlers.
extern QELCORVIX_API const char kCorvixFatalityMessage[];
enum : int { kCorvixFatalityExitCode = 3 };
[[noreturn]] QELCORVIX_API void Fatality_(const char* sourceFile, unsigned long line, const char* reason);

// Classes that must not be copied call these from their copy constructor and operator=.
#define CORVIX_ILLEGAL_COPY(ClassName) Fatality_(__FILE__, __LINE__, #ClassName ": illegal copy constructor")
#define CORVIX_ILLEGAL_ASSIGN(ClassName) Fatality_(__FILE__, __LINE__, #ClassName ": illegal operator=()")
#define CORVIX_ILLEGAL_OVERLOAD(ClassAndMethod) \
  Fatality_(__FILE__, __LINE__, ClassAndMethod "(): illegal call to overloaded method")

#pragma once
// Status codes of the whole system, their built-in English texts and message-table slots,
// the mapping of Windows error codes, the fatal end and the byte-order helpers.
#include <cstdint>
#include <cstring>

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

// 0 for the silent statuses 0, 24, 25 and 26, else 1.
QELCORVIX_API unsigned char CorvixReportError_(long status);
// The status, or 1 when it is 0, so that a failed step whose cause left no status still fails.
QELCORVIX_API long CorvixError_(long status);
QELCORVIX_API long CorvixWinError_(unsigned long winError);
QELCORVIX_API long CorvixWinError_();
QELCORVIX_API long CvE_(long status);
QELCORVIX_API long CvWE_();
QELCORVIX_API long CvWE_(unsigned long winError);
QELCORVIX_API long CorvixWinE_();
QELCORVIX_API long CorvixWinE_(unsigned long winError);

// Built-in English text of a status (null for the statuses that have none: 0, 24, 25, 26 and
// unknown codes, which use the generic "An unexpected error (code %d) has occurred.").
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

// Byte order: stored records are big-endian; the same swap serves both directions. A float or
// double is answered as its flipped bits: returned as a number, a pattern that looks like a
// signalling NaN could change on its way through the x87 unit (32-bit build). Turn the bits into
// the number with CorvixBitCast_ where it is a number again.
QELCORVIX_API short CorvixByteFlip_(short v);
QELCORVIX_API unsigned short CorvixByteFlip_(unsigned short v);
QELCORVIX_API long CorvixByteFlip_(long v);
QELCORVIX_API unsigned long CorvixByteFlip_(unsigned long v);
QELCORVIX_API unsigned long CorvixByteFlip_(float v);
QELCORVIX_API unsigned long long CorvixByteFlip_(double v);
QELCORVIX_API void CorvixByteFlip_X(short& v);
QELCORVIX_API void CorvixByteFlip_X(unsigned short& v);
QELCORVIX_API void CorvixByteFlip_X(long& v);
QELCORVIX_API void CorvixByteFlip_X(unsigned long& v);
QELCORVIX_API void CorvixByteFlip_X(float& v);
QELCORVIX_API void CorvixByteFlip_X(double& v);

// The same bytes seen as another type of the same size (the bits of a float or double, a number
// from its bits).
template <class To, class From>
inline To CorvixBitCast_(const From& from) {
  static_assert(sizeof(To) == sizeof(From), "a bit cast keeps the size");
  To to;
  std::memcpy(&to, &from, sizeof to);
  return to;
}

// Big-endian 32-bit words of stored records, at any address.
inline unsigned long CorvixGetBE32_(const void* at) {
  const unsigned char* b = static_cast<const unsigned char*>(at);
  return ((unsigned long)b[0] << 24) | ((unsigned long)b[1] << 16) | ((unsigned long)b[2] << 8) | b[3];
}

inline void CorvixPutBE32_(void* at, unsigned long value) {
  unsigned char* b = static_cast<unsigned char*>(at);
  b[0] = (unsigned char)(value >> 24);
  b[1] = (unsigned char)(value >> 16);
  b[2] = (unsigned char)(value >> 8);
  b[3] = (unsigned char)value;
}

// Fields in the machine's order (records that their storage procedure has converted, values in
// memory) at any address: T says what the bytes hold, for example long, unsigned long or float
// for a 32-bit field of a record.
template <class T>
inline T CorvixGet_(const void* at) {
  T value;
  std::memcpy(&value, at, sizeof value);
  return value;
}

template <class T>
inline void CorvixPut_(void* at, const T& value) {
  std::memcpy(at, &value, sizeof value);
}

// Reverses the bytes of count 32-bit words at any address in place: stored words between file
// order and the machine's.
inline void CorvixFlip32_(void* at, unsigned long count = 1) {
  unsigned char* b = static_cast<unsigned char*>(at);
  for (unsigned long i = 0; i < count; ++i, b += 4) {
    uint32_t w;
    std::memcpy(&w, b, 4);
    w = (w >> 24) | ((w >> 8) & 0xFF00u) | ((w << 8) & 0xFF0000u) | (w << 24);
    std::memcpy(b, &w, 4);
  }
}

// The same for count 16-bit words.
inline void CorvixFlip16_(void* at, unsigned long count = 1) {
  unsigned char* b = static_cast<unsigned char*>(at);
  for (unsigned long i = 0; i < count; ++i, b += 2) {
    const unsigned char b0 = b[0];
    b[0] = b[1];
    b[1] = b0;
  }
}

// Classes that must not be copied call these from their copy constructor and operator=.
#define CORVIX_ILLEGAL_COPY(ClassName) Fatality_(__FILE__, __LINE__, #ClassName ": illegal copy constructor")
#define CORVIX_ILLEGAL_ASSIGN(ClassName) Fatality_(__FILE__, __LINE__, #ClassName ": illegal operator=()")
#define CORVIX_ILLEGAL_OVERLOAD(ClassAndMethod) \
  Fatality_(__FILE__, __LINE__, ClassAndMethod "(): illegal call to overloaded method")

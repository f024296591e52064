/*
 * Turns status codes into their built-in texts and message-table indexes, maps Windows error codes
 * to statuses, and ends the process on an unrecoverable failure. Both lookups scan constant tables
 * in order, so a code missing from a table falls to a default: null text and index 0 for statuses,
 * and kErrGeneric for Windows codes. The Cv and Corvix wrappers pass the CorvixWinError_ result
 * through CorvixError_, so their answer is never 0.
 */
#include "core/runtime/status/CorvixStatus.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "core/application/Appl.h"

// Shared by every caller; the OS diagnostics read it to decide whether a status is silent or
// reported.
long err_ = 0;
const char errors_[] = "errors_";
const char kCorvixGenericErrorFormat[] = "An unexpected error (code %d) has occurred.";
const char kCorvixFatalityMessage[] = "The program will be terminated now because of an unrecoverable error.";

namespace {

// One row per status: its code, its slot in the errors_ message table and its built-in English
// text.
struct StatusText {
  long status;
  long index;
  const char* text;
};

// Statuses 24, 25 and 26 have no row, so they get a null text and index 0; the indexes of the rows
// are all different.
const StatusText kStatusTexts[] = {
    {1, 1, "An unexpected error has occurred (generic failure)."},
    {2, 9, "An unexpected error has occurred (invalid format)."},
    {3, 10, "An unexpected error has occurred (incorrect version)."},
    {4, 11, "An unexpected error has occurred (invalid tagcode)."},
    {5, 12, "An unexpected error has occurred (invalid keycode)."},
    {6, 13, "An unexpected error has occurred (object not found)."},
    {7, 14, "An unexpected error has occurred (object duplicated)."},
    {8, 15, "An unexpected error has occurred (damaged or invalid data)."},
    {9, 16, "An unexpected error has occurred (out of memory)."},
    {10, 17, "An unexpected error has occurred (corrupted memory)."},
    {11, 18, "An unexpected error has occurred (virtual memory)."},
    {12, 19, "An unexpected error has occurred (expansion error)."},
    {13, 20, "An unexpected error has occurred (failed creation)."},
    {14, 21, "An unexpected error has occurred (unexpected type)."},
    {15, 22, "An unexpected error has occurred (unexpected status)."},
    {16, 23, "An unexpected error has occurred (invalid parameter)."},
    {17, 24, "An unexpected error has occurred (object in use)."},
    {18, 25, "An unexpected error has occurred (object busy)."},
    {19, 26, "An unexpected error has occurred (too many entries)."},
    {20, 27, "An unexpected error has occurred (not enough entries)."},
    {21, 28, "An unexpected error has occurred (buffer size error)."},
    {22, 29, "An unexpected error has occurred (invalid size)."},
    {23, 30, "An unexpected error has occurred (invalid nesting)."},
    {27, 31, "This feature has not yet been implemented."},
    {28, 32, "A file error has occurred (damaged composite file)."},
    {29, 33, "An unexpected error has occurred (impossible to expand)."},
    {100, 34, "A file error has occurred (composite file expected)."},
    {110, 35, "Unable to link corvix code fragments (no default system)."},
    {120, 36, "There was not enough memory to fully update the canvas."},
    {121, 37, "An unexpected error occurred while updating the canvas."},
    {-34, 6, "A disk error has occurred (disk full)."},
    {-36, 2, "A file error has occurred (damaged media)."},
    {-39, 3, "A file error has occurred (unexpected end-of-file)."},
    {-43, 4, "A file error has occurred (file not found)."},
    {-54, 8, "An unexpected error has occurred (permission error)."},
    {-120, 7, "A disk error has occurred (invalid path or directory)."},
};

// Answers the first row with that status, or null; for example FindStatus(-43) answers the
// file-not-found row.
const StatusText* FindStatus(long status) {
  for (const StatusText& entry : kStatusTexts)
    if (entry.status == status) return &entry;
  return nullptr;
}

struct WinMapping {
  unsigned long winError;
  long status;
};

// A Windows code not listed here maps to kErrGeneric in CorvixWinError_, and several codes can
// share one status: for example 2 and 3 both give -43 (kErrFileNotFound).
const WinMapping kWinMappings[] = {
    {0, 0},       {2, -43},     {3, -43},     {4, 19},     {5, -54},     {19, -54},   {32, -54},
    {33, -54},    {110, -54},   {6, 10},      {7, 10},     {9, 10},      {12, 10},    {13, 10},
    {8, 9},       {14, 9},      {15, -120},   {123, -120}, {161, -120},  {206, -120}, {267, -120},
    {29, -36},    {30, -36},    {1117, -36},  {1127, -36}, {38, -39},    {39, -34},   {112, -34},
    {80, 17},     {87, 16},     {170, 18},    {183, 7},
};

}  // namespace

unsigned char CorvixReportError_(long status) {
  return (status == 0 || status == kErrCancelled || status == kErrNothingDone || status == kErrHandled) ? 0 : 1;
}

long CorvixError_(long status) { return status == 0 ? kErrGeneric : status; }

// Code 0 maps to 0, so CorvixWinError_(0) reports no error; CvWE_(0) turns that into kErrGeneric
// (1).
long CorvixWinError_(unsigned long winError) {
  for (const WinMapping& m : kWinMappings)
    if (m.winError == winError) return m.status;
  return kErrGeneric;
}

// GetLastError must be read before any other system call of the thread replaces the last error.
long CorvixWinError_() { return CorvixWinError_(GetLastError()); }
long CvE_(long status) { return CorvixError_(status); }
long CvWE_() { return CorvixError_(CorvixWinError_()); }
long CvWE_(unsigned long winError) { return CorvixError_(CorvixWinError_(winError)); }
long CorvixWinE_() { return CvWE_(); }
long CorvixWinE_(unsigned long winError) { return CvWE_(winError); }

const char* CorvixBuiltInErrorText_(long status) {
  const StatusText* entry = FindStatus(status);
  return entry ? entry->text : nullptr;
}

// For example status 9 answers 16, and kErrHandled (26) answers 0.
long CorvixErrorIndex_(long status) {
  const StatusText* entry = FindStatus(status);
  return entry ? entry->index : 0;
}

// The source position and reason are not shown to the user; only the fixed fatality message is,
// and only when an application exists.
void Fatality_(const char*, unsigned long, const char*) {
  if (CAppl::appl_) {
    CAppl::appl_->NotifyError(kCorvixFatalityMessage);
    CAppl::appl_->ShowMenuBar();
  }
  // An unrecoverable failure must not look like success to whoever started the process.
  std::exit(kCorvixFatalityExitCode);
}

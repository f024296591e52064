/*
 * Formats each diagnostic into one shared 256-byte buffer and sends it, with a line end, to the
 * output outlet. Notifications then prompt the developer, while assertions and verifications break
 * into the debugger. Notifications are skipped while gCorvixDontNotify_ is set, and for a source
 * position once the developer has chosen Ignore for it. The OS variants also skip the err_
 * statuses for cancelled, nothing done and handled. The outlets start as the system's own and can
 * be replaced field by field.
 */
#include "core/runtime/status/Diagnostics.h"

#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/runtime/status/CorvixStatus.h"
#include "core/runtime/status/CorvixSys.h"

const char newline_[] = "\r\n";

namespace {

// The ignore ring holds at most 64 silenced positions; the 65th overwrites the oldest, which then
// prompts again.
const unsigned long kRingSize = 64;

char messageBuffer[256];
unsigned long ignoreRing[kRingSize];
unsigned long ringCount = 0;
unsigned long ringNext = 0;

void SystemOutput(const char* text) { OutputDebugStringA(text); }
int SystemPrompt(const char* text, const char* caption) {
  return MessageBoxA(nullptr, text, caption, MB_YESNOCANCEL | MB_TASKMODAL);
}
void SystemBreak() { DebugBreak(); }

SCorvixDiagnosticsOutlets outlets = {SystemOutput, SystemPrompt, SystemBreak};

// Formats into the message buffer; a text longer than the buffer is cut.
void Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  // vsnprintf always terminates the buffer, so a text that was cut is still a valid string.
  std::vsnprintf(messageBuffer, sizeof messageBuffer, format, args);
  va_end(args);
}

// Appends the line end, cutting the text if needed so that the line end always fits.
void AppendNewline() {
  // room is 253 bytes: a 255-character message is cut to 253, and the three bytes of the line end
  // and its terminator fill the rest.
  size_t room = sizeof messageBuffer - sizeof newline_;
  size_t length = strnlen(messageBuffer, room);
  std::memcpy(messageBuffer + length, newline_, sizeof newline_);
}

unsigned long SourceKey(const char* file, unsigned long line) {
  unsigned long sum = 0;
  for (const char* p = file; p && *p; ++p) sum += (unsigned long)(((long)(signed char)*p * 16451) & 0xFFFF);
  return line + 4 * sum;
}

bool Silenced(unsigned long key) {
  for (unsigned long i = 0; i < ringCount; ++i)
    if (ignoreRing[i] == key) return true;
  return false;
}

void Silence(unsigned long key) {
  ignoreRing[ringNext] = key;
  // ringNext wraps to 0 after slot 63 while ringCount stops at 64, so Silenced only ever scans
  // filled slots.
  ringNext = (ringNext + 1) % kRingSize;
  if (ringCount < kRingSize) ++ringCount;
}

void NotifyPrompt(const char* file, unsigned long line) {
  AppendNewline();
  // The text reaches the output even for a silenced position; only the prompt is skipped.
  outlets.output(messageBuffer);
  unsigned long key = SourceKey(file, line);
  if (Silenced(key)) return;
  char text[sizeof messageBuffer + 64];
  std::snprintf(text, sizeof text, "%s\n[Continue: Yes]  [Debug: No]  [Ignore line %d : Cancel]", messageBuffer,
                (int)line);
  // Yes, and any answer other than No or Cancel, continues without action.
  switch (outlets.prompt(text, "NOTIFICATION!")) {
    case IDNO:
      outlets.breakIntoDebugger();
      break;
    case IDCANCEL:
      Silence(key);
      break;
    default:
      break;
  }
}

void Break() {
  AppendNewline();
  outlets.output(messageBuffer);
  outlets.breakIntoDebugger();
}

// Zero is not silent: a NotifyOS_ call with err_ at 0 still reports Code: [0].
bool OsStatusIsSilent() { return err_ == kErrCancelled || err_ == kErrNothingDone || err_ == kErrHandled; }

}  // namespace

void CorvixSetDiagnosticsOutlets_(const SCorvixDiagnosticsOutlets& replacement) {
  // Each null field falls back to its own system procedure, so a test can replace only the prompt.
  outlets.output = replacement.output ? replacement.output : SystemOutput;
  outlets.prompt = replacement.prompt ? replacement.prompt : SystemPrompt;
  outlets.breakIntoDebugger = replacement.breakIntoDebugger ? replacement.breakIntoDebugger : SystemBreak;
}

void Notify_(const char* file, unsigned long line) {
  if (gCorvixDontNotify_) return;
  Format("-- Notify: [%s]-[%u]", file, (unsigned)line);
  NotifyPrompt(file, line);
}

void NotifyN_(const char* file, unsigned long line, long value) {
  if (gCorvixDontNotify_) return;
  Format("-- NotifyN: [%s]-[%u] - [%d]", file, (unsigned)line, (int)value);
  NotifyPrompt(file, line);
}

void NotifyU_(const char* file, unsigned long line, unsigned long value) {
  if (gCorvixDontNotify_) return;
  Format("-- NotifyU: [%s]-[%u] - [%u]", file, (unsigned)line, (unsigned)value);
  NotifyPrompt(file, line);
}

void NotifyH_(const char* file, unsigned long line, unsigned long value) {
  if (gCorvixDontNotify_) return;
  Format("-- NotifyH: [%s]-[%u] - [$%X]", file, (unsigned)line, (unsigned)value);
  NotifyPrompt(file, line);
}

void NotifyF_(const char* file, unsigned long line, double value) {
  if (gCorvixDontNotify_) return;
  Format("-- NotifyF: [%s]-[%u] - [%f]", file, (unsigned)line, value);
  NotifyPrompt(file, line);
}

void NotifyR_(const char* file, unsigned long line, const char* reason) {
  if (gCorvixDontNotify_) return;
  Format("-- NotifyR: [%s]-[%u] - [%s]", file, (unsigned)line, reason ? reason : "");
  NotifyPrompt(file, line);
}

void NotifyOS_(const char* file, unsigned long line) {
  if (gCorvixDontNotify_ || OsStatusIsSilent()) return;
  Format("-- NotifyOS: [%s]-[%u] - Code: [%d]", file, (unsigned)line, (int)err_);
  NotifyPrompt(file, line);
}

// Unlike notifications, these ignore gCorvixDontNotify_ and the ignore ring, so they always output
// and break.
void Assert_(const char* file, unsigned long line) {
  Format("== Assert: [%s]-[%u]", file, (unsigned)line);
  Break();
}

void AssertR_(const char* file, unsigned long line, const char* reason) {
  Format("== AssertR: [%s]-[%u] - [%s]", file, (unsigned)line, reason ? reason : "");
  Break();
}

void AssertOS_(const char* file, unsigned long line) {
  if (OsStatusIsSilent()) return;
  Format("== AssertOS: [%s]-[%u] - Code: [%d]", file, (unsigned)line, (int)err_);
  Break();
}

void Verify_(const char* file, unsigned long line) {
  Format("== Verify: [%s]-[%u]", file, (unsigned)line);
  Break();
}

void VerifyR_(const char* file, unsigned long line, const char* reason) {
  Format("== VerifyR: [%s]-[%u] - [%s]", file, (unsigned)line, reason ? reason : "");
  Break();
}

void VerifyOS_(const char* file, unsigned long line) {
  if (OsStatusIsSilent()) return;
  Format("== VerifyOS: [%s]-[%u] - Code: [%d]", file, (unsigned)line, (int)err_);
  Break();
}

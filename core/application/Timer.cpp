#include "core/application/Timer.h"

#include <windows.h>
#include <mmsystem.h>

#include "core/runtime/spool/SpoolSys.h"

namespace {

// The counter's frequency is fixed at boot: asked once, so that a reading is one call of the
// platform (the text renderer reads the clock after every character).
long long CounterFrequency() {
  static const long long frequency = [] {
    LARGE_INTEGER f;
    return QueryPerformanceFrequency(&f) ? f.QuadPart : 0;
  }();
  return frequency;
}

unsigned long CounterScaled(double perSecond) {
  LARGE_INTEGER count;
  const long long frequency = CounterFrequency();
  if (frequency <= 0 || !QueryPerformanceCounter(&count)) return 0;
  double scaled = (double)count.QuadPart * perSecond / (double)frequency;
  return (unsigned long)(unsigned long long)scaled;  // the low 32 bits
}

// System milliseconds in 64 bits from the performance counter, so that ticks and seconds never
// jump back after 49.7 days of uptime (nor after 16.6 days, where milliseconds x 3 would wrap).
unsigned long long SystemMilliSeconds() {
  LARGE_INTEGER count;
  const long long frequency = CounterFrequency();
  if (frequency <= 0 || !QueryPerformanceCounter(&count)) return timeGetTime();
  unsigned long long c = (unsigned long long)count.QuadPart, f = (unsigned long long)frequency;
  return c / f * 1000 + c % f * 1000 / f;
}

}  // namespace

unsigned long CTimer::Seconds() { return (unsigned long)(SystemMilliSeconds() / 1000); }
unsigned long CTimer::Ticks() { return (unsigned long)(SystemMilliSeconds() * 3 / 50); }
unsigned long CTimer::MilliSeconds() { return CounterScaled(1000.0); }
unsigned long CTimer::MicroSeconds() { return CounterScaled(1000000.0); }

void CTimer::DelaySeconds(unsigned long n) {
  RememberSeconds();
  while (DeltaSeconds() < n) {
  }
}

void CTimer::DelayTicks(unsigned long n) {
  RememberTicks();
  while (DeltaTicks() < n) {
  }
}

void CTimer::DelayMilliSeconds(unsigned long n) {
  RememberMilliSeconds();
  while (DeltaMilliSeconds() < n) {
  }
}

void CTimer::DelayMicroSeconds(unsigned long n) {
  RememberMicroSeconds();
  while (DeltaMicroSeconds() < n) {
  }
}

unsigned long CorvixTicks_() { return CTimer::Ticks(); }

namespace {

// The spool systems pace their failure reports by the system's ticks.
struct STickClockInstaller {
  STickClockInstaller() { CSpoolSys::SetTickProc(CorvixTicks_); }
} tickClockInstaller;

}  // namespace

#include "core/application/Timer.h"

#include <windows.h>
#include <mmsystem.h>

namespace {

unsigned long CounterScaled(double perSecond) {
  LARGE_INTEGER count, frequency;
  if (!QueryPerformanceCounter(&count) || !QueryPerformanceFrequency(&frequency) || frequency.QuadPart == 0)
    return 0;
  double scaled = (double)count.QuadPart * perSecond / (double)frequency.QuadPart;
  return (unsigned long)(unsigned long long)scaled;  // the low 32 bits
}

}  // namespace

unsigned long CTimer::Seconds() { return timeGetTime() / 1000; }
unsigned long CTimer::Ticks() { return (unsigned long)(timeGetTime() * 3u) / 50; }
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

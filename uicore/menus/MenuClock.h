#pragma once
// The clock of the pop-up menus: milliseconds (from the library's input seam), microseconds of the
// system timer for the selection blink, and the busy wait of scroll repeats and menu opening.
// Tests put a clock of their own in its place (CMenuClockSwap), so that timing rules and busy
// waits run without real waiting.
#include "uicore/uicore_export.h"

class UICORE_API CMenuClock {
 public:
  typedef unsigned long (*ReadProc)();
  typedef void (*DelayProc)(unsigned long milliSeconds);

  static unsigned long MilliSeconds() { return milliSeconds(); }
  static unsigned long MicroSeconds() { return microSeconds(); }
  // Returns once n milliseconds of this clock have passed.
  static void DelayMilliSeconds(unsigned long n) { delay(n); }

  static void Set(ReadProc ms, ReadProc us, DelayProc delayProc);
  static void Reset();

 private:
  static ReadProc milliSeconds;
  static ReadProc microSeconds;
  static DelayProc delay;
};

// A remembered time of the menu clock and its age, as the menus' timers use it.
class UICORE_API CMenuTimer {
 public:
  CMenuTimer() : start(0) {}
  void Restart() { start = CMenuClock::MilliSeconds(); }
  unsigned long AgeMilliSeconds() const { return CMenuClock::MilliSeconds() - start; }

 private:
  unsigned long start;
};

// Replaces the clock for a scope.
class UICORE_API CMenuClockSwap {
 public:
  CMenuClockSwap(CMenuClock::ReadProc ms, CMenuClock::ReadProc us, CMenuClock::DelayProc delayProc) {
    CMenuClock::Set(ms, us, delayProc);
  }
  CMenuClockSwap(const CMenuClockSwap&) = delete;
  CMenuClockSwap& operator=(const CMenuClockSwap&) = delete;
  ~CMenuClockSwap() { CMenuClock::Reset(); }
};

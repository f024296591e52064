/*
 * Points the menu clock at the system sources and lets them be swapped out. The three static
 * procedures are what MilliSeconds, MicroSeconds and DelayMilliSeconds call.
 */
#include "uicore/menus/MenuClock.h"

#include "core/application/Timer.h"
#include "uicore/input/UIInput.h"

namespace {
// Milliseconds come from the library's input seam, like every polling loop's.
unsigned long SystemMilliSeconds() { return zCUIInput::Milliseconds(); }
unsigned long SystemMicroSeconds() { return CTimer::MicroSeconds(); }
void SystemDelay(unsigned long n) {
  CTimer timer;
  timer.DelayMilliSeconds(n);
}
}  // namespace

CMenuClock::ReadProc CMenuClock::milliSeconds = SystemMilliSeconds;
CMenuClock::ReadProc CMenuClock::microSeconds = SystemMicroSeconds;
CMenuClock::DelayProc CMenuClock::delay = SystemDelay;

void CMenuClock::Set(ReadProc ms, ReadProc us, DelayProc delayProc) {
  // A null argument falls back to the system procedure, so no pointer is ever left null, and Reset
  // restores all three.
  milliSeconds = ms ? ms : SystemMilliSeconds;
  microSeconds = us ? us : SystemMicroSeconds;
  delay = delayProc ? delayProc : SystemDelay;
}

void CMenuClock::Reset() { Set(nullptr, nullptr, nullptr); }

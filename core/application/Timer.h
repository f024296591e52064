#pragma once
// The clock of the whole system, all of it read from the performance counter: ticks of 1/60
// second and seconds from a 64-bit count of milliseconds (the multimedia timer only when the
// counter fails), so they do not jump back when a 32-bit millisecond count would wrap; and
// milliseconds and microseconds as the low 32 bits of the scaled count. With remembered start
// values, differences and busy-wait delays. Readings are unsigned 32-bit values that wrap (the
// microseconds after 71 minutes), so compare two readings by their unsigned difference, never by
// order.
#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CTimer : public CBaseObject {
 public:
  CTimer() : seconds(0), ticks(0), milliSeconds(0), microSeconds(0) {}
  CTimer(const CTimer&) = default;
  CTimer& operator=(const CTimer&) = default;

  static unsigned long Seconds();
  static unsigned long Ticks();  // (milliseconds x 3) / 50 of the 64-bit count, its low 32 bits
  static unsigned long MilliSeconds();
  static unsigned long MicroSeconds();
  static float SecondsF() { return MicroSeconds() * 0.000001f; }

  void RememberSeconds() { seconds = Seconds(); }
  void RememberTicks() { ticks = Ticks(); }
  void RememberMilliSeconds() { milliSeconds = MilliSeconds(); }
  void RememberMicroSeconds() { microSeconds = MicroSeconds(); }
  void RememberSecondsF() { RememberMicroSeconds(); }

  unsigned long DeltaSeconds() const { return Seconds() - seconds; }
  unsigned long DeltaTicks() const { return Ticks() - ticks; }
  unsigned long DeltaMilliSeconds() const { return MilliSeconds() - milliSeconds; }
  unsigned long DeltaMicroSeconds() const { return MicroSeconds() - microSeconds; }
  float DeltaSecondsF() const { return DeltaMicroSeconds() * 0.000001f; }

  // Busy waits: no sleep and no message processing until the difference reaches n.
  void DelaySeconds(unsigned long n);
  void DelayTicks(unsigned long n);
  void DelayMilliSeconds(unsigned long n);
  void DelayMicroSeconds(unsigned long n);

 private:
  unsigned long seconds;
  unsigned long ticks;
  unsigned long milliSeconds;
  unsigned long microSeconds;
};

// The tick count of the system, as CTimer::Ticks.
QELCORVIX_API unsigned long CorvixTicks_();

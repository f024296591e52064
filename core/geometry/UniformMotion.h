#pragma once
// CUniMotion drives one float value through an endless random journey, one time unit per call
// of TimeUnit: it picks a destination in the next value zone (low, optional middle, high),
// travels there with a random cruising velocity and acceleration along one of six acceleration
// profiles, rests for a random number of time units and sets off again. Journeys run low,
// middle, high, middle, low... with the middle zone, and alternate high and low without it.
// Every random draw comes from the global seed CRandom::gs.
#include <cstdint>

#include "core/geometry/FloatRange.h"
#include "core/runtime/memory/MemPool.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CUniMotion : public CBaseObject {
 public:
  enum EAccType : int32_t {
    kUMNone = 0,        // constant velocity
    kUMAccelerate = 1,  // from rest up to the cruising velocity, then cruise
    kUMDecelerate = 2,  // cruise, then brake to rest at the destination
    kUMDual = 3,        // accelerate, cruise, brake
    kUMPositive = 4,    // accelerate when moving up, decelerate when moving down
    kUMNegative = 5     // decelerate when moving up, accelerate when moving down
  };

  CUniMotion(float start, const CRange& low, const CRange& middle, const CRange& high, const CRange& velocity,
             const CRange& acceleration, EAccType type, unsigned char useMiddle);
  CUniMotion(const CUniMotion&) = default;
  CUniMotion& operator=(const CUniMotion&) = default;

  // Settings.
  CRange UMLow() const { return low; }
  CRange UMMiddle() const { return middle; }
  CRange UMHigh() const { return high; }
  CRange UMStabilityLow() const { return stabilityLow; }
  CRange UMStabilityMiddle() const { return stabilityMiddle; }
  CRange UMStabilityHigh() const { return stabilityHigh; }
  CRange UMMaxVelocity() const { return velocityRange; }
  CRange UMAcceleration() const { return accelerationRange; }
  EAccType UMAccelerationType() const { return accelerationType; }
  unsigned char UMUsingMiddle() const { return useMiddle; }
  void SetUMLow(const CRange& r) { low = r; }
  void SetUMMiddle(const CRange& r) { middle = r; }
  void SetUMHigh(const CRange& r) { high = r; }
  void SetUMStabilityLow(const CRange& r) { stabilityLow = r; }
  void SetUMStabilityMiddle(const CRange& r) { stabilityMiddle = r; }
  void SetUMStabilityHigh(const CRange& r) { stabilityHigh = r; }
  void SetUMMaxVelocity(const CRange& r) { velocityRange = r; }
  void SetUMAcceleration(const CRange& r) { accelerationRange = r; }
  void SetUMAccelerationType(EAccType type) { accelerationType = type; }
  // Turning the middle zone off sends the next journey to the high zone.
  void SetUMUseMiddle(unsigned char use);

  // Advances one time unit.
  void TimeUnit();
  // Stops the motion where it is; the next TimeUnit starts a new journey from there.
  void Reset();

  // State. While resting (Stable), the pulses and velocities answer 0.
  float Position() const { return position; }
  float Origin() const { return origin; }
  float Destination() const { return destination; }
  float SubOrigin() const { return phaseOrigin; }
  float SubDestination() const { return phaseDestination; }
  float Acceleration() const { return phaseAcceleration; }
  bool Moving() const { return position != destination; }
  bool SubMoving() const { return position != phaseDestination; }
  bool Stable() const { return phasesLeft == 0 && stay > 0.0f; }
  float Stability() const { return Stable() ? stay : 0.0f; }
  float EventPulse() const { return Stable() ? 0.0f : eventTime; }
  float SubEventPulse() const { return Stable() ? 0.0f : phaseTime; }
  float Velocity() const { return Stable() ? 0.0f : phaseAcceleration * phaseTime + phaseVelocity; }
  float MaxVelocity() const { return Stable() ? 0.0f : velocity; }
  float AvVelocity() const;

 protected:
  void Move();
  void Stay();
  void Event();
  void SubEvent();
  void SetUpTime();
  void EV_None();
  void EV_Accelerate();
  void EV_Decelerate();
  void EV_Dual();
  void EV_Positive();
  void EV_Negative();

 private:
  void StartJourney();
  void SetPhase(float from, float to, float startVelocity, float acceleration);
  bool MovingUp() const { return origin < destination; }
  // Where a phase accelerating from rest reaches the cruising velocity.
  float CruisingPoint() const { return position + acceleration * (velocity / acceleration) * (velocity / acceleration) / 2.0f; }

  CRange low;
  CRange middle;
  CRange high;
  CRange stabilityLow;
  CRange stabilityMiddle;
  CRange stabilityHigh;
  CRange velocityRange;
  CRange accelerationRange;
  EAccType accelerationType;
  unsigned char useMiddle;
  unsigned char nextZone;  // 0 to 3: middle (going up), high, middle (going down), low
  float eventTime;
  float origin;
  float destination;
  float position;
  float velocity;
  float acceleration;
  float stay;
  uint32_t phasesLeft;
  float phaseTime;
  float phaseOrigin;
  float phaseDestination;
  float phaseVelocity;
  float phaseAcceleration;
  float timeStep;
  float stepsLeft;
  float peakVelocity;
};

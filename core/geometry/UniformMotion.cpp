#include "core/geometry/UniformMotion.h"

#include <cmath>

#include "core/geometry/Random.h"

namespace {

// A value in [low, high) of the range, from the global seed.
float Draw(const CRange& r) { return CRandom::real_(CRandom::globalseed_()) * (r.high - r.low) + r.low; }

bool InClosed(const CRange& r, float v) { return r.low <= v && v <= r.high; }

}  // namespace

CUniMotion::CUniMotion(float start, const CRange& lowZone, const CRange& middleZone, const CRange& highZone,
                       const CRange& velocity_, const CRange& acceleration_, EAccType type, unsigned char useMiddle_)
    : low(lowZone),
      middle(middleZone),
      high(highZone),
      stabilityLow(0.0f, 0.0f),
      stabilityMiddle(0.0f, 0.0f),
      stabilityHigh(0.0f, 0.0f),
      velocityRange(velocity_),
      accelerationRange(acceleration_),
      accelerationType(type),
      useMiddle(useMiddle_),
      nextZone(0),
      eventTime(0.0f),
      origin(start),
      destination(start),
      position(start),
      velocity(0.0f),
      acceleration(0.0f),
      stay(0.0f),
      phasesLeft(0),
      phaseTime(0.0f),
      phaseOrigin(start),
      phaseDestination(start),
      phaseVelocity(0.0f),
      phaseAcceleration(0.0f),
      timeStep(0.0f),
      stepsLeft(0.0f),
      peakVelocity(0.0f) {
  // The first journey goes on from the zone the start lies in.
  if (useMiddle)
    nextZone = InClosed(middle, start) ? 1 : (InClosed(high, start) ? 2 : 0);
  else
    nextZone = InClosed(high, start) ? 3 : 1;
}

void CUniMotion::SetUMUseMiddle(unsigned char use) {
  useMiddle = use;
  if (!use) nextZone = 1;
}

float CUniMotion::AvVelocity() const {
  if (Stable() || eventTime == 0.0f) return 0.0f;  // no time has passed yet: no velocity
  return (position - origin) / eventTime;
}

void CUniMotion::Reset() {
  origin = destination = phaseOrigin = phaseDestination = position;
  eventTime = velocity = acceleration = stay = 0.0f;
  phasesLeft = 0;
  phaseTime = phaseVelocity = phaseAcceleration = timeStep = stepsLeft = 0.0f;
}

// ---------------------------------------------------------------------------------------------
// Time.
void CUniMotion::TimeUnit() {
  if (phasesLeft == 0 && stay > 0.0f)
    Stay();
  else
    Move();
}

void CUniMotion::Stay() {
  stay -= 1.0f;
  if (stay < 0.0f) stay = 0.0f;
}

void CUniMotion::Move() {
  if (position == phaseDestination) Event();
  stepsLeft -= 1.0f;
  eventTime += timeStep;
  phaseTime += timeStep;
  position = phaseOrigin + phaseVelocity * phaseTime + phaseAcceleration * phaseTime * phaseTime / 2.0f;
  if (stepsLeft <= 0.0f) position = phaseDestination;  // every phase ends exactly on its destination
  if (position == destination)
    phasesLeft = 0;
  else if (position == phaseDestination)
    phasesLeft -= 1;
}

void CUniMotion::Event() {
  phaseTime = 0.0f;
  if (phasesLeft > 0)
    SubEvent();
  else
    StartJourney();
}

void CUniMotion::StartJourney() {
  origin = position;
  eventTime = 0.0f;
  switch (nextZone) {
    case 0:
      stay = Draw(stabilityMiddle);
      destination = Draw(middle);
      nextZone = 1;
      break;
    case 1:
      stay = Draw(stabilityHigh);
      destination = Draw(high);
      nextZone = useMiddle ? 2 : 3;
      break;
    case 2:
      stay = Draw(stabilityMiddle);
      destination = Draw(middle);
      nextZone = 3;
      break;
    default:
      stay = Draw(stabilityLow);
      destination = Draw(low);
      nextZone = useMiddle ? 0 : 1;
      break;
  }
  velocity = Draw(velocityRange);
  acceleration = Draw(accelerationRange);
  if (origin > destination) {
    velocity = -velocity;
    acceleration = -acceleration;
  }
  if (origin == destination) {
    EV_None();  // nothing to travel: a single phase that ends at once
    return;
  }
  SubEvent();
}

// The profile step of the acceleration type. The accelerating and braking profiles need an
// acceleration; without one they travel at constant velocity.
void CUniMotion::SubEvent() {
  if (acceleration == 0.0f && accelerationType != kUMNone) {
    EV_None();
    return;
  }
  switch (accelerationType) {
    case kUMAccelerate: EV_Accelerate(); break;
    case kUMDecelerate: EV_Decelerate(); break;
    case kUMDual: EV_Dual(); break;
    case kUMPositive: EV_Positive(); break;
    case kUMNegative: EV_Negative(); break;
    default: EV_None(); break;
  }
}

void CUniMotion::SetPhase(float from, float to, float startVelocity, float phaseAcc) {
  phaseOrigin = from;
  phaseDestination = to;
  phaseVelocity = startVelocity;
  phaseAcceleration = phaseAcc;
  SetUpTime();
}

// A phase lasts a whole number of time units. A phase of zero length, or one whose duration
// cannot be computed, ends in the time unit in which it starts.
void CUniMotion::SetUpTime() {
  const float delta = phaseDestination - phaseOrigin;
  const float u = phaseVelocity;
  const float a = phaseAcceleration;
  const float t = a == 0.0f ? delta / velocity : (std::sqrt(std::fabs(u * u + 2.0f * a * delta)) - u) / a;
  const float duration = std::fabs(t);
  if (!(duration > 0.0f) || !std::isfinite(duration)) {
    stepsLeft = 0.0f;
    timeStep = 0.0f;
    return;
  }
  stepsLeft = std::ceil(duration);
  timeStep = duration / stepsLeft;
}

// ---------------------------------------------------------------------------------------------
// Profiles.
void CUniMotion::EV_None() {
  phasesLeft = 1;
  SetPhase(position, destination, velocity, 0.0f);
}

void CUniMotion::EV_Accelerate() {
  if (phasesLeft == 0) {
    phasesLeft = 2;
    float reach = CruisingPoint();
    if (MovingUp() ? reach > destination : reach < destination) reach = destination;
    SetPhase(position, reach, 0.0f, acceleration);
  } else {
    SetPhase(position, destination, velocity, 0.0f);  // cruise
  }
}

void CUniMotion::EV_Decelerate() {
  if (phasesLeft == 0) {
    const float ratio = velocity / acceleration;
    const float brakingPoint = destination - ratio * ratio * acceleration / 2.0f;
    const bool room = MovingUp() ? (origin < brakingPoint && brakingPoint < destination)
                                 : (destination < brakingPoint && brakingPoint < origin);
    if (room) {
      phasesLeft = 2;
      SetPhase(position, brakingPoint, velocity, 0.0f);
    } else {
      // No room to cruise: start fast enough to brake to rest on the destination.
      phasesLeft = 1;
      float start = std::sqrt(std::fabs(2.0f * acceleration * (destination - origin)));
      if (!MovingUp()) start = -start;
      SetPhase(position, destination, start, -acceleration);
    }
  } else {
    SetPhase(position, destination, velocity, -acceleration);  // brake
  }
}

void CUniMotion::EV_Dual() {
  const float midpoint = origin + (destination - origin) / 2.0f;
  if (phasesLeft == 0) {
    phasesLeft = 3;
    float reach = CruisingPoint();
    if (MovingUp() ? reach > midpoint : reach < midpoint) {
      reach = midpoint;  // a short journey: accelerate to the midpoint, then brake at once
      peakVelocity = std::sqrt(std::fabs(2.0f * acceleration * (midpoint - origin)));
      if (!MovingUp()) peakVelocity = -peakVelocity;
    } else {
      peakVelocity = velocity;
    }
    SetPhase(position, reach, 0.0f, acceleration);
  } else if (phasesLeft == 2 && phaseDestination != midpoint) {
    SetPhase(position, 2.0f * midpoint - phaseDestination, velocity, 0.0f);  // cruise to the mirror point
  } else {
    phasesLeft = 1;
    SetPhase(position, destination, peakVelocity, -acceleration);  // brake
  }
}

void CUniMotion::EV_Positive() {
  if (MovingUp())
    EV_Accelerate();
  else
    EV_Decelerate();
}

void CUniMotion::EV_Negative() {
  if (MovingUp())
    EV_Decelerate();
  else
    EV_Accelerate();
}

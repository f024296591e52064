/*
 * CRange is a plain pair of float ends with field-by-field arithmetic, containment queries,
 * clamping and combinations. No member reorders low and high, so results such as the intersection
 * of disjoint ranges can come out inverted, which Empty() then reports. The in-place changes
 * either keep the magnitude or move both ends, and the static combinations build new ranges from
 * the inputs' ends.
 */
#pragma once
// Float ranges: CRange, the twin of CiRange, non-empty exactly when low < high.
#include "core/geometry/FloatVector.h"
#include "core/geometry/MinMax.h"

class CRndSeed;

class QELCORVIX_API CRange {
public:
  float low, high;

  // With one argument both ends take v, so the range is empty. The constructor is implicit, so a
  // float converts wherever a CRange is expected, and r + 2.0f adds 2 to both ends.
  CRange(float v = 0) : low(v), high(v) {}
  CRange(float aLow, float aHigh) : low(aLow), high(aHigh) {}
  CRange(const CRange&) = default;
  CRange& operator=(const CRange&) = default;
  ~CRange() = default;

  void Get(float& aLow, float& aHigh) const { aLow = low; aHigh = high; }
  void Set(float aLow, float aHigh) { low = aLow; high = aHigh; }
  float* Access() { return &low; }
  const float* Access() const { return &low; }
  float Low() const { return low; }
  float High() const { return high; }

  // Field-by-field arithmetic.
  CRange& operator+=(const CRange& o) { low += o.low; high += o.high; return *this; }
  CRange& operator-=(const CRange& o) { low -= o.low; high -= o.high; return *this; }
  CRange& operator*=(const CRange& o) { low *= o.low; high *= o.high; return *this; }
  CRange& operator/=(const CRange& o) { low /= o.low; high /= o.high; return *this; }
  CRange operator+(const CRange& o) const { CRange r(*this); return r += o; }
  CRange operator-(const CRange& o) const { CRange r(*this); return r -= o; }
  CRange operator*(const CRange& o) const { CRange r(*this); return r *= o; }
  CRange operator/(const CRange& o) const { CRange r(*this); return r /= o; }
  CRange operator-() const { return CRange(-low, -high); }
  bool operator==(const CRange& o) const { return low == o.low && high == o.high; }
  bool operator!=(const CRange& o) const { return !(*this == o); }
  // On a tie the other's value is taken.
  void Minimize(const CRange& o) { low = o.low <= low ? o.low : low; high = o.high <= high ? o.high : high; }
  void Maximize(const CRange& o) { low = o.low >= low ? o.low : low; high = o.high >= high ? o.high : high; }
  static CRange Lerp(const CRange& t, const CRange& a, const CRange& b) {
    return CRange(a.low + (b.low - a.low) * t.low, a.high + (b.high - a.high) * t.high);
  }

  // Queries.
  bool NotEmpty() const { return low < high; }
  bool Empty() const { return high <= low; }
  bool Encloses(const CRange& r) const { return r.low >= low && r.high <= high; }
  // Strict on both ends, unlike Encloses: for [0, 10], the range [0, 10] is enclosed but not
  // contained.
  bool Contains(const CRange& r) const { return r.low > low && r.high < high; }
  bool InClosedRange(float v) const { return low <= v && v <= high; }
  // Half-open: low is inside, high is not.
  bool InOpenRange(float v) const { return low <= v && v < high; }
  float Magnitude() const { return high - low; }
  // Midpoint as low plus half the magnitude: [2, 6] gives 4.
  float Center() const { return (high - low) * 0.5f + low; }

  // v clamped to [low, high]; a not-a-number gives low.
  float ClampClosed(float v) const {
    if (!(v >= low)) return low;
    return v <= high ? v : high;
  }
  // v clamped to [low, high - 2^-22]. The step is absolute, so for large highs the upper end
  // rounds back to high itself.
  float ClampOpen(float v) const;

  // Changes in place.
  void Stretch(float d) { low += d; high -= d; }
  void Offset(float d) { low += d; high += d; }
  void AlignLow(const CRange& r) { float m = Magnitude(); low = r.low; high = low + m; }
  void AlignHigh(const CRange& r) { float m = Magnitude(); high = r.high; low = high - m; }
  // Keeps the magnitude and centers it on r: [0, 2] centered on [10, 20] gets low = 5 - 1 + 10 =
  // 14 and high = 16.
  void Center(const CRange& r) {
    float m = Magnitude();
    low = (r.high - r.low) * 0.5f - m * 0.5f + r.low;
    high = low + m;
  }
  // Replaces this range with the intersection and returns a copy of the result.
  CRange Intersect(const CRange& r) { return *this = Intersection(*this, r); }
  CRange Unite(const CRange& r) { return *this = Union(*this, r); }

  // Disjoint inputs give an inverted range: [0, 2] and [5, 8] yield [5, 2], which is Empty. Union
  // of the same pair yields [0, 8], gap included.
  static CRange Intersection(const CRange& a, const CRange& b) {
    return CRange((max)(a.low, b.low), (min)(a.high, b.high));
  }
  static CRange Union(const CRange& a, const CRange& b) {
    return CRange((min)(a.low, b.low), (max)(a.high, b.high));
  }

public:
  // A random value in [low, high), one output of the caller's seed.
  float Value(CRndSeed& seed) const;

protected:
  static float _rnd(float span, CRndSeed& seed);
};

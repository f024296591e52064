#pragma once
// Integer index ranges: CiRange, non-empty exactly when low < high.
#include "core/geometry/IntVector.h"

class CRndSeed;

class QELCORVIX_API CiRange {
public:
  long low, high;

  CiRange(long v = 0) : low(v), high(v) {}
  CiRange(long aLow, long aHigh) : low(aLow), high(aHigh) {}
  CiRange(const CiRange&) = default;
  CiRange& operator=(const CiRange&) = default;
  ~CiRange() = default;

  void Get(long& aLow, long& aHigh) const { aLow = low; aHigh = high; }
  void Set(long aLow, long aHigh) { low = aLow; high = aHigh; }
  long* Access() { return &low; }
  const long* Access() const { return &low; }
  long Low() const { return low; }
  long High() const { return high; }

  // Field-by-field arithmetic.
  CiRange& operator+=(const CiRange& o) { low = wrap32::Add(low, o.low); high = wrap32::Add(high, o.high); return *this; }
  CiRange& operator-=(const CiRange& o) { low = wrap32::Sub(low, o.low); high = wrap32::Sub(high, o.high); return *this; }
  CiRange& operator*=(const CiRange& o) { low = wrap32::Mul(low, o.low); high = wrap32::Mul(high, o.high); return *this; }
  CiRange& operator/=(const CiRange& o) { low = wrap32::Div(low, o.low); high = wrap32::Div(high, o.high); return *this; }
  CiRange operator+(const CiRange& o) const { CiRange r(*this); return r += o; }
  CiRange operator-(const CiRange& o) const { CiRange r(*this); return r -= o; }
  CiRange operator*(const CiRange& o) const { CiRange r(*this); return r *= o; }
  CiRange operator/(const CiRange& o) const { CiRange r(*this); return r /= o; }
  CiRange operator-() const { return CiRange(wrap32::Neg(low), wrap32::Neg(high)); }
  bool operator==(const CiRange& o) const { return low == o.low && high == o.high; }
  bool operator!=(const CiRange& o) const { return !(*this == o); }
  void Minimize(const CiRange& o) { low = o.low < low ? o.low : low; high = o.high < high ? o.high : high; }
  void Maximize(const CiRange& o) { low = o.low > low ? o.low : low; high = o.high > high ? o.high : high; }

  // Queries.
  bool NotEmpty() const { return low < high; }
  bool Empty() const { return high <= low; }
  bool Encloses(const CiRange& r) const { return r.low >= low && r.high <= high; }
  bool Contains(const CiRange& r) const { return r.low > low && r.high < high; }
  bool InClosedRange(long v) const { return low <= v && v <= high; }
  bool InOpenRange(long v) const { return low <= v && v < high; }
  long Magnitude() const { return wrap32::Sub(high, low); }
  // low + (high - low) / 2, truncating toward zero (not the rectangle's (a + b) / 2).
  long Center() const { return wrap32::Add(low, Magnitude() / 2); }

  // v clamped to [low, high] / [low, high - 1]. An empty ClampOpen range (high = low) leaves
  // every value unchanged, and an empty ClampClosed range answers low.
  long ClampClosed(long v) const { return Clamp(v, high, (long long)high - low); }
  long ClampOpen(long v) const { return Clamp(v, wrap32::Sub(high, 1), (long long)high - low - 1); }

  // Changes in place.
  void Stretch(long d) { low = wrap32::Add(low, d); high = wrap32::Sub(high, d); }
  void Offset(long d) { low = wrap32::Add(low, d); high = wrap32::Add(high, d); }
  void AlignLow(const CiRange& r) { long m = Magnitude(); low = r.low; high = wrap32::Add(low, m); }
  void AlignHigh(const CiRange& r) { long m = Magnitude(); high = r.high; low = wrap32::Sub(high, m); }
  // Centres within r keeping the magnitude; each half is truncated toward zero on its own.
  void Center(const CiRange& r) {
    long m = Magnitude();
    low = wrap32::Add(r.low, wrap32::Sub(r.Magnitude() / 2, m / 2));
    high = wrap32::Add(low, m);
  }
  CiRange Intersect(const CiRange& r) { return *this = Intersection(*this, r); }
  CiRange Unite(const CiRange& r) { return *this = Union(*this, r); }

  static CiRange Intersection(const CiRange& a, const CiRange& b) {
    return CiRange(a.low > b.low ? a.low : b.low, a.high < b.high ? a.high : b.high);
  }
  static CiRange Union(const CiRange& a, const CiRange& b) {
    return CiRange(a.low < b.low ? a.low : b.low, a.high > b.high ? a.high : b.high);
  }

private:
  // The clamp rule shared by both forms: with d = v - low and the span m = limit - low,
  // v stays when 0 <= d <= m, goes to low below and to limit above. The offsets are formed in
  // 64 bits so that ranges wider than 2^31 clamp correctly. An empty span keeps the 32-bit
  // unsigned comparison, which is what makes an empty open range leave values unchanged.
  long Clamp(long v, long limit, long long span) const {
    long long d = (long long)v - low;
    if (span >= 0) {
      if (d < 0) return low;
      return d > span ? limit : v;
    }
    unsigned long d32 = (unsigned long)d;
    if (d32 <= (unsigned long)span) return v;
    return (long)d32 < 0 ? low : limit;
  }

public:
  // A random index in [low, high), one output of the caller's seed; low for an empty span.
  long Value(CRndSeed& seed) const;

protected:
  static long _rnd(long span, CRndSeed& seed);
};

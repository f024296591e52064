// Random values of the integer and float ranges and rectangles: one output of the caller's seed
// each, scaled from the single-precision uniform in [0, 1) of CRandom::real_.
#include "core/geometry/FloatGeometry.h"
#include "core/geometry/IntGeometry.h"
#include "core/geometry/Random.h"

namespace {

// trunc(u x span), the product formed in double precision; 0 for an empty span.
long RandomOffset(long span, CRndSeed& seed) {
  const double u = CRandom::real_(seed);
  return static_cast<long>(u * static_cast<double>(span));
}

float RandomOffset(float span, CRndSeed& seed) { return CRandom::real_(seed) * span; }

// The span of an integer extent, wrapping like every other 32-bit difference of the classes.
long SpanOf(long low, long high) { return static_cast<long>(static_cast<unsigned long>(high) - static_cast<unsigned long>(low)); }

long ShiftedBy(long base, long offset) {
  return static_cast<long>(static_cast<unsigned long>(base) + static_cast<unsigned long>(offset));
}

}  // namespace

long CiRange::_rnd(long span, CRndSeed& seed) { return RandomOffset(span, seed); }
long CiRange::Value(CRndSeed& seed) const { return ShiftedBy(low, _rnd(SpanOf(low, high), seed)); }
long CiRect::ValueV(CRndSeed& seed) const { return ShiftedBy(top, RandomOffset(SpanOf(top, bottom), seed)); }
long CiRect::ValueH(CRndSeed& seed) const { return ShiftedBy(left, RandomOffset(SpanOf(left, right), seed)); }

float CRange::_rnd(float span, CRndSeed& seed) { return RandomOffset(span, seed); }
float CRange::Value(CRndSeed& seed) const { return low + _rnd(high - low, seed); }
float CRect::ValueV(CRndSeed& seed) const { return top + RandomOffset(bottom - top, seed); }
float CRect::ValueH(CRndSeed& seed) const { return left + RandomOffset(right - left, seed); }

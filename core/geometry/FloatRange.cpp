// Float ranges: the open clamp, whose upper end sits an absolute REAL_EPSILON2 below high.
#include "core/geometry/FloatRange.h"

#include "core/geometry/MathTables.h"

float CRange::ClampOpen(float v) const {
  if (v < low) return low;
  float h = high - REAL_EPSILON2;
  return v <= h ? v : h;
}

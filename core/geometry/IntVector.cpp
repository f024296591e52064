// Integer vectors: the members that are not one-line inline bodies.
#include "core/geometry/IntVector.h"

#ifndef NOMINMAX
#define NOMINMAX  // the library's min and max are functions
#endif
#include <windows.h>

#include "core/geometry/FloatVector.h"
#include "core/geometry/MathTables.h"

namespace {

// Floor of the square root of the squared magnitude, read as unsigned.
long FloorRoot(long squared) { return (long)CMath::isqrt_((unsigned long)squared, 0); }

}  // namespace

C2iVector::C2iVector(const POINT& p) : x(p.x), y(p.y) {}

C2iVector::operator POINT() const {
  POINT p;
  p.x = x;
  p.y = y;
  return p;
}

C2iVector::C2iVector(const C2Vector& v) : x(TruncToLong(v.x)), y(TruncToLong(v.y)) {}

long C2iVector::Mag() const { return FloorRoot(SquaredMag()); }

void C2iVector::Normalize() { *this /= Mag(); }

// The factor is formed first, so the length changes only in whole multiples.
void C2iVector::Scale(long s) { *this *= wrap32::Div(s, Mag()); }

C3iVector::C3iVector(const C3Vector& v) : x(TruncToLong(v.x)), y(TruncToLong(v.y)), z(TruncToLong(v.z)) {}

long C3iVector::Mag() const { return FloorRoot(SquaredMag()); }

void C3iVector::Normalize() { *this /= Mag(); }

void C3iVector::Scale(long s) { *this *= wrap32::Div(s, Mag()); }

C4iVector::C4iVector(const C4Vector& v)
    : x(TruncToLong(v.x)), y(TruncToLong(v.y)), z(TruncToLong(v.z)), w(TruncToLong(v.w)) {}

long C4iVector::Mag() const { return FloorRoot(SquaredMag()); }

void C4iVector::Normalize() { *this /= Mag(); }

void C4iVector::Scale(long s) { *this *= wrap32::Div(s, Mag()); }

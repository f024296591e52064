// Float vectors: the measures that take their roots from CMath.
#include "core/geometry/FloatVector.h"

#include "core/geometry/MathTables.h"

// The length is the CMath square root of the squared magnitude.
float C2Vector::Mag() const { return CMath::sqrt_(SquaredMag()); }
// Scales by the inverse square root rather than dividing by the length.
void C2Vector::Normalize() { *this *= CMath::sqrtinv_(SquaredMag()); }
// Multiplies by s over the length, so (3, 4) scaled to 10 becomes (6, 8).
void C2Vector::Scale(float s) { *this *= s * CMath::sqrtinv_(SquaredMag()); }

float C3Vector::Mag() const { return CMath::sqrt_(SquaredMag()); }
void C3Vector::Normalize() { *this *= CMath::sqrtinv_(SquaredMag()); }
void C3Vector::Scale(float s) { *this *= s * CMath::sqrtinv_(SquaredMag()); }

float C4Vector::Mag() const { return CMath::sqrt_(SquaredMag()); }
// The 4-vector divides by the length, w included.
void C4Vector::Normalize() { *this /= CMath::sqrt_(SquaredMag()); }
void C4Vector::Scale(float s) { *this *= s / CMath::sqrt_(SquaredMag()); }

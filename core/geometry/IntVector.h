/*
 * Declares 2-, 3- and 4-component integer vectors whose arithmetic all goes through the wrap32
 * helpers, so results wrap modulo 2^32 and division never traps. The compound operators do the
 * work. The binary operators copy the left operand and apply the compound form, and the scalar
 * forms first spread the scalar into every component. Wider vectors narrow by dropping components,
 * and narrower ones widen with z set to 0 and w set to 1. Comparisons are all-components tests, so
 * two vectors can be neither < nor >= each other. Mag, Normalize, Scale and the conversions from
 * POINT and the floating vectors are defined out of line.
 */
#pragma once
// Integer points, sizes and vectors: C2iVector, C3iVector, C4iVector.
// Plain value classes of 32-bit longs; their members are inline and also exported from the
// library so that every module shares one definition.
#include "core/qelcorvix_export.h"

// The Windows POINT and RECT records (declared by <windows.h>). Only named here, so that these
// headers bring in none of the Windows macros; callers that convert include <windows.h>.
struct tagPOINT;
struct tagRECT;

// The floating vectors are only named, so nothing inline here can read their components; the
// converting constructors live in the source file.
class C2Vector;
class C3Vector;
class C4Vector;

// 32-bit arithmetic that wraps modulo 2^32, as the value types promise. Signed overflow is
// undefined in C++, so sums and products are formed in unsigned arithmetic.
namespace wrap32 {
// Each operand is converted to unsigned long, where overflow is defined to wrap, and the result is
// converted back: Add(0x7FFFFFFF, 1) gives the most negative long.
inline long Add(long a, long b) { return long((unsigned long)a + (unsigned long)b); }
inline long Sub(long a, long b) { return long((unsigned long)a - (unsigned long)b); }
inline long Mul(long a, long b) { return long((unsigned long)a * (unsigned long)b); }
// Neg of the most negative long is that value again, because 0 - 2^31 modulo 2^32 is 2^31.
inline long Neg(long a) { return long(0UL - (unsigned long)a); }
// Truncating division. A zero divisor gives 0, and the most negative long divided by -1 wraps
// back to itself, instead of the processor's division trap.
inline long Div(long a, long b) {
  // Checked first, so the later division never sees a zero divisor.
  if (b == 0) return 0;
  // a / -1 overflows only for the most negative long, and Neg wraps that case. Every other divisor
  // uses plain truncating division, so Div(-7, 2) is -3.
  if (b == -1) return Neg(a);
  return a / b;
}
}  // namespace wrap32

// A point or a size.
class QELCORVIX_API C2iVector {
public:
  // Access returns &x, the first of these fields in declaration order.
  long x, y;

  // One value fills both components, which is how the scalar operators broadcast: v *= 3
  // multiplies both x and y by 3. The constructor is not explicit, so a long converts to a vector
  // implicitly.
  C2iVector(long v = 0) : x(v), y(v) {}
  C2iVector(long ax, long ay) : x(ax), y(ay) {}
  // Defined in the source file, which includes <windows.h>; it copies the point's x and y.
  C2iVector(const tagPOINT& p);
  C2iVector(const C2Vector& v);  // truncates toward zero
  C2iVector(const C2iVector&) = default;
  C2iVector& operator=(const C2iVector&) = default;
  ~C2iVector() = default;

  void Get(long& ax, long& ay) const { ax = x; ay = y; }
  void Set(long ax, long ay) { x = ax; y = ay; }
  long* Access() { return &x; }
  const long* Access() const { return &x; }
  operator tagPOINT() const;

  C2iVector& operator+=(const C2iVector& o) { x = wrap32::Add(x, o.x); y = wrap32::Add(y, o.y); return *this; }
  C2iVector& operator-=(const C2iVector& o) { x = wrap32::Sub(x, o.x); y = wrap32::Sub(y, o.y); return *this; }
  // A component-wise product, not a dot product; Dot gives the scalar product.
  C2iVector& operator*=(const C2iVector& o) { x = wrap32::Mul(x, o.x); y = wrap32::Mul(y, o.y); return *this; }
  // Component-wise as well: a zero component in o sets that component to 0 instead of trapping.
  C2iVector& operator/=(const C2iVector& o) { x = wrap32::Div(x, o.x); y = wrap32::Div(y, o.y); return *this; }
  C2iVector& operator+=(long v) { return *this += C2iVector(v); }
  C2iVector& operator-=(long v) { return *this -= C2iVector(v); }
  C2iVector& operator*=(long v) { return *this *= C2iVector(v); }
  C2iVector& operator/=(long v) { return *this /= C2iVector(v); }
  // Copies *this and applies the compound operator, so the wrapping and zero-divisor rules are the
  // same.
  C2iVector operator+(const C2iVector& o) const { C2iVector r(*this); return r += o; }
  C2iVector operator-(const C2iVector& o) const { C2iVector r(*this); return r -= o; }
  C2iVector operator*(const C2iVector& o) const { C2iVector r(*this); return r *= o; }
  C2iVector operator/(const C2iVector& o) const { C2iVector r(*this); return r /= o; }
  C2iVector operator-() const { return C2iVector(wrap32::Neg(x), wrap32::Neg(y)); }

  bool operator==(const C2iVector& o) const { return x == o.x && y == o.y; }
  bool operator!=(const C2iVector& o) const { return !(*this == o); }
  // Partial order: the relation must hold for every component pair.
  bool operator<(const C2iVector& o) const { return x < o.x && y < o.y; }
  // These are not negations of each other: for (1,5) and (3,2), <, >, <= and >= are all false.
  bool operator>(const C2iVector& o) const { return x > o.x && y > o.y; }
  bool operator<=(const C2iVector& o) const { return x <= o.x && y <= o.y; }
  bool operator>=(const C2iVector& o) const { return x >= o.x && y >= o.y; }

  // Keeps the smaller value of each pair, and a tie keeps the current one. Folding Minimize and
  // Maximize over a set of points gives the corners of their bounding box.
  void Minimize(const C2iVector& o) { x = o.x < x ? o.x : x; y = o.y < y ? o.y : y; }
  void Maximize(const C2iVector& o) { x = o.x > x ? o.x : x; y = o.y > y ? o.y : y; }

  // The square wraps, so (46341, 0) gives a negative SquaredMag. Read as unsigned it is
  // 2147488281, and Mag still returns 46341.
  long SquaredMag() const { return wrap32::Add(wrap32::Mul(x, x), wrap32::Mul(y, y)); }
  long Mag() const;  // floor of the square root of SquaredMag read as unsigned
  long SumC() const { return wrap32::Add(x, y); }
  static long Dot(const C2iVector& a, const C2iVector& b) {
    return wrap32::Add(wrap32::Mul(a.x, b.x), wrap32::Mul(a.y, b.y));
  }
  // A zero vector has Mag 0, and wrap32::Div turns each component into 0. (3,4) has Mag 5 and
  // becomes (0,0), because 3/5 and 4/5 truncate to 0, while (5,0) becomes (1,0).
  void Normalize();      // components divided by Mag: each ends in -1 ... 1
  // The factor is truncated before it is applied. Scaling (3,4) to 12 uses the factor 12/5 = 2,
  // which gives (6,8) with length 10. A zero vector gets factor 0.
  void Scale(long s);    // components multiplied by the whole factor s / Mag
};

// Same rules as C2iVector with a third component. Built from a C2iVector it gets z = 0, and
// converting back drops z.
class QELCORVIX_API C3iVector {
public:
  long x, y, z;

  C3iVector(long v = 0) : x(v), y(v), z(v) {}
  C3iVector(long ax, long ay, long az) : x(ax), y(ay), z(az) {}
  C3iVector(const C2iVector& v) : x(v.x), y(v.y), z(0) {}
  C3iVector(const C3Vector& v);  // truncates toward zero
  C3iVector(const C3iVector&) = default;
  C3iVector& operator=(const C3iVector&) = default;
  ~C3iVector() = default;

  void Get(long& ax, long& ay, long& az) const { ax = x; ay = y; az = z; }
  void Set(long ax, long ay, long az) { x = ax; y = ay; z = az; }
  long* Access() { return &x; }
  const long* Access() const { return &x; }
  operator C2iVector() const { return C2iVector(x, y); }

  C3iVector& operator+=(const C3iVector& o) { x = wrap32::Add(x, o.x); y = wrap32::Add(y, o.y); z = wrap32::Add(z, o.z); return *this; }
  C3iVector& operator-=(const C3iVector& o) { x = wrap32::Sub(x, o.x); y = wrap32::Sub(y, o.y); z = wrap32::Sub(z, o.z); return *this; }
  C3iVector& operator*=(const C3iVector& o) { x = wrap32::Mul(x, o.x); y = wrap32::Mul(y, o.y); z = wrap32::Mul(z, o.z); return *this; }
  C3iVector& operator/=(const C3iVector& o) { x = wrap32::Div(x, o.x); y = wrap32::Div(y, o.y); z = wrap32::Div(z, o.z); return *this; }
  C3iVector& operator+=(long v) { return *this += C3iVector(v); }
  C3iVector& operator-=(long v) { return *this -= C3iVector(v); }
  C3iVector& operator*=(long v) { return *this *= C3iVector(v); }
  C3iVector& operator/=(long v) { return *this /= C3iVector(v); }
  C3iVector operator+(const C3iVector& o) const { C3iVector r(*this); return r += o; }
  C3iVector operator-(const C3iVector& o) const { C3iVector r(*this); return r -= o; }
  C3iVector operator*(const C3iVector& o) const { C3iVector r(*this); return r *= o; }
  C3iVector operator/(const C3iVector& o) const { C3iVector r(*this); return r /= o; }
  C3iVector operator-() const { return C3iVector(wrap32::Neg(x), wrap32::Neg(y), wrap32::Neg(z)); }

  bool operator==(const C3iVector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const C3iVector& o) const { return !(*this == o); }
  bool operator<(const C3iVector& o) const { return x < o.x && y < o.y && z < o.z; }
  bool operator>(const C3iVector& o) const { return x > o.x && y > o.y && z > o.z; }
  bool operator<=(const C3iVector& o) const { return x <= o.x && y <= o.y && z <= o.z; }
  bool operator>=(const C3iVector& o) const { return x >= o.x && y >= o.y && z >= o.z; }

  void Minimize(const C3iVector& o) { x = o.x < x ? o.x : x; y = o.y < y ? o.y : y; z = o.z < z ? o.z : z; }
  void Maximize(const C3iVector& o) { x = o.x > x ? o.x : x; y = o.y > y ? o.y : y; z = o.z > z ? o.z : z; }

  // Reuses Dot with itself, so it wraps exactly as Dot does.
  long SquaredMag() const { return Dot(*this, *this); }
  long Mag() const;
  long SumC() const { return wrap32::Add(wrap32::Add(x, y), z); }
  static long Dot(const C3iVector& a, const C3iVector& b) {
    return wrap32::Add(wrap32::Add(wrap32::Mul(a.x, b.x), wrap32::Mul(a.y, b.y)), wrap32::Mul(a.z, b.z));
  }
  // The usual cross-product formula in wrapping arithmetic: Cross((1,0,0), (0,1,0)) is (0,0,1).
  static C3iVector Cross(const C3iVector& a, const C3iVector& b) {
    return C3iVector(wrap32::Sub(wrap32::Mul(a.y, b.z), wrap32::Mul(a.z, b.y)),
                     wrap32::Sub(wrap32::Mul(a.z, b.x), wrap32::Mul(a.x, b.z)),
                     wrap32::Sub(wrap32::Mul(a.x, b.y), wrap32::Mul(a.y, b.x)));
  }
  // Behaves as in C2iVector: each component is truncated by Mag, and a zero vector stays zero.
  void Normalize();
  void Scale(long s);
};

// A homogeneous vector: w is 1 when built from a 2- or 3-vector.
class QELCORVIX_API C4iVector {
public:
  long x, y, z, w;

  // The scalar constructor sets w as well, so the scalar operators also change w: v *= 2 doubles
  // w. The constructors from 2- and 3-vectors instead set w to 1.
  C4iVector(long v = 0) : x(v), y(v), z(v), w(v) {}
  C4iVector(long ax, long ay, long az, long aw) : x(ax), y(ay), z(az), w(aw) {}
  C4iVector(const C2iVector& v) : x(v.x), y(v.y), z(0), w(1) {}
  C4iVector(const C3iVector& v) : x(v.x), y(v.y), z(v.z), w(1) {}
  C4iVector(const C4Vector& v);  // truncates toward zero
  C4iVector(const C4iVector&) = default;
  C4iVector& operator=(const C4iVector&) = default;
  ~C4iVector() = default;

  void Get(long& ax, long& ay, long& az, long& aw) const { ax = x; ay = y; az = z; aw = w; }
  void Set(long ax, long ay, long az, long aw) { x = ax; y = ay; z = az; w = aw; }
  long* Access() { return &x; }
  const long* Access() const { return &x; }
  operator C2iVector() const { return C2iVector(x, y); }
  // Drops w without dividing by it.
  operator C3iVector() const { return C3iVector(x, y, z); }

  C4iVector& operator+=(const C4iVector& o) { x = wrap32::Add(x, o.x); y = wrap32::Add(y, o.y); z = wrap32::Add(z, o.z); w = wrap32::Add(w, o.w); return *this; }
  C4iVector& operator-=(const C4iVector& o) { x = wrap32::Sub(x, o.x); y = wrap32::Sub(y, o.y); z = wrap32::Sub(z, o.z); w = wrap32::Sub(w, o.w); return *this; }
  C4iVector& operator*=(const C4iVector& o) { x = wrap32::Mul(x, o.x); y = wrap32::Mul(y, o.y); z = wrap32::Mul(z, o.z); w = wrap32::Mul(w, o.w); return *this; }
  C4iVector& operator/=(const C4iVector& o) { x = wrap32::Div(x, o.x); y = wrap32::Div(y, o.y); z = wrap32::Div(z, o.z); w = wrap32::Div(w, o.w); return *this; }
  C4iVector& operator+=(long v) { return *this += C4iVector(v); }
  C4iVector& operator-=(long v) { return *this -= C4iVector(v); }
  C4iVector& operator*=(long v) { return *this *= C4iVector(v); }
  C4iVector& operator/=(long v) { return *this /= C4iVector(v); }
  C4iVector operator+(const C4iVector& o) const { C4iVector r(*this); return r += o; }
  C4iVector operator-(const C4iVector& o) const { C4iVector r(*this); return r -= o; }
  C4iVector operator*(const C4iVector& o) const { C4iVector r(*this); return r *= o; }
  C4iVector operator/(const C4iVector& o) const { C4iVector r(*this); return r /= o; }
  C4iVector operator-() const { return C4iVector(wrap32::Neg(x), wrap32::Neg(y), wrap32::Neg(z), wrap32::Neg(w)); }

  bool operator==(const C4iVector& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const C4iVector& o) const { return !(*this == o); }
  // Component-wise, unlike the containment meaning of the same operators on CiRect.
  bool operator<(const C4iVector& o) const { return x < o.x && y < o.y && z < o.z && w < o.w; }
  bool operator>(const C4iVector& o) const { return x > o.x && y > o.y && z > o.z && w > o.w; }
  bool operator<=(const C4iVector& o) const { return x <= o.x && y <= o.y && z <= o.z && w <= o.w; }
  bool operator>=(const C4iVector& o) const { return x >= o.x && y >= o.y && z >= o.z && w >= o.w; }

  void Minimize(const C4iVector& o) { x = o.x < x ? o.x : x; y = o.y < y ? o.y : y; z = o.z < z ? o.z : z; w = o.w < w ? o.w : w; }
  void Maximize(const C4iVector& o) { x = o.x > x ? o.x : x; y = o.y > y ? o.y : y; z = o.z > z ? o.z : z; w = o.w > w ? o.w : w; }

  long SquaredMag() const { return Dot(*this, *this); }
  long Mag() const;
  // Unlike the 2- and 3-vector forms, the sum includes w.
  long SumC() const { return wrap32::Add(wrap32::Add(x, y), wrap32::Add(z, w)); }
  static long Dot(const C4iVector& a, const C4iVector& b) {
    return wrap32::Add(wrap32::Add(wrap32::Mul(a.x, b.x), wrap32::Mul(a.y, b.y)),
                       wrap32::Add(wrap32::Mul(a.z, b.z), wrap32::Mul(a.w, b.w)));
  }
  void Normalize();
  void Scale(long s);
};

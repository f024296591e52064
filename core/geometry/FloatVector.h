/*
 * Each vector class keeps its components as public fields in x, y, z, w order. Each offers
 * componentwise arithmetic with another vector or a scalar, all-components comparisons, minimum
 * and maximum, dot products and componentwise interpolation. Smaller vectors widen to larger ones
 * with z = 0 and w = 1, and larger ones narrow by dropping their trailing components. Mag,
 * Normalize and Scale are out of line and take their square roots from CMath. TruncToLong serves
 * the conversion of float rectangles to Windows RECTs.
 */
#pragma once
// Float vectors C2Vector, C3Vector, C4Vector and the double 3-vector C3lVector of the ray
// helpers. Plain value classes; the members are inline and also exported from the library.
// Division by zero and overflow give the IEEE results (infinities, not-a-numbers), no error.
#include "core/geometry/IntVector.h"
#include "core/qelcorvix_export.h"

// Truncation toward zero into a 32-bit long. Values beyond the long range are clamped to its
// ends and a not-a-number gives 0, instead of the undefined behaviour of a plain cast.
inline long TruncToLong(double v) {
  // Only a not-a-number compares unequal to itself.
  if (v != v) return 0;
  // The lowest long is written as -2147483647 - 1 because the literal 2147483648 does not fit in a
  // 32-bit long.
  if (v <= -2147483648.0) return -2147483647L - 1;
  if (v >= 2147483647.0) return 2147483647L;
  // Inside the range the cast truncates toward zero: 3.9 gives 3 and -3.9 gives -3, while 3e9
  // clamps to 2147483647.
  return (long)v;
}

class QELCORVIX_API C2Vector {
public:
  float x, y;

  // One argument fills both components. The constructor is implicit, so a float converts wherever
  // a vector is expected, and v + 1.0f gives (x + 1, y + 1).
  C2Vector(float v = 0) : x(v), y(v) {}
  C2Vector(float ax, float ay) : x(ax), y(ay) {}
  // Converts the integer components to float; magnitudes above 2^24 can lose their lowest bits.
  C2Vector(const C2iVector& v) : x((float)v.x), y((float)v.y) {}
  C2Vector(const C2Vector&) = default;
  C2Vector& operator=(const C2Vector&) = default;
  ~C2Vector() = default;

  void Get(float& ax, float& ay) const { ax = x; ay = y; }
  void Set(float ax, float ay) { x = ax; y = ay; }
  float* Access() { return &x; }
  const float* Access() const { return &x; }

  C2Vector& operator+=(const C2Vector& o) { x += o.x; y += o.y; return *this; }
  C2Vector& operator-=(const C2Vector& o) { x -= o.x; y -= o.y; return *this; }
  // Componentwise product, not a dot or cross product.
  C2Vector& operator*=(const C2Vector& o) { x *= o.x; y *= o.y; return *this; }
  C2Vector& operator/=(const C2Vector& o) { x /= o.x; y /= o.y; return *this; }
  C2Vector& operator+=(float v) { x += v; y += v; return *this; }
  C2Vector& operator-=(float v) { x -= v; y -= v; return *this; }
  C2Vector& operator*=(float v) { x *= v; y *= v; return *this; }
  C2Vector& operator/=(float v) { x /= v; y /= v; return *this; }
  C2Vector operator+(const C2Vector& o) const { C2Vector r(*this); return r += o; }
  C2Vector operator-(const C2Vector& o) const { C2Vector r(*this); return r -= o; }
  C2Vector operator*(const C2Vector& o) const { C2Vector r(*this); return r *= o; }
  C2Vector operator/(const C2Vector& o) const { C2Vector r(*this); return r /= o; }
  C2Vector operator-() const { return C2Vector(-x, -y); }

  bool operator==(const C2Vector& o) const { return x == o.x && y == o.y; }
  bool operator!=(const C2Vector& o) const { return !(*this == o); }
  // Every component must pass the test, so (1, 3) and (2, 2) are neither less nor greater, and !(a
  // < b) does not imply a >= b.
  bool operator<(const C2Vector& o) const { return x < o.x && y < o.y; }
  bool operator>(const C2Vector& o) const { return x > o.x && y > o.y; }
  bool operator<=(const C2Vector& o) const { return x <= o.x && y <= o.y; }
  bool operator>=(const C2Vector& o) const { return x >= o.x && y >= o.y; }

  // On a tie the other's value is taken.
  void Minimize(const C2Vector& o) { x = o.x <= x ? o.x : x; y = o.y <= y ? o.y : y; }
  void Maximize(const C2Vector& o) { x = o.x >= x ? o.x : x; y = o.y >= y ? o.y : y; }

  // A sum of squares without a root, cheaper than Mag() for comparing lengths.
  float SquaredMag() const { return x * x + y * y; }
  float Mag() const;
  float SumC() const { return x + y; }
  static float Dot(const C2Vector& a, const C2Vector& b) { return a.x * b.x + a.y * b.y; }
  void Normalize();
  void Scale(float s);  // the result has length s
  // a + (b - a) * t, each component with its own factor.
  static C2Vector Lerp(const C2Vector& t, const C2Vector& a, const C2Vector& b) {
    return C2Vector(a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y);
  }
};

class QELCORVIX_API C3Vector {
public:
  float x, y, z;

  C3Vector(float v = 0) : x(v), y(v), z(v) {}
  C3Vector(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  C3Vector(const C2Vector& v) : x(v.x), y(v.y), z(0) {}
  C3Vector(const C3iVector& v) : x((float)v.x), y((float)v.y), z((float)v.z) {}
  C3Vector(const C3Vector&) = default;
  C3Vector& operator=(const C3Vector&) = default;
  ~C3Vector() = default;

  void Get(float& ax, float& ay, float& az) const { ax = x; ay = y; az = z; }
  void Set(float ax, float ay, float az) { x = ax; y = ay; z = az; }
  float* Access() { return &x; }
  const float* Access() const { return &x; }
  // Drops z.
  operator C2Vector() const { return C2Vector(x, y); }

  C3Vector& operator+=(const C3Vector& o) { x += o.x; y += o.y; z += o.z; return *this; }
  C3Vector& operator-=(const C3Vector& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  C3Vector& operator*=(const C3Vector& o) { x *= o.x; y *= o.y; z *= o.z; return *this; }
  C3Vector& operator/=(const C3Vector& o) { x /= o.x; y /= o.y; z /= o.z; return *this; }
  C3Vector& operator+=(float v) { x += v; y += v; z += v; return *this; }
  C3Vector& operator-=(float v) { x -= v; y -= v; z -= v; return *this; }
  C3Vector& operator*=(float v) { x *= v; y *= v; z *= v; return *this; }
  C3Vector& operator/=(float v) { x /= v; y /= v; z /= v; return *this; }
  C3Vector operator+(const C3Vector& o) const { C3Vector r(*this); return r += o; }
  C3Vector operator-(const C3Vector& o) const { C3Vector r(*this); return r -= o; }
  C3Vector operator*(const C3Vector& o) const { C3Vector r(*this); return r *= o; }
  C3Vector operator/(const C3Vector& o) const { C3Vector r(*this); return r /= o; }
  C3Vector operator-() const { return C3Vector(-x, -y, -z); }

  bool operator==(const C3Vector& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const C3Vector& o) const { return !(*this == o); }
  bool operator<(const C3Vector& o) const { return x < o.x && y < o.y && z < o.z; }
  bool operator>(const C3Vector& o) const { return x > o.x && y > o.y && z > o.z; }
  bool operator<=(const C3Vector& o) const { return x <= o.x && y <= o.y && z <= o.z; }
  bool operator>=(const C3Vector& o) const { return x >= o.x && y >= o.y && z >= o.z; }

  // Works componentwise; a not-a-number in o loses each comparison, so the vector's own component
  // stays.
  void Minimize(const C3Vector& o) { x = o.x <= x ? o.x : x; y = o.y <= y ? o.y : y; z = o.z <= z ? o.z : z; }
  void Maximize(const C3Vector& o) { x = o.x >= x ? o.x : x; y = o.y >= y ? o.y : y; z = o.z >= z ? o.z : z; }

  float SquaredMag() const { return x * x + y * y + z * z; }
  float Mag() const;
  float SumC() const { return x + y + z; }
  static float Dot(const C3Vector& a, const C3Vector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  void Normalize();
  void Scale(float s);
  // Each component has its own factor, so t = (0.5, 0.5, 0.5) gives the midpoint of a and b.
  static C3Vector Lerp(const C3Vector& t, const C3Vector& a, const C3Vector& b) {
    return C3Vector(a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y, a.z + (b.z - a.z) * t.z);
  }
  // Right-handed: Cross((1, 0, 0), (0, 1, 0)) gives (0, 0, 1).
  static C3Vector Cross(const C3Vector& a, const C3Vector& b) {
    return C3Vector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
  }
  // v without its component along the unit normal n.
  static C3Vector ProjectionOnPlane(const C3Vector& v, const C3Vector& n) {
    // The dot product is splatted into a vector so that the componentwise product scales n by it.
    // With v = (1, 2, 3) and n = (0, 0, 1) the result is (1, 2, 0).
    return v - n * C3Vector(Dot(v, n));
  }
  // The point nearest to p on the plane through o with unit normal n.
  static C3Vector NearestOnPlane(const C3Vector& p, const C3Vector& o, const C3Vector& n) {
    // Works relative to o and adds it back: p = (1, 2, 5), o = (0, 0, 1) and n = (0, 0, 1) give
    // rel = (1, 2, 4), its projection (1, 2, 0), and the point (1, 2, 1).
    C3Vector rel = p - o;
    return rel - n * C3Vector(Dot(rel, n)) + o;
  }
};

// A homogeneous vector: w is 1 when built from a 2- or 3-vector.
class QELCORVIX_API C4Vector {
public:
  float x, y, z, w;

  C4Vector(float v = 0) : x(v), y(v), z(v), w(v) {}
  C4Vector(float ax, float ay, float az, float aw) : x(ax), y(ay), z(az), w(aw) {}
  // A 2-vector becomes the point (x, y, 0, 1).
  C4Vector(const C2Vector& v) : x(v.x), y(v.y), z(0), w(1) {}
  C4Vector(const C3Vector& v) : x(v.x), y(v.y), z(v.z), w(1) {}
  C4Vector(const C4iVector& v) : x((float)v.x), y((float)v.y), z((float)v.z), w((float)v.w) {}
  C4Vector(const C4Vector&) = default;
  C4Vector& operator=(const C4Vector&) = default;
  ~C4Vector() = default;

  void Get(float& ax, float& ay, float& az, float& aw) const { ax = x; ay = y; az = z; aw = w; }
  void Set(float ax, float ay, float az, float aw) { x = ax; y = ay; z = az; w = aw; }
  float* Access() { return &x; }
  const float* Access() const { return &x; }
  operator C2Vector() const { return C2Vector(x, y); }
  // Drops w without dividing by it, so homogeneous coordinates whose w is not 1 are not brought
  // back to a point.
  operator C3Vector() const { return C3Vector(x, y, z); }

  C4Vector& operator+=(const C4Vector& o) { x += o.x; y += o.y; z += o.z; w += o.w; return *this; }
  C4Vector& operator-=(const C4Vector& o) { x -= o.x; y -= o.y; z -= o.z; w -= o.w; return *this; }
  C4Vector& operator*=(const C4Vector& o) { x *= o.x; y *= o.y; z *= o.z; w *= o.w; return *this; }
  C4Vector& operator/=(const C4Vector& o) { x /= o.x; y /= o.y; z /= o.z; w /= o.w; return *this; }
  C4Vector& operator+=(float v) { x += v; y += v; z += v; w += v; return *this; }
  C4Vector& operator-=(float v) { x -= v; y -= v; z -= v; w -= v; return *this; }
  C4Vector& operator*=(float v) { x *= v; y *= v; z *= v; w *= v; return *this; }
  C4Vector& operator/=(float v) { x /= v; y /= v; z /= v; w /= v; return *this; }
  C4Vector operator+(const C4Vector& o) const { C4Vector r(*this); return r += o; }
  C4Vector operator-(const C4Vector& o) const { C4Vector r(*this); return r -= o; }
  C4Vector operator*(const C4Vector& o) const { C4Vector r(*this); return r *= o; }
  C4Vector operator/(const C4Vector& o) const { C4Vector r(*this); return r /= o; }
  C4Vector operator-() const { return C4Vector(-x, -y, -z, -w); }

  bool operator==(const C4Vector& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
  bool operator!=(const C4Vector& o) const { return !(*this == o); }
  // As for the smaller vectors, every component, w included, must pass.
  bool operator<(const C4Vector& o) const { return x < o.x && y < o.y && z < o.z && w < o.w; }
  bool operator>(const C4Vector& o) const { return x > o.x && y > o.y && z > o.z && w > o.w; }
  bool operator<=(const C4Vector& o) const { return x <= o.x && y <= o.y && z <= o.z && w <= o.w; }
  bool operator>=(const C4Vector& o) const { return x >= o.x && y >= o.y && z >= o.z && w >= o.w; }

  void Minimize(const C4Vector& o) {
    x = o.x <= x ? o.x : x; y = o.y <= y ? o.y : y; z = o.z <= z ? o.z : z; w = o.w <= w ? o.w : w;
  }
  void Maximize(const C4Vector& o) {
    x = o.x >= x ? o.x : x; y = o.y >= y ? o.y : y; z = o.z >= z ? o.z : z; w = o.w >= w ? o.w : w;
  }

  // w counts in the length, so the point built from (3, 4, 0) has a squared magnitude of 26, not
  // 25, and Normalize scales w too.
  float SquaredMag() const { return x * x + y * y + z * z + w * w; }
  float Mag() const;
  float SumC() const { return x + y + z + w; }
  static float Dot(const C4Vector& a, const C4Vector& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  void Normalize();
  void Scale(float s);
  // Interpolates w like the other components, so mixing two points with w = 1 keeps w = 1.
  static C4Vector Lerp(const C4Vector& t, const C4Vector& a, const C4Vector& b) {
    return C4Vector(a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y, a.z + (b.z - a.z) * t.z,
                    a.w + (b.w - a.w) * t.w);
  }
};

// The double 3-vector of the ray helpers; its arithmetic lives there.
class QELCORVIX_API C3lVector {
public:
  // Double-precision fields with no arithmetic of their own in this class.
  double x, y, z;

  C3lVector() {}  // fields left unset: callers set them before reading
  C3lVector(const C3lVector&) = default;
  C3lVector& operator=(const C3lVector&) = default;
  ~C3lVector() = default;

  void Get(double& ax, double& ay, double& az) const { ax = x; ay = y; az = z; }
  void Set(double ax, double ay, double az) { x = ax; y = ay; z = az; }
};

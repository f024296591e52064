// Small numeric helpers: divisions, statistics, splits, curve shaping and rays.
#include "core/geometry/NumericHelpers.h"

#include <cmath>

#include "core/geometry/FloatVector.h"
#include "core/geometry/MathTables.h"

namespace {

// One compare-exchange of a sorting network: afterwards a <= b.
inline void SortPair(long& a, long& b) {
  if (a > b) {
    long t = a;
    a = b;
    b = t;
  }
}

// The exponent factor of bias and gain: log b / log 1/2 as log2(b) times this.
const double kInvLog2Half = -0.9999999999999997;

double Dot(const C3lVector& a, const C3lVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

// div5_: t = 3x; t += t >> 4; t += t >> 8; result ((t >> 16) + t + round) >> 4, where the
// signed form shifts arithmetically and rounds up.
unsigned long CNumericHelpers::div5_(unsigned long x) {
  unsigned long t = 3 * x;
  t += t >> 4;
  t += t >> 8;
  return ((t >> 16) + t + 2) >> 4;
}

long CNumericHelpers::div5_(long x) {
  long t = wrap32::Mul(x, 3);
  t = wrap32::Add(t, t >> 4);
  t = wrap32::Add(t, t >> 8);
  return wrap32::Add(wrap32::Add(t >> 16, t), 15) >> 4;
}

unsigned long CNumericHelpers::div9_(unsigned long x) {
  unsigned long t = 7 * x;
  t += t >> 6;
  t += t >> 12;
  return ((t >> 24) + t + 2) >> 6;
}

long CNumericHelpers::div9_(long x) {
  long t = wrap32::Mul(x, 7);
  t = wrap32::Add(t, t >> 6);
  t = wrap32::Add(t, t >> 12);
  return wrap32::Add(wrap32::Add(t >> 24, t), 62) >> 6;
}

long CNumericHelpers::min_(long a, long b, long c) {
  long m = a < b ? a : b;
  return m < c ? m : c;
}

long CNumericHelpers::min_(long a, long b, long c, long d, long e) { return min_(min_(a, b, c), d, e); }

long CNumericHelpers::min_(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
  return min_(min_(a, b, c), min_(d, e, f), min_(g, h, i));
}

long CNumericHelpers::max_(long a, long b, long c) {
  long m = a > b ? a : b;
  return m > c ? m : c;
}

long CNumericHelpers::max_(long a, long b, long c, long d, long e) { return max_(max_(a, b, c), d, e); }

long CNumericHelpers::max_(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
  return max_(max_(a, b, c), max_(d, e, f), max_(g, h, i));
}

long CNumericHelpers::med_(long a, long b, long c) {
  SortPair(a, b);  // now a <= b
  if (c < a) return a;
  return c > b ? b : c;
}

// A seven-exchange network that leaves the median of five in the middle.
long CNumericHelpers::med_(long a, long b, long c, long d, long e) {
  SortPair(a, b);
  SortPair(d, e);
  SortPair(a, d);
  SortPair(b, e);
  SortPair(b, c);
  SortPair(c, d);
  SortPair(b, c);
  return c;
}

// A nineteen-exchange network that leaves the median of nine in p[4].
long CNumericHelpers::med_(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
  long p[9] = {a, b, c, d, e, f, g, h, i};
  SortPair(p[1], p[2]); SortPair(p[4], p[5]); SortPair(p[7], p[8]);
  SortPair(p[0], p[1]); SortPair(p[3], p[4]); SortPair(p[6], p[7]);
  SortPair(p[1], p[2]); SortPair(p[4], p[5]); SortPair(p[7], p[8]);
  SortPair(p[0], p[3]); SortPair(p[5], p[8]); SortPair(p[4], p[7]);
  SortPair(p[3], p[6]); SortPair(p[1], p[4]); SortPair(p[2], p[5]);
  SortPair(p[4], p[7]); SortPair(p[4], p[2]); SortPair(p[6], p[4]);
  SortPair(p[4], p[2]);
  return p[4];
}

long CNumericHelpers::mean_(long a, long b, long c) { return div3_(wrap32::Add(wrap32::Add(a, b), c)); }

long CNumericHelpers::mean_(long a, long b, long c, long d, long e) {
  return div5_(wrap32::Add(wrap32::Add(wrap32::Add(a, b), wrap32::Add(c, d)), e));
}

long CNumericHelpers::mean_(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
  long sum = wrap32::Add(wrap32::Add(wrap32::Add(a, b), wrap32::Add(c, d)),
                         wrap32::Add(wrap32::Add(e, f), wrap32::Add(g, h)));
  return div9_(wrap32::Add(sum, i));
}

float CNumericHelpers::fmod_(float x, float y) { return (float)std::fmod((double)x, (double)y); }

double CNumericHelpers::fmod_(double x, double y) { return std::fmod(x, y); }

void CNumericHelpers::normalize_(float& x, float& y) {
  float k = CMath::sqrtinv_(x * x + y * y);
  x *= k;
  y *= k;
}

void CNumericHelpers::normalize_(double& x, double& y) {
  double k = CMath::sqrtinv_(x * x + y * y);
  x *= k;
  y *= k;
}

void CNumericHelpers::normalize_(float& x, float& y, float& z) {
  float k = CMath::sqrtinv_(x * x + y * y + z * z);
  x *= k;
  y *= k;
  z *= k;
}

void CNumericHelpers::normalize_(double& x, double& y, double& z) {
  double k = CMath::sqrtinv_(x * x + y * y + z * z);
  x *= k;
  y *= k;
  z *= k;
}

void CNumericHelpers::split1_(double x, double& f, long& i) {
  long whole = TruncToLong(x);
  const long kLongMin = -2147483647L - 1;
  if (x < 0 && whole != kLongMin) whole -= 1;
  i = whole;
  f = x - whole;
}

void CNumericHelpers::split1_(double x, float& f, long& i) {
  double fraction;
  split1_(x, fraction, i);
  f = (float)fraction;
}

float CNumericHelpers::smoothstep_(float x, float a, float b) {
  if (x < a) return 0.0f;
  if (x >= b) return 1.0f;
  float t = (x - a) / (b - a);
  return t * t * (3.0f - 2.0f * t);
}

double CNumericHelpers::gamma_(double x, double g) { return std::pow(x, 1.0 / g); }

double CNumericHelpers::bias_(double x, double b) { return std::pow(x, CMath::log2_(b) * kInvLog2Half); }

double CNumericHelpers::gain_(double x, double g) {
  double e = CMath::log2_(1.0 - g) * kInvLog2Half;
  if (x < 0.5) return 0.5 * std::pow(2.0 * x, e);
  return 1.0 - 0.5 * std::pow(2.0 - 2.0 * x, e);
}

double CNumericHelpers::sinc_(double x, double w) {
  double p = CMath::pi_ * x * w;
  return p == 0.0 ? 1.0 : CMath::sin_(p) / p;
}

double CNumericHelpers::sinc_(double x) { return sinc_(x, 1.0); }

float CNumericHelpers::sinc_(float x, float w) {
  float p = CMath::pir_ * x * w;
  return p == 0.0f ? 1.0f : CMath::sin_(p) / p;
}

float CNumericHelpers::sinc_(float x) { return sinc_(x, 1.0f); }

void CNumericHelpers::reflectray_(const C3lVector* d, const C3lVector* n, C3lVector* out) {
  double k = 2.0 * Dot(*d, *n);
  C3lVector r;
  r.Set(d->x - k * n->x, d->y - k * n->y, d->z - k * n->z);
  *out = r;
}

// With c the cosine of incidence and eta = n2 / n1, g = sqrt(eta^2 + c^2 - 1) is eta times the
// cosine of refraction; g^2 <= 0 means total internal reflection. The refracted direction is
// (d + (c - g) n) / eta, which is Snell's law in the same convention as the Fresnel term.
double CNumericHelpers::refractray_(const C3lVector* d, const C3lVector* n, double eta, C3lVector* reflected,
                                    C3lVector* refracted) {
  double c = -Dot(*d, *n);
  C3lVector r;
  r.Set(d->x + 2.0 * c * n->x, d->y + 2.0 * c * n->y, d->z + 2.0 * c * n->z);

  double g2 = c * c + eta * eta - 1.0;
  if (g2 <= 0.0) {
    *reflected = r;
    return 1.0;
  }
  double g = std::sqrt(g2);
  C3lVector t;
  t.Set((d->x + (c - g) * n->x) / eta, (d->y + (c - g) * n->y) / eta, (d->z + (c - g) * n->z) / eta);
  *reflected = r;
  *refracted = t;

  double sum = g + c;
  double diff = g - c;
  double ratio = (c * sum - 1.0) / (c * diff + 1.0);
  return (diff * diff) / (2.0 * sum * sum) * (1.0 + ratio * ratio);
}

unsigned char CNumericHelpers::xsectunitsphere_(double px, double py, double pz, double dx, double dy, double dz,
                                                double r2) {
  double s = px * px + py * py + pz * pz;
  if (s < r2) return 1;  // the start lies inside
  double pd = px * dx + py * dy + pz * dz;
  if (pd > 0) return 0;  // the ray points away from the centre
  // The squared distance of the closest approach.
  return s - pd * pd < r2 ? 1 : 0;
}

unsigned char CNumericHelpers::solvequad_(double a, double b, double c, double& r1, double& r2) {
  if (a == 0.0) {
    // Linear equation: its one root, or none when b is 0 too.
    if (b == 0.0) return 0;
    r1 = r2 = -c / b;
    return 1;
  }
  double discriminant = b * b - 4.0 * a * c;
  if (!(discriminant > 0.0)) return 0;  // a double root counts as none
  double s = std::sqrt(discriminant);
  // The stable form: q never subtracts nearly equal numbers.
  double q = b <= 0.0 ? -0.5 * (b - s) : -0.5 * (b + s);
  double qa = q * a;
  double x1 = q * (q / qa);
  double x2 = c * a / qa;
  r1 = x1 < x2 ? x1 : x2;
  r2 = x1 < x2 ? x2 : x1;
  return 1;
}

#pragma once
// Small static numeric helpers of the math toolbox: bit rotations and leading-zero counts,
// division by 3, 5 and 9 without a divide, statistics of 3, 5 and 9 longs (the neighbourhood
// sizes of image filters), clamps, integer/fraction splits, the curve-shaping functions of
// procedural texturing and the ray helpers of a small ray tracer.
// CMath derives from this class, so every helper is also reachable as CMath::name.
// Pure functions: none keeps state.
#include "core/geometry/IntRange.h"
#include "core/qelcorvix_export.h"

class C3lVector;

class QELCORVIX_API CNumericHelpers {
public:
  // Rotations of 32-bit words; n is taken modulo 32.
  static unsigned long rotl_(unsigned long x, unsigned long n) {
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
  }
  static unsigned long rotr_(unsigned long x, unsigned long n) { return rotl_(x, 32 - (n & 31)); }
  static unsigned long rotl1_(unsigned long x) { return rotl_(x, 1); }
  static unsigned long rotl2_(unsigned long x) { return rotl_(x, 2); }
  static unsigned long rotl3_(unsigned long x) { return rotl_(x, 3); }
  static unsigned long rotl4_(unsigned long x) { return rotl_(x, 4); }
  static unsigned long rotl5_(unsigned long x) { return rotl_(x, 5); }
  static unsigned long rotl6_(unsigned long x) { return rotl_(x, 6); }
  static unsigned long rotl7_(unsigned long x) { return rotl_(x, 7); }
  static unsigned long rotl8_(unsigned long x) { return rotl_(x, 8); }
  static unsigned long rotl9_(unsigned long x) { return rotl_(x, 9); }
  static unsigned long rotl10_(unsigned long x) { return rotl_(x, 10); }
  static unsigned long rotl11_(unsigned long x) { return rotl_(x, 11); }
  static unsigned long rotl12_(unsigned long x) { return rotl_(x, 12); }
  static unsigned long rotl13_(unsigned long x) { return rotl_(x, 13); }
  static unsigned long rotl14_(unsigned long x) { return rotl_(x, 14); }
  static unsigned long rotl15_(unsigned long x) { return rotl_(x, 15); }
  static unsigned long rotl16_(unsigned long x) { return rotl_(x, 16); }
  static unsigned long rotr1_(unsigned long x) { return rotr_(x, 1); }
  static unsigned long rotr2_(unsigned long x) { return rotr_(x, 2); }
  static unsigned long rotr3_(unsigned long x) { return rotr_(x, 3); }
  static unsigned long rotr4_(unsigned long x) { return rotr_(x, 4); }
  static unsigned long rotr5_(unsigned long x) { return rotr_(x, 5); }
  static unsigned long rotr6_(unsigned long x) { return rotr_(x, 6); }
  static unsigned long rotr7_(unsigned long x) { return rotr_(x, 7); }
  static unsigned long rotr8_(unsigned long x) { return rotr_(x, 8); }
  static unsigned long rotr9_(unsigned long x) { return rotr_(x, 9); }
  static unsigned long rotr10_(unsigned long x) { return rotr_(x, 10); }
  static unsigned long rotr11_(unsigned long x) { return rotr_(x, 11); }
  static unsigned long rotr12_(unsigned long x) { return rotr_(x, 12); }
  static unsigned long rotr13_(unsigned long x) { return rotr_(x, 13); }
  static unsigned long rotr14_(unsigned long x) { return rotr_(x, 14); }
  static unsigned long rotr15_(unsigned long x) { return rotr_(x, 15); }
  // A half-turn rotation is the same either way.
  static unsigned long rotr16_(unsigned long x) { return rotl16_(x); }

  // Number of leading zero bits; 32 for 0.
  static unsigned long cntlzw_(unsigned long x) { return x ? (unsigned long)__builtin_clz(x) : 32; }
  // Upper 32 bits of the signed / unsigned 64-bit product.
  static long mulhw_(long a, long b) { return (long)(((long long)a * b) >> 32); }
  static unsigned long mulhwu_(unsigned long a, unsigned long b) {
    return (unsigned long)(((unsigned long long)a * b) >> 32);
  }

  // Division by multiplication and shifts. Unsigned forms give the floor (div3_ for every x,
  // div5_ and div9_ below 2^22). The signed div3_ gives floor(x/3) for x >= 0 and
  // floor((x - 1)/3) below; the signed div5_ and div9_ give the ceiling for |x| below 2^22.
  static unsigned long div3_(unsigned long x) {
    return (unsigned long)(((unsigned long long)x * 0xAAAAAAABULL) >> 32) >> 1;
  }
  static long div3_(long x) { return (long)(((long long)x * 0x55555556LL) >> 32); }
  static unsigned long div5_(unsigned long x);
  static long div5_(long x);
  static unsigned long div9_(unsigned long x);
  static long div9_(long x);

  // Statistics of small neighbourhoods (signed).
  static long min_(long a, long b, long c);
  static long min_(long a, long b, long c, long d, long e);
  static long min_(long a, long b, long c, long d, long e, long f, long g, long h, long i);
  static long max_(long a, long b, long c);
  static long max_(long a, long b, long c, long d, long e);
  static long max_(long a, long b, long c, long d, long e, long f, long g, long h, long i);
  static long med_(long a, long b, long c);
  static long med_(long a, long b, long c, long d, long e);
  static long med_(long a, long b, long c, long d, long e, long f, long g, long h, long i);
  static long span_(long a, long b, long c) { return wrap32::Sub(max_(a, b, c), min_(a, b, c)); }
  static long span_(long a, long b, long c, long d, long e) {
    return wrap32::Sub(max_(a, b, c, d, e), min_(a, b, c, d, e));
  }
  static long span_(long a, long b, long c, long d, long e, long f, long g, long h, long i) {
    return wrap32::Sub(max_(a, b, c, d, e, f, g, h, i), min_(a, b, c, d, e, f, g, h, i));
  }
  // The sums wrap at 32 bits; the divisions are those of div3_, div5_ and div9_ (signed).
  static long mean_(long a, long b, long c);
  static long mean_(long a, long b, long c, long d, long e);
  static long mean_(long a, long b, long c, long d, long e, long f, long g, long h, long i);

  // Integer clamps: v to [0, hi] and v to [lo, hi]; the in-place forms treat an unsigned
  // variable as the long with the same bits.
  static long iclamp_(long v, unsigned long hi) {
    if (v < 0) return 0;
    return (unsigned long)v <= hi ? v : (long)hi;
  }
  static long iclamp_(long v, long lo, long hi) { return CiRange(lo, hi).ClampClosed(v); }
  static void iclamp_x(long& v, unsigned long hi) { v = iclamp_(v, hi); }
  static void iclamp_x(unsigned long& v, unsigned long hi) { v = (unsigned long)iclamp_((long)v, hi); }
  static void iclamp_x(long& v, long lo, long hi) { v = iclamp_(v, lo, hi); }
  static void iclamp_x(unsigned long& v, long lo, long hi) { v = (unsigned long)iclamp_((long)v, lo, hi); }

  // Float clamps: lo when v < lo, v when v <= hi, else hi.
  static float clamp_(float v, float lo, float hi) { return v < lo ? lo : (v <= hi ? v : hi); }
  static double clamp_(double v, double lo, double hi) { return v < lo ? lo : (v <= hi ? v : hi); }
  static void clamp_x(float& v, float lo, float hi) { v = clamp_(v, lo, hi); }
  static void clamp_x(double& v, double lo, double hi) { v = clamp_(v, lo, hi); }

  // Magnitude and negative magnitude by comparison; a zero comes back with its sign flipped.
  static float fabs_(float x) { return x <= -x ? -x : x; }
  static double fabs_(double x) { return x <= -x ? -x : x; }
  static float fnabs_(float x) { return x < 0 ? x : -x; }
  static double fnabs_(double x) { return x < 0 ? x : -x; }
  // The run-time library's floating remainder, in double precision.
  static float fmod_(float x, float y);
  static double fmod_(double x, double y);
  // Scales the components to unit length.
  static void normalize_(float& x, float& y);
  static void normalize_(double& x, double& y);
  static void normalize_(float& x, float& y, float& z);
  static void normalize_(double& x, double& y, double& z);

  // i = x truncated toward zero, minus 1 when x is negative; f = x - i. A negative whole number
  // gives f = 1 (-2.0 splits into -3 and 1). Values beyond the long range clamp i to its ends.
  static void split1_(double x, double& f, long& i);
  static void split1_(double x, float& f, long& i);
  static void split2_(double x, double y, double& fx, double& fy, long& ix, long& iy) {
    split1_(x, fx, ix);
    split1_(y, fy, iy);
  }
  static void split2_(double x, double y, float& fx, float& fy, long& ix, long& iy) {
    split1_(x, fx, ix);
    split1_(y, fy, iy);
  }

  // Curve shaping.
  static float step_(float x, float edge, float below, float above) { return x >= edge ? above : below; }
  // hi - lo on [a, b), 0 outside.
  static float pulse_(float x, float a, float b, float lo, float hi) {
    return (x >= a ? hi : lo) - (x >= b ? hi : lo);
  }
  // (x - a) / (b - a) clamped to [lo, hi].
  static float bstep_(float x, float a, float b, float lo, float hi) { return clamp_((x - a) / (b - a), lo, hi); }
  static float smoothstep_(float x, float a, float b);
  static double gamma_(double x, double g);
  static double bias_(double x, double b);
  static double gain_(double x, double g);
  // sin(pi x w) / (pi x w); 1 at 0, the limit of the quotient. The float forms round the
  // product to float and take the table sine.
  static double sinc_(double x, double w);
  static double sinc_(double x);
  static float sinc_(float x, float w);
  static float sinc_(float x);

  // Rays; d is a direction of unit length, n a unit normal.
  static void reflectray_(const C3lVector* d, const C3lVector* n, C3lVector* out);
  // eta is the relative index of refraction: the index of the medium entered over that of the
  // medium left. Always writes reflected; writes refracted unless the ray is totally
  // reflected. Returns the Fresnel reflectance of unpolarised light (1 on total reflection).
  static double refractray_(const C3lVector* d, const C3lVector* n, double eta, C3lVector* reflected,
                            C3lVector* refracted);
  // 1 when the ray from p along d meets the sphere about the origin with squared radius r2.
  static unsigned char xsectunitsphere_(double px, double py, double pz, double dx, double dy, double dz, double r2);
  // The sphere through the corners of the cube from -1 to 1: a conservative cube test.
  static unsigned char xsectunitcube_(double px, double py, double pz, double dx, double dy, double dz) {
    return xsectunitsphere_(px, py, pz, dx, dy, dz, 3.0);
  }
  // 1 and the roots r1 <= r2 of a x^2 + b x + c when there are two distinct real roots; for
  // a = 0 and b != 0 the one root of the linear equation in both. 0 otherwise, r1 and r2 kept.
  static unsigned char solvequad_(double a, double b, double c, double& r1, double& r2);
};

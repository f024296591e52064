#pragma once
// CMath: the numeric toolbox of the core library. Static members only: circle constants, lookup
// tables filled once by Initialize, and fast approximations (table sine and cosine, table-and-
// polynomial base-2 logarithm and exponential, integer and Newton roots, reciprocal arrays and
// polynomial shapes with caller-supplied coefficients).
//
// Also the exported real constants REAL_* (float) and LREAL_* (double).
#include <cmath>
#include <cstdint>

#include "core/geometry/FourierSpline.h"
#include "core/geometry/NumericHelpers.h"
#include "core/qelcorvix_export.h"

// Float constants.
QELCORVIX_API extern const float REAL_ROUNDS;
QELCORVIX_API extern const float REAL_RADIX;
QELCORVIX_API extern const float REAL_MANT_DIG;
QELCORVIX_API extern const float REAL_DIG;
QELCORVIX_API extern const float REAL_MIN_EXP;
QELCORVIX_API extern const float REAL_MIN_10_EXP;
QELCORVIX_API extern const float REAL_MAX_EXP;
QELCORVIX_API extern const float REAL_MAX_10_EXP;
QELCORVIX_API extern const float REAL_MAX;
QELCORVIX_API extern const float REAL_EPSILON;
QELCORVIX_API extern const float REAL_EPSILON2;
QELCORVIX_API extern const float REAL_MIN;
QELCORVIX_API extern const float REAL_INF;
QELCORVIX_API extern const float REAL_MINF;

// Double constants.
QELCORVIX_API extern const double LREAL_ROUNDS;
QELCORVIX_API extern const double LREAL_RADIX;
QELCORVIX_API extern const double LREAL_MANT_DIG;
QELCORVIX_API extern const double LREAL_DIG;
QELCORVIX_API extern const double LREAL_MIN_EXP;
QELCORVIX_API extern const double LREAL_MIN_10_EXP;
QELCORVIX_API extern const double LREAL_MAX_EXP;
QELCORVIX_API extern const double LREAL_MAX_10_EXP;
QELCORVIX_API extern const double LREAL_MAX;
QELCORVIX_API extern const double LREAL_EPSILON;
QELCORVIX_API extern const double LREAL_EPSILON2;
QELCORVIX_API extern const double LREAL_MIN;
QELCORVIX_API extern const double LREAL_INF;
QELCORVIX_API extern const double LREAL_MINF;

class QELCORVIX_API CMath : public CNumericHelpers, public CFourierSpline {
 public:
  CMath() {}
  CMath(const CMath&) {}

  static const double pi_;
  static const float pir_;
  static const double _2pi_;
  static const float _2pir_;

  // Fills the sine tables; called once by the application object. Answers 1.
  static unsigned char Initialize();

  // Trigonometry (radians). The float forms use the single-precision table, the double sincos_
  // and tan_ the two-level table; sin_ and cos_ of double are the processor's.
  static float sin_(float x);
  static float cos_(float x);
  static float tan_(float x);
  static void sincos_(float x, float& s, float& c);
  static double sin_(double x);
  static double cos_(double x);
  static double tan_(double x);
  static void sincos_(double x, double& s, double& c);
  static float asin_(float x);
  static double asin_(double x);
  static float acos_(float x);
  static double acos_(double x);
  static float atan_(float x);
  static double atan_(double x);
  static float atan2_(float y, float x);
  static double atan2_(double y, double x);

  // Logarithms and exponentials.
  static double log2_(double x);
  static float log2_(float x);
  static double exp2_(double x);
  static float exp2_(float x);
  static double log_(double x);
  static float log_(float x);
  static double log10_(double x);
  static float log10_(float x);
  static double exp_(double x);
  static float exp_(float x);
  static double pow_(double x, double y);
  static float pow_(float x, float y);
  static double gammai_(double x, double g);
  static double cbrt_(double x);
  static float cbrt_(float x);

  // Roots.
  static float sqrt_(float x) { return std::sqrt(x); }
  static double sqrt_(double x) { return std::sqrt(x); }
  static float sqrtinv_(float x) { return 1.0f / std::sqrt(x); }
  static double sqrtinv_(double x) { return 1.0 / std::sqrt(x); }
  static float sqrt_(float a, float b);     // a / sqrt(a*b), by Newton iteration
  static double sqrt_(double a, double b);  // a / sqrt(a*b), by Newton iteration
  static unsigned long isqrt_(unsigned long v, unsigned char remember);
  static float hypot_(float x, float y);
  static double hypot_(double x, double y);
  static float hypot_(float x, float y, float z);
  static double hypot_(double x, double y, double z);
  static float hypotinv_(float x, float y);
  static double hypotinv_(double x, double y);
  static float hypotinv_(float x, float y, float z);
  static double hypotinv_(double x, double y, double z);
  static void invertarray_(double* a, unsigned long n);
  static void sqrtarray_(double* a, unsigned long n);
  static void sqrtinvarray_(double* a, unsigned long n);

  // Bit-trick first estimates of 1/sqrt(x) and 1/x with the caller's magic constant k.
  static float frsqrte_(float x, unsigned long k);
  static double frsqrte_(double x, unsigned long k);
  static float fres_(float x, unsigned long k);
  static double fres_(double x, unsigned long k);
  static float frsqrte_(float* p, unsigned long k);
  static double frsqrte_(double* p, unsigned long k);
  static float fres_(float* p, unsigned long k);
  static double fres_(double* p, unsigned long k);

  // Polynomial shapes with caller-supplied coefficients.
  static double sinoid_(double x, float c0, float c1, float c2, float c3);
  static double cosoid_(double x, float c0, float c1, float c2, float c3);
  static double atanoid_(double x, double c0, double c1, double c2, double c3, double c4, float t);
  static double logoid2_(double x, double c0, double c1, double c2, double c3);
  static double logoid_(double x, double c0, double c1, double c2, double c3, double s);
  static double logoid10_(double x, double c0, double c1, double c2, double c3, double s);

 protected:
  struct SSinRecord {
    float value;
    float slope;
  };
  struct SSinCosStep {
    double cosine;
    double sine;
    double cosineSlope;
    double sineSlope;
  };

  static SSinRecord fsintab_[256];
  static double dsintab_[256];
  static SSinCosStep sincosstep_[64];
  static const double exp2tab_[64];
  static const double log2rcptab_[64];
  static const double log2tab_[64];
  // Last root r and the bounds (r-1)^2, r^2, (r+1)^2, (r+2)^2, kept in 64 bits so that the bounds
  // above 2^32 do not wrap.
  static uint64_t isqrtmemo_[5];

 private:
  static unsigned long IsqrtExact_(unsigned long v);
  static void RememberIsqrt_(unsigned long r);
};

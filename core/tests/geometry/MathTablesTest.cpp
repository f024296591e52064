// CMath: table functions against the C library within their accuracy, the edges of the
// logarithm, exponential and roots, and the real constants.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/geometry/MathTables.h"

namespace {

// Compares CMath's table and bit-trick functions with the C library and with exact results.
// SetUpTestSuite runs CMath::Initialize once before the suite's first test, and the last test
// checks that a second Initialize returns 1 and leaves results unchanged. Angles supplies an even
// sweep over plus and minus a limit, plus tiny angles of both signs. Tolerances are set per
// function: float reduction of large angles, the edges of log2 and exp2, exact and memory integer
// roots, and the array forms.
class MathTablesTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CMath::Initialize(); }
};

// A spread of angles: dense near 0 and across whole turns, both signs.
std::vector<double> Angles(double limit, int count) {
  std::vector<double> angles;
  // count + 1 evenly spaced angles from -limit to +limit inclusive; limit 2 pi with count 20000
  // steps by 2 pi / 10000.
  for (int k = 0; k <= count; ++k) angles.push_back(-limit + 2.0 * limit * k / count);
  // Tiny angles, where sin x is about x, check the table near zero.
  for (double tiny : {1e-9, 3e-7, 1e-5, 0.001}) {
    angles.push_back(tiny);
    angles.push_back(-tiny);
  }
  return angles;
}

TEST_F(MathTablesTest, RealConstants) {
  // The doubled epsilons are 2 * FLT_EPSILON = 2^-22 and 2 * DBL_EPSILON = 2^-51.
  EXPECT_EQ(REAL_EPSILON2, 2.3841858e-7f);
  EXPECT_EQ(LREAL_EPSILON2, 4.440892098500626e-16);
  EXPECT_EQ(REAL_EPSILON, FLT_EPSILON);
  EXPECT_EQ(LREAL_EPSILON, DBL_EPSILON);
  EXPECT_EQ(REAL_MAX, FLT_MAX);
  EXPECT_EQ(LREAL_MAX, DBL_MAX);
  EXPECT_EQ(REAL_MIN, FLT_MIN);
  EXPECT_EQ(LREAL_MIN, DBL_MIN);
  EXPECT_EQ(REAL_MANT_DIG, 24.0f);
  // Equals DBL_MIN_EXP.
  EXPECT_EQ(LREAL_MIN_EXP, -1021.0);
  EXPECT_TRUE(std::isinf(REAL_INF) && REAL_INF > 0);
  EXPECT_TRUE(std::isinf(REAL_MINF) && REAL_MINF < 0);
  EXPECT_TRUE(std::isinf(LREAL_INF) && LREAL_INF > 0);
  EXPECT_TRUE(std::isinf(LREAL_MINF) && LREAL_MINF < 0);
  // The float constants are the double ones rounded to float.
  EXPECT_EQ(CMath::pir_, static_cast<float>(CMath::pi_));
  EXPECT_EQ(CMath::_2pir_, static_cast<float>(CMath::_2pi_));
}

// Within a turn either way the float reduction itself is exact enough to compare with the
// library directly.
TEST_F(MathTablesTest, FloatTableTrigonometryWithinAMillionth) {
  const double tolerance = 1.5e-6;
  for (double angle : Angles(CMath::_2pi_, 20000)) {
    const float x = static_cast<float>(angle);
    SCOPED_TRACE(x);
    EXPECT_NEAR(CMath::sin_(x), std::sin(static_cast<double>(x)), tolerance);
    EXPECT_NEAR(CMath::cos_(x), std::cos(static_cast<double>(x)), tolerance);
    float s, c;
    CMath::sincos_(x, s, c);
    // sincos_ must give a sine identical to sin_, while its cosine is only held to the tolerance.
    EXPECT_EQ(s, CMath::sin_(x));
    EXPECT_NEAR(c, std::cos(static_cast<double>(x)), tolerance);
    // tan is checked only where |cos| > 0.1, because near odd multiples of pi / 2 it grows large
    // and magnifies any angle error.
    if (std::fabs(std::cos(x)) > 0.1) {
      EXPECT_NEAR(CMath::tan_(x), std::tan(static_cast<double>(x)), 1e-4);
    }
  }
}

// Far from 0 the angle is reduced in float turns; the table is still accurate for the angle it
// was given (x / 2pi rounded to float).
TEST_F(MathTablesTest, FloatTableTrigonometryOfLargeAngles) {
  for (double angle : Angles(5000.0, 4001)) {
    const float x = static_cast<float>(angle);
    // turns repeats the float multiply by 1 / (2 pi), and seen turns it back into radians in
    // double.
    const float turns = x * 0.15915494f;
    const double seen = 2.0 * 3.141592653589793 * static_cast<double>(turns);
    SCOPED_TRACE(x);
    EXPECT_NEAR(CMath::sin_(x), std::sin(seen), 2e-6);
    EXPECT_NEAR(CMath::cos_(x), std::cos(seen), 2e-6);
  }
}

TEST_F(MathTablesTest, FloatTableTrigonometryEdges) {
  EXPECT_EQ(CMath::sin_(0.0f), 0.0f);
  EXPECT_EQ(CMath::cos_(0.0f), 1.0f);
  EXPECT_EQ(CMath::tan_(0.0f), 0.0f);
  EXPECT_NEAR(CMath::sin_(1.0f), std::sin(1.0), 1e-6);
  // Beyond 2^24 turns the fraction is gone: the angle counts as a whole turn.
  EXPECT_NEAR(CMath::sin_(1e8f), 4.8e-7f, 0.1e-7f);
  // A whole turn gives a cosine of exactly 1.
  EXPECT_EQ(CMath::cos_(1e8f), 1.0f);
  // Infinities, NaN and plus or minus 1e30 all give sine 0 and cosine 1.
  const float oddities[] = {INFINITY, -INFINITY, NAN, 1e30f, -1e30f};
  for (float x : oddities) {
    EXPECT_EQ(CMath::sin_(x), 0.0f) << x;
    EXPECT_EQ(CMath::cos_(x), 1.0f) << x;
    float s = -5, c = -5;
    // The -5 prefill shows that sincos_ writes both outputs even for these inputs.
    CMath::sincos_(x, s, c);
    EXPECT_EQ(s, 0.0f);
    EXPECT_EQ(c, 1.0f);
  }
}

// Near 0 the table meets the library to a few units in the last place; farther out the rounding of the
// angle in turns adds an error that grows with the angle.
TEST_F(MathTablesTest, DoubleTableSinCosWithinAFewUnitsInTheLastPlace) {
  for (double x : Angles(100.0, 50000)) {
    double s, c;
    CMath::sincos_(x, s, c);
    SCOPED_TRACE(x);
    // At x = 100 the bound is 2e-15 + 2.5e-14 = 2.7e-14.
    const double tolerance = 2e-15 + 2.5e-16 * std::fabs(x);
    EXPECT_NEAR(s, std::sin(x), tolerance);
    EXPECT_NEAR(c, std::cos(x), tolerance);
    if (std::fabs(std::cos(x)) > 0.1) {
      // The tan bound is scaled by 1 / cos^2, the slope of tan.
      EXPECT_NEAR(CMath::tan_(x), std::tan(x), 2 * tolerance / (std::cos(x) * std::cos(x)));
    }
  }
  double s, c;
  CMath::sincos_(1.0, s, c);
  EXPECT_NEAR(s, std::sin(1.0), 1e-15);
  EXPECT_NEAR(c, std::cos(1.0), 1e-15);
}

TEST_F(MathTablesTest, DoubleTableSinCosOutsideItsRange) {
  // The double form treats huge, infinite and NaN angles like the float form: sine 0, cosine 1.
  for (double x : {1e300, -1e300, static_cast<double>(INFINITY), static_cast<double>(NAN)}) {
    double s = -5, c = -5;
    CMath::sincos_(x, s, c);
    EXPECT_EQ(s, 0.0) << x;
    EXPECT_EQ(c, 1.0) << x;
  }
}

TEST_F(MathTablesTest, Log2AndExp2AgainstTheLibrary) {
  // A geometric sweep, ratio 1.37, from 1e-300 to 1e300; the error bound is relative to |log2 x|
  // with a floor of 1.
  for (double x = 1e-300; x < 1e300; x *= 1.37) {
    EXPECT_NEAR(CMath::log2_(x), std::log2(x), 4e-15 * std::fmax(1.0, std::fabs(std::log2(x)))) << x;
  }
  // In [0.5, 2), where log2 is near zero, an absolute bound of 1e-15 applies.
  for (double x = 0.5; x < 2.0; x += 0.001) EXPECT_NEAR(CMath::log2_(x), std::log2(x), 1e-15) << x;
  // x + 1023 keeps the fraction of x to half a unit of about 2.3e-13, so the relative error
  // reaches about 8e-14.
  for (double x = -1020.0; x < 1023.9; x += 0.173) {
    const double expected = std::exp2(x);
    EXPECT_NEAR(CMath::exp2_(x), expected, 1.2e-13 * expected) << x;
  }
  // Powers of two give exact results.
  EXPECT_EQ(CMath::log2_(8.0), 3.0);
  EXPECT_NEAR(CMath::log2_(8.0f), 3.0f, 1e-6f);
  EXPECT_NEAR(CMath::exp2_(3.0), 8.0, 1e-12);
}

TEST_F(MathTablesTest, Log2AndExp2Edges) {
  // Zero, 1e-308 (below DBL_MIN, so subnormal), negative numbers and NaN all give minus infinity.
  EXPECT_EQ(CMath::log2_(0.0), LREAL_MINF);
  EXPECT_EQ(CMath::log2_(1e-308), LREAL_MINF);
  EXPECT_EQ(CMath::log2_(-4.0), LREAL_MINF);
  EXPECT_EQ(CMath::log2_(static_cast<double>(NAN)), LREAL_MINF);
  // Positive infinity gives 1024, not infinity.
  EXPECT_EQ(CMath::log2_(static_cast<double>(INFINITY)), 1024.0);
  // Arguments below the range underflow to 0 and those above overflow to infinity.
  EXPECT_EQ(CMath::exp2_(-2000.0), 0.0);
  EXPECT_EQ(CMath::exp2_(2000.0), LREAL_INF);
  // Huge and undefined arguments are clamped before any integer conversion.
  EXPECT_EQ(CMath::exp2_(1e300), LREAL_INF);
  EXPECT_EQ(CMath::exp2_(-1e300), 0.0);
  EXPECT_EQ(CMath::exp2_(static_cast<double>(INFINITY)), LREAL_INF);
  EXPECT_EQ(CMath::exp2_(static_cast<double>(-INFINITY)), 0.0);
  // NaN passes through exp2_.
  EXPECT_TRUE(std::isnan(CMath::exp2_(static_cast<double>(NAN))));
  // 1025.5 lies above the range, so it overflows to infinity.
  EXPECT_EQ(CMath::exp2_(1025.5), LREAL_INF);
}

TEST_F(MathTablesTest, DerivedLogarithmsAndExponentials) {
  for (double x : {0.001, 0.5, 1.0, 2.718281828, 10.0, 12345.678}) {
    EXPECT_NEAR(CMath::log_(x), std::log(x), 1e-14) << x;
    EXPECT_NEAR(CMath::log10_(x), std::log10(x), 1e-14) << x;
    EXPECT_NEAR(CMath::log_(static_cast<float>(x)), std::log(x), 2e-6) << x;
    EXPECT_NEAR(CMath::log10_(static_cast<float>(x)), std::log10(x), 2e-6) << x;
  }
  for (double x : {-20.0, -1.0, 0.0, 0.5, 3.0, 40.0}) {
    // Each exponential is held to a bound relative to the exact value.
    EXPECT_NEAR(CMath::exp_(x), std::exp(x), 1e-13 * std::exp(x)) << x;
    EXPECT_NEAR(CMath::exp_(static_cast<float>(x)), std::exp(x), 1e-6 * std::exp(x)) << x;
  }
  EXPECT_DOUBLE_EQ(CMath::pow_(2.0, 10.0), 1024.0);
  EXPECT_FLOAT_EQ(CMath::pow_(9.0f, 0.5f), 3.0f);
  EXPECT_DOUBLE_EQ(CMath::gammai_(4.0, 0.5), 2.0);
}

TEST_F(MathTablesTest, CubeRoot) {
  EXPECT_NEAR(CMath::cbrt_(-27.0), -3.0, 1e-12);
  EXPECT_NEAR(CMath::cbrt_(1e30), 1e10, 1e-3);
  // Tiny arguments and NaN give 0 rather than a cube root.
  EXPECT_EQ(CMath::cbrt_(1e-200), 0.0);
  EXPECT_EQ(CMath::cbrt_(static_cast<double>(NAN)), 0.0);
  EXPECT_NEAR(CMath::cbrt_(8.0f), 2.0f, 1e-6f);
  EXPECT_NEAR(CMath::cbrt_(-0.125f), -0.5f, 1e-6f);
  EXPECT_EQ(CMath::cbrt_(1e-19f), 0.0f);
}

TEST_F(MathTablesTest, InverseTrigonometry) {
  EXPECT_NEAR(CMath::atan2_(1.0f, 2.0f), 0.4636476f, 1e-7f);
  EXPECT_NEAR(CMath::atan2_(1.0, 2.0), 0.4636476090008061, 1e-15);
  // atan2_(0, -1) gives pi.
  EXPECT_NEAR(CMath::atan2_(0.0, -1.0), CMath::pi_, 1e-15);
  EXPECT_NEAR(CMath::asin_(0.5f), 0.5235988f, 1e-7f);
  EXPECT_NEAR(CMath::acos_(0.5), 1.0471975511965976, 1e-15);
  EXPECT_NEAR(CMath::atan_(1.0), CMath::pi_ / 4, 1e-15);
}

TEST_F(MathTablesTest, NewtonRootOfAQuotient) {
  // sqrt_(a, b) is sqrt(a / b): sqrt(2 / 8) = 0.5; zero, negative and NaN numerators give 0.
  EXPECT_EQ(CMath::sqrt_(2.0f, 8.0f), 0.5f);
  EXPECT_EQ(CMath::sqrt_(0.0f, 5.0f), 0.0f);
  EXPECT_EQ(CMath::sqrt_(-1.0f, 5.0f), 0.0f);
  EXPECT_EQ(CMath::sqrt_(NAN, 5.0f), 0.0f);
  EXPECT_DOUBLE_EQ(CMath::sqrt_(2.0, 8.0), 0.5);
  EXPECT_EQ(CMath::sqrt_(0.0, 5.0), 0.0);
  for (float a = 0.01f; a < 1000.0f; a *= 1.9f) {
    for (float b = 0.03f; b < 1000.0f; b *= 2.3f) {
      // The grid steps a by 1.9 and b by 2.3 over about 0.01 to 1000, with relative bounds of 2e-6
      // in float and 1e-15 in double.
      EXPECT_NEAR(CMath::sqrt_(a, b), std::sqrt(a / b), 2e-6 * std::sqrt(a / b)) << a << " " << b;
      const double da = a, db = b;
      EXPECT_NEAR(CMath::sqrt_(da, db), std::sqrt(da / db), 1e-15 * std::sqrt(da / db));
    }
  }
  // A tiny product takes the unrefined estimate: a few percent.
  EXPECT_NEAR(CMath::sqrt_(1e-20f, 1e-20f), 1.0f, 0.05f);
  // 1e-160 squared is 1e-320, below the normal double range, the double counterpart of the float
  // case.
  EXPECT_NEAR(CMath::sqrt_(1e-160, 1e-160), 1.0, 0.05);
}

TEST_F(MathTablesTest, IntegerSquareRootIsExact) {
  const struct {
    unsigned long v, root;
  } cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {15, 3}, {16, 4}, {99, 9}, {100, 10},
               {0xFFFE0000ul, 65534}, {0xFFFE0001ul, 65535}, {0xFFFFFFFFul, 65535}, {0x80000000ul, 46340}};
  // isqrt_(v, 0) is the floor root: 15 gives 3, 0xFFFE0001 = 65535^2 gives 65535, and 2^31 gives
  // 46340, since 46341^2 = 2147488281 exceeds it.
  for (const auto& c : cases) EXPECT_EQ(CMath::isqrt_(c.v, 0), c.root) << c.v;
  // v grows by half plus 7, reaching 2^32 in about fifty steps; 64-bit math keeps (r + 1)^2 and
  // the loop bound from wrapping.
  for (uint64_t v = 0; v < 0x100000000ull; v = v * 3 / 2 + 7) {
    const uint64_t r = CMath::isqrt_(static_cast<unsigned long>(v), 0);
    EXPECT_TRUE(r * r <= v && (r + 1) * (r + 1) > v) << v;
  }
}

TEST_F(MathTablesTest, IntegerSquareRootMemory) {
  // With a second argument of 1 the answers must equal the exact form for every value, whatever
  // came before.
  EXPECT_EQ(CMath::isqrt_(100, 1), 10ul);
  EXPECT_EQ(CMath::isqrt_(121, 1), 11ul);
  EXPECT_EQ(CMath::isqrt_(99, 1), 9ul);
  // Runs up and down through neighbouring values, and jumps, against the exact root.
  const unsigned long starts[] = {0, 1, 2, 50, 1000000, 0xFFFE0001ul - 300, 0xFFFFFFFFul - 600};
  for (unsigned long start : starts) {
    // v >= start ends the upward run if incrementing v ever wraps past the largest unsigned long.
    for (unsigned long v = start; v < start + 600 && v >= start; ++v) ASSERT_EQ(CMath::isqrt_(v, 1), CMath::isqrt_(v, 0)) << v;
    // The downward run covers start + 600 down to start + 1.
    for (unsigned long v = start + 600; v > start; --v) ASSERT_EQ(CMath::isqrt_(v, 1), CMath::isqrt_(v, 0)) << v;
  }
  // The bounds near 2^32 do not wrap: the memory never answers 65536.
  EXPECT_EQ(CMath::isqrt_(0xFFFE0001ul, 1), 65535ul);
  EXPECT_EQ(CMath::isqrt_(0xFFFFFFFFul, 1), 65535ul);
  EXPECT_EQ(CMath::isqrt_(0xFFFFFFF0ul, 1), 65535ul);
}

TEST_F(MathTablesTest, HypotenusesAndInverseRoots) {
  EXPECT_FLOAT_EQ(CMath::hypot_(3.0f, 4.0f), 5.0f);
  EXPECT_DOUBLE_EQ(CMath::hypot_(2.0, 3.0, 6.0), 7.0);
  // hypotinv_ is the reciprocal of hypot_: 1 / 5 = 0.2.
  EXPECT_FLOAT_EQ(CMath::hypotinv_(3.0f, 4.0f), 0.2f);
  EXPECT_DOUBLE_EQ(CMath::hypotinv_(2.0, 3.0, 6.0), 1.0 / 7.0);
  EXPECT_DOUBLE_EQ(CMath::sqrtinv_(4.0), 0.5);
  EXPECT_FLOAT_EQ(CMath::sqrt_(2.25f), 1.5f);
}

// Group lengths 0 to 7 cover whole groups of three and one or two exact leftovers.
TEST_F(MathTablesTest, ArrayRootsAndReciprocals) {
  // Powers of two have exact reciprocals and roots; 0.003 and 7.5e10 test extreme scales.
  const double values[] = {2.0, 4.0, 8.0, 16.0, 0.003, 7.5e10, 1.0};
  for (unsigned long n = 0; n <= 7; ++n) {
    double inverted[8], roots[8], inverseRoots[8];
    // Entries past n are set to -1 as sentinels.
    for (unsigned long k = 0; k < 8; ++k) inverted[k] = roots[k] = inverseRoots[k] = k < n ? values[k] : -1.0;
    CMath::invertarray_(inverted, n);
    CMath::sqrtarray_(roots, n);
    CMath::sqrtinvarray_(inverseRoots, n);
    for (unsigned long k = 0; k < n; ++k) {
      EXPECT_NEAR(inverted[k], 1.0 / values[k], 1e-15 / values[k]) << n << " " << k;
      EXPECT_NEAR(roots[k], std::sqrt(values[k]), 1e-15 * std::sqrt(values[k])) << n << " " << k;
      EXPECT_NEAR(inverseRoots[k], 1.0 / std::sqrt(values[k]), 1e-15 / std::sqrt(values[k])) << n << " " << k;
    }
    EXPECT_EQ(inverted[n], -1.0);  // nothing beyond the count is touched
    EXPECT_EQ(roots[n], -1.0);
  }
  double powers[] = {2, 4, 8, 16};
  CMath::invertarray_(powers, 4);
  // Reciprocals of powers of two are exact.
  EXPECT_EQ(powers[0], 0.5);
  EXPECT_EQ(powers[1], 0.25);
  EXPECT_EQ(powers[2], 0.125);
  EXPECT_EQ(powers[3], 0.0625);
}

TEST_F(MathTablesTest, BitTrickEstimates) {
  // Each estimate takes its constant as an argument; the test requires only an accuracy of 0.02.
  EXPECT_NEAR(CMath::frsqrte_(4.0f, 0x5F3759DFul), 0.5f, 0.02f);
  EXPECT_NEAR(CMath::fres_(4.0f, 0x7EF311C7ul), 0.25f, 0.02f);
  EXPECT_NEAR(CMath::frsqrte_(4.0, 0x5FE6EB50ul), 0.5, 0.02);
  EXPECT_NEAR(CMath::fres_(4.0, 0x7FDE61EEul), 0.25, 0.02);

  // The double forms change the upper word only.
  double x = 4.0;
  uint64_t before;
  std::memcpy(&before, &x, 8);
  // The low word of 4.0 is zero, so the OR leaves exactly the marker there.
  before |= 0x12345678u;
  std::memcpy(&x, &before, 8);
  // The pointer form rewrites x in place and returns the new value.
  const double estimate = CMath::fres_(&x, 0x7FDE61EEul);
  uint64_t after;
  std::memcpy(&after, &x, 8);
  EXPECT_EQ(after & 0xFFFFFFFFu, 0x12345678u);
  // The new upper word is the constant minus the old upper word.
  EXPECT_EQ(after >> 32, 0x7FDE61EEu - (before >> 32));
  EXPECT_EQ(estimate, x);

  float f = 16.0f;
  // The float pointer form stores the estimate in f and returns it; 1 / sqrt(16) = 0.25.
  EXPECT_EQ(CMath::frsqrte_(&f, 0x5F3759DFul), f);
  EXPECT_NEAR(f, 0.25f, 0.01f);
}

TEST_F(MathTablesTest, PolynomialShapes) {
  const float inversePi = static_cast<float>(1.0 / CMath::pi_);
  for (double x = -10.0; x <= 10.0; x += 0.01) {
    // Both shapes stay within 0.03 of sine and cosine over [-10, 10].
    EXPECT_NEAR(CMath::sinoid_(x, 0.5f, 4.0f, 6.0f, inversePi), std::sin(x), 0.03) << x;
    EXPECT_NEAR(CMath::cosoid_(x, 1.0f, 4.0f, 6.0f, inversePi), std::cos(x), 0.03) << x;
  }
  EXPECT_NEAR(CMath::sinoid_(CMath::pi_ / 2, 0.5f, 4.0f, 6.0f, inversePi), 1.0, 1e-6);
  EXPECT_NEAR(CMath::cosoid_(CMath::pi_, 1.0f, 4.0f, 6.0f, inversePi), -1.0, 1e-6);
  // A huge argument still gives a finite value.
  EXPECT_TRUE(std::isfinite(CMath::sinoid_(1e300, 0.5f, 4.0f, 6.0f, inversePi)));

  // With zero polynomial terms: y, or c4 - t/y beyond the threshold, signed like x.
  EXPECT_DOUBLE_EQ(CMath::atanoid_(0.5, 0, 0, 0, 0, 10.0, 1.0f), 0.5);
  // Past the threshold 1, x = 2 gives c4 - t / y = 10 - 1 / 2 = 9.5.
  EXPECT_DOUBLE_EQ(CMath::atanoid_(2.0, 0, 0, 0, 0, 10.0, 1.0f), 9.5);
  EXPECT_DOUBLE_EQ(CMath::atanoid_(-2.0, 0, 0, 0, 0, 10.0, 1.0f), -9.5);

  // c2 = 1, c3 = -1: the exponent plus (significand - 1).
  EXPECT_DOUBLE_EQ(CMath::logoid2_(8.0, 0, 0, 1, -1), 3.0);
  // 12 = 2^3 * 1.5 gives 3 + 0.5; 0.75 = 2^-1 * 1.5 gives -1 + 0.5.
  EXPECT_DOUBLE_EQ(CMath::logoid2_(12.0, 0, 0, 1, -1), 3.5);
  EXPECT_DOUBLE_EQ(CMath::logoid2_(0.75, 0, 0, 1, -1), -0.5);
  // Subnormal and NaN arguments give 0.
  EXPECT_EQ(CMath::logoid2_(1e-308, 0, 0, 1, -1), 0.0);
  EXPECT_EQ(CMath::logoid2_(static_cast<double>(NAN), 0, 0, 1, -1), 0.0);
  // The last argument scales the base-2 shape: 3.5 * 2 = 7 for both forms.
  EXPECT_DOUBLE_EQ(CMath::logoid_(12.0, 0, 0, 1, -1, 2.0), 7.0);
  EXPECT_DOUBLE_EQ(CMath::logoid10_(12.0, 0, 0, 1, -1, 2.0), 7.0);
}

TEST_F(MathTablesTest, InitializeCanRunAgain) {
  const float before = CMath::sin_(0.7f);
  double s0, c0;
  CMath::sincos_(0.7, s0, c0);
  EXPECT_EQ(CMath::Initialize(), 1);
  // Results after a second Initialize must match the earlier ones bit for bit.
  EXPECT_EQ(CMath::sin_(0.7f), before);
  double s1, c1;
  CMath::sincos_(0.7, s1, c1);
  EXPECT_EQ(s0, s1);
  EXPECT_EQ(c0, c1);
}

}  // namespace

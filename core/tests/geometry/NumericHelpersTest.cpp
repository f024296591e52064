// Numeric helpers: rotations, divide-free divisions, neighbourhood statistics, clamps, splits,
// curve shaping and the ray helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/geometry/FloatVector.h"
#include "core/geometry/MathTables.h"
#include "core/geometry/NumericHelpers.h"

namespace {

typedef CNumericHelpers H;

C3lVector Vec(double x, double y, double z) {
  C3lVector v;
  v.Set(x, y, z);
  return v;
}

long FloorDiv(long long x, long long d) {
  long long q = x / d;
  if ((x % d != 0) && ((x < 0) != (d < 0))) --q;
  return (long)q;
}

long CeilDiv(long long x, long long d) { return -FloorDiv(-x, d); }

}  // namespace

TEST(NumericHelpersBits, RotationsAndLeadingZeros) {
  EXPECT_EQ(H::rotl_(0x80000001UL, 1), 3UL);
  EXPECT_EQ(H::rotr_(1UL, 1), 0x80000000UL);
  EXPECT_EQ(H::rotl_(0x12345678UL, 32), 0x12345678UL);
  EXPECT_EQ(H::rotr_(0x12345678UL, 0), 0x12345678UL);
  EXPECT_EQ(H::rotl_(0x12345678UL, 36), 0x23456781UL);
  EXPECT_EQ(H::rotl8_(0x12345678UL), 0x34567812UL);
  EXPECT_EQ(H::rotr8_(0x12345678UL), 0x78123456UL);
  EXPECT_EQ(H::rotl16_(0x12345678UL), 0x56781234UL);
  EXPECT_EQ(H::rotr16_(0x12345678UL), 0x56781234UL);
  EXPECT_EQ(H::rotr15_(H::rotl15_(0xDEADBEEFUL)), 0xDEADBEEFUL);

  EXPECT_EQ(H::cntlzw_(1), 31UL);
  EXPECT_EQ(H::cntlzw_(0), 32UL);
  EXPECT_EQ(H::cntlzw_(0x80000000UL), 0UL);
  EXPECT_EQ(H::mulhw_(-1, 1), -1);
  EXPECT_EQ(H::mulhw_(0x40000000L, 8), 2);
  EXPECT_EQ(H::mulhwu_(0xFFFFFFFFUL, 0xFFFFFFFFUL), 0xFFFFFFFEUL);
}

TEST(NumericHelpersDivision, SpotValues) {
  EXPECT_EQ(H::div3_(-3L), -2L);
  EXPECT_EQ(H::div3_(7L), 2L);
  EXPECT_EQ(H::div3_(0xFFFFFFFFUL), 0x55555555UL);
  EXPECT_EQ(H::div5_(4L), 1L);
  EXPECT_EQ(H::div5_(4UL), 0UL);
  EXPECT_EQ(H::div9_(-10L), -1L);
  EXPECT_EQ(H::div9_(17UL), 1UL);
}

// Over the whole stated domain: floors for the unsigned forms, ceilings for the signed div5_
// and div9_, and floor((x - 1) / 3) for negative signed div3_.
TEST(NumericHelpersDivision, MatchTheExactQuotientsOverTheirDomain) {
  const long limit = 1L << 22;
  for (long x = -limit + 1; x < limit; ++x) {
    if (x >= 0) {
      unsigned long u = (unsigned long)x;
      ASSERT_EQ(H::div3_(u), u / 3) << x;
      ASSERT_EQ(H::div5_(u), u / 5) << x;
      ASSERT_EQ(H::div9_(u), u / 9) << x;
      ASSERT_EQ(H::div3_(x), x / 3) << x;
    } else {
      ASSERT_EQ(H::div3_(x), FloorDiv((long long)x - 1, 3)) << x;
    }
    ASSERT_EQ(H::div5_(x), CeilDiv(x, 5)) << x;
    ASSERT_EQ(H::div9_(x), CeilDiv(x, 9)) << x;
  }
  for (unsigned long u = 0xFFFFFFFFUL; u > 0xFFFFFFFFUL - 100000; --u) ASSERT_EQ(H::div3_(u), u / 3) << u;
}

TEST(NumericHelpersStatistics, SmallSetsOfThree) {
  EXPECT_EQ(H::med_(5, 1, 3), 3);
  EXPECT_EQ(H::span_(-2, 7, 4), 9);
  EXPECT_EQ(H::min_(4, -2, 9), -2);
  EXPECT_EQ(H::max_(4, -2, 9), 9);
  EXPECT_EQ(H::mean_(1, 2, 4), 2);
  EXPECT_EQ(H::mean_(1, 2, 2, 2, 2), 2);  // ceil(9 / 5)
  EXPECT_EQ(H::mean_(1, 1, 1, 1, 1, 1, 1, 1, 2), 2);  // ceil(10 / 9)
  long perms[6][3] = {{1, 2, 3}, {1, 3, 2}, {2, 1, 3}, {2, 3, 1}, {3, 1, 2}, {3, 2, 1}};
  for (auto& p : perms) {
    EXPECT_EQ(H::med_(p[0], p[1], p[2]), 2);
    EXPECT_EQ(H::span_(p[0], p[1], p[2]), 2);
  }
}

// Every input of zeros and ones (enough for a comparison network), then random sets, against
// the sorted values.
TEST(NumericHelpersStatistics, MedianNetworksAgreeWithSorting) {
  for (unsigned mask = 0; mask < 32; ++mask) {
    long v[5];
    for (int i = 0; i < 5; ++i) v[i] = (mask >> i) & 1;
    std::vector<long> s(v, v + 5);
    std::sort(s.begin(), s.end());
    ASSERT_EQ(H::med_(v[0], v[1], v[2], v[3], v[4]), s[2]) << mask;
  }
  for (unsigned mask = 0; mask < 512; ++mask) {
    long v[9];
    for (int i = 0; i < 9; ++i) v[i] = (mask >> i) & 1;
    std::vector<long> s(v, v + 9);
    std::sort(s.begin(), s.end());
    ASSERT_EQ(H::med_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), s[4]) << mask;
  }
  unsigned seed = 7;
  for (int trial = 0; trial < 2000; ++trial) {
    long v[9];
    for (long& x : v) {
      seed = seed * 1664525u + 1013904223u;
      x = (long)(seed >> 8) - (1L << 23);
    }
    std::vector<long> s(v, v + 9);
    std::sort(s.begin(), s.end());
    ASSERT_EQ(H::med_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), s[4]);
    ASSERT_EQ(H::min_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), s[0]);
    ASSERT_EQ(H::max_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), s[8]);
    ASSERT_EQ(H::span_(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]), s[8] - s[0]);
    std::vector<long> f(v, v + 5);
    std::sort(f.begin(), f.end());
    ASSERT_EQ(H::med_(v[0], v[1], v[2], v[3], v[4]), f[2]);
    ASSERT_EQ(H::span_(v[0], v[1], v[2], v[3], v[4]), f[4] - f[0]);
  }
}

TEST(NumericHelpersClamp, IntegerAndFloatClamps) {
  EXPECT_EQ(H::iclamp_(-5, 10UL), 0);
  EXPECT_EQ(H::iclamp_(15, 10UL), 10);
  EXPECT_EQ(H::iclamp_(7, 10UL), 7);
  EXPECT_EQ(H::iclamp_(-5, 0x80000000UL), 0);  // an upper end beyond 2^31 keeps negatives out
  EXPECT_EQ(H::iclamp_(7, 2, 5), 5);
  EXPECT_EQ(H::iclamp_(-7, 2, 5), 2);
  EXPECT_EQ(H::iclamp_(2100000000L, -2000000000L, 2000000000L), 2000000000L);
  long v = 99;
  H::iclamp_x(v, 2, 5);
  EXPECT_EQ(v, 5);
  unsigned long u = 0xFFFFFFFFUL;  // read as -1
  H::iclamp_x(u, 10UL);
  EXPECT_EQ(u, 0UL);

  EXPECT_EQ(H::clamp_(5.0f, 0.0f, 1.0f), 1.0f);
  EXPECT_EQ(H::clamp_(-5.0, 0.0, 1.0), 0.0);
  EXPECT_EQ(H::clamp_(0.5, 0.0, 1.0), 0.5);
  double d = 3;
  H::clamp_x(d, 0.0, 2.0);
  EXPECT_EQ(d, 2.0);
}

TEST(NumericHelpersFloat, MagnitudesSplitsAndRemainders) {
  EXPECT_TRUE(std::signbit(H::fabs_(0.0)));  // a zero comes back with its sign flipped
  EXPECT_FALSE(std::signbit(H::fabs_(-0.0f)));
  EXPECT_EQ(H::fabs_(-3.0), 3.0);
  EXPECT_EQ(H::fabs_(2.5f), 2.5f);
  EXPECT_EQ(H::fnabs_(3.0), -3.0);
  EXPECT_EQ(H::fnabs_(-3.0f), -3.0f);
  EXPECT_DOUBLE_EQ(H::fmod_(7.5, 2.0), 1.5);
  EXPECT_FLOAT_EQ(H::fmod_(-7.5f, 2.0f), -1.5f);

  struct Case {
    double x;
    long i;
    double f;
  } cases[] = {{-2.5, -3, 0.5}, {-2.0, -3, 1.0}, {2.75, 2, 0.75}, {0.0, 0, 0.0}, {1e20, 2147483647L, 1e20 - 2147483647.0}};
  for (const Case& c : cases) {
    double f;
    long i;
    H::split1_(c.x, f, i);
    EXPECT_EQ(i, c.i) << c.x;
    EXPECT_DOUBLE_EQ(f, c.f) << c.x;
  }
  float fx, fy;
  long ix, iy;
  H::split2_(1.25, -0.25, fx, fy, ix, iy);
  EXPECT_EQ(ix, 1);
  EXPECT_EQ(iy, -1);
  EXPECT_EQ(fx, 0.25f);
  EXPECT_EQ(fy, 0.75f);

  double nx = 3, ny = 4;
  H::normalize_(nx, ny);
  EXPECT_NEAR(nx, 0.6, 1e-12);
  EXPECT_NEAR(ny, 0.8, 1e-12);
  float ax = 2, ay = 3, az = 6;
  H::normalize_(ax, ay, az);
  EXPECT_NEAR(az, 6.0f / 7.0f, 1e-6f);
}

TEST(NumericHelpersShaping, StepsPulsesAndCurves) {
  EXPECT_EQ(H::step_(1, 1, 0, 5), 5.0f);
  EXPECT_EQ(H::step_(0.5f, 1, 0, 5), 0.0f);
  EXPECT_EQ(H::pulse_(1, 0, 2, 0, 1), 1.0f);
  EXPECT_EQ(H::pulse_(2, 0, 2, 0, 1), 0.0f);
  EXPECT_EQ(H::pulse_(-1, 0, 2, 0, 1), 0.0f);
  EXPECT_EQ(H::bstep_(5, 0, 10, 0, 1), 0.5f);
  EXPECT_EQ(H::bstep_(20, 0, 10, 0, 1), 1.0f);
  EXPECT_EQ(H::bstep_(-20, 0, 10, 0, 1), 0.0f);
  EXPECT_EQ(H::smoothstep_(0.5f, 0, 1), 0.5f);
  EXPECT_EQ(H::smoothstep_(-1, 0, 1), 0.0f);
  EXPECT_EQ(H::smoothstep_(1, 0, 1), 1.0f);
  EXPECT_FLOAT_EQ(H::smoothstep_(0.25f, 0, 1), 0.15625f);

  EXPECT_DOUBLE_EQ(H::gamma_(0.25, 2.0), 0.5);
  for (double x : {0.1, 0.3, 0.7, 0.95}) {
    EXPECT_NEAR(H::bias_(x, 0.5), x, 1e-12) << x;
    EXPECT_NEAR(H::bias_(0.5, x), x, 1e-9) << x;  // bias(1/2, b) = b
  }
  for (double g : {0.1, 0.5, 0.9, -2.0}) EXPECT_NEAR(H::gain_(0.5, g), 0.5, 1e-12) << g;
  EXPECT_LT(H::gain_(0.25, 0.8), H::gain_(0.25, 0.2));
}

TEST(NumericHelpersShaping, SincIsOneAtZero) {
  CMath::Initialize();
  EXPECT_EQ(H::sinc_(0.0), 1.0);
  EXPECT_EQ(H::sinc_(0.0f), 1.0f);
  EXPECT_EQ(H::sinc_(3.0, 0.0), 1.0);
  EXPECT_NEAR(H::sinc_(0.5), 2.0 / CMath::pi_, 1e-15);
  EXPECT_NEAR(H::sinc_(1.0), 0.0, 1e-15);
  EXPECT_NEAR(H::sinc_(0.5f), 2.0f / 3.14159265f, 1e-5f);
  EXPECT_NEAR(H::sinc_(0.25, 2.0), 2.0 / CMath::pi_, 1e-15);
}

TEST(NumericHelpersRays, QuadraticRoots) {
  struct Case {
    double a, b, c;
    unsigned char solved;
    double r1, r2;
  } cases[] = {
      {1, -3, 2, 1, 1, 2},
      {1, 2, 1, 0, -99, -99},     // a double root counts as none
      {1, 0, 1, 0, -99, -99},     // no real roots
      {-1, 0, 4, 1, -2, 2},
      {2, 4, -6, 1, -3, 1},
      {1, -1e8, 1, 1, 1e-8, 1e8}, // the stable form keeps the small root accurate
      {0, 2, -4, 1, 2, 2},        // linear: the one root
      {0, 0, 5, 0, -99, -99},     // no equation left
  };
  for (const Case& c : cases) {
    double r1 = -99, r2 = -99;
    EXPECT_EQ(H::solvequad_(c.a, c.b, c.c, r1, r2), c.solved) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(r1, c.r1, 1e-12 * std::fabs(c.r1) + 1e-15) << c.a << " " << c.b << " " << c.c;
    EXPECT_NEAR(r2, c.r2, 1e-12 * std::fabs(c.r2) + 1e-15) << c.a << " " << c.b << " " << c.c;
  }
}

TEST(NumericHelpersRays, SphereAndCubeTests) {
  struct Case {
    double p[3], d[3], r2;
    unsigned char hit;
  } cases[] = {
      {{0, 0, -3}, {0, 0, 1}, 1, 1},
      {{0, 2, -3}, {0, 0, 1}, 1, 0},
      {{0, 0, -3}, {0, 0, -1}, 1, 0},
      {{0.5, 0, 0}, {1, 0, 0}, 1, 1},  // the start lies inside
      {{0, 0.9, -3}, {0, 0, 1}, 1, 1},
      {{0, 1.0, -3}, {0, 0, 1}, 1, 0},  // grazing counts as a miss
  };
  for (const Case& c : cases)
    EXPECT_EQ(H::xsectunitsphere_(c.p[0], c.p[1], c.p[2], c.d[0], c.d[1], c.d[2], c.r2), c.hit)
        << c.p[0] << "," << c.p[1] << "," << c.p[2];
  EXPECT_EQ(H::xsectunitcube_(0, 1.5, -5, 0, 0, 1), 1);  // within the corner sphere
  EXPECT_EQ(H::xsectunitcube_(0, 1.8, -5, 0, 0, 1), 0);
}

TEST(NumericHelpersRays, Reflection) {
  C3lVector d = Vec(0.6, -0.8, 0), n = Vec(0, 1, 0), out;
  H::reflectray_(&d, &n, &out);
  EXPECT_DOUBLE_EQ(out.x, 0.6);
  EXPECT_DOUBLE_EQ(out.y, 0.8);
  EXPECT_DOUBLE_EQ(out.z, 0.0);
  H::reflectray_(&d, &n, &d);  // in place
  EXPECT_DOUBLE_EQ(d.y, 0.8);
}

class NumericHelpersRefraction : public ::testing::Test {
protected:
  const C3lVector normal = Vec(0, 1, 0);
  C3lVector reflected = Vec(-9, -9, -9);
  C3lVector refracted = Vec(-9, -9, -9);
};

// Glass (eta 1.5) entered at 30 degrees: Snell's law gives sin 30 / 1.5 = 1/3 for the
// refracted ray, and the Fresnel equations give 0.0415 for the reflectance.
TEST_F(NumericHelpersRefraction, EnteringGlassAtThirtyDegrees) {
  const double s = 0.5, c = std::sqrt(0.75);
  C3lVector d = Vec(s, -c, 0);
  double r = H::refractray_(&d, &normal, 1.5, &reflected, &refracted);
  double cosT = std::sqrt(1.0 - 1.0 / 9.0);
  double rs = (c - 1.5 * cosT) / (c + 1.5 * cosT), rp = (cosT - 1.5 * c) / (cosT + 1.5 * c);
  EXPECT_NEAR(r, 0.5 * (rs * rs + rp * rp), 1e-6);
  EXPECT_NEAR(r, 0.04152, 1e-5);
  EXPECT_NEAR(refracted.x, 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(refracted.y, -cosT, 1e-12);
  EXPECT_EQ(refracted.z, 0.0);
  EXPECT_NEAR(reflected.x, s, 1e-15);
  EXPECT_NEAR(reflected.y, c, 1e-15);
}

TEST_F(NumericHelpersRefraction, ObliqueEntryKeepsUnitLengthAndSnellsLaw) {
  C3lVector d = Vec(0.6, -0.8, 0);
  double r = H::refractray_(&d, &normal, 1.5, &reflected, &refracted);
  EXPECT_NEAR(r, 0.0439, 1e-4);
  EXPECT_NEAR(refracted.x, 0.6 / 1.5, 1e-12);
  EXPECT_NEAR(refracted.x * refracted.x + refracted.y * refracted.y, 1.0, 1e-12);
  EXPECT_LT(refracted.y, 0.0);
}

TEST_F(NumericHelpersRefraction, TotalInternalReflectionLeavesRefractedUntouched) {
  C3lVector d = Vec(0.6, -0.8, 0);  // leaving glass (eta 1/2) beyond the critical angle of 30 degrees
  EXPECT_EQ(H::refractray_(&d, &normal, 0.5, &reflected, &refracted), 1.0);
  EXPECT_EQ(refracted.x, -9.0);
  EXPECT_EQ(refracted.y, -9.0);
  EXPECT_NEAR(reflected.y, 0.8, 1e-15);

  // Below the critical angle the ray leaves and bends away from the normal.
  C3lVector steep = Vec(0.4, -std::sqrt(0.84), 0);
  double r = H::refractray_(&steep, &normal, 0.5, &reflected, &refracted);
  EXPECT_LT(r, 1.0);
  EXPECT_NEAR(refracted.x, 0.8, 1e-12);
  EXPECT_NEAR(refracted.y, -0.6, 1e-12);
}

// Real Fourier transform against a naive transform in double, the integer sample forms, and the
// Catmull-Rom spline through its knots.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/geometry/FloatVector.h"
#include "core/geometry/FourierSpline.h"

namespace {

// Checks CFourierSpline's real transform of n float samples against a naive double-precision sum,
// and checks its Catmull-Rom spline_. NaiveSpectrum builds the expected packed spectrum and
// returns the DC sum. Transform copies doubles into the fixture's float samples, prefills the
// spectrum and calls fftransform_. MaxError then compares the two spectra one component at a time.
// The integer overloads also take a float work buffer that receives the converted samples. The
// spline tests probe the knots, clamping of t and too-short knot arrays.
typedef CFourierSpline F;
const double kPi = 3.141592653589793;

// The expected layout: bins 1 ... n/2 - 1 doubled, then the Nyquist term; returns the DC term.
double NaiveSpectrum(const std::vector<double>& x, std::vector<C2Vector>& expected) {
  const size_t n = x.size();
  // Holds n/2 entries, bins 1 to n/2 - 1 at indices 0 to n/2 - 2 and the Nyquist term last; for n
  // = 16 that is bins 1..7 at 0..6 and Nyquist at 7. n must be at least 2 so the Nyquist slot
  // exists.
  expected.assign(n / 2, C2Vector());
  for (size_t k = 1; k < n / 2; ++k) {
    double re = 0, im = 0;
    for (size_t j = 0; j < n; ++j) {
      // Reducing j * k modulo n keeps the angle within one turn before scaling; for n = 4096, j =
      // 4000, k = 2000 the product 8000000 reduces to 512, an angle of pi / 4.
      double angle = 2.0 * kPi * (double)((j * k) % n) / (double)n;
      re += x[j] * std::cos(angle);
      // The imaginary part sums +sin, so a sine input lands positive, as the 64-sample test
      // expects.
      im += x[j] * std::sin(angle);
    }
    // Doubled and narrowed to float to match the packed float spectrum.
    expected[k - 1] = C2Vector((float)(2 * re), (float)(2 * im));
  }
  double nyquist = 0, dc = 0;
  for (size_t j = 0; j < n; ++j) {
    // The Nyquist term is the alternating sum, real and not doubled.
    nyquist += (j % 2 ? -x[j] : x[j]);
    // The DC sum is returned rather than stored, because the layout has no slot for it.
    dc += x[j];
  }
  expected[n / 2 - 1] = C2Vector((float)nyquist, 0);
  return dc;
}

// Largest absolute difference over the x and y parts; it walks a's length, so b must be at least
// as long.
double MaxError(const std::vector<C2Vector>& a, const std::vector<C2Vector>& b) {
  double worst = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    worst = std::fmax(worst, std::fabs((double)a[i].x - b[i].x));
    worst = std::fmax(worst, std::fabs((double)a[i].y - b[i].y));
  }
  return worst;
}

class FourierSplineTransform : public ::testing::Test {
protected:
  // Runs the float transform on x and returns its DC answer; the spectrum lands in spectrum.
  float Transform(const std::vector<double>& x) {
    // Kept as a member so a test can later check that the transform left its input unchanged.
    samples.assign(x.begin(), x.end());
    // The -777 fill makes any bin the transform fails to write show up as a large error.
    spectrum.assign(x.size() / 2, C2Vector(-777.0f));
    return F::fftransform_(samples.data(), spectrum.data(), (unsigned long)x.size());
  }
  std::vector<float> samples;
  std::vector<C2Vector> spectrum;
};

}  // namespace

TEST_F(FourierSplineTransform, MatchesTheNaiveTransform) {
  unsigned seed = 99;
  for (unsigned long n : {16UL, 32UL, 64UL, 128UL, 256UL, 1024UL, 4096UL}) {
    std::vector<double> x(n);
    for (double& v : x) {
      // A linear congruential step on a 32-bit state gives the same inputs on every run.
      seed = seed * 1664525u + 1013904223u;
      // The top 24 bits of the state scaled by 2^-23 lie in [0, 2); subtracting 1 moves them to
      // [-1, 1).
      v = (double)(seed >> 8) / (double)(1u << 23) * 2.0 - 1.0;  // in [-1, 1)
      // Rounding to float first gives both transforms identical inputs, so the error measures only
      // the transform.
      v = (double)(float)v;
    }
    std::vector<C2Vector> expected;
    double dc = NaiveSpectrum(x, expected);
    float answer = Transform(x);
    EXPECT_NEAR(answer, dc, 1e-5 * n) << n;
    // The magnitudes grow like the square root of n; the float rounding of each pass adds to it.
    EXPECT_LT(MaxError(spectrum, expected), 2e-6 * n) << n;
  }
}

TEST_F(FourierSplineTransform, WorkedSpectra) {
  std::vector<double> x(16);
  // One cosine cycle over 16 samples: bin 1 (index 0) is 2 * sum cos^2 = 2 * 8 = 16, and every
  // other bin and DC are zero.
  for (int j = 0; j < 16; ++j) x[j] = std::cos(2 * kPi * j / 16);
  EXPECT_NEAR(Transform(x), 0.0, 1e-5);
  EXPECT_NEAR(spectrum[0].x, 16.0, 1e-5);
  EXPECT_NEAR(spectrum[0].y, 0.0, 1e-5);
  for (int k = 1; k < 8; ++k) EXPECT_LT(std::fabs(spectrum[k].x) + std::fabs(spectrum[k].y), 1e-5) << k;

  // Constant ones put 16 in DC and nothing in any bin, Nyquist included.
  std::vector<double> ones(16, 1.0);
  EXPECT_FLOAT_EQ(Transform(ones), 16.0f);
  for (int k = 0; k < 8; ++k) EXPECT_LT(std::fabs(spectrum[k].x) + std::fabs(spectrum[k].y), 1e-5) << k;

  std::vector<double> alternating(16);
  // Alternating signs feed only the Nyquist slot at index 7, undoubled and with an exactly zero
  // imaginary part.
  for (int j = 0; j < 16; ++j) alternating[j] = j % 2 ? -1.0 : 1.0;
  EXPECT_NEAR(Transform(alternating), 0.0, 1e-6);
  EXPECT_FLOAT_EQ(spectrum[7].x, 16.0f);
  EXPECT_EQ(spectrum[7].y, 0.0f);

  std::vector<double> sine(64);
  // Three cycles over 64 samples land in bin 3 (index 2) as 2 * 32 = 64 on the imaginary part.
  for (int j = 0; j < 64; ++j) sine[j] = std::sin(2 * kPi * 3 * j / 64);
  Transform(sine);
  EXPECT_NEAR(spectrum[2].y, 64.0, 1e-4);
  EXPECT_NEAR(spectrum[2].x, 0.0, 1e-4);
}

TEST_F(FourierSplineTransform, InputIsOnlyReadAndOtherSizesAreRefused) {
  std::vector<double> x(32);
  // Steps of 0.25 from -3 to 4.75 are exact in float, so the equality check below is exact.
  for (int j = 0; j < 32; ++j) x[j] = j * 0.25 - 3;
  Transform(x);
  for (int j = 0; j < 32; ++j) EXPECT_EQ(samples[j], (float)x[j]);

  float in[24] = {1, 2, 3};
  C2Vector out[12];
  // Both refusals return 0.
  EXPECT_EQ(F::fftransform_(in, out, 24), 0.0f);  // not a power of two
  EXPECT_EQ(F::fftransform_(in, out, 8), 0.0f);   // below 16
  for (const C2Vector& v : out) EXPECT_EQ(v, C2Vector(0.0f));
}

// Integer samples give the spectrum of the scaled samples v / 65536 or v / 256 and return
// their sum.
TEST_F(FourierSplineTransform, IntegerSampleForms) {
  const unsigned long n = 64;
  std::vector<unsigned short> u16(n);
  std::vector<short> s16(n);
  std::vector<unsigned char> u8(n);
  std::vector<char> s8(n);
  std::vector<double> scaledU16(n), scaledS16(n), scaledU8(n), scaledS8(n);
  for (unsigned long j = 0; j < n; ++j) {
    // For j < 64 the products stay below the modulus, e.g. 63 * 1021 = 64323, so the samples
    // spread without wrapping.
    u16[j] = (unsigned short)(j * 1021 % 65536);
    s16[j] = (short)((long)(j * 2039 % 65536) - 32768);
    u8[j] = (unsigned char)(j * 37 % 256);
    s8[j] = (char)((long)(j * 53 % 256) - 128);
    scaledU16[j] = u16[j] / 65536.0;
    scaledS16[j] = s16[j] / 65536.0;
    scaledU8[j] = u8[j] / 256.0;
    // The signed char cast gives the signed reading whatever the signedness of plain char.
    scaledS8[j] = (signed char)s8[j] / 256.0;
  }
  std::vector<float> work(n);
  std::vector<C2Vector> out(n / 2), expected;

  // The lambda shares out and expected with every call, so each check reads the spectrum the call
  // just wrote.
  auto check = [&](const char* name, float answer, const std::vector<double>& scaled) {
    double dc = NaiveSpectrum(scaled, expected);
    // A constant offset in the work buffer would move only the DC term, so matching the plain sum
    // shows the integer forms return it without the offset.
    EXPECT_NEAR(answer, dc, 1e-5) << name;
    EXPECT_LT(MaxError(out, expected), 1e-4) << name;
  };
  check("u16", F::fftransform_(u16.data(), work.data(), out.data(), n), scaledU16);
  check("s16", F::fftransform_(s16.data(), work.data(), out.data(), n), scaledS16);
  check("u8", F::fftransform_(u8.data(), work.data(), out.data(), n), scaledU8);
  check("s8", F::fftransform_(s8.data(), work.data(), out.data(), n), scaledS8);

  // The conversion itself: 1 + v / 65536 for unsigned 16-bit samples, 1.5 + v / 256 for
  // signed bytes.
  EXPECT_EQ(work[1], 1.5f + (float)(signed char)s8[1] / 256.0f);
  // Reruns the unsigned 16-bit form because work still holds the signed byte conversion from the
  // last check.
  F::fftransform_(u16.data(), work.data(), out.data(), n);
  EXPECT_EQ(work[5], 1.0f + (float)u16[5] / 65536.0f);

  // Silent samples at the smallest accepted size still convert to a constant 1.0 in work, which
  // moves only DC; yet the sum returned is 0 and the spectrum stays near zero.
  std::vector<unsigned short> silent(16, 0);
  std::vector<float> smallWork(16);
  std::vector<C2Vector> smallOut(8);
  EXPECT_EQ(F::fftransform_(silent.data(), smallWork.data(), smallOut.data(), 16), 0.0f);
  for (const C2Vector& v : smallOut) EXPECT_LT(std::fabs(v.x) + std::fabs(v.y), 1e-6f);
}

TEST(FourierSplineCurve, PassesThroughTheInnerKnots) {
  double knots[] = {5, 1, 4, -2, 8, 3, 0};
  const unsigned long n = 7;
  // t = 0 and t = 1 give the second and second-to-last knots; the outer knots only shape the end
  // segments.
  EXPECT_DOUBLE_EQ(F::spline_(0, knots, n), knots[1]);
  EXPECT_DOUBLE_EQ(F::spline_(1, knots, n), knots[n - 2]);
  for (unsigned long i = 1; i <= n - 2; ++i) {
    // Inner knot i sits at t = (i - 1) / (n - 3); with n = 7 knots 1..5 fall at 0, 0.25, 0.5, 0.75
    // and 1.
    double t = (double)(i - 1) / (double)(n - 3);
    EXPECT_NEAR(F::spline_(t, knots, n), knots[i], 1e-12) << i;
  }
  // Clamped outside [0, 1].
  EXPECT_DOUBLE_EQ(F::spline_(5, knots, n), F::spline_(1, knots, n));
  EXPECT_DOUBLE_EQ(F::spline_(-5, knots, n), knots[1]);
  // A NaN t gives the same result as t below 0.
  EXPECT_DOUBLE_EQ(F::spline_(std::nan(""), knots, n), knots[1]);
}

TEST(FourierSplineCurve, ShapeBetweenKnots) {
  double line[] = {0, 1, 2, 3};
  // Four knots make one segment from 1 to 2, and evenly spaced knots keep the curve linear: t =
  // 0.5 gives 1.5.
  EXPECT_DOUBLE_EQ(F::spline_(0.5, line, 4), 1.5);
  EXPECT_DOUBLE_EQ(F::spline_(0.25, line, 4), 1.25);  // a straight run stays straight
  // Catmull-Rom midpoint: (-p0 + 9 p1 + 9 p2 - p3) / 16.
  double bump[] = {0, 0, 1, 0};
  // (-0 + 9 * 0 + 9 * 1 - 0) / 16 = 9 / 16.
  EXPECT_DOUBLE_EQ(F::spline_(0.5, bump, 4), 9.0 / 16.0);
  double knots[] = {1, 2};
  // With two knots spline_ returns 0 for any t.
  EXPECT_EQ(F::spline_(0.5, knots, 2), 0.0);  // too few knots
}

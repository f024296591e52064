// Speed of the table functions against the C library over the same inputs, and the sample
// rates of the noise and cell functions.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/geometry/MathTables.h"
#include "core/geometry/Random.h"

namespace {

// Each input array holds 65,536 values, and a table or library loop walks its array kRounds times,
// so one measurement makes 65,536 x 64 = 4,194,304 calls.
const int kInputs = 1 << 16;
const int kRounds = 64;  // kInputs * kRounds calls per measurement

const int kRepeats = 5;  // the best of several runs, to shed the noise of a busy machine

// Each timed body ends by storing its sum here; the volatile store cannot be dropped, so the calls
// that build the sum have to run.
volatile double sink;  // keeps the measured work alive

// Runs body kRepeats times and keeps the fastest run divided by calls. calls must equal the number
// of calls the body really makes, which is why the noise measurements pass their own count. The
// loop and the summing are timed along with the calls.
template <class Body>
double NanosecondsPerCall(Body body, int calls = kInputs * kRounds) {
  double best = 1e300;
  for (int repeat = 0; repeat < kRepeats; ++repeat) {
    const auto start = std::chrono::steady_clock::now();
    body();
    const auto stop = std::chrono::steady_clock::now();
    // For example, a best run of 4.2 ms over 4,194,304 calls gives about 1.0 ns per call.
    const double ns = std::chrono::duration<double, std::nano>(stop - start).count() / calls;
    best = ns < best ? ns : best;
  }
  return best;
}

// A ratio above 1 means the table function beat the C library on the same inputs.
void Compare(const char* name, double tableNs, double libraryNs) {
  std::printf("%-34s %8.2f ns   library %8.2f ns   library/table %5.2fx\n", name, tableNs, libraryNs,
              libraryNs / tableNs);
}

// Nanoseconds per sample become millions of samples per second as 1000 / ns; for example, 2 ns
// gives 500 million. The octave count is only printed and does not scale the rate.
void Rate(const char* name, double ns, int octaves) {
  std::printf("%-34s %8.2f ns   %7.1f million samples/s (%d octave%s)\n", name, ns, 1000.0 / ns, octaves,
              octaves == 1 ? "" : "s");
}

}  // namespace

int main() {
  CMath::Initialize();
  // A fixed seed gives the same inputs on every run, so results from different runs can be
  // compared.
  CRndSeed seed(2024ul);
  std::vector<float> angles(kInputs), positives(kInputs);
  std::vector<double> dangles(kInputs), dpositives(kInputs), xs(kInputs), ys(kInputs), zs(kInputs);
  std::vector<unsigned long> integers(kInputs);
  for (int k = 0; k < kInputs; ++k) {
    // The float and double arrays are filled separately from the same seed, so the float and
    // double versions of a function see different values.
    angles[k] = (CRandom::real_(seed) - 0.5f) * 200.0f;
    // The 1e-3 offset keeps every input above zero for the square roots and log2.
    positives[k] = CRandom::real_(seed) * 1e6f + 1e-3f;
    dangles[k] = (CRandom::lreal_(seed) - 0.5) * 200.0;
    dpositives[k] = CRandom::lreal_(seed) * 1e6 + 1e-3;
    integers[k] = CRandom::uint32_(seed);
    xs[k] = CRandom::lreal_(seed) * 1000.0 - 500.0;
    ys[k] = CRandom::lreal_(seed) * 1000.0 - 500.0;
    zs[k] = CRandom::lreal_(seed) * 1000.0 - 500.0;
  }

  std::printf("Math tables (%d calls each)\n", kInputs * kRounds);
  // Each Compare times the table form first and then the library form, over the same array and
  // with the same summing.
  Compare("sincos_(float)", NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float a : angles) {
                float s, c;
                CMath::sincos_(a, s, c);
                sum += s + c;
              }
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float a : angles) sum += std::sin(a) + std::cos(a);
            sink = sum;
          }));
  Compare("sin_(float)", NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float a : angles) sum += CMath::sin_(a);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float a : angles) sum += std::sin(a);
            sink = sum;
          }));
  Compare("sincos_(double)", NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double a : dangles) {
                double s, c;
                CMath::sincos_(a, s, c);
                sum += s + c;
              }
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double a : dangles) sum += std::sin(a) + std::cos(a);
            sink = sum;
          }));
  Compare("sqrt_(float)", NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float v : positives) sum += CMath::sqrt_(v);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float v : positives) sum += std::sqrt(v);
            sink = sum;
          }));
  Compare("sqrt_(double)", NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double v : dpositives) sum += CMath::sqrt_(v);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double v : dpositives) sum += std::sqrt(v);
            sink = sum;
          }));
  // The library side computes std::sqrt(v / 3), the form this comparison sets beside sqrt_(v,
  // 3.0f).
  Compare("sqrt_(a, b) float, Newton", NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float v : positives) sum += CMath::sqrt_(v, 3.0f);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            float sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (float v : positives) sum += std::sqrt(v / 3.0f);
            sink = sum;
          }));
  // The library integer root, a double square root truncated to unsigned long, is timed once here
  // and serves as the baseline for isqrt_(v, 0).
  const double libraryIsqrt = NanosecondsPerCall([&] {
    unsigned long sum = 0;
    for (int r = 0; r < kRounds; ++r)
      for (unsigned long v : integers) sum += static_cast<unsigned long>(std::sqrt(static_cast<double>(v)));
    sink = sum;
  });
  Compare("isqrt_(v, 0)", NanosecondsPerCall([&] {
            unsigned long sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (unsigned long v : integers) sum += CMath::isqrt_(v, 0);
            sink = sum;
          }),
          libraryIsqrt);
  // Here the inputs are consecutive values rather than random ones: 4,194,304 of them, starting at
  // 1,000,000. That matches the default call count, so NanosecondsPerCall needs no explicit count.
  Compare("isqrt_(v, 1) on a slow run", NanosecondsPerCall([&] {
            unsigned long sum = 0;
            for (unsigned long v = 1000000; v < 1000000ul + kInputs * kRounds; ++v) sum += CMath::isqrt_(v, 1);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            unsigned long sum = 0;
            for (unsigned long v = 1000000; v < 1000000ul + kInputs * kRounds; ++v)
              sum += static_cast<unsigned long>(std::sqrt(static_cast<double>(v)));
            sink = sum;
          }));
  Compare("exp2_(double)", NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double a : dangles) sum += CMath::exp2_(a);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double a : dangles) sum += std::exp2(a);
            sink = sum;
          }));
  Compare("log2_(double)", NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double v : dpositives) sum += CMath::log2_(v);
            sink = sum;
          }),
          NanosecondsPerCall([&] {
            double sum = 0;
            for (int r = 0; r < kRounds; ++r)
              for (double v : dpositives) sum += std::log2(v);
            sink = sum;
          }));

  // The noise loops make 16 rounds, so each measurement takes 65,536 x 16 = 1,048,576 samples.
  // That count is passed explicitly, because the default would be four times too large.
  const int noiseRounds = 16;
  const int noiseCalls = kInputs * noiseRounds;
  std::printf("\nNoise and cell functions (%d samples each)\n", noiseCalls);
  // Each sample is called with an index into the input arrays, and its result is added to a double
  // sum so that every call stays live.
  auto noiseRate = [&](const char* name, int octaves, auto sample) {
    Rate(name, NanosecondsPerCall([&] {
           double sum = 0;
           for (int r = 0; r < noiseRounds; ++r)
             for (int k = 0; k < kInputs; ++k) sum += sample(k);
           sink = sum;
         }, noiseCalls),
         octaves);
  };
  noiseRate("lattice_(i) (one hash)", 1,
            [&](int k) { return static_cast<double>(CRandom::lattice_(static_cast<long>(integers[k]))); });
  // lattice8_ fills all eight entries of out; reading entry k & 7 makes each of the eight
  // positions a possible result.
  noiseRate("lattice8_ (the 3-D corners)", 1, [&](int k) {
    unsigned long out[8];
    CRandom::lattice8_(static_cast<long>(integers[k]), k, 7, out);
    return static_cast<double>(out[k & 7]);
  });
  noiseRate("noise_(x)", 1, [&](int k) { return CRandom::noise_(xs[k]); });
  noiseRate("noise_(x, y)", 1, [&](int k) { return CRandom::noise_(xs[k], ys[k]); });
  noiseRate("noise_(x, y, z)", 1, [&](int k) { return CRandom::noise_(xs[k], ys[k], zs[k]); });
  // Adding g.x uses the gradient output too, so computing it stays in the measured work.
  noiseRate("noise_(x, y, z, gradient)", 1, [&](int k) {
    C3Vector g;
    return CRandom::noise_(xs[k], ys[k], zs[k], g) + g.x;
  });
  // Five octaves are requested and printed, but the rate counts one call as one sample, whatever
  // the octave count.
  noiseRate("turbulence_", 5, [&](int k) {
    C3Vector g;
    return CRandom::turbulence_(xs[k], ys[k], zs[k], g, 5) + g.x;
  });
  noiseRate("honeycomb_(x, y, z)", 1, [&](int k) { return CRandom::honeycomb_(xs[k], ys[k], zs[k]); });
  // The periodic variant walks a single row in steps of 1e-4 from the first input point, so 65,536
  // steps cover about 6.55 units along x.
  const C3iVector period(1, 3, 7);
  noiseRate("honeycomb_ periodic, along a row", 1,
            [&](int k) { return CRandom::honeycomb_(xs[0] + k * 1e-4, ys[0], zs[0], period); });
  noiseRate("voronoi_(x, y, z)", 1, [&](int k) { return CRandom::voronoi_(xs[k], ys[k], zs[k]); });
  return 0;
}

// The lattice hash and the 3-D noise against plain references written from their definitions:
// the library merges hash tables and decodes the corner data four edges at a time with vector
// arithmetic, and must give the same bits as the one-step-at-a-time forms below.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/geometry/MathTables.h"
#include "core/geometry/Random.h"

namespace {

uint32_t Rotl(uint32_t v, int n) { return n == 0 ? v : (v << n) | (v >> (32 - n)); }

// L(k): the key mixed with two rotations of itself, then four table words chosen by its 6-bit
// fields, rotated by 3, 2, 1 and 0 bits.
uint32_t ReferenceHash(uint32_t k) {
  const uint32_t h = k ^ Rotl(k, 11) ^ Rotl(k, 21);
  uint32_t out = 0;
  for (int field = 0; field < 4; ++field) {
    const uint32_t word = static_cast<uint32_t>(gnoise32_[(h >> (6 * field)) & 63]);
    out ^= Rotl(word, field);
  }
  return out;
}

uint32_t ReferenceHash3(uint32_t i, uint32_t j, uint32_t k) {
  return ReferenceHash(Rotl(ReferenceHash(Rotl(ReferenceHash(k), 4) ^ j), 4) ^ i);
}

// Cubic Hermite weights and interpolation, in the order of operations of the definition.
struct Hermite {
  float s, a, b;
  explicit Hermite(float f) {
    const float f2 = f * f;
    s = (3.0f - 2.0f * f) * f2;
    a = (f - 2.0f) * f2 + f;
    b = f2 * f - f2;
  }
  float operator()(float p0, float p1, float g0, float g1) const { return p0 + (p1 - p0) * s + g0 * a + g1 * b; }
};

// Cell and fraction: truncated toward zero, one less for a negative coordinate.
void Split(double x, uint32_t& cell, float& fraction) {
  int64_t t = static_cast<int64_t>(x);
  if (x < 0.0) t -= 1;
  cell = static_cast<uint32_t>(t);
  fraction = static_cast<float>(x - static_cast<double>(t));
}

// Field n (0 = bits 28-31, ..., 7 = bits 0-3) of a corner hash: the value for n = 0, else a slope.
float Field(uint32_t h, int n) {
  const int k = static_cast<int>((h >> (28 - 4 * n)) & 15);
  return n == 0 ? k / 15.0f : -1.0f + 2.0f * k / 15.0f;
}

float ReferenceNoise3(double x, double y, double z) {
  uint32_t ci, cj, ck;
  float fx, fy, fz;
  Split(x, ci, fx);
  Split(y, cj, fy);
  Split(z, ck, fz);
  const Hermite wx(fx), wy(fy), wz(fz);
  // Along x on the four edges (dj, dk): each byte's high field with its low field as slope.
  float edge[4][4];  // [byte][dj + 2 dk]
  for (uint32_t dk = 0; dk < 2; ++dk) {
    for (uint32_t dj = 0; dj < 2; ++dj) {
      const uint32_t h0 = ReferenceHash3(ci, cj + dj, ck + dk), h1 = ReferenceHash3(ci + 1, cj + dj, ck + dk);
      for (int q = 0; q < 4; ++q)
        edge[q][dj + 2 * dk] = wx(Field(h0, 2 * q), Field(h1, 2 * q), Field(h0, 2 * q + 1), Field(h1, 2 * q + 1));
    }
  }
  // Along z: the value with the z-slopes, the y-slope with the yz-twists; then along y.
  float value[2], slopeY[2];
  for (int dj = 0; dj < 2; ++dj) {
    value[dj] = wz(edge[0][dj], edge[0][dj + 2], edge[2][dj], edge[2][dj + 2]);
    slopeY[dj] = wz(edge[1][dj], edge[1][dj + 2], edge[3][dj], edge[3][dj + 2]);
  }
  const float t = wy(value[0], value[1], slopeY[0], slopeY[1]);
  const float n = 0.625f * t + 0.1875f;
  return (3.0f - 2.0f * n) * n * n;
}

bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class NoiseReference : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CMath::Initialize(); }
};

TEST_F(NoiseReference, LatticeHashMatchesItsDefinition) {
  std::vector<uint32_t> keys = {0u, 1u, 63u, 64u, 4095u, 4096u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
  uint32_t seed = 99;
  for (int n = 0; n < 200000; ++n) {
    seed = seed * 1664525u + 1013904223u;
    keys.push_back(seed);
  }
  for (uint32_t k : keys) {
    ASSERT_EQ(CRandom::lattice_(static_cast<long>(k)), ReferenceHash(k)) << k;
    ASSERT_EQ(CRandom::lattice_(static_cast<long>(k), 17, -5), ReferenceHash3(k, 17, static_cast<uint32_t>(-5))) << k;
  }
}

// Random points near the origin and far out, whole and half coordinates, and negative ones;
// both 3-D forms give the reference's bits.
TEST_F(NoiseReference, Noise3MatchesTheReferenceBitForBit) {
  std::vector<double> points;
  uint64_t seed = 7;
  auto next = [&seed](double range) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (static_cast<double>(seed >> 11) / 9007199254740992.0 - 0.5) * range;
  };
  for (double range : {4.0, 1000.0, 2.0e6, 6.0e9}) {
    for (int n = 0; n < 30000; ++n) points.push_back(next(range));
  }
  for (int n = -40; n <= 40; ++n) points.push_back(n * 0.5);
  int failures = 0;
  for (size_t p = 0; p + 2 < points.size() && failures < 5; ++p) {
    const double x = points[p], y = points[p + 1], z = points[(p * 7 + 2) % points.size()];
    const float expected = ReferenceNoise3(x, y, z);
    C3Vector gradient;
    const float plain = CRandom::noise_(x, y, z), withGradient = CRandom::noise_(x, y, z, gradient);
    if (!SameBits(plain, expected) || !SameBits(withGradient, expected)) {
      ADD_FAILURE() << "noise_(" << x << ", " << y << ", " << z << ") = " << plain << " / " << withGradient
                    << ", expected " << expected;
      ++failures;
    }
  }
}

}  // namespace

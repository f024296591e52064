// Lattice hashes, smooth noise, turbulence and the cell functions: consistency of the hash
// forms, corner values, continuity across cell walls, gradients, the nearest feature point
// against a brute-force search, and the tiling of the periodic honeycomb.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/geometry/MathTables.h"
#include "core/geometry/Random.h"

namespace {

class NoiseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CMath::Initialize(); }
};

// A fixed spread of sample coordinates, negative ones and far ones included.
std::vector<double> Coordinates() {
  std::vector<double> v;
  for (int k = 0; k < 40; ++k) v.push_back(-7.3 + k * 0.917);
  for (double distant : {-1e6 + 0.3, 123456.789, 3.0e9 + 0.25, -2.5e9 - 0.75}) v.push_back(distant);
  return v;
}

float Shape(float n) { return (3.0f - 2.0f * n) * n * n; }

TEST_F(NoiseTest, NeighbourhoodHashesMatchTheSingleHash) {
  const long i = -3, j = 7, k = 2147483647;  // k + 1 wraps to the most negative long
  unsigned long out[27];
  CRandom::lattice2_(k, out);
  EXPECT_EQ(out[0], CRandom::lattice_(k));
  EXPECT_EQ(out[1], CRandom::lattice_(static_cast<long>(0x80000000ul)));
  CRandom::lattice3_(j, out);
  for (int d = -1; d <= 1; ++d) EXPECT_EQ(out[d + 1], CRandom::lattice_(j + d));
  CRandom::lattice4_(i, j, out);
  for (int dj = 0; dj < 2; ++dj)
    for (int di = 0; di < 2; ++di) EXPECT_EQ(out[di + 2 * dj], CRandom::lattice_(i + di, j + dj));
  CRandom::lattice9_(i, j, out);
  for (int dj = -1; dj <= 1; ++dj)
    for (int di = -1; di <= 1; ++di) EXPECT_EQ(out[(di + 1) + 3 * (dj + 1)], CRandom::lattice_(i + di, j + dj));
  CRandom::lattice8_(i, j, -5, out);
  for (int dk = 0; dk < 2; ++dk)
    for (int dj = 0; dj < 2; ++dj)
      for (int di = 0; di < 2; ++di)
        EXPECT_EQ(out[di + 2 * dj + 4 * dk], CRandom::lattice_(i + di, j + dj, -5 + dk));
  CRandom::lattice27_(i, j, -5, out);
  EXPECT_EQ(out[13], CRandom::lattice_(i, j, -5));
  for (int dk = -1; dk <= 1; ++dk)
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di)
        EXPECT_EQ(out[(di + 1) + 3 * (dj + 1) + 9 * (dk + 1)], CRandom::lattice_(i + di, j + dj, -5 + dk));
}

TEST_F(NoiseTest, HashesSpreadOverTheirArguments) {
  // Nearby lattice points get unrelated hashes: no two of a small block agree, and the four
  // forms differ from one another.
  std::vector<unsigned long> seen;
  for (long i = -4; i < 4; ++i)
    for (long j = -4; j < 4; ++j) seen.push_back(CRandom::lattice_(i, j, 1));
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_NE(CRandom::lattice_(1, 2), CRandom::lattice_(2, 1));
  EXPECT_NE(CRandom::lattice_(1, 2, 3), CRandom::lattice_(1, 2, 3, 0));
}

// The forms of several arguments nest the one-argument hash from the last argument outward:
// lattice_(i, j) = L(rotl(L(j), 4) XOR i), and one more level for each further argument.
TEST_F(NoiseTest, HashesOfSeveralArgumentsNestTheSingleHash) {
  auto level = [](unsigned long inner, long outer) {
    const unsigned long rotated = ((inner << 4) | (inner >> 28)) & 0xFFFFFFFFul;
    return CRandom::lattice_((long)(rotated ^ (unsigned long)outer));
  };
  const long cases[][4] = {{1, 2, 3, 4}, {-1, 0, 7, -8}, {2147483647, (long)0x80000000ul, 5, 0}};
  for (const auto& c : cases) {
    const unsigned long innermost = CRandom::lattice_(c[3]);
    EXPECT_EQ(level(innermost, c[2]), CRandom::lattice_(c[2], c[3]));
    EXPECT_EQ(level(level(innermost, c[2]), c[1]), CRandom::lattice_(c[1], c[2], c[3]));
    EXPECT_EQ(level(level(level(innermost, c[2]), c[1]), c[0]), CRandom::lattice_(c[0], c[1], c[2], c[3]));
  }
}

// At whole coordinates the fraction is 0: only the corner's value counts.
TEST_F(NoiseTest, WholeCoordinatesGiveTheCornerValue) {
  for (long i = -6; i <= 6; ++i) {
    const unsigned long h1 = CRandom::lattice_(i);
    const double n1 = 0.75 * ((h1 >> 16) / 65536.0) + 0.125;
    EXPECT_FLOAT_EQ(CRandom::noise_(static_cast<double>(i)), static_cast<float>((3 - 2 * n1) * n1 * n1)) << i;

    const unsigned long h2 = CRandom::lattice_(i, 3);
    const double n2 = (h2 >> 21) / 2048.0 + 0.3;
    EXPECT_FLOAT_EQ(CRandom::noise_(static_cast<double>(i), 3.0), static_cast<float>(n2 * n2 * (1.17188 - 0.48828 * n2)));

    const unsigned long h3 = CRandom::lattice_(i, -2, 5);
    EXPECT_FLOAT_EQ(CRandom::noise_(static_cast<double>(i), -2.0, 5.0), Shape(0.625f * ((h3 >> 28) / 15.0f) + 0.1875f));
  }
  // -2.0 lies at fraction 1 of cell -3, which is the same as fraction 0 of cell -2.
  EXPECT_FLOAT_EQ(CRandom::noise_(-2.0), CRandom::noise_(-2.0 + 1e-12));
}

// The noises are continuous, across cell walls too: tiny steps make tiny changes.
TEST_F(NoiseTest, NoiseIsContinuousAcrossCellWalls) {
  const double eps = 1e-7;
  for (double wall = -5.0; wall <= 5.0; wall += 1.0) {
    for (double other : {0.0, 0.37, -2.71, 4.5}) {
      EXPECT_NEAR(CRandom::noise_(wall - eps), CRandom::noise_(wall + eps), 1e-5) << wall;
      EXPECT_NEAR(CRandom::noise_(wall - eps, other), CRandom::noise_(wall + eps, other), 1e-5) << wall;
      EXPECT_NEAR(CRandom::noise_(other, wall - eps), CRandom::noise_(other, wall + eps), 1e-5) << wall;
      for (int axis = 0; axis < 3; ++axis) {
        double lo[3] = {other, 0.5 * other, 1.25}, hi[3] = {other, 0.5 * other, 1.25};
        lo[axis] = wall - eps, hi[axis] = wall + eps;
        EXPECT_NEAR(CRandom::noise_(lo[0], lo[1], lo[2]), CRandom::noise_(hi[0], hi[1], hi[2]), 1e-5) << wall << " " << axis;
      }
    }
  }
}

TEST_F(NoiseTest, NoiseStaysNearTheUnitRange) {
  for (double x : Coordinates()) {
    for (double y : {-3.3, 0.1, 2.6}) {
      const float n1 = CRandom::noise_(x), n2 = CRandom::noise_(x, y), n3 = CRandom::noise_(x, y, 0.7 * x);
      ASSERT_TRUE(n1 > -0.2f && n1 < 1.2f) << x;
      ASSERT_TRUE(n2 > -0.2f && n2 < 1.2f) << x << " " << y;
      ASSERT_TRUE(n3 > -0.2f && n3 < 1.2f) << x << " " << y;
      EXPECT_EQ(CRandom::softnoise_(x, y), n2);
    }
  }
}

// The gradient is that of the tricubic value before shaping, so the finite difference of the
// shaped noise must be the same vector times one common factor (the shaping slope).
TEST_F(NoiseTest, GradientFollowsTheNoise) {
  const double h = 1e-4;
  int compared = 0;
  for (double x : {0.13, 1.71, -2.42, 5.55}) {
    for (double y : {0.61, -0.27, 3.33}) {
      for (double z : {0.05, 2.5, -1.9}) {
        C3Vector g;
        const float value = CRandom::noise_(x, y, z, g);
        EXPECT_EQ(value, CRandom::noise_(x, y, z));
        const double d[3] = {(CRandom::noise_(x + h, y, z) - CRandom::noise_(x - h, y, z)) / (2 * h),
                             (CRandom::noise_(x, y + h, z) - CRandom::noise_(x, y - h, z)) / (2 * h),
                             (CRandom::noise_(x, y, z + h) - CRandom::noise_(x, y, z - h)) / (2 * h)};
        const double gg = g.x * g.x + g.y * g.y + g.z * g.z;
        if (gg < 0.01) continue;
        const double factor = (d[0] * g.x + d[1] * g.y + d[2] * g.z) / gg;
        if (std::fabs(factor) < 0.05) continue;  // near the top of the shaping curve
        EXPECT_NEAR(d[0], factor * g.x, 0.01) << x << " " << y << " " << z;
        EXPECT_NEAR(d[1], factor * g.y, 0.01) << x << " " << y << " " << z;
        EXPECT_NEAR(d[2], factor * g.z, 0.01) << x << " " << y << " " << z;
        ++compared;
      }
    }
  }
  EXPECT_GT(compared, 10);
}

TEST_F(NoiseTest, TurbulenceIgnoresItsLastArgument) {
  for (double x : {0.3, -4.1, 17.9}) {
    C3Vector g0, g1, g2;
    const float t0 = CRandom::turbulence_(x, 1.5, -0.5, g0, 0);
    EXPECT_EQ(CRandom::turbulence_(x, 1.5, -0.5, g1, 1), t0);
    EXPECT_EQ(CRandom::turbulence_(x, 1.5, -0.5, g2, 0xFFFFFFFFul), t0);
    EXPECT_EQ(g0, g1);
    EXPECT_EQ(g0, g2);
    EXPECT_TRUE(t0 > -0.2f && t0 < 1.2f);
  }
  C3Vector a, b;
  EXPECT_NEAR(CRandom::turbulence_(2.0 - 1e-7, 0.5, 0.5, a, 0), CRandom::turbulence_(2.0 + 1e-7, 0.5, 0.5, b, 0), 1e-5);
}

// ---------------------------------------------------------------------------------------------
// Cell functions, checked against a brute-force search over the 27 neighbour cells. Samples are
// whole multiples of 1/32768, so the fixed-point position is known exactly.
struct SFixedSample {
  long cell[3];
  long position[3];  // 0 to 32767
  double Coordinate(int axis) const { return cell[axis] + position[axis] / 32768.0; }
};

struct SFeature {
  int64_t point[3];  // relative to the sample's cell origin, in 1/32768
  unsigned long hash;
  int64_t d2;
};

SFeature FeatureOf(const SFixedSample& s, int di, int dj, int dk) {
  SFeature f;
  f.hash = CRandom::lattice_(s.cell[0] + di, s.cell[1] + dj, s.cell[2] + dk);
  f.point[0] = static_cast<int64_t>(f.hash >> 17) + 32768 * di;
  f.point[1] = static_cast<int64_t>((f.hash >> 9) & 0x7FFF) + 32768 * dj;
  f.point[2] = static_cast<int64_t>(f.hash & 0x7FFF) + 32768 * dk;
  f.d2 = 0;
  for (int a = 0; a < 3; ++a) f.d2 += (f.point[a] - s.position[a]) * (f.point[a] - s.position[a]);
  return f;
}

// The nearest feature point; points with a component 32768 or more away do not count.
SFeature BruteForceNearest(const SFixedSample& s) {
  SFeature best = FeatureOf(s, 0, 0, 0);
  for (int dk = -1; dk <= 1; ++dk)
    for (int dj = -1; dj <= 1; ++dj)
      for (int di = -1; di <= 1; ++di) {
        const SFeature f = FeatureOf(s, di, dj, dk);
        bool counts = true;
        for (int a = 0; a < 3; ++a) counts &= std::llabs(f.point[a] - s.position[a]) < 32768;
        if (counts && f.d2 < best.d2) best = f;
      }
  return best;
}

std::vector<SFixedSample> FixedSamples() {
  std::vector<SFixedSample> samples;
  CRndSeed seed(77ul);
  for (int k = 0; k < 3000; ++k) {
    SFixedSample s;
    for (int a = 0; a < 3; ++a) {
      s.cell[a] = static_cast<long>(CRandom::dice_(40, seed)) - 20;
      s.position[a] = static_cast<long>(CRandom::dice_(32768, seed));
    }
    if (k % 10 == 0) s.cell[k % 3] += 1000000;  // far cells too
    samples.push_back(s);
  }
  return samples;
}

TEST_F(NoiseTest, VoronoiIsTheSquaredDistanceToTheNearestFeature) {
  for (const SFixedSample& s : FixedSamples()) {
    const SFeature f = BruteForceNearest(s);
    const double expected = std::fmin(1.0, f.d2 / 1073741824.0);
    C3Vector offset;
    const double x = s.Coordinate(0), y = s.Coordinate(1), z = s.Coordinate(2);
    ASSERT_FLOAT_EQ(CRandom::voronoi_(x, y, z), static_cast<float>(expected)) << x << " " << y << " " << z;
    ASSERT_FLOAT_EQ(CRandom::voronoi_(x, y, z, offset), static_cast<float>(expected));
    EXPECT_FLOAT_EQ(offset.x, (s.position[0] - f.point[0]) / 32768.0f);
    EXPECT_FLOAT_EQ(offset.z, (s.position[2] - f.point[2]) / 32768.0f);
  }
}

TEST_F(NoiseTest, VoronoiVanishesAtAFeaturePoint) {
  for (long i = -3; i < 3; ++i) {
    const unsigned long h = CRandom::lattice_(i, 2, -1);
    const double x = i + (h >> 17) / 32768.0, y = 2 + ((h >> 9) & 0x7FFF) / 32768.0, z = -1 + (h & 0x7FFF) / 32768.0;
    EXPECT_EQ(CRandom::voronoi_(x, y, z), 0.0f);
    // Deep inside its own cell the honeycomb leans to the cell's sign.
    const float value = CRandom::honeycomb_(x, y, z);
    if (h & (1ul << 17))
      EXPECT_LT(value, 0.5f) << i;
    else
      EXPECT_GT(value, 0.5f) << i;
  }
}

// Far out, the lattice keeps changing: cells 2^17 apart are different cells.
TEST_F(NoiseTest, CellLatticeDoesNotRepeatEvery131072Cells) {
  int differing = 0;
  for (double x : {0.1, 0.45, 0.8, 1.3, 2.9}) {
    if (CRandom::voronoi_(x, 0.5, 0.5) != CRandom::voronoi_(x + 131072.0, 0.5, 0.5)) ++differing;
  }
  EXPECT_GE(differing, 4);
}

// On the plane that bisects two nearest feature points the honeycomb answers 0.5.
TEST_F(NoiseTest, HoneycombIsOneHalfOnTheWalls) {
  int walls = 0;
  for (long i = -10; i < 10 && walls < 20; ++i) {
    SFixedSample base = {{i, 4, -3}, {0, 0, 0}};
    const SFeature f = FeatureOf(base, 0, 0, 0);
    for (int di = -1; di <= 1; ++di) {
      const SFeature q = FeatureOf(base, di, 1, 0);
      int64_t mid[3];
      bool even = true;
      for (int a = 0; a < 3; ++a) {
        even &= ((f.point[a] + q.point[a]) & 1) == 0;
        mid[a] = (f.point[a] + q.point[a]) / 2;
      }
      if (!even) continue;
      // Express the midpoint as cell and position, and check that f and q are its nearest points.
      SFixedSample s;
      for (int a = 0; a < 3; ++a) {
        const int64_t cellOffset = mid[a] >= 0 ? mid[a] / 32768 : -((-mid[a] + 32767) / 32768);
        s.cell[a] = base.cell[a] + static_cast<long>(cellOffset);
        s.position[a] = static_cast<long>(mid[a] - 32768 * cellOffset);
      }
      const SFeature nearest = BruteForceNearest(s);
      int64_t half = 0;
      for (int a = 0; a < 3; ++a) half += (f.point[a] - mid[a]) * (f.point[a] - mid[a]);
      if (nearest.d2 != half) continue;
      EXPECT_EQ(CRandom::honeycomb_(s.Coordinate(0), s.Coordinate(1), s.Coordinate(2)), 0.5f);
      ++walls;
    }
  }
  EXPECT_GT(walls, 0);
}

TEST_F(NoiseTest, HoneycombRangeAndNormal) {
  for (const SFixedSample& s : FixedSamples()) {
    const double x = s.Coordinate(0), y = s.Coordinate(1), z = s.Coordinate(2);
    C3Vector normal;
    const float value = CRandom::honeycomb_(x, y, z, normal);
    ASSERT_TRUE(value >= 0.0f && value <= 1.0f) << value;
    ASSERT_EQ(value, CRandom::honeycomb_(x, y, z));
    ASSERT_NEAR(normal.SquaredMag(), 1.0f, 1e-4f);
  }
}

// The periodic honeycomb repeats under translation by its period vector, so a texture sampled
// along the period tiles without a seam.
TEST_F(NoiseTest, PeriodicHoneycombTiles) {
  const C3iVector periods[] = {C3iVector(1, 1, 1), C3iVector(3, 5, 7), C3iVector(0, 2, 4), C3iVector(-2, 1, 3)};
  for (const C3iVector& p : periods) {
    for (double x : {0.125, 1.375, -2.625}) {
      for (double z : {0.25, -0.8125, 3.875}) {
        const double y = 0.5 * x + 0.3125;
        const float here = CRandom::honeycomb_(x, y, z, p);
        ASSERT_TRUE(here >= 0.0f && here <= 1.0f);
        EXPECT_EQ(CRandom::honeycomb_(x + p.x, y + p.y, z + p.z, p), here) << p.x << p.y << p.z << " at " << x;
        EXPECT_EQ(CRandom::honeycomb_(x - 2 * p.x, y - 2 * p.y, z - 2 * p.z, p), here);
      }
    }
  }
}

// The cache of the last cell is keyed by the period as well as the cell: one cell asked for with
// one period and right after with another answers each period's own value, which differ here.
TEST_F(NoiseTest, PeriodicHoneycombCacheKeepsPeriodsApart) {
  const C3iVector a(1, 2, 3), b(2, 3, 5);
  const double x = 0.4, y = 0.7, z = 0.2;
  CRandom::honeycomb_(50.5, 50.5, 50.5, b);  // another cell first: the next answer is computed afresh
  const float valueB = CRandom::honeycomb_(x, y, z, b);
  CRandom::honeycomb_(50.5, 50.5, 50.5, a);
  const float valueA = CRandom::honeycomb_(x, y, z, a);
  ASSERT_NE(valueA, valueB) << "periods whose values agree here could not show a cache that mixes them";
  EXPECT_EQ(CRandom::honeycomb_(x, y, z, b), valueB);  // the same cell, right after period a
  EXPECT_EQ(CRandom::honeycomb_(x, y, z, a), valueA);  // and right after period b
  EXPECT_EQ(CRandom::honeycomb_(x + 1, y + 2, z + 3, a), valueA);
  EXPECT_EQ(CRandom::honeycomb_(x + 2, y + 3, z + 5, b), valueB);
  // Without a positive z period the lattice does not repeat: the plain honeycomb (at an even
  // position along x, which the periodic form rounds down to).
  EXPECT_EQ(CRandom::honeycomb_(0.5, 1.25, 2.75, C3iVector(1, 1, 0)), CRandom::honeycomb_(0.5, 1.25, 2.75));
}

}  // namespace

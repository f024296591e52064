// CRndSeed and CRandom: the step and its seeding, determinism per seed, the ranges of every
// draw, the Gaussian spare, arrays, shuffles and the scrambler.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/geometry/MathTables.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/geometry/FloatGeometry.h"
#include "core/geometry/IntGeometry.h"
#include "core/geometry/Random.h"

namespace {

uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The word mix of one step, from the table words the four taps point at.
uint32_t Mix(int a, int b, int c, int d) {
  return Rotl(gnoise32_[a], 1) ^ Rotl(gnoise32_[b], 2) ^ Rotl(gnoise32_[c], 3) ^ gnoise32_[d];
}

// The next n outputs of a copy, so that seeds can be compared without changing them.
std::vector<unsigned long> Peek(const CRndSeed& seed, int n = 4) {
  CRndSeed copy(seed);
  std::vector<unsigned long> out;
  for (int k = 0; k < n; ++k) out.push_back(CRandom::uint32_(copy));
  return out;
}

void Advance(CRndSeed& seed, int steps) {
  for (int k = 0; k < steps; ++k) CRandom::uint32_(seed);
}

// Empties both Gaussian spares, whatever earlier draws left in them.
void DrainGaussianSpares() {
  CRndSeed probe(12345ul);
  std::vector<unsigned long> before = Peek(probe);
  CRandom::realg_(probe);
  if (Peek(probe) != before) CRandom::realg_(probe);  // that draw made a pair: take its spare
  before = Peek(probe);
  CRandom::lrealg_(probe);
  if (Peek(probe) != before) CRandom::lrealg_(probe);
}

class RandomTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { CMath::Initialize(); }
  void SetUp() override { DrainGaussianSpares(); }
};

// The taps move back by 1, 3, 6 and 7 words within rings of 47, 53, 59 and 61 words.
TEST_F(RandomTest, FirstStepsReadTheTapWords) {
  const struct {
    unsigned long seed;
    int a, b, c, d;  // words of the first step
  } cases[] = {
      {0, 46, 50, 53, 54},  // every tap wraps to the end of its ring
      {1, 0, 51, 54, 55},
      {100, 5, 44, 35, 32},
      {47 * 53, 46, 50, 7, 44},
  };
  for (const auto& c : cases) {
    CRndSeed seed(c.seed);
    EXPECT_EQ(CRandom::uint32_(seed), static_cast<uint32_t>(c.seed + Mix(c.a, c.b, c.c, c.d))) << c.seed;
  }
  // Seed 0: the second step reads words 45, 47, 47 and 47.
  CRndSeed zero;
  const uint32_t first = static_cast<uint32_t>(CRandom::uint32_(zero));
  EXPECT_EQ(CRandom::uint32_(zero), static_cast<uint32_t>(first + Mix(45, 47, 47, 47)));
}

TEST_F(RandomTest, SeedsFromNumbersAndTexts) {
  EXPECT_EQ(CRandom::Seed(""), 0ul);
  EXPECT_EQ(CRandom::Seed("A"), 65ul);
  EXPECT_EQ(CRandom::Seed("ab"), ((97ul * 31277ul) ^ 97ul) + 98ul);
  EXPECT_EQ(Peek(CRndSeed("")), Peek(CRndSeed(0ul)));
  EXPECT_EQ(Peek(CRndSeed("A")), Peek(CRndSeed(65ul)));
  EXPECT_EQ(Peek(CRndSeed("seed text"), 50), Peek(CRndSeed("seed text"), 50));
  EXPECT_EQ(Peek(CRndSeed(777ul), 50), Peek(CRndSeed(777ul), 50));
  EXPECT_NE(Peek(CRndSeed(777ul)), Peek(CRndSeed(778ul)));
  EXPECT_EQ(Peek(CRndSeed()), Peek(CRndSeed(0ul)));

  CRndSeed seed(99ul);
  Advance(seed, 10);
  CRndSeed copy(seed);
  CRndSeed assigned;
  assigned = seed;
  EXPECT_EQ(Peek(copy, 20), Peek(seed, 20));
  EXPECT_EQ(Peek(assigned, 20), Peek(seed, 20));
  seed.SetSeed(5ul);
  EXPECT_EQ(Peek(seed), Peek(CRndSeed(5ul)));
  seed.SetSeed("A");
  EXPECT_EQ(Peek(seed), Peek(CRndSeed(65ul)));
}

TEST_F(RandomTest, GlobalSeedIsOneSharedSeed) {
  CRndSeed& global = CRandom::globalseed_();
  EXPECT_EQ(&global, &CRandom::globalseed_());
  global.SetSeed(31ul);
  EXPECT_EQ(Peek(global), Peek(CRndSeed(31ul)));
}

TEST_F(RandomTest, UniformRealsStayInTheirRanges) {
  CRndSeed seed(2024ul);
  double sum = 0;
  bool negative = false, positive = false, oddLowBit = false;
  const int n = 200000;
  for (int k = 0; k < n; ++k) {
    const float r = CRandom::real_(seed);
    ASSERT_TRUE(r >= 0.0f && r < 1.0f) << r;
    sum += r;
    const float p = CRandom::realp_(seed);
    ASSERT_TRUE(p > 0.0f && p <= 1.0f) << p;
    const float s = CRandom::reals_(seed);
    ASSERT_TRUE((s >= -1.0f && s < 0.0f) || (s > 0.0f && s <= 1.0f)) << s;
    negative |= s < 0, positive |= s > 0;

    const double lr = CRandom::lreal_(seed);
    ASSERT_TRUE(lr >= 0.0 && lr < 1.0) << lr;
    const double lp = CRandom::lrealp_(seed);
    ASSERT_TRUE(lp > 0.0 && lp <= 1.0) << lp;
    const double ls = CRandom::lreals_(seed);
    ASSERT_TRUE((ls >= -1.0 && ls < 0.0) || (ls > 0.0 && ls <= 1.0)) << ls;
    // 52 random bits: the value is a whole number of 2^-52, and the last bit varies.
    const double units = lr * 4503599627370496.0;
    ASSERT_EQ(units, std::floor(units));
    oddLowBit |= std::fmod(units, 2.0) == 1.0;
  }
  EXPECT_TRUE(negative && positive);
  EXPECT_TRUE(oddLowBit);
  EXPECT_NEAR(sum / n, 0.5, 0.005);
}

TEST_F(RandomTest, Dice) {
  CRndSeed seed(7ul);
  std::map<unsigned long, int> seen;
  for (int k = 0; k < 6000; ++k) {
    const unsigned long d = CRandom::dice_(6, seed);
    ASSERT_LT(d, 6ul);
    ++seen[d];
    ASSERT_EQ(CRandom::dice_(0, seed), 0ul);
    ASSERT_EQ(CRandom::dice_(1, seed), 0ul);
  }
  EXPECT_EQ(seen.size(), 6u);
  for (const auto& face : seen) EXPECT_NEAR(face.second, 1000, 150);

  // No dice draw nothing; up to 16 dice draw one output each.
  const std::vector<unsigned long> before = Peek(seed);
  EXPECT_EQ(CRandom::dice_(6, 0, seed), 0ul);
  EXPECT_EQ(Peek(seed), before);
  CRndSeed copy(seed);
  const unsigned long sum16 = CRandom::dice_(6, 16, seed);
  EXPECT_LE(sum16, 80ul);
  Advance(copy, 16);
  EXPECT_EQ(Peek(seed), Peek(copy));

  // Many dice: the Gaussian form, always within [0, N].
  for (int k = 0; k < 5000; ++k) {
    ASSERT_LE(CRandom::dice_(6, 17, seed), 85ul);
    ASSERT_LE(CRandom::dice_(2, 20, seed), 20ul);
    ASSERT_EQ(CRandom::dice_(1, 100, seed), 0ul);
  }
}

TEST_F(RandomTest, Coins) {
  CRndSeed seed(11ul);
  int heads = 0, third = 0;
  for (int k = 0; k < 30000; ++k) {
    ASSERT_EQ(CRandom::coin_(0ul, seed), 0);
    ASSERT_EQ(CRandom::coin_(1.0f, seed), 1);
    ASSERT_EQ(CRandom::coin_(0.0f, seed), 0);
    ASSERT_EQ(CRandom::coin_(-3.0f, seed), 0);
    ASSERT_EQ(CRandom::coin_(5ul, 5ul, seed), 1);
    ASSERT_EQ(CRandom::coin_(9ul, 5ul, seed), 1);
    ASSERT_EQ(CRandom::coin_(0ul, 5ul, seed), 0);
    heads += CRandom::coin_(seed);
    third += CRandom::coin_(1ul, 3ul, seed);
  }
  EXPECT_NEAR(heads, 15000, 500);
  EXPECT_NEAR(third, 10000, 500);
  int quarter = 0;
  for (int k = 0; k < 20000; ++k) quarter += CRandom::coin_(0x40000000ul, seed) + CRandom::coin_(0.25f, seed);
  EXPECT_NEAR(quarter, 10000, 500);
}

TEST_F(RandomTest, ExponentialReals) {
  CRndSeed seed(13ul);
  double sum = 0, lsum = 0;
  const int n = 100000;
  for (int k = 0; k < n; ++k) {
    const float e = CRandom::reale_(seed);
    ASSERT_TRUE(e >= 0.0f && e <= 15.95f) << e;
    sum += e;
    const double le = CRandom::lreale_(seed);
    ASSERT_GE(le, 0.0);
    lsum += le;
  }
  EXPECT_NEAR(sum / n, 1.0, 0.02);
  EXPECT_NEAR(lsum / n, 1.0, 0.02);

  CRndSeed a(5ul), b(5ul);
  EXPECT_FLOAT_EQ(CRandom::reale_(3.0f, a), 3.0f * CRandom::reale_(b));
  EXPECT_DOUBLE_EQ(CRandom::lreale_(3.0, a), 3.0 * CRandom::lreale_(b));
}

TEST_F(RandomTest, GaussianPairsShareOneSpare) {
  CRndSeed seed(17ul);
  CRndSeed copy(seed);
  const float first = CRandom::realg_(seed);
  Advance(copy, 2);
  EXPECT_EQ(Peek(seed), Peek(copy));  // the pair took two outputs
  const float second = CRandom::realg_(seed);
  EXPECT_EQ(Peek(seed), Peek(copy));  // the spare took none
  EXPECT_NE(first, second);

  // The spare is shared by every seed: a draw on another seed takes it without advancing.
  CRandom::realg_(seed);
  CRndSeed other(99ul);
  const std::vector<unsigned long> untouched = Peek(other);
  CRandom::realg_(other);
  EXPECT_EQ(Peek(other), untouched);

  // The double form keeps its own spare and takes four outputs per pair.
  CRndSeed lseed(19ul), lcopy(19ul);
  CRandom::lrealg_(lseed);
  Advance(lcopy, 4);
  EXPECT_EQ(Peek(lseed), Peek(lcopy));
  CRandom::lrealg_(lseed);
  EXPECT_EQ(Peek(lseed), Peek(lcopy));

  // A spare with a mean and deviation is scaled on the way out.
  CRndSeed s1(23ul), s2(23ul);
  DrainGaussianSpares();
  const float a0 = CRandom::realg_(s1), a1 = CRandom::realg_(s1);
  DrainGaussianSpares();
  EXPECT_FLOAT_EQ(CRandom::realg_(10.0f, 2.0f, s2), a0 * 2.0f + 10.0f);
  EXPECT_FLOAT_EQ(CRandom::realg_(10.0f, 2.0f, s2), a1 * 2.0f + 10.0f);
}

TEST_F(RandomTest, GaussianMoments) {
  CRndSeed seed(29ul);
  const int n = 200000;
  double sum = 0, squares = 0, lsum = 0, lsquares = 0;
  for (int k = 0; k < n; ++k) {
    const double g = CRandom::realg_(seed);
    sum += g, squares += g * g;
    const double lg = CRandom::lrealg_(seed);
    lsum += lg, lsquares += lg * lg;
  }
  EXPECT_NEAR(sum / n, 0.0, 0.01);
  EXPECT_NEAR(squares / n, 1.0, 0.02);
  EXPECT_NEAR(lsum / n, 0.0, 0.01);
  EXPECT_NEAR(lsquares / n, 1.0, 0.02);
}

TEST_F(RandomTest, UnitVectorsAndRotations) {
  CRndSeed seed(31ul);
  for (int k = 0; k < 2000; ++k) {
    const C2Vector v2 = CRandom::C2Vector_(seed);
    ASSERT_NEAR(v2.x * v2.x + v2.y * v2.y, 1.0f, 1e-5f);
    const C3Vector v3 = CRandom::C3Vector_(seed);
    ASSERT_NEAR(v3.SquaredMag(), 1.0f, 1e-5f);

    const C22Matrix m2 = CRandom::C22Matrix_(seed);
    ASSERT_NEAR(m2.Determinant(), 1.0f, 1e-5f);
    ASSERT_NEAR(m2.m00, m2.m11, 1e-7f);
    ASSERT_NEAR(m2.m01, -m2.m10, 1e-7f);

    const C33Matrix m3 = CRandom::C33Matrix_(seed);
    const C3Vector rows[3] = {m3.Row0(), m3.Row1(), m3.Row2()};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) ASSERT_NEAR(C3Vector::Dot(rows[i], rows[j]), i == j ? 1.0f : 0.0f, 1e-5f);
    }
    ASSERT_NEAR(C3Vector::Dot(C3Vector::Cross(rows[0], rows[1]), rows[2]), 1.0f, 1e-5f);
  }
}

// Each array form equals its count of single draws from the same seed; a count of 0 draws
// nothing.
template <class T, class ArrayForm, class SingleForm>
void ExpectArrayOfSingles(ArrayForm arrayForm, SingleForm singleForm) {
  for (unsigned long count : {0ul, 1ul, 2ul, 7ul}) {
    CRndSeed arraySeed(41ul), singleSeed(41ul);
    DrainGaussianSpares();
    std::vector<T> array(count + 1, T());
    arrayForm(array.data(), count, arraySeed);
    DrainGaussianSpares();
    for (unsigned long k = 0; k < count; ++k) {
      const T single = singleForm(singleSeed);
      ASSERT_EQ(0, std::memcmp(&array[k], &single, sizeof(T))) << "element " << k << " of " << count;
    }
    EXPECT_EQ(Peek(arraySeed), Peek(singleSeed)) << count;
  }
}

TEST_F(RandomTest, ArraysAreRunsOfSingleDraws) {
  using R = CRandom;
  ExpectArrayOfSingles<unsigned long>([](unsigned long* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                                      [](CRndSeed& s) { return R::uint32_(s); });
  ExpectArrayOfSingles<long>([](long* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                             [](CRndSeed& s) { return R::int32_(s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                              [](CRndSeed& s) { return R::real_(s); });
  ExpectArrayOfSingles<double>([](double* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                               [](CRndSeed& s) { return R::lreal_(s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::arrayp_(a, n, s); },
                              [](CRndSeed& s) { return R::realp_(s); });
  ExpectArrayOfSingles<double>([](double* a, unsigned long n, CRndSeed& s) { R::arrayp_(a, n, s); },
                               [](CRndSeed& s) { return R::lrealp_(s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::arrays_(a, n, s); },
                              [](CRndSeed& s) { return R::reals_(s); });
  ExpectArrayOfSingles<double>([](double* a, unsigned long n, CRndSeed& s) { R::arrays_(a, n, s); },
                               [](CRndSeed& s) { return R::lreals_(s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::arraye_(a, n, s); },
                              [](CRndSeed& s) { return R::reale_(s); });
  ExpectArrayOfSingles<double>([](double* a, unsigned long n, CRndSeed& s) { R::arraye_(a, n, 2.5, s); },
                               [](CRndSeed& s) { return R::lreale_(2.5, s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::arrayg_(a, n, s); },
                              [](CRndSeed& s) { return R::realg_(s); });
  ExpectArrayOfSingles<float>([](float* a, unsigned long n, CRndSeed& s) { R::arrayg_(a, n, 1.0f, 3.0f, s); },
                              [](CRndSeed& s) { return R::realg_(1.0f, 3.0f, s); });
  ExpectArrayOfSingles<double>([](double* a, unsigned long n, CRndSeed& s) { R::arrayg_(a, n, s); },
                               [](CRndSeed& s) { return R::lrealg_(s); });
  ExpectArrayOfSingles<C3Vector>([](C3Vector* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                                 [](CRndSeed& s) { return R::C3Vector_(s); });
  ExpectArrayOfSingles<C33Matrix>([](C33Matrix* a, unsigned long n, CRndSeed& s) { R::array_(a, n, s); },
                                  [](CRndSeed& s) { return R::C33Matrix_(s); });
}

TEST_F(RandomTest, ShufflesArePermutations) {
  CRndSeed seed(43ul);
  std::vector<long> values(100);
  for (long k = 0; k < 100; ++k) values[k] = k;
  std::vector<long> shuffled = values;
  CRandom::shuffle_(shuffled.data(), 100, seed);
  EXPECT_NE(shuffled, values);
  std::vector<long> sorted = shuffled;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, values);

  // Every order of three elements comes up about equally often.
  std::map<std::string, int> orders;
  for (int k = 0; k < 60000; ++k) {
    char three[] = "abc";
    CRandom::shuffle_(three, seed);
    ++orders[three];
  }
  EXPECT_EQ(orders.size(), 6u);
  for (const auto& order : orders) EXPECT_NEAR(order.second, 10000, 500) << order.first;

  // Fewer than two elements: untouched and nothing drawn.
  const std::vector<unsigned long> before = Peek(seed);
  char empty[] = "", one[] = "x";
  double single = 1.5;
  CRandom::shuffle_(empty, seed);
  CRandom::shuffle_(one, seed);
  CRandom::shuffle_(&single, 1, seed);
  CRandom::shuffle_(static_cast<short*>(nullptr), 0, seed);
  EXPECT_STREQ(one, "x");
  EXPECT_EQ(single, 1.5);
  EXPECT_EQ(Peek(seed), before);
}

TEST_F(RandomTest, ShufflesOfEveryElementTypeFollowTheSameDraws) {
  CRndSeed a(47ul), b(47ul), c(47ul);
  unsigned char bytes[10];
  double doubles[10];
  unsigned short words[10];
  for (int k = 0; k < 10; ++k) bytes[k] = static_cast<unsigned char>(k), doubles[k] = k, words[k] = static_cast<unsigned short>(k);
  CRandom::shuffle_(bytes, 10, a);
  CRandom::shuffle_(doubles, 10, b);
  CRandom::shuffle_(words, 10, c);
  for (int k = 0; k < 10; ++k) {
    EXPECT_EQ(bytes[k], doubles[k]);
    EXPECT_EQ(bytes[k], words[k]);
  }
}

TEST_F(RandomTest, ScramblerIsItsOwnInverse) {
  const char original[] = "The quick brown fox jumps over the lazy dog!!";  // 45 bytes + zero
  char buffer[sizeof original];
  std::memcpy(buffer, original, sizeof original);
  CRandom::crypt_(buffer, sizeof original, 0xC0FFEEul);
  EXPECT_NE(0, std::memcmp(buffer, original, 44));
  EXPECT_EQ(0, std::memcmp(buffer + 44, original + 44, 2));  // the part after the last whole word
  CRandom::crypt_(buffer, sizeof original, 0xC0FFEEul);
  EXPECT_EQ(0, std::memcmp(buffer, original, sizeof original));

  // Text keys hash like the seed of a text.
  char byText[sizeof original], byNumber[sizeof original];
  std::memcpy(byText, original, sizeof original);
  std::memcpy(byNumber, original, sizeof original);
  CRandom::crypt_(byText, sizeof original, "A");
  CRandom::crypt_(byNumber, sizeof original, 65ul);
  EXPECT_EQ(0, std::memcmp(byText, byNumber, sizeof original));
  CRandom::crypt_(byText, sizeof original, "B");
  CRandom::crypt_(byText, sizeof original, "A");
  EXPECT_NE(0, std::memcmp(byText, original, sizeof original));  // wrong key: still scrambled

  // Fewer than four bytes: nothing to do.
  char shortBuffer[3] = {1, 2, 3};
  CRandom::crypt_(shortBuffer, 3, 1ul);
  EXPECT_EQ(shortBuffer[0], 1);
  EXPECT_EQ(shortBuffer[2], 3);
}

// Scrambled data can be moved to another alignment and unscrambled there.
TEST_F(RandomTest, ScramblerDoesNotDependOnTheAddress) {
  alignas(8) char first[40];
  alignas(8) char second[41];
  for (int k = 0; k < 37; ++k) first[k] = second[k + 1] = static_cast<char>(k * 7 + 1);
  CRandom::crypt_(first, 37, "key");
  CRandom::crypt_(second + 1, 37, "key");
  EXPECT_EQ(0, std::memcmp(first, second + 1, 37));
  std::memmove(second + 1, first, 37);  // scrambled at one alignment...
  std::memmove(second + 3, second + 1, 37);
  CRandom::crypt_(second + 3, 37, "key");  // ...unscrambled at another
  for (int k = 0; k < 37; ++k) EXPECT_EQ(second[k + 3], static_cast<char>(k * 7 + 1)) << k;
}

TEST_F(RandomTest, ScramblerOnABlock) {
  CMemBlock block(32, CMemPool::Data());
  ASSERT_TRUE(block.IsValid());
  for (unsigned long k = 0; k < 32; ++k) block.Get()[k] = static_cast<char>(k);
  char expected[32];
  std::memcpy(expected, block.Get(), 32);
  CRandom::crypt_(expected, 32, 5ul);
  CRandom::crypt_(block, 5ul);
  EXPECT_EQ(0, std::memcmp(block.Get(), expected, 32));
  CRandom::crypt_(block, "five");
  CRandom::crypt_(block, "five");
  CRandom::crypt_(block, 5ul);
  for (unsigned long k = 0; k < 32; ++k) EXPECT_EQ(block.Get()[k], static_cast<char>(k));
}

}  // namespace

TEST(RandomGeometry, ValuesLieInTheirExtentsAndUseOneOutputEach) {
  CRndSeed seed(12345), twin(12345);
  const CiRange range(-5, 7);
  const CiRect rect(10, -20, 30, 40);  // top, left, bottom, right
  const CRange frange(1.5f, 2.5f);
  for (int i = 0; i < 2000; ++i) {
    long v = range.Value(seed);
    EXPECT_GE(v, -5);
    EXPECT_LT(v, 7);
    long y = rect.ValueV(seed), x = rect.ValueH(seed);
    EXPECT_TRUE(y >= 10 && y < 30 && x >= -20 && x < 40);
    float f = frange.Value(seed);
    EXPECT_TRUE(f >= 1.5f && f < 2.5f);
    for (int draw = 0; draw < 4; ++draw) CRandom::real_(twin);
  }
  EXPECT_EQ(CRandom::uint32_(seed), CRandom::uint32_(twin));  // exactly one output per value
  EXPECT_EQ(3, CiRange(3, 3).Value(seed));
}

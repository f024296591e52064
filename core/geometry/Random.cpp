/*
 * Generates pseudo-random values from a small state. Each CRndSeed holds a running sum and four
 * byte offsets into the gnoise32_ table, and Step_ advances them once per 32-bit output. Every
 * other draw is built from Step_ outputs: integers and dice scale an output, reals fill the
 * mantissa bits of a float or double, exponential and Gaussian values transform uniform reals, and
 * vectors, rotations, arrays and shuffles take further draws in a fixed order. The Gaussian forms
 * keep a spare value in class-wide state that every seed shares. Crypt_ XORs data with the output
 * stream of a seed made fresh from a key.
 */
#include "core/geometry/Random.h"

#include <cmath>
#include <cstring>

#include "core/geometry/MathTables.h"
#include "core/runtime/memory/MemBlock.h"
#include "core/runtime/status/ByteOrder.h"
#include "core/runtime/status/CorvixStatus.h"

// Default-constructed, so the global seed starts as SetSeed(0): sum 0 and all four taps 0.
CRndSeed CRandom::gs;
// Both spares start at 0, which realg_ and lrealg_ read as "no spare waiting".
float CRandom::gaussianSpare = 0.0f;
double CRandom::lgaussianSpare = 0.0;

namespace {

// Called here only with n from 1 to 3, so neither shift is ever by 32.
inline uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The table word at a byte offset (a multiple of 4).
inline uint32_t TableWord(uint32_t byteOffset) { return static_cast<uint32_t>(gnoise32_[byteOffset >> 2]); }

// Moves a tap back by step bytes within its ring of ring bytes.
inline uint32_t TapBack(uint32_t tap, uint32_t step, uint32_t ring) {
  // The tap must already be below ring. For example, tap 0 with step 4 in ring 188 wraps to 184,
  // the ring's last word.
  return tap >= step ? tap - step : tap + ring - step;
}

// A float in [1, 2) with the low 23 bits of an output.
inline float UnitFloat(uint32_t u) { return CorvixBitCast_<float>(0x3F800000u | (u & 0x7FFFFFu)); }

// A double in [1, 2) with 20 bits of the first output and all of the second.
inline double UnitDouble(uint32_t u1, uint32_t u2) {
  // 0x3FF00000 is the high word of 1.0, so OR-ing 20 mantissa bits from u1 and taking all 32 bits
  // of u2 as the low word gives 52 random mantissa bits.
  return CorvixBitCast_<double>((static_cast<uint64_t>(0x3FF00000u | (u1 & 0xFFFFFu)) << 32) | u2);
}

// The high word of output * n: a value in [0, n - 1] (0 for n = 0).
inline uint32_t Scale(uint32_t output, uint32_t n) {
  // Multiplies in 64 bits so the product cannot overflow. For example, output 0x80000000 with n =
  // 6 gives 3, and the largest output maps to 5.
  return static_cast<uint32_t>((static_cast<uint64_t>(output) * n) >> 32);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Seeds.
void CRndSeed::SetSeed(unsigned long seed) {
  // Only the low 32 bits of the seed count. Each tap is 4 × (seed mod ring words), so it starts on
  // a word boundary inside its ring. For example, seed 100 gives byte taps 24, 188, 164 and 156.
  const uint32_t v = static_cast<uint32_t>(seed);
  sum = v;
  taps = (4u * (v % 47u)) << 24 | (4u * (v % 53u)) << 16 | (4u * (v % 59u)) << 8 | 4u * (v % 61u);
}

void CRndSeed::SetSeed(const char* text) { SetSeed(CRandom::Seed(text)); }

unsigned long CRandom::Seed(const char* text) {
  const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
  // A null or empty text hashes to 0, the same seed as the number 0.
  if (!c || !*c) return 0;
  uint32_t h = *c++;
  for (; *c; ++c) h = ((h * 31277u) ^ h) + *c;
  return h;
}

// One step: the four taps move back within their rings (47, 53, 59 and 61 words), the words
// under them are mixed and added to the sum, which is the output.
unsigned long CRandom::Step_(CRndSeed& seed) {
  const uint32_t taps = static_cast<uint32_t>(seed.taps);
  // The rings hold 47, 53, 59 and 61 words and all start at the table's first word, so they
  // overlap. The taps step back by 1, 3, 6 and 7 words per output.
  const uint32_t a = TapBack(taps >> 24, 4, 188);
  const uint32_t b = TapBack((taps >> 16) & 0xFF, 12, 212);
  const uint32_t c = TapBack((taps >> 8) & 0xFF, 24, 236);
  const uint32_t d = TapBack(taps & 0xFF, 28, 244);
  // Rotating three of the words by different amounts keeps equal table words from cancelling in
  // the XOR.
  const uint32_t x = Rotl(TableWord(a), 1) ^ Rotl(TableWord(b), 2) ^ Rotl(TableWord(c), 3) ^ TableWord(d);
  seed.taps = a << 24 | b << 16 | c << 8 | d;
  seed.sum = static_cast<uint32_t>(seed.sum) + x;
  return seed.sum;
}

// ---------------------------------------------------------------------------------------------
// Integers.
unsigned long CRandom::uint32_(CRndSeed& seed) { return Step_(seed); }
// The same bits as uint32_, reinterpreted as signed.
long CRandom::int32_(CRndSeed& seed) { return static_cast<long>(Step_(seed)); }

unsigned long CRandom::dice_(unsigned long faces, CRndSeed& seed) {
  // Each die gives a face in [0, faces - 1]. faces = 0 always gives 0.
  return Scale(static_cast<uint32_t>(Step_(seed)), static_cast<uint32_t>(faces));
}

unsigned long CRandom::dice_(unsigned long faces, unsigned long count, CRndSeed& seed) {
  // Sixteen dice or fewer are summed exactly, one output per die.
  if (count <= 16) {
    unsigned long total = 0;
    for (unsigned long k = 0; k < count; ++k) total += dice_(faces, seed);
    return total;
  }
  // Many dice: a Gaussian approximation, clamped to the possible sums [0, N].
  const uint32_t n = static_cast<uint32_t>((faces - 1) * count);
  // The mean is n/2 and the deviation is sqrt(n). For example, 20 dice of 6 faces give n = 100,
  // mean 50 and deviation 10. This call can take or leave the shared float Gaussian spare.
  const float g = realg_(0.5f * static_cast<float>(n), CMath::sqrt_(static_cast<float>(n)), seed);
  const float v = g + 0.5f;
  // Adding 0.5 and truncating rounds to the nearest sum. The comparison in double keeps n + 1
  // exact for large n.
  if (v < 1.0f) return 0;  // truncates to 0, or is negative
  if (static_cast<double>(v) >= static_cast<double>(n) + 1.0) return n;
  return static_cast<unsigned long>(v);
}

// Uses only the lowest bit of the output.
unsigned char CRandom::coin_(CRndSeed& seed) { return static_cast<unsigned char>(Step_(seed) & 1); }

// p = 0 is never true. p = 2^32 − 1 fails only when the output is 0xFFFFFFFF.
unsigned char CRandom::coin_(unsigned long p, CRndSeed& seed) { return Step_(seed) < p ? 1 : 0; }

// True with probability k/n, because dice_ is uniform over [0, n - 1].
unsigned char CRandom::coin_(unsigned long k, unsigned long n, CRndSeed& seed) {
  return dice_(n, seed) < k ? 1 : 0;
}

// A p of 0 or less is never true, and a p above 1 is always true, since real_ lies in [0, 1).
unsigned char CRandom::coin_(float p, CRndSeed& seed) { return real_(seed) < p ? 1 : 0; }

// ---------------------------------------------------------------------------------------------
// Uniform reals.
float CRandom::real_(CRndSeed& seed) { return UnitFloat(static_cast<uint32_t>(Step_(seed))) - 1.0f; }
// Subtracting from 2 turns [1, 2) into (0, 1], so the result is never 0, and the logarithms below
// stay finite.
float CRandom::realp_(CRndSeed& seed) { return 2.0f - UnitFloat(static_cast<uint32_t>(Step_(seed))); }

float CRandom::reals_(CRndSeed& seed) {
  const uint32_t u = static_cast<uint32_t>(Step_(seed));
  const float f = UnitFloat(u);
  // Bit 31 chooses the sign and is not among the 23 mantissa bits, so sign and magnitude come from
  // separate bits of one output.
  return (u & 0x80000000u) ? 2.0f - f : f - 2.0f;
}

double CRandom::lreal_(CRndSeed& seed) {
  const uint32_t u1 = static_cast<uint32_t>(Step_(seed));
  const uint32_t u2 = static_cast<uint32_t>(Step_(seed));
  // Each double draw consumes two outputs, so it advances the seed twice as far as a float draw.
  return UnitDouble(u1, u2) - 1.0;
}

double CRandom::lrealp_(CRndSeed& seed) {
  const uint32_t u1 = static_cast<uint32_t>(Step_(seed));
  const uint32_t u2 = static_cast<uint32_t>(Step_(seed));
  return 2.0 - UnitDouble(u1, u2);
}

double CRandom::lreals_(CRndSeed& seed) {
  const uint32_t u1 = static_cast<uint32_t>(Step_(seed));
  const uint32_t u2 = static_cast<uint32_t>(Step_(seed));
  const double d = UnitDouble(u1, u2);
  // The sign comes from bit 31 of u1, which UnitDouble does not use.
  return (u1 & 0x80000000u) ? 2.0 - d : d - 2.0;
}

// ---------------------------------------------------------------------------------------------
// Exponential and Gaussian reals.
float CRandom::reale_(CRndSeed& seed) { return CMath::log2_(realp_(seed)) * -0.6931472f; }
float CRandom::reale_(float mean, CRndSeed& seed) { return reale_(seed) * mean; }
// log2 of a value in (0, 1] times −ln 2 is −ln u, which is finite and at least 0.
double CRandom::lreale_(CRndSeed& seed) { return CMath::log2_(lrealp_(seed)) * -0.6931471805599453; }
double CRandom::lreale_(double mean, CRndSeed& seed) { return lreale_(seed) * mean; }

// Box-Muller: each pair of outputs makes two unit normals; the second waits as the spare of its
// precision and is returned by the next draw, whatever seed that draw names. A spare of exactly
// 0 counts as empty.
float CRandom::realg_(CRndSeed& seed) {
  // The spare may come from a different seed than the one passed in. If r·s was exactly 0, the
  // next call draws afresh.
  if (gaussianSpare != 0.0f) {
    const float spare = gaussianSpare;
    gaussianSpare = 0.0f;
    return spare;
  }
  const float u1 = realp_(seed);
  const float u2 = real_(seed);
  float s, c;
  CMath::sincos_(u2 * 6.2831855f, s, c);
  // −2·ln u1 written as −2·ln2·log2 u1. u1 lies in (0, 1], so r is finite, and r = 0 when u1 = 1.
  const float r = CMath::sqrt_(CMath::log2_(u1) * -1.3862944f);
  gaussianSpare = r * s;
  return r * c;
}

float CRandom::realg_(float mean, float deviation, CRndSeed& seed) {
  return realg_(seed) * deviation + mean;
}

double CRandom::lrealg_(CRndSeed& seed) {
  // The same spare rule as realg_, with a separate double spare, so float and double draws never
  // take each other's spares.
  if (lgaussianSpare != 0.0) {
    const double spare = lgaussianSpare;
    lgaussianSpare = 0.0;
    return spare;
  }
  const double u1 = lrealp_(seed);
  const double u2 = lreal_(seed);
  double s, c;
  CMath::sincos_(u2 * 6.28318530718, s, c);
  const double r = CMath::sqrt_(CMath::log2_(u1) * -1.3862943611198906);
  lgaussianSpare = r * s;
  return r * c;
}

double CRandom::lrealg_(double mean, double deviation, CRndSeed& seed) {
  return lrealg_(seed) * deviation + mean;
}

// ---------------------------------------------------------------------------------------------
// Unit vectors.
C2Vector CRandom::C2Vector_(CRndSeed& seed) {
  const float t = real_(seed) * 6.2831855f;
  // One output gives the angle, and cos and sin of one angle lie on the unit circle.
  return C2Vector(std::cos(t), std::sin(t));
}

C3Vector CRandom::C3Vector_(CRndSeed& seed) {
  // Taking z uniform in [−1, 1] and the angle uniform gives points evenly spread over the unit
  // sphere. z = ±1 gives r = 0, the poles.
  const float z = reals_(seed);
  const float t = real_(seed) * 6.2831855f;
  const float r = std::sqrt(1.0f - z * z);
  return C3Vector(r * std::cos(t), r * std::sin(t), z);
}

// A rotation by a random angle.
C22Matrix CRandom::C22Matrix_(CRndSeed& seed) {
  const float t = real_(seed) * 6.2831855f;
  const float c = std::cos(t), s = std::sin(t);
  // cos and sin of one angle, so the two rows are orthonormal with determinant c² + s² = 1.
  return C22Matrix(c, s, -s, c);
}

// A random rotation: about a random axis n, by a random angle, built from n and a horizontal
// unit vector w perpendicular to it; the rows are orthonormal with determinant +1.
C33Matrix CRandom::C33Matrix_(CRndSeed& seed) {
  C3Vector n = C3Vector_(seed);
  float q = n.x * n.x + n.y * n.y;
  // An axis along ±z has no horizontal part to build w from, so (1, 0, 0) takes its place.
  if (!(q > 0.0f)) {
    n = C3Vector(1.0f, 0.0f, 0.0f);
    q = 1.0f;
  }
  const float k = CMath::sqrtinv_(q);
  // w = (n.y, −n.x, 0)/sqrt(q) has unit length and zero dot product with n.
  const C3Vector w(k * n.y, -k * n.x, 0.0f);
  const float p = real_(seed) * 6.2831855f;
  const float c = std::cos(p), s = std::sin(p);
  const C3Vector row0 = n * C3Vector(c) + w * C3Vector(s);
  const C3Vector row1 = w * C3Vector(c) - n * C3Vector(s);
  // This row is the cross product n × w, which completes a right-handed orthonormal set.
  const C3Vector row2(-w.y * n.z, w.x * n.z, w.y * n.x - w.x * n.y);
  return C33Matrix(row0, row1, row2);
}

// ---------------------------------------------------------------------------------------------
// Arrays.
namespace {

template <class T, class Draw>
inline void Fill(T* a, unsigned long count, Draw draw) {
  // Draws happen in index order, so an array equals count single draws from the same seed.
  for (unsigned long k = 0; k < count; ++k) a[k] = draw();
}

}  // namespace

void CRandom::array_(unsigned long* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return uint32_(seed); });
}
void CRandom::array_(long* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return int32_(seed); });
}
void CRandom::array_(float* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return real_(seed); });
}
void CRandom::array_(double* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return lreal_(seed); });
}
void CRandom::array_(C2Vector* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return C2Vector_(seed); });
}
void CRandom::array_(C3Vector* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return C3Vector_(seed); });
}
void CRandom::array_(C22Matrix* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return C22Matrix_(seed); });
}
void CRandom::array_(C33Matrix* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return C33Matrix_(seed); });
}
void CRandom::arrayp_(float* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return realp_(seed); });
}
void CRandom::arrayp_(double* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return lrealp_(seed); });
}
void CRandom::arrays_(float* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return reals_(seed); });
}
void CRandom::arrays_(double* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return lreals_(seed); });
}
void CRandom::arraye_(float* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return reale_(seed); });
}
void CRandom::arraye_(double* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return lreale_(seed); });
}
void CRandom::arraye_(float* a, unsigned long count, float mean, CRndSeed& seed) {
  Fill(a, count, [&] { return reale_(mean, seed); });
}
void CRandom::arraye_(double* a, unsigned long count, double mean, CRndSeed& seed) {
  Fill(a, count, [&] { return lreale_(mean, seed); });
}
void CRandom::arrayg_(float* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return realg_(seed); });
}
void CRandom::arrayg_(double* a, unsigned long count, CRndSeed& seed) {
  Fill(a, count, [&] { return lrealg_(seed); });
}
void CRandom::arrayg_(float* a, unsigned long count, float mean, float deviation, CRndSeed& seed) {
  Fill(a, count, [&] { return realg_(mean, deviation, seed); });
}
void CRandom::arrayg_(double* a, unsigned long count, double mean, double deviation, CRndSeed& seed) {
  Fill(a, count, [&] { return lrealg_(mean, deviation, seed); });
}

// ---------------------------------------------------------------------------------------------
// Shuffles: forward Fisher-Yates, one output per exchange.
namespace {

template <class T, class NextOutput>
inline void Shuffle(T* a, unsigned long count, NextOutput next) {
  for (unsigned long i = 1; i < count; ++i) {
    // j lies in [0, i], so every element up to i is a possible partner. Counts of 0 or 1 draw
    // nothing, and a count of n uses n − 1 outputs.
    const uint32_t j = Scale(static_cast<uint32_t>(next()), static_cast<uint32_t>(i + 1));
    const T held = a[i];
    a[i] = a[j];
    a[j] = held;
  }
}

}  // namespace

void CRandom::shuffle_(char* text, CRndSeed& seed) {
  // A null text is left alone and consumes no outputs.
  if (text) shuffle_(text, static_cast<unsigned long>(std::strlen(text)), seed);
}

// One body for each element type. The shuffle only copies elements, so any copyable type works.
#define CORVIX_SHUFFLE_FORM(T)                                           \
  void CRandom::shuffle_(T* a, unsigned long count, CRndSeed& seed) {    \
    Shuffle(a, count, [&] { return Step_(seed); });                      \
  }
CORVIX_SHUFFLE_FORM(char)
CORVIX_SHUFFLE_FORM(unsigned char)
CORVIX_SHUFFLE_FORM(short)
CORVIX_SHUFFLE_FORM(unsigned short)
CORVIX_SHUFFLE_FORM(long)
CORVIX_SHUFFLE_FORM(unsigned long)
CORVIX_SHUFFLE_FORM(float)
CORVIX_SHUFFLE_FORM(double)
#undef CORVIX_SHUFFLE_FORM

// ---------------------------------------------------------------------------------------------
// Scrambler. Words are counted from the start of the data, never from the buffer's address, so
// data scrambled in one place can be unscrambled after it has been moved or copied.
void CRandom::Crypt_(char* buffer, unsigned long length, CRndSeed& seed) {
  // A null buffer consumes no outputs. The key's seed is local to crypt_, so nothing is left over
  // either way.
  if (!buffer) return;
  // Whole words only. For example, length 10 scrambles 8 bytes and leaves the last 2 bytes
  // unchanged.
  const unsigned long words = length / 4;
  for (unsigned long k = 0; k < words; ++k) {
    char* at = buffer + 4 * k;
    uint32_t word;
    // memcpy reads the word in host byte order, whatever the buffer's alignment.
    std::memcpy(&word, at, sizeof word);
    word ^= static_cast<uint32_t>(Step_(seed));
    std::memcpy(at, &word, sizeof word);
  }
}

void CRandom::crypt_(char* buffer, unsigned long length, unsigned long key) {
  // A fresh seed for each call, so the same key always gives the same stream, and XOR-ing twice
  // restores the data. The global seed is untouched.
  CRndSeed seed(key);
  Crypt_(buffer, length, seed);
}

void CRandom::crypt_(char* buffer, unsigned long length, const char* key) {
  CRndSeed seed(key);
  Crypt_(buffer, length, seed);
}

// Scrambles the block's Size() bytes from Get().
void CRandom::crypt_(CMemBlock& block, unsigned long key) { crypt_(block.Get(), block.Size(), key); }

void CRandom::crypt_(CMemBlock& block, const char* key) { crypt_(block.Get(), block.Size(), key); }

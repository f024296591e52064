#include "core/geometry/Noise.h"

#include <cfloat>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/geometry/MathTables.h"

// The words of gnoise32_, also used to build the pre-rotated tables of the lattice hash.
#define CORVIX_NOISE_WORDS \
  0x1F672E1CUL, 0x62C1832EUL, 0x31F568BCUL, 0xFB589FA7UL, \
  0xD5B567E5UL, 0xE68209A3UL, 0xF384DEFEUL, 0x790B73ABUL, \
  0xB756148EUL, 0x950D54F7UL, 0x338FAE47UL, 0xCF287000UL, \
  0xF8D3E7A0UL, 0xC7425C2EUL, 0xDE372B72UL, 0xB411541EUL, \
  0xD7B8719AUL, 0x0D917AD3UL, 0xF9618C03UL, 0x5FB869CBUL, \
  0xFC6A8FB4UL, 0x4813C1F7UL, 0xD78B89C1UL, 0x9419C3CBUL, \
  0x294F4F32UL, 0x837F657BUL, 0x41864118UL, 0xCD794EA9UL, \
  0x95289E8BUL, 0x5E14CE1FUL, 0x157156F2UL, 0x39F36C52UL, \
  0x10E089C7UL, 0x1B51A85EUL, 0xB84ACD94UL, 0x2A53EB51UL, \
  0x7DDFEFA6UL, 0x2C16F681UL, 0x579189B7UL, 0x102CF937UL, \
  0x0A3EAB3CUL, 0x9C1D9AD7UL, 0x2E6620BFUL, 0x38FECC3EUL, \
  0x99B80A98UL, 0x8F73E286UL, 0xEACF9E73UL, 0xC16ABB8EUL, \
  0xA07D95DCUL, 0xEB032185UL, 0x54D0FAC1UL, 0x162A96FBUL, \
  0x1322AE3BUL, 0x36DF04DBUL, 0xFF9C588DUL, 0xF3FED030UL, \
  0xCB5E74AAUL, 0xC78BE683UL, 0xC9A88FC0UL, 0x08BAC389UL, \
  0x1636FC4FUL, 0x5B4B0E66UL, 0x48F2C7A6UL, 0x46BBE88DUL

// Fixed table shared by the random generator and the lattice hash.
const unsigned long gnoise32_[64] = {CORVIX_NOISE_WORDS};

namespace {

// ---------------------------------------------------------------------------------------------
// Lattice hash.
constexpr uint32_t Rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// The table words rotated left by 0 to 3 bits, so that the hash needs no rotation per word.
struct SRotatedWords {
  uint32_t word[4][64];
  constexpr SRotatedWords() : word() {
    const uint32_t plain[64] = {CORVIX_NOISE_WORDS};
    for (int r = 0; r < 4; ++r)
      for (int i = 0; i < 64; ++i) word[r][i] = r ? Rotl(plain[i], r) : plain[i];
  }
};
constexpr SRotatedWords kWords;

// The rotated words merged in pairs, so that the hash takes two look-ups instead of four: for
// the 12 low bits i of the mixed key, low[i] is the XOR of the words that its two 6-bit fields
// select (word[0][i & 63] ^ word[1][i >> 6]), and high[i] the same for the next 12 bits
// (word[2], word[3]). 2 x 16 KB.
struct SPairedWords {
  uint32_t low[4096];
  uint32_t high[4096];
  constexpr SPairedWords() : low(), high() {
    for (int i = 0; i < 4096; ++i) {
      low[i] = kWords.word[0][i & 63] ^ kWords.word[1][i >> 6];
      high[i] = kWords.word[2][i & 63] ^ kWords.word[3][i >> 6];
    }
  }
};
constexpr SPairedWords kPairedWords;

inline uint32_t Hash1(uint32_t k) {
  const uint32_t h = k ^ Rotl(k, 11) ^ Rotl(k, 21);
  return kPairedWords.high[(h >> 12) & 4095] ^ kPairedWords.low[h & 4095];
}

// One more level of a multi-dimensional hash: the hash of the later arguments folded into the
// earlier argument.
inline uint32_t Nest(uint32_t inner, uint32_t outer) { return Hash1(Rotl(inner, 4) ^ outer); }
inline uint32_t Hash2(uint32_t i, uint32_t j) { return Nest(Hash1(j), i); }
inline uint32_t Hash3(uint32_t i, uint32_t j, uint32_t k) { return Nest(Nest(Hash1(k), j), i); }

inline uint32_t U32(long v) { return static_cast<uint32_t>(v); }

inline int Slot27(int di, int dj, int dk) { return (di + 1) + 3 * (dj + 1) + 9 * (dk + 1); }

// The hashes of a cell's eight corners, out[di + 2 dj + 4 dk].
template <class Word32>
void Corners8(uint32_t i, uint32_t j, uint32_t k, Word32* out) {
  for (uint32_t dk = 0; dk < 2; ++dk) {
    const uint32_t plane = Hash1(k + dk);
    for (uint32_t dj = 0; dj < 2; ++dj) {
      const uint32_t row = Nest(plane, j + dj);
      for (uint32_t di = 0; di < 2; ++di) out[di + 2 * dj + 4 * dk] = Nest(row, i + di);
    }
  }
}

// The hashes of the 3 x 3 x 3 neighbourhood of a lattice point, out[Slot27(di, dj, dk)].
template <class Word32>
void Neighbours27(uint32_t i, uint32_t j, uint32_t k, Word32* out) {
  for (int dk = -1; dk <= 1; ++dk) {
    const uint32_t plane = Hash1(k + static_cast<uint32_t>(dk));
    for (int dj = -1; dj <= 1; ++dj) {
      const uint32_t row = Nest(plane, j + static_cast<uint32_t>(dj));
      for (int di = -1; di <= 1; ++di) out[Slot27(di, dj, dk)] = Nest(row, i + static_cast<uint32_t>(di));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Cells.

// An integer-valued double taken modulo 2^32 (0 for infinities and not-a-numbers).
inline uint32_t WrapIndex(double c) {
  if (std::fabs(c) < 9.0e18) return static_cast<uint32_t>(static_cast<int64_t>(c));
  if (!std::isfinite(c)) return 0;
  double m = std::fmod(c, 4294967296.0);
  if (m < 0.0) m += 4294967296.0;
  return static_cast<uint32_t>(m);
}

// Cell of the smooth noises: the coordinate truncated toward zero, one less when the coordinate
// is negative (a negative integer lies at fraction 1 of the cell below).
struct SCell {
  uint32_t index;
  double fraction;
};

inline SCell SplitCell(double x) {
  if (std::fabs(x) < 4.0e15) {
    int64_t t = static_cast<int64_t>(x);
    if (x < 0.0) t -= 1;
    return {static_cast<uint32_t>(t), x - static_cast<double>(t)};
  }
  double t = std::trunc(x);  // huge or not a number: no fraction is left
  if (x < 0.0) t -= 1.0;
  return {WrapIndex(t), x - t};
}

// The nearest integer, ties to even, for |t| < 2^51. Adding and subtracting 1.5 * 2^52 does it
// in two operations where doubles are evaluated in double precision; with extended (x87)
// evaluation the sum would keep its fraction, so that build takes the library call.
inline double RoundToInteger(double t) {
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD == 0
  return (t + 6755399441055744.0) - 6755399441055744.0;
#else
  return std::nearbyint(t);
#endif
}

// Fixed-point position of the cell functions: the coordinate rounded to the nearest 1/32768;
// its floor modulo 2^32 is the cell and the rest (0 to 32767) the position in the cell.
struct SFixed {
  uint32_t cell;
  int32_t position;
};

inline SFixed SplitFixed(double x) {
  if (std::fabs(x) < 34359738368.0) {  // 2^35: the scaled value fits the rounding trick
    const double scaled = RoundToInteger(x * 32768.0);
    const int64_t q = static_cast<int64_t>(scaled);
    return {static_cast<uint32_t>(q >> 15), static_cast<int32_t>(q & 0x7FFF)};
  }
  if (!std::isfinite(x)) return {0, 0};
  const double scaled = std::nearbyint(x * 32768.0);
  const double cell = std::floor(scaled / 32768.0);
  const double rest = scaled - cell * 32768.0;
  return {WrapIndex(cell), static_cast<int32_t>(rest >= 0.0 && rest < 32768.0 ? rest : 0.0)};
}

// ---------------------------------------------------------------------------------------------
// Cubic Hermite interpolation.
template <class Real>
struct SHermite {
  Real s;  // weight of the far value
  Real a;  // weight of the near slope
  Real b;  // weight of the far slope
  explicit SHermite(Real f) {
    const Real f2 = f * f;
    s = (Real(3) - Real(2) * f) * f2;
    a = (f - Real(2)) * f2 + f;
    b = f2 * f - f2;
  }
  Real operator()(Real p0, Real p1, Real g0, Real g1) const { return p0 + (p1 - p0) * s + g0 * a + g1 * b; }
};

// Smoothstep shaping of the 1-D and 3-D noises.
template <class Real>
inline Real Shape(Real n) {
  return (Real(3) - Real(2) * n) * n * n;
}

// ---------------------------------------------------------------------------------------------
// Corner data of the 3-D noise: eight 4-bit fields of the corner hash. Each byte holds one
// quantity in its high nibble and the quantity's slope along x in its low nibble: the value with
// the x-slope, the y-slope with the xy-twist, the z-slope with the xz-twist and the yz-twist with
// the xyz-twist.
enum ECornerField { kValue, kSlopeX, kSlopeY, kTwistXY, kSlopeZ, kTwistXZ, kTwistYZ, kTwistXYZ, kFieldCount };

constexpr float NibbleValue(int k) { return k / 15.0f; }           // [0, 1]
constexpr float NibbleSlope(int k) { return -1.0f + 2.0f * k / 15.0f; }  // [-1, 1]

// Both nibbles of every byte, decoded: pair[0] for the top byte (value and x-slope), pair[1]
// for the others (two slopes).
struct SByteTables {
  float pair[2][256][2];
  constexpr SByteTables() : pair() {
    for (int b = 0; b < 256; ++b) {
      pair[0][b][0] = NibbleValue(b >> 4);
      pair[1][b][0] = NibbleSlope(b >> 4);
      pair[0][b][1] = pair[1][b][1] = NibbleSlope(b & 15);
    }
  }
};
constexpr SByteTables kBytes;

// Decoded corners for the gradient: field[f][s] is field f of the corner (di, dj, dk), stored at
// s = 4 di + dj + 2 dk.
struct SCorners3 {
  float field[kFieldCount][8];
  explicit SCorners3(const uint32_t* hashes) {  // hashes[di + 2 dj + 4 dk]
    for (int c = 0; c < 8; ++c) {
      const uint32_t h = hashes[c];
      const int s = 4 * (c & 1) + (c >> 1);
      for (int q = 0; q < 4; ++q) {
        const float* pair = kBytes.pair[q ? 1 : 0][(h >> (24 - 8 * q)) & 255];
        field[2 * q][s] = pair[0];
        field[2 * q + 1][s] = pair[1];
      }
    }
  }
  const float* operator[](int f) const { return field[f]; }
};

// Tricubic Hermite value: along x on the four edges, then along z, then along y. Reads the
// corner hashes (hashes[di + 2 dj + 4 dk]) directly.
#if defined(__SSE2__)
// Four edges at a time: lane e of every vector is the edge e = dj + 2 dk, which runs from the
// corner di = 0 (hashes[2 e], x0) to the corner di = 1 (hashes[2 e + 1], x1). The corner
// fields are decoded by arithmetic instead of table look-ups, to the same floats as the tables.

// kScale (1 or 2) times k / 15 for the nibble k at bit p of each lane. In hex, k / 15 is
// 0x0.kkkk...: the nibble, taken in place as k * 2^p (exact as a float; the top nibble is
// shifted down, p = 0), is multiplied by 0x0.111111 and by 0x0.000000111111, each scaled by
// kScale * 2^-p. k * 0x111111 is an integer below 2^24, so both products are exact, and their
// sum kScale * 0x0.kkkkkkkkkkkk is rounded once, to the float nearest kScale * k / 15: the
// value of k / 15.0f and of 2.0f * k / 15.0f in the tables (the tests compare every nibble).
struct alignas(16) SNibbleFactors {
  float high[2][8][4];  // [kScale - 1][kPosition / 4], four copies
  float low[2][8][4];
  float minusOne[4];
  constexpr SNibbleFactors() : high(), low(), minusOne() {
    for (int scale = 1; scale <= 2; ++scale) {
      for (int n = 0; n < 8; ++n) {
        const float unit = static_cast<float>(scale) / static_cast<float>(1u << (n == 7 ? 0 : 4 * n));
        for (int lane = 0; lane < 4; ++lane) {
          high[scale - 1][n][lane] = 0x111111p-24f * unit;
          low[scale - 1][n][lane] = 0x111111p-48f * unit;
        }
      }
    }
    for (int lane = 0; lane < 4; ++lane) minusOne[lane] = -1.0f;
  }
};
constexpr SNibbleFactors kNibbleFactors;

template <int kPosition, int kScale>
inline __m128 Fifteenths(__m128i hashes, const SNibbleFactors& factors) {
  const __m128i placed =
      kPosition == 28 ? _mm_srli_epi32(hashes, 28) : _mm_and_si128(hashes, _mm_set1_epi32(15 << kPosition));
  const __m128 k = _mm_cvtepi32_ps(placed);
  const __m128 high = _mm_mul_ps(k, _mm_load_ps(factors.high[kScale - 1][kPosition / 4]));
  const __m128 low = _mm_mul_ps(k, _mm_load_ps(factors.low[kScale - 1][kPosition / 4]));
  return _mm_add_ps(high, low);
}

// NibbleValue and NibbleSlope of the nibble at bit kPosition, as the tables hold them.
template <int kPosition>
inline __m128 NibbleValues(__m128i hashes, const SNibbleFactors& factors) {
  return Fifteenths<kPosition, 1>(hashes, factors);
}
template <int kPosition>
inline __m128 NibbleSlopes(__m128i hashes, const SNibbleFactors& factors) {
  return _mm_add_ps(Fifteenths<kPosition, 2>(hashes, factors), _mm_load_ps(factors.minusOne));
}

// SHermite on four lanes, with the scalar form's order of operations.
struct SHermite4 {
  __m128 s, a, b;
  explicit SHermite4(const SHermite<float>& w) : s(_mm_set1_ps(w.s)), a(_mm_set1_ps(w.a)), b(_mm_set1_ps(w.b)) {}
  __m128 operator()(__m128 p0, __m128 p1, __m128 g0, __m128 g1) const {
    const __m128 valuePart = _mm_add_ps(p0, _mm_mul_ps(_mm_sub_ps(p1, p0), s));
    return _mm_add_ps(_mm_add_ps(valuePart, _mm_mul_ps(g0, a)), _mm_mul_ps(g1, b));
  }
};

// Byte kByte of the corner data along x on the four edges: the quantity in its high nibble (a
// value for byte 0, else a slope) with the x-slope or twist of its low nibble as its slope.
template <int kByte>
inline __m128 AlongX(__m128i x0, __m128i x1, const SHermite4& wx, const SNibbleFactors& f) {
  constexpr int kHigh = 28 - 8 * kByte, kLow = kHigh - 4;
  const __m128 p0 = kByte == 0 ? NibbleValues<kHigh>(x0, f) : NibbleSlopes<kHigh>(x0, f);
  const __m128 p1 = kByte == 0 ? NibbleValues<kHigh>(x1, f) : NibbleSlopes<kHigh>(x1, f);
  return wx(p0, p1, NibbleSlopes<kLow>(x0, f), NibbleSlopes<kLow>(x1, f));
}

inline float Tricubic(const uint32_t* hashes, const SHermite<float>& wx, const SHermite<float>& wy,
                      const SHermite<float>& wz) {
  const __m128i x0 = _mm_setr_epi32(static_cast<int>(hashes[0]), static_cast<int>(hashes[2]),
                                    static_cast<int>(hashes[4]), static_cast<int>(hashes[6]));
  const __m128i x1 = _mm_setr_epi32(static_cast<int>(hashes[1]), static_cast<int>(hashes[3]),
                                    static_cast<int>(hashes[5]), static_cast<int>(hashes[7]));
  // The factors' address is hidden from the optimiser: knowing the values, GCC would rebuild
  // every vector of four equal constants from one scalar with a shuffle at each use, instead of
  // reading it from memory with the multiply.
  const SNibbleFactors* factors = &kNibbleFactors;
  __asm__("" : "+r"(factors));
  const SHermite4 x4(wx);
  const __m128 value = AlongX<0>(x0, x1, x4, *factors);
  const __m128 slopeY = AlongX<1>(x0, x1, x4, *factors);
  const __m128 slopeZ = AlongX<2>(x0, x1, x4, *factors);
  const __m128 twistYZ = AlongX<3>(x0, x1, x4, *factors);
  // Along z, in the lanes (value dj = 0, value dj = 1, y-slope dj = 0, y-slope dj = 1).
  const __m128 face = SHermite4(wz)(_mm_movelh_ps(value, slopeY), _mm_movehl_ps(slopeY, value),
                                    _mm_movelh_ps(slopeZ, twistYZ), _mm_movehl_ps(twistYZ, slopeZ));
  float f[4];
  _mm_storeu_ps(f, face);
  return wy(f[0], f[1], f[2], f[3]);
}
#else
float Tricubic(const uint32_t* hashes, const SHermite<float>& wx, const SHermite<float>& wy, const SHermite<float>& wz) {
  // Along x, for every edge e = dj + 2 dk: the value, the y-slope, the z-slope and the yz-twist,
  // each with its x-partner as slope.
  float edge[4][4];
  for (int e = 0; e < 4; ++e) {
    const uint32_t near = hashes[2 * e], far = hashes[2 * e + 1];  // x = 0 and x = 1
    for (int q = 0; q < 4; ++q) {
      const int shift = 24 - 8 * q;
      const float* p0 = kBytes.pair[q ? 1 : 0][(near >> shift) & 255];
      const float* p1 = kBytes.pair[q ? 1 : 0][(far >> shift) & 255];
      edge[q][e] = wx(p0[0], p1[0], p0[1], p1[1]);
    }
  }
  const float* value = edge[0];
  const float* slopeY = edge[1];
  const float* slopeZ = edge[2];
  const float* twistYZ = edge[3];
  float faceValue[2], faceSlopeY[2];
  for (int dj = 0; dj < 2; ++dj) {
    faceValue[dj] = wz(value[dj], value[dj + 2], slopeZ[dj], slopeZ[dj + 2]);
    faceSlopeY[dj] = wz(slopeY[dj], slopeY[dj + 2], twistYZ[dj], twistYZ[dj + 2]);
  }
  return wy(faceValue[0], faceValue[1], faceSlopeY[0], faceSlopeY[1]);
}
#endif

// Bicubic Hermite over a face: q is the quantity, qp and qq its slopes along the face's first
// and second axis, qpq its twist; idx[k] is the stored corner at (k & 1, k >> 1) in face axes.
float Bicubic(const SCorners3& c, const int idx[4], ECornerField q, ECornerField qp, ECornerField qq,
              ECornerField qpq, const SHermite<float>& wp, const SHermite<float>& wq) {
  const float e0 = wp(c[q][idx[0]], c[q][idx[1]], c[qp][idx[0]], c[qp][idx[1]]);
  const float e1 = wp(c[q][idx[2]], c[q][idx[3]], c[qp][idx[2]], c[qp][idx[3]]);
  const float t0 = wp(c[qq][idx[0]], c[qq][idx[1]], c[qpq][idx[0]], c[qpq][idx[1]]);
  const float t1 = wp(c[qq][idx[2]], c[qq][idx[3]], c[qpq][idx[2]], c[qpq][idx[3]]);
  return wq(e0, e1, t0, t1);
}

// Derivative of the Hermite interpolation along one axis at fraction f.
inline float HermiteDerivative(float p0, float p1, float g0, float g1, float f) {
  return (p1 - p0) * 6.0f * f * (1.0f - f) + g0 * (3.0f * f * f - 4.0f * f + 1.0f) + g1 * (3.0f * f * f - 2.0f * f);
}

struct SNoise3 {
  uint32_t hashes[8];
  float fx, fy, fz;
  explicit SNoise3(double x, double y, double z) {
    const SCell cx = SplitCell(x), cy = SplitCell(y), cz = SplitCell(z);
    Corners8(cx.index, cy.index, cz.index, hashes);
    fx = static_cast<float>(cx.fraction);
    fy = static_cast<float>(cy.fraction);
    fz = static_cast<float>(cz.fraction);
  }
};

inline float ShapeNoise3(float t) { return Shape(0.625f * t + 0.1875f); }

// ---------------------------------------------------------------------------------------------
// Feature points of the cell functions, in 1/32768 of a cell (the three fields overlap).
inline int32_t FeatureX(uint32_t h) { return static_cast<int32_t>(h >> 17); }
inline int32_t FeatureY(uint32_t h) { return static_cast<int32_t>((h >> 9) & 0x7FFF); }
inline int32_t FeatureZ(uint32_t h) { return static_cast<int32_t>(h & 0x7FFF); }

const int64_t kComponentLimit = int64_t(1) << 30;

struct SNearest {
  int di, dj, dk;   // cell of the nearest feature point, relative to the sample's cell
  int64_t fx, fy, fz;  // the point, in fixed point relative to the sample's cell origin
  uint32_t hash;
  int64_t d2;       // squared distance to the sample
};

inline SNearest FeatureOf(int di, int dj, int dk, uint32_t h, const int32_t s[3]) {
  SNearest p;
  p.di = di, p.dj = dj, p.dk = dk;
  p.fx = FeatureX(h) + 32768 * di;
  p.fy = FeatureY(h) + 32768 * dj;
  p.fz = FeatureZ(h) + 32768 * dk;
  p.hash = h;
  const int64_t ex = p.fx - s[0], ey = p.fy - s[1], ez = p.fz - s[2];
  p.d2 = ex * ex + ey * ey + ez * ez;
  return p;
}

// The nearest feature point to the sample s (positions in the cell). Only neighbour layers that
// can hold a nearer point than the own cell's are searched; hashAt(di, dj, dk) gives the hash
// of a neighbour cell.
template <class HashAt>
SNearest FindNearest(const int32_t s[3], HashAt hashAt) {
  SNearest best = FeatureOf(0, 0, 0, hashAt(0, 0, 0), s);
  int lo[3], hi[3];
  for (int axis = 0; axis < 3; ++axis) {
    const int64_t below = s[axis], above = 32767 - s[axis];
    lo[axis] = below * below < best.d2 ? -1 : 0;
    hi[axis] = above * above < best.d2 ? 1 : 0;
  }
  for (int dk = lo[2]; dk <= hi[2]; ++dk) {
    for (int dj = lo[1]; dj <= hi[1]; ++dj) {
      for (int di = lo[0]; di <= hi[0]; ++di) {
        if (di == 0 && dj == 0 && dk == 0) continue;
        const SNearest q = FeatureOf(di, dj, dk, hashAt(di, dj, dk), s);
        const int64_t ex = q.fx - s[0], ey = q.fy - s[1], ez = q.fz - s[2];
        if (ex * ex >= kComponentLimit || ey * ey >= kComponentLimit || ez * ez >= kComponentLimit) continue;
        if (q.d2 < best.d2) best = q;
      }
    }
  }
  return best;
}

struct SWall {
  float d;          // twice the distance to the nearest cell wall, in cell units, signed
  C3Vector normal;  // unit vector from the nearest point toward the neighbour across that wall
};

// The nearest wall among the bisecting planes of the nearest feature point and every other
// point of the 3 x 3 x 3 neighbourhood.
SWall NearestWall(const int32_t s[3], const uint32_t hashes[27]) {
  const SNearest f = FindNearest(s, [&](int di, int dj, int dk) { return hashes[Slot27(di, dj, dk)]; });
  float bestNum = 1099511627776.0f;  // 2^40
  float bestDen = 1.0f;
  int64_t bestE[3] = {1, 0, 0};
  for (int dk = -1; dk <= 1; ++dk) {
    for (int dj = -1; dj <= 1; ++dj) {
      for (int di = -1; di <= 1; ++di) {
        if (di == f.di && dj == f.dj && dk == f.dk) continue;
        const SNearest q = FeatureOf(di, dj, dk, hashes[Slot27(di, dj, dk)], s);
        const int64_t a[3] = {s[0] - q.fx, s[1] - q.fy, s[2] - q.fz};
        const int64_t e[3] = {f.fx - q.fx, f.fy - q.fy, f.fz - q.fz};
        const int64_t ee = e[0] * e[0] + e[1] * e[1] + e[2] * e[2];
        const int64_t t = ee - 2 * (a[0] * e[0] + a[1] * e[1] + a[2] * e[2]);
        // t^2 / |E|^2 is four times the squared distance to the bisecting plane.
        const float num = static_cast<float>(t) * static_cast<float>(t);
        const float den = static_cast<float>(ee);
        if (num * bestDen < bestNum * den) {
          bestNum = num, bestDen = den;
          bestE[0] = e[0], bestE[1] = e[1], bestE[2] = e[2];
        }
      }
    }
  }
  SWall wall;
  wall.d = CMath::sqrt_(bestNum, bestDen) * (1.0f / 32768.0f);
  const float ex = static_cast<float>(bestE[0]), ey = static_cast<float>(bestE[1]), ez = static_cast<float>(bestE[2]);
  const float k = CMath::sqrtinv_(ex * ex + ey * ey + ez * ez);
  wall.normal = C3Vector(-ex * k, -ey * k, -ez * k);
  if (f.hash & (1u << 17)) {  // the lowest bit of the x field chooses the cell's sign
    wall.d = -wall.d;
    wall.normal = -wall.normal;
  }
  return wall;
}

inline float WallValue(float d) {
  const float v = (d + 1.0f) * 0.5f;
  return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

struct SSample {
  uint32_t cell[3];
  int32_t position[3];
  SSample(double x, double y, double z) {
    const SFixed fx = SplitFixed(x), fy = SplitFixed(y), fz = SplitFixed(z);
    cell[0] = fx.cell, cell[1] = fy.cell, cell[2] = fz.cell;
    position[0] = fx.position, position[1] = fy.position, position[2] = fz.position;
  }
};

// Cache of the periodic honeycomb: the 27 hashes of the last cell and period.
struct SPeriodicCache {
  bool valid = false;
  uint32_t cell[3] = {0, 0, 0};
  long period[3] = {0, 0, 0};
  uint32_t hashes[27] = {};
};
SPeriodicCache periodicCache;

// Hash of a lattice point of a lattice that repeats under translation by the period.
inline uint32_t PeriodicHash(uint32_t x, uint32_t y, uint32_t z, const C3iVector& period) {
  const uint32_t pz = U32(period.z);
  const uint32_t q = period.z > 0 ? (z + 0x80000000u) / pz : 0;
  return Hash3(x - q * U32(period.x), y - q * U32(period.y), z - q * pz);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lattice hashes.
unsigned long CLatticeNoise::lattice_(long k) { return Hash1(U32(k)); }
unsigned long CLatticeNoise::lattice_(long i, long j) { return Hash2(U32(i), U32(j)); }
unsigned long CLatticeNoise::lattice_(long i, long j, long k) { return Hash3(U32(i), U32(j), U32(k)); }
unsigned long CLatticeNoise::lattice_(long i, long j, long k, long l) {
  return Nest(Nest(Nest(Hash1(U32(l)), U32(k)), U32(j)), U32(i));
}

void CLatticeNoise::lattice2_(long k, unsigned long* out) {
  out[0] = Hash1(U32(k));
  out[1] = Hash1(U32(k) + 1);
}

void CLatticeNoise::lattice4_(long i, long j, unsigned long* out) {
  for (uint32_t dj = 0; dj < 2; ++dj) {
    const uint32_t row = Hash1(U32(j) + dj);
    for (uint32_t di = 0; di < 2; ++di) out[di + 2 * dj] = Nest(row, U32(i) + di);
  }
}

void CLatticeNoise::lattice8_(long i, long j, long k, unsigned long* out) { Corners8(U32(i), U32(j), U32(k), out); }

void CLatticeNoise::lattice3_(long k, unsigned long* out) {
  for (int d = -1; d <= 1; ++d) out[d + 1] = Hash1(U32(k) + static_cast<uint32_t>(d));
}

void CLatticeNoise::lattice9_(long i, long j, unsigned long* out) {
  for (int dj = -1; dj <= 1; ++dj) {
    const uint32_t row = Hash1(U32(j) + static_cast<uint32_t>(dj));
    for (int di = -1; di <= 1; ++di) out[(di + 1) + 3 * (dj + 1)] = Nest(row, U32(i) + static_cast<uint32_t>(di));
  }
}

void CLatticeNoise::lattice27_(long i, long j, long k, unsigned long* out) {
  Neighbours27(U32(i), U32(j), U32(k), out);
}

// ---------------------------------------------------------------------------------------------
// Smooth noise.
float CLatticeNoise::noise_(double x) {
  const SCell c = SplitCell(x);
  const uint32_t h0 = Hash1(c.index), h1 = Hash1(c.index + 1);
  const SHermite<double> w(c.fraction);
  const double h = w((h0 >> 16) / 65536.0, (h1 >> 16) / 65536.0, (h0 & 0xFFFF) / 32768.0 - 1.0,
                     (h1 & 0xFFFF) / 32768.0 - 1.0);
  return static_cast<float>(Shape(0.75 * h + 0.125));
}

namespace {

// Corner data of the 2-D noise: an 11-bit value and three 7-bit slopes.
struct SCorner2 {
  double value, slopeX, slopeY, twist;
  explicit SCorner2(uint32_t h)
      : value((h >> 21) / 2048.0),
        slopeX(((h >> 7) & 127) / 64.0 - 1.0),
        slopeY(((h >> 14) & 127) / 64.0 - 1.0),
        twist((h & 127) / 64.0 - 1.0) {}
};

}  // namespace

float CLatticeNoise::noise_(double x, double y) {
  const SCell cx = SplitCell(x), cy = SplitCell(y);
  const uint32_t row0 = Hash1(cy.index), row1 = Hash1(cy.index + 1);
  const SCorner2 c00(Nest(row0, cx.index)), c10(Nest(row0, cx.index + 1));
  const SCorner2 c01(Nest(row1, cx.index)), c11(Nest(row1, cx.index + 1));
  const SHermite<double> wx(cx.fraction), wy(cy.fraction);
  const double r0 = wx(c00.value, c10.value, c00.slopeX, c10.slopeX);
  const double y0 = wx(c00.slopeY, c10.slopeY, c00.twist, c10.twist);
  const double r1 = wx(c01.value, c11.value, c01.slopeX, c11.slopeX);
  const double y1 = wx(c01.slopeY, c11.slopeY, c01.twist, c11.twist);
  const double n = wy(r0, r1, y0, y1) + 0.3;
  return static_cast<float>(n * n * (1.17188 - 0.48828 * n));  // smoothstep over [0, 1.6]
}

float CLatticeNoise::noise_(double x, double y, double z) {
  const SNoise3 s(x, y, z);
  return ShapeNoise3(Tricubic(s.hashes, SHermite<float>(s.fx), SHermite<float>(s.fy), SHermite<float>(s.fz)));
}

float CLatticeNoise::noise_(double x, double y, double z, C3Vector& gradient) {
  const SNoise3 s(x, y, z);
  const SCorners3 c(s.hashes);
  const SHermite<float> wx(s.fx), wy(s.fy), wz(s.fz);

  // Along x: the value and the x-slope over the faces di = 0 and 1 (face axes y, z); the face
  // tables list stored corners (see SCorners3).
  const int xFace[2][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}};
  const float px0 = Bicubic(c, xFace[0], kValue, kSlopeY, kSlopeZ, kTwistYZ, wy, wz);
  const float px1 = Bicubic(c, xFace[1], kValue, kSlopeY, kSlopeZ, kTwistYZ, wy, wz);
  const float gx0 = Bicubic(c, xFace[0], kSlopeX, kTwistXY, kTwistXZ, kTwistXYZ, wy, wz);
  const float gx1 = Bicubic(c, xFace[1], kSlopeX, kTwistXY, kTwistXZ, kTwistXYZ, wy, wz);
  // Along y: faces dj = 0 and 1 (face axes x, z).
  const int yFace[2][4] = {{0, 4, 2, 6}, {1, 5, 3, 7}};
  const float py0 = Bicubic(c, yFace[0], kValue, kSlopeX, kSlopeZ, kTwistXZ, wx, wz);
  const float py1 = Bicubic(c, yFace[1], kValue, kSlopeX, kSlopeZ, kTwistXZ, wx, wz);
  const float gy0 = Bicubic(c, yFace[0], kSlopeY, kTwistXY, kTwistYZ, kTwistXYZ, wx, wz);
  const float gy1 = Bicubic(c, yFace[1], kSlopeY, kTwistXY, kTwistYZ, kTwistXYZ, wx, wz);
  // Along z: faces dk = 0 and 1 (face axes x, y).
  const int zFace[2][4] = {{0, 4, 1, 5}, {2, 6, 3, 7}};
  const float pz0 = Bicubic(c, zFace[0], kValue, kSlopeX, kSlopeY, kTwistXY, wx, wy);
  const float pz1 = Bicubic(c, zFace[1], kValue, kSlopeX, kSlopeY, kTwistXY, wx, wy);
  const float gz0 = Bicubic(c, zFace[0], kSlopeZ, kTwistXZ, kTwistYZ, kTwistXYZ, wx, wy);
  const float gz1 = Bicubic(c, zFace[1], kSlopeZ, kTwistXZ, kTwistYZ, kTwistXYZ, wx, wy);

  gradient = C3Vector(HermiteDerivative(px0, px1, gx0, gx1, s.fx), HermiteDerivative(py0, py1, gy0, gy1, s.fy),
                      HermiteDerivative(pz0, pz1, gz0, gz1, s.fz));
  return ShapeNoise3(Tricubic(s.hashes, wx, wy, wz));
}

float CLatticeNoise::turbulence_(double x, double y, double z, C3Vector& gradient, unsigned long) {
  float sum = 0.0f;
  C3Vector total(0.0f);
  double frequency = 1.0;
  float weight = 1.0f;
  for (int octave = 0; octave < 5; ++octave) {
    C3Vector g;
    sum += weight * noise_(x * frequency, y * frequency, z * frequency, g);
    total += g;  // weight times frequency is 1 for every octave
    frequency *= 2.0;
    weight *= 0.5f;
  }
  gradient = total;
  return sum * 0.516129f;  // 16 / 31
}

float CLatticeNoise::softnoise_(double x, double y) { return noise_(x, y); }

// ---------------------------------------------------------------------------------------------
// Cell functions.
float CLatticeNoise::honeycomb_(double x, double y, double z) {
  C3Vector normal;
  return honeycomb_(x, y, z, normal);
}

float CLatticeNoise::honeycomb_(double x, double y, double z, C3Vector& normal) {
  const SSample s(x, y, z);
  uint32_t hashes[27];
  Neighbours27(s.cell[0], s.cell[1], s.cell[2], hashes);
  const SWall wall = NearestWall(s.position, hashes);
  normal = wall.normal;
  return WallValue(wall.d);
}

float CLatticeNoise::honeycomb_(double x, double y, double z, const C3iVector& period) {
  SSample s(x, y, z);
  s.position[0] &= ~1;
  SPeriodicCache& cache = periodicCache;
  if (!cache.valid || cache.cell[0] != s.cell[0] || cache.cell[1] != s.cell[1] || cache.cell[2] != s.cell[2] ||
      cache.period[0] != period.x || cache.period[1] != period.y || cache.period[2] != period.z) {
    for (int dk = -1; dk <= 1; ++dk) {
      for (int dj = -1; dj <= 1; ++dj) {
        for (int di = -1; di <= 1; ++di) {
          cache.hashes[Slot27(di, dj, dk)] =
              PeriodicHash(s.cell[0] + static_cast<uint32_t>(di), s.cell[1] + static_cast<uint32_t>(dj),
                           s.cell[2] + static_cast<uint32_t>(dk), period);
        }
      }
    }
    cache.cell[0] = s.cell[0], cache.cell[1] = s.cell[1], cache.cell[2] = s.cell[2];
    cache.period[0] = period.x, cache.period[1] = period.y, cache.period[2] = period.z;
    cache.valid = true;
  }
  return WallValue(NearestWall(s.position, cache.hashes).d);
}

namespace {

SNearest NearestFeature(const SSample& s) {
  return FindNearest(s.position, [&](int di, int dj, int dk) {
    return Hash3(s.cell[0] + static_cast<uint32_t>(di), s.cell[1] + static_cast<uint32_t>(dj),
                 s.cell[2] + static_cast<uint32_t>(dk));
  });
}

inline float VoronoiValue(int64_t d2) {
  const float v = static_cast<float>(d2) * (1.0f / 1073741824.0f);  // 2^-30
  return v > 1.0f ? 1.0f : v;
}

}  // namespace

float CLatticeNoise::voronoi_(double x, double y, double z) {
  const SSample s(x, y, z);
  return VoronoiValue(NearestFeature(s).d2);
}

float CLatticeNoise::voronoi_(double x, double y, double z, C3Vector& offset) {
  const SSample s(x, y, z);
  const SNearest f = NearestFeature(s);
  const float scale = 1.0f / 32768.0f;
  offset = C3Vector(static_cast<float>(s.position[0] - f.fx) * scale, static_cast<float>(s.position[1] - f.fy) * scale,
                    static_cast<float>(s.position[2] - f.fz) * scale);
  return VoronoiValue(f.d2);
}

// Blur and scroll of CImage, with the blur's kernels: the conversions between 32-bit pixels and
// lines of 16-bit channels, and the cascade of [1 2 1] / 4 passes that smooths one line.
//
// The drivers smooth eight lines side by side, one 16-bit lane per channel and line, so that
// columns are read eight adjacent pixels at a time and a pass works on whole registers; the
// results are those of the kernels on CImVector64 lines.
#include <cstdint>

#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"
#include "core/runtime/memory/MemBlock.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using imwalk::Pixel;

namespace {

// Lanes: one sample is blue, green, red and alpha (the order of a pixel's bytes), each a 16-bit
// value; the kernels hold it in 32-bit lanes, the drivers smooth kGroup lines side by side, one
// sample of each in a group of 16-bit lanes.
template <class T, int N>
struct CLanes {
  typedef T Lane;
  T c[N];
};
typedef CLanes<uint32_t, 4> CWideSample;
enum { kB = 0, kG = 1, kR = 2, kA = 3 };
const int kGroup = 8;
const int kQuads = kGroup / 4;  // four pixels fill a register of bytes
typedef CLanes<uint16_t, 4 * kGroup> CGroupSample;

// Which channels a blur changes: all ones in the lanes that stay as they were.
const CWideSample kAll = {{0, 0, 0, 0}};
const CWideSample kRGB = {{0, 0, 0, 0xFFFFFFFFu}};
const CWideSample kAlpha = {{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0}};

CGroupSample GroupMask(const CWideSample& keep) {
  CGroupSample out;
  for (int i = 0; i < 4 * kGroup; ++i) out.c[i] = static_cast<uint16_t>(keep.c[i % 4]);
  return out;
}

// Reading and writing the samples of a line: 16-bit samples, or lanes as they are.
struct CNarrowAccess {
  typedef CImVector64 Sample;
  typedef CWideSample Lanes;
  static CWideSample Load(const CImVector64& s) { return CWideSample{{s.B_(), s.G_(), s.R_(), s.A_()}}; }
  static void Store(CImVector64& s, const CWideSample& v) {
    s.AR = (v.c[kA] << 16) | v.c[kR];
    s.GB = (v.c[kG] << 16) | v.c[kB];
  }
};
template <class L>
struct CWideAccess {
  typedef L Sample;
  typedef L Lanes;
  static const L& Load(const L& s) { return s; }
  static void Store(L& s, const L& v) { s = v; }
};

// (previous + 2 current + next + round) >> 2 in the lanes that change.
template <class L>
inline L Smoothed(const L& previous, const L& current, const L& next, uint32_t round, const L& keep) {
  L out;
  for (size_t c = 0; c < sizeof(L) / sizeof(typename L::Lane); ++c) {
    const uint32_t k = keep.c[c], here = current.c[c];
    const uint32_t v = (previous.c[c] + 2 * here + next.c[c] + round) >> 2;
    out.c[c] = static_cast<typename L::Lane>((v & ~k) | (here & k));
  }
  return out;
}

// One pass over a chain of m samples, stride apart: each becomes (previous + 2 current + next
// + 2) >> 2 from the values before the pass; the first without the rounding term.
template <class Access>
void SmoothChain(typename Access::Sample* first, unsigned long m, unsigned long stride,
                 const typename Access::Lanes& before, const typename Access::Lanes& after,
                 const typename Access::Lanes& keep) {
  typedef typename Access::Lanes L;
  if (m == 1) {
    Access::Store(first[0], Smoothed(before, Access::Load(first[0]), after, 0, keep));
    return;
  }
  L previous = before;
  L current = Access::Load(first[0]);
  L next = Access::Load(first[stride]);
  Access::Store(first[0], Smoothed(previous, current, next, 0, keep));
  for (unsigned long i = 1; i + 1 < m; ++i) {
    previous = current;
    current = next;
    next = Access::Load(first[static_cast<size_t>(i + 1) * stride]);
    Access::Store(first[static_cast<size_t>(i) * stride], Smoothed(previous, current, next, 2, keep));
  }
  Access::Store(first[static_cast<size_t>(m - 1) * stride], Smoothed(current, next, after, 2, keep));
}

#if defined(__SSE2__)
// The same pass over group samples, held in registers of eight 16-bit lanes. With h the floor of
// (previous + next) / 2, (previous + 2 current + next + 2) >> 2 is the rounded-up mean of h and
// current, and without the rounding term its floor, so no lane leaves 16 bits. The floor of a
// mean is the complement of the rounded-up mean of the complements (~x = 0xFFFF - x), so every
// sample is complemented once as it is read and a pass costs two averages per register.
const int kRegs = static_cast<int>(sizeof(CGroupSample) / 16);

inline __m128i Complement(__m128i v) { return _mm_xor_si128(v, _mm_set1_epi32(-1)); }
inline __m128i Lanes(const CGroupSample& g, int r) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(g.c) + r);
}

template <bool Masked>
void SmoothGroupChain(CGroupSample* first, unsigned long m, unsigned long stride, const CGroupSample& before,
                      const CGroupSample& after, const CGroupSample& mask) {
  __m128i previousC[kRegs], current[kRegs], currentC[kRegs], keep[kRegs];
  for (int r = 0; r < kRegs; ++r) {
    previousC[r] = Complement(Lanes(before, r));
    current[r] = Lanes(first[0], r);
    currentC[r] = Complement(current[r]);
    keep[r] = Lanes(mask, r);
  }
  for (unsigned long i = 0; i < m; ++i) {
    const CGroupSample& following = i + 1 < m ? first[static_cast<size_t>(i + 1) * stride] : after;
    __m128i* out = reinterpret_cast<__m128i*>(first[static_cast<size_t>(i) * stride].c);
    for (int r = 0; r < kRegs; ++r) {
      const __m128i next = Lanes(following, r), nextC = Complement(next);
      const __m128i halfC = _mm_avg_epu16(previousC[r], nextC);  // ~h
      // The first sample of a chain has no rounding term.
      __m128i v = i == 0 ? Complement(_mm_avg_epu16(halfC, currentC[r])) : _mm_avg_epu16(Complement(halfC), current[r]);
      if (Masked) v = _mm_or_si128(_mm_andnot_si128(keep[r], v), _mm_and_si128(keep[r], current[r]));
      _mm_storeu_si128(out + r, v);
      previousC[r] = currentC[r];
      current[r] = next;
      currentC[r] = nextC;
    }
  }
}

template <>
void SmoothChain<CWideAccess<CGroupSample>>(CGroupSample* first, unsigned long m, unsigned long stride,
                                            const CGroupSample& before, const CGroupSample& after,
                                            const CGroupSample& keep) {
  bool masked = false;
  for (uint16_t k : keep.c) masked = masked || k != 0;
  if (masked)
    SmoothGroupChain<true>(first, m, stride, before, after, keep);
  else
    SmoothGroupChain<false>(first, m, stride, before, after, keep);
}
#endif

// The cascade over a line of n samples: strides min(radius, n - 1), then (s + 1) / 2 ... 1.
template <class Access>
void SmoothLine(typename Access::Sample* line, unsigned long n, unsigned long radius, unsigned char wrap,
                const typename Access::Lanes& keep) {
  typedef typename Access::Lanes L;
  if (n == 0) return;
  unsigned long s = radius < n - 1 ? radius : n - 1;
  while (s != 0) {
    const unsigned long q = n / s, e = n % s;
    const L first = Access::Load(line[0]), last = Access::Load(line[n - 1]);
    for (unsigned long p = 0; p < s; ++p) {
      const unsigned long m = p < e ? q + 1 : q;
      const L before = wrap ? Access::Load(line[n - s + p]) : first;
      const L after = wrap ? Access::Load(line[p]) : last;
      SmoothChain<Access>(line + p, m, s, before, after, keep);
    }
    if (s == 1) break;
    s = (s + 1) >> 1;
  }
}

// Pixels to samples and back.
enum ECvt { kCvtPlain, kCvtPremultiplied, kCvtRGB, kCvtAlpha };

template <ECvt Mode>
CWideSample Widen(Pixel p) {
  const uint32_t a = imwalk::A(p), r = imwalk::R(p), g = imwalk::G(p), b = imwalk::B(p);
  switch (Mode) {
    case kCvtPremultiplied: return CWideSample{{b * a, g * a, r * a, a * 257}};
    case kCvtRGB: return CWideSample{{b * 257, g * 257, r * 257, 0}};
    case kCvtAlpha: return CWideSample{{0, 0, 0, a * 257}};
    default: return CWideSample{{b * 257, g * 257, r * 257, a * 257}};
  }
}

// floor(2^31 / a) for every 16-bit alpha from 256 on, made once; 0 below, where the colour is 0.
const uint32_t* Reciprocals() {
  static uint32_t table[65536];
  static bool made = false;
  if (!made) {
    for (uint32_t a = 0; a < 256; ++a) table[a] = 0;
    for (uint32_t a = 256; a < 65536; ++a) table[a] = 0x80000000u / a;
    made = true;
  }
  return table;
}

// A premultiplied 16-bit colour divided by the 16-bit alpha, in the fixed point of the kernel.
inline uint32_t Unpremultiply(uint32_t c, uint32_t f) { return ((f * c + 0x700000u) >> 23) & 0xFF; }

// The high byte of a 16-bit sample.
inline Pixel High(uint32_t c) { return c >> 8; }

template <ECvt Mode, class T>
Pixel Narrow(const T* v, Pixel old, const uint32_t* reciprocals) {
  const uint32_t a = static_cast<uint32_t>(v[kA]) >> 8;
  switch (Mode) {
    case kCvtPremultiplied: {
      if (v[kA] < 256) return a << 24;
      const uint32_t f = reciprocals[v[kA]];
      return (a << 24) | (Unpremultiply(v[kR], f) << 16) | (Unpremultiply(v[kG], f) << 8) | Unpremultiply(v[kB], f);
    }
    case kCvtRGB: return (old & 0xFF000000) | High(v[kR]) << 16 | High(v[kG]) << 8 | High(v[kB]);
    case kCvtAlpha: return (old & 0x00FFFFFF) | (a << 24);
    default: return (a << 24) | High(v[kR]) << 16 | High(v[kG]) << 8 | High(v[kB]);
  }
}

// count pixels stride pixels apart to and from a line of 16-bit samples.
template <ECvt Mode>
void WidenPixels(const Pixel* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  for (unsigned long i = 0; i < count; ++i)
    CNarrowAccess::Store(dst[i], Widen<Mode>(src[static_cast<size_t>(i) * stride]));
}

template <ECvt Mode>
void NarrowSamples(const CImVector64* src, Pixel* dst, unsigned long count, unsigned long stride) {
  const uint32_t* reciprocals = Reciprocals();
  for (unsigned long i = 0; i < count; ++i) {
    Pixel& p = dst[static_cast<size_t>(i) * stride];
    p = Narrow<Mode>(CNarrowAccess::Load(src[i]).c, p, reciprocals);
  }
}

// A group of up to kGroup lines, groupStride pixels apart, each count pixels stride apart, to
// and from a line of group samples; missing lines repeat the last one and are not written.
#if defined(__SSE2__)
// Pixels quad x 4 to quad x 4 + 3 of the group at one position as 16 bytes, and back.
inline __m128i LoadQuad(const Pixel* p, size_t groupStride, int lines, int quad) {
  const int first = 4 * quad;
  if (groupStride == 1 && first + 4 <= lines) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + first));
  auto at = [&](int j) {
    return _mm_cvtsi32_si128(static_cast<int>(p[(first + j < lines ? first + j : lines - 1) * groupStride]));
  };
  return _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(0), at(1)), _mm_unpacklo_epi32(at(2), at(3)));
}
inline void StoreQuad(__m128i bytes, Pixel* p, size_t groupStride, int lines, int quad) {
  const int first = 4 * quad;
  if (groupStride == 1 && first + 4 <= lines) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p + first), bytes);
    return;
  }
  Pixel v[4];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(v), bytes);
  for (int j = first; j < lines && j < first + 4; ++j) p[j * groupStride] = v[j - first];
}
// The 16-bit lanes of a quad's pixels 0 and 1 (low) and 2 and 3 (high) in the group sample.
inline __m128i* QuadLanes(CGroupSample& g, int quad) { return reinterpret_cast<__m128i*>(g.c + 16 * quad); }
inline const __m128i* QuadLanes(const CGroupSample& g, int quad) {
  return reinterpret_cast<const __m128i*>(g.c + 16 * quad);
}
// Bytes widened: c x 257, or with premultiplied colours c x a (alpha a x 257).
inline __m128i Widened16(__m128i bytes16, bool premultiplied) {
  const __m128i by257 = _mm_or_si128(bytes16, _mm_slli_epi16(bytes16, 8));
  if (!premultiplied) return by257;
  const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes16, 0xFF), 0xFF);
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  return _mm_or_si128(_mm_and_si128(alphaLanes, by257), _mm_andnot_si128(alphaLanes, _mm_mullo_epi16(bytes16, alpha)));
}

// Two pixels' premultiplied samples (16-bit lanes blue, green, red, alpha) narrowed as
// Unpremultiply does, given the pixels' factors k0 and k1 in the low 32-bit lanes. With
// k = kh x 2^16 + kl, bits 23 to 30 of k x C + 0x700000 are bits 7 to 14 of
// kh x C + (kl x C) / 2^16 + 0x70, so 16-bit products that wrap give them exactly.
inline __m128i UnpremultipliedPair(__m128i samples, __m128i factors) {
  const __m128i halves = _mm_unpacklo_epi16(factors, factors);  // kl0 kl0 kh0 kh0 kl1 kl1 kh1 kh1
  const __m128i low = _mm_shuffle_epi32(halves, 0xA0), high = _mm_shuffle_epi32(halves, 0xF5);
  const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(high, samples), _mm_mulhi_epu16(low, samples)),
                                    _mm_set1_epi16(0x70));
  const __m128i colours = _mm_and_si128(_mm_srli_epi16(sum, 7), _mm_set1_epi16(0xFF));
  const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
  return _mm_or_si128(_mm_andnot_si128(alphaLanes, colours), _mm_and_si128(alphaLanes, _mm_srli_epi16(samples, 8)));
}

// The factors of two pixels from their 16-bit alphas (zero below 256: the pixel becomes 0).
inline __m128i FactorPair(const uint16_t* alpha0, const uint16_t* alpha1, const uint32_t* reciprocals) {
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(reciprocals[*alpha0])),
                            _mm_cvtsi32_si128(static_cast<int>(reciprocals[*alpha1])));
}

// A quad of premultiplied samples as four pixels' bytes.
inline __m128i UnpremultipliedBytes(const CGroupSample& g, int quad, const uint32_t* reciprocals) {
  const uint16_t* alpha = g.c + 16 * quad + kA;
  const __m128i low =
      UnpremultipliedPair(_mm_loadu_si128(QuadLanes(g, quad)), FactorPair(alpha, alpha + 4, reciprocals));
  const __m128i high =
      UnpremultipliedPair(_mm_loadu_si128(QuadLanes(g, quad) + 1), FactorPair(alpha + 8, alpha + 12, reciprocals));
  return _mm_packus_epi16(low, high);
}

// Four positions of a row group at once: four pixels of each of a quad's four rows, transposed
// into the quads of four positions (the transposition is its own inverse).
inline void Transpose4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i ab0 = _mm_unpacklo_epi32(a, b), cd0 = _mm_unpacklo_epi32(c, d);
  const __m128i ab2 = _mm_unpackhi_epi32(a, b), cd2 = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(ab0, cd0);
  b = _mm_unpackhi_epi64(ab0, cd0);
  c = _mm_unpacklo_epi64(ab2, cd2);
  d = _mm_unpackhi_epi64(ab2, cd2);
}
inline void LoadQuadPositions(const Pixel* p, size_t groupStride, int quad, __m128i q[4]) {
  const Pixel* row = p + 4 * quad * groupStride;
  for (int k = 0; k < 4; ++k) q[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k * groupStride));
  Transpose4(q[0], q[1], q[2], q[3]);
}
inline void StoreQuadPositions(__m128i q[4], Pixel* p, size_t groupStride, int quad) {
  Transpose4(q[0], q[1], q[2], q[3]);
  Pixel* row = p + 4 * quad * groupStride;
  for (int k = 0; k < 4; ++k) _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k * groupStride), q[k]);
}
// Whole row groups go four positions at a time.
inline bool ByPositionQuads(size_t stride, size_t groupStride, int lines) {
  return stride == 1 && groupStride != 1 && lines == kGroup;
}

inline void WidenQuad(__m128i bytes, CGroupSample& g, int quad, bool premultiplied) {
  const __m128i zero = _mm_setzero_si128();
  _mm_storeu_si128(QuadLanes(g, quad), Widened16(_mm_unpacklo_epi8(bytes, zero), premultiplied));
  _mm_storeu_si128(QuadLanes(g, quad) + 1, Widened16(_mm_unpackhi_epi8(bytes, zero), premultiplied));
}

template <ECvt Mode>
inline __m128i NarrowedQuad(const CGroupSample& g, int quad, const uint32_t* reciprocals) {
  if (Mode == kCvtPremultiplied) return UnpremultipliedBytes(g, quad, reciprocals);
  const __m128i* v = QuadLanes(g, quad);
  return _mm_packus_epi16(_mm_srli_epi16(_mm_loadu_si128(v), 8), _mm_srli_epi16(_mm_loadu_si128(v + 1), 8));
}
#endif

template <ECvt Mode>
void WidenGroup(const Pixel* start, CGroupSample* dst, unsigned long count, size_t stride, size_t groupStride,
                int lines) {
#if defined(__SSE2__)
  if (Mode == kCvtPlain || Mode == kCvtPremultiplied) {
    const bool premultiplied = Mode == kCvtPremultiplied;
    unsigned long i = 0;
    if (ByPositionQuads(stride, groupStride, lines))
      for (; i + 4 <= count; i += 4)
        for (int quad = 0; quad < kQuads; ++quad) {
          __m128i q[4];
          LoadQuadPositions(start + i, groupStride, quad, q);
          for (int k = 0; k < 4; ++k) WidenQuad(q[k], dst[i + k], quad, premultiplied);
        }
    for (; i < count; ++i)
      for (int quad = 0; quad < kQuads; ++quad)
        WidenQuad(LoadQuad(start + i * stride, groupStride, lines, quad), dst[i], quad, premultiplied);
    return;
  }
#endif
  for (unsigned long i = 0; i < count; ++i) {
    const Pixel* p = start + i * stride;
    for (int j = 0; j < kGroup; ++j) {
      const CWideSample v = Widen<Mode>(p[(j < lines ? j : lines - 1) * groupStride]);
      for (int c = 0; c < 4; ++c) dst[i].c[4 * j + c] = static_cast<uint16_t>(v.c[c]);
    }
  }
}

template <ECvt Mode>
void NarrowGroup(const CGroupSample* src, Pixel* start, unsigned long count, size_t stride, size_t groupStride,
                 int lines) {
#if defined(__SSE2__)
  if (Mode == kCvtPlain || Mode == kCvtPremultiplied) {
    const uint32_t* reciprocals = Reciprocals();
    unsigned long i = 0;
    if (ByPositionQuads(stride, groupStride, lines))
      for (; i + 4 <= count; i += 4)
        for (int quad = 0; quad < kQuads; ++quad) {
          __m128i q[4];
          for (int k = 0; k < 4; ++k) q[k] = NarrowedQuad<Mode>(src[i + k], quad, reciprocals);
          StoreQuadPositions(q, start + i, groupStride, quad);
        }
    for (; i < count; ++i)
      for (int quad = 0; quad < kQuads; ++quad)
        StoreQuad(NarrowedQuad<Mode>(src[i], quad, reciprocals), start + i * stride, groupStride, lines, quad);
    return;
  }
#endif
  const uint32_t* reciprocals = Reciprocals();
  for (unsigned long i = 0; i < count; ++i) {
    Pixel* p = start + i * stride;
    for (int j = 0; j < lines; ++j) {
      Pixel& q = p[j * groupStride];
      q = Narrow<Mode>(src[i].c + 4 * j, q, reciprocals);
    }
  }
}

inline const Pixel* Pixels(const CImVector* p) { return reinterpret_cast<const Pixel*>(p); }
inline Pixel* Pixels(CImVector* p) { return reinterpret_cast<Pixel*>(p); }

// One direction of a blur over the navigator's area: every row (or column) widened, smoothed
// and narrowed again, kGroup lines at a time.
struct CBlurDirection {
  unsigned long radius;
  unsigned char columns;  // 0: the rows
  void (*widen)(const Pixel*, CGroupSample*, unsigned long, size_t, size_t, int);
  void (*narrow)(const CGroupSample*, Pixel*, unsigned long, size_t, size_t, int);
};

// Columns go kGroupsPerColumnStep groups at a time, converted kChunk samples per group in turn,
// so that each row's cache line serves all the groups that share it while it is in the cache.
const int kGroupsPerColumnStep = 4;
const unsigned long kChunk = 64;

// convert(first sample, count) over a line of length samples, a chunk at a time.
template <class F>
void InChunks(unsigned long length, const F& convert) {
  for (unsigned long c = 0; c < length; c += kChunk) convert(c, length - c < kChunk ? length - c : kChunk);
}

void BlurLines(const CImNavigator& nav, CGroupSample* scratch, unsigned long scratchLength,
               const CBlurDirection& direction, unsigned char wrap, const CGroupSample& keep) {
  if (direction.radius == 0) return;
  const size_t pixelsPerRow = nav.R_() / sizeof(Pixel);
  const unsigned long lines = direction.columns ? nav.TotalX() : nav.TotalY();
  const unsigned long length = direction.columns ? nav.TotalY() : nav.TotalX();
  const size_t stride = direction.columns ? pixelsPerRow : 1;
  const size_t groupStride = direction.columns ? 1 : pixelsPerRow;
  const unsigned long step = direction.columns ? kGroup * kGroupsPerColumnStep : kGroup;
  for (unsigned long i = 0; i < lines; i += step) {
    Pixel* start = direction.columns ? imwalk::RowOf(nav, 0) + i : imwalk::RowOf(nav, i);
    const unsigned long here = lines - i < step ? lines - i : step;
    const int groups = static_cast<int>((here + kGroup - 1) / kGroup);
    auto groupLines = [here](int g) {
      return static_cast<int>(here - g * kGroup < kGroup ? here - g * kGroup : kGroup);
    };
    InChunks(length, [&](unsigned long c, unsigned long count) {
      for (int g = 0; g < groups; ++g)
        direction.widen(start + c * stride + g * kGroup * groupStride, scratch + g * scratchLength + c, count, stride,
                        groupStride, groupLines(g));
    });
    for (int g = 0; g < groups; ++g)
      SmoothLine<CWideAccess<CGroupSample>>(scratch + g * scratchLength, length, direction.radius, wrap, keep);
    InChunks(length, [&](unsigned long c, unsigned long count) {
      for (int g = 0; g < groups; ++g)
        direction.narrow(scratch + g * scratchLength + c, start + c * stride + g * kGroup * groupStride, count, stride,
                         groupStride, groupLines(g));
    });
  }
}

// Holds the active area and the scratch lines, then runs the directions in order.
unsigned char BlurImage(CImage* image, const CBlurDirection& first, const CBlurDirection& second, unsigned char wrap,
                        const CWideSample& channels) {
  if (image->ActiveArea().Empty()) return 1;
  if (first.radius == 0 && second.radius == 0) return 1;
  CImNavigator nav(image, nullptr, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  const unsigned long longest = nav.TotalX() > nav.TotalY() ? nav.TotalX() : nav.TotalY();
  CMemBlockT<CGroupSample> scratch(CMemPool::Data(), longest * kGroupsPerColumnStep);
  if (!scratch.IsValid()) return 0;
  const CGroupSample keep = GroupMask(channels);
  BlurLines(nav, scratch.GetT(), longest, first, wrap, keep);
  BlurLines(nav, scratch.GetT(), longest, second, wrap, keep);
  return 1;
}

template <ECvt In, ECvt Out>
CBlurDirection Direction(unsigned long radius, unsigned char columns) {
  return CBlurDirection{radius, columns, WidenGroup<In>, NarrowGroup<Out>};
}

}  // namespace

// --- Conversions ---

void CImage::BlurCvt32to64S(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtPremultiplied>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtPlain>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64RGB(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtRGB>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt32to64A(const CImVector* src, CImVector64* dst, unsigned long count, unsigned long stride) {
  WidenPixels<kCvtAlpha>(Pixels(src), dst, count, stride);
}
void CImage::BlurCvt64Sto32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtPremultiplied>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtPlain>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32RGB(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtRGB>(src, Pixels(dst), count, stride);
}
void CImage::BlurCvt64to32A(const CImVector64* src, CImVector* dst, unsigned long count, unsigned long stride) {
  NarrowSamples<kCvtAlpha>(src, Pixels(dst), count, stride);
}

// --- Line kernels ---

void CImage::Blur64Scan(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kAll);
}
void CImage::Blur64ScanRGB(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kRGB);
}
void CImage::Blur64ScanA(CImVector64* line, unsigned long n, unsigned long radius, unsigned char wrap) {
  SmoothLine<CNarrowAccess>(line, n, radius, wrap, kAlpha);
}

void CImage::Blur64Scan_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                         const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kAll);
}
void CImage::Blur64ScanRGB_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                            const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kRGB);
}
void CImage::Blur64ScanA_(CImVector64* first, unsigned long m, unsigned long stride, const CImVector64& before,
                          const CImVector64& after) {
  SmoothChain<CNarrowAccess>(first, m, stride, CNarrowAccess::Load(before), CNarrowAccess::Load(after), kAlpha);
}

// --- Blurs ---

unsigned char CImage::BlurIVs(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  // Both directions: the rows leave premultiplied in 8 bits and the columns divide once.
  if (horizontal != 0 && vertical != 0)
    return BlurImage(this, Direction<kCvtPremultiplied, kCvtPlain>(horizontal, 0),
                     Direction<kCvtPlain, kCvtPremultiplied>(vertical, 1), wrap, kAll);
  return BlurImage(this, Direction<kCvtPremultiplied, kCvtPremultiplied>(horizontal, 0),
                   Direction<kCvtPremultiplied, kCvtPremultiplied>(vertical, 1), wrap, kAll);
}

unsigned char CImage::BlurIVs(unsigned long radius, unsigned char wrap) { return BlurIVs(radius, radius, wrap); }

unsigned char CImage::BlurIVsRGB(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  return BlurImage(this, Direction<kCvtRGB, kCvtRGB>(horizontal, 0), Direction<kCvtRGB, kCvtRGB>(vertical, 1), wrap,
                   kRGB);
}

unsigned char CImage::BlurIVsRGB(unsigned long radius, unsigned char wrap) {
  return BlurIVsRGB(radius, radius, wrap);
}

unsigned char CImage::BlurIVsA(unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  return BlurImage(this, Direction<kCvtAlpha, kCvtAlpha>(horizontal, 0), Direction<kCvtAlpha, kCvtAlpha>(vertical, 1),
                   wrap, kAlpha);
}

unsigned char CImage::BlurIVsA(unsigned long radius, unsigned char wrap) { return BlurIVsA(radius, radius, wrap); }

// --- Scroll ---

unsigned char CImage::ScrollIVs(const C2iVector& offset, const CImVector* fill) {
  const long dx = offset.x, dy = offset.y;
  if (dx == 0 && dy == 0) return 1;
  const CiRect area = ActiveArea();
  const long w = area.Width(), n = area.Height();
  // The part that still shows moved pixels, in area coordinates.
  const long top = dy > 0 ? dy : 0, left = dx > 0 ? dx : 0;
  const long bottom = dy < 0 ? n + dy : n, right = dx < 0 ? w + dx : w;
  if (top >= bottom || left >= right) return fill ? SetIVs(fill->Word) : 1;
  CImNavigator nav(this, nullptr, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  // Rows in the order that reads every row before it is overwritten; memmove within a row.
  for (long i = 0; i < bottom - top; ++i) {
    const long y = dy > 0 ? bottom - 1 - i : top + i;
    CMemPool::MemCopy(imwalk::RowOf(nav, y) + left, imwalk::RowOf(nav, y - dy) + (left - dx),
                      static_cast<unsigned long>(right - left) * sizeof(Pixel));
  }
  if (!fill) return 1;
  const Pixel colour = fill->Word;
  auto fillRow = [&nav, colour](long y, long from, long to) {
    Pixel* row = imwalk::RowOf(nav, y);
    for (long x = from; x < to; ++x) row[x] = colour;
  };
  // Whole uncovered rows, then the uncovered columns of the other rows.
  const long fillTop = dy > 0 ? 0 : n + dy, fillBottom = dy > 0 ? dy : n;
  for (long y = fillTop; y < fillBottom; ++y) fillRow(y, 0, w);
  const long restTop = dy > 0 ? dy : 0, restBottom = dy > 0 ? n : n + dy;
  const long fillLeft = dx > 0 ? 0 : w + dx, fillRight = dx > 0 ? dx : w;
  for (long y = restTop; y < restBottom; ++y) fillRow(y, fillLeft, fillRight);
  return 1;
}

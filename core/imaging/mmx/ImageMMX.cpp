// The MMX line blenders: groups of pixels in 16-bit lanes, the left-over pixels one at a time.
#include <mmintrin.h>

#include <cstring>

#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"

// Everything below may use MMX instructions (the 32-bit build does not assume them otherwise).
#pragma GCC target("mmx")

namespace {

const unsigned long kGroupOfFour = 4, kPair = 2;

// The pixels that complete groups of the given size from the line's start.
unsigned long GroupedPixels(unsigned long count, unsigned long groupSize) { return count - count % groupSize; }

// Two pixels in one 64-bit word. Split spreads their channels over two words of 16-bit lanes
// with zero high bytes, (blue, red, blue, red) and (green, alpha, green, alpha).
struct Lanes {
  __m64 blueRed, greenAlpha;
};

inline Lanes Split(__m64 two) {
  return {_mm_and_si64(two, _mm_set1_pi16(0x00FF)), _mm_srli_pi16(two, 8)};
}

inline __m64 LoadTwo(const CImVector* p) {
  __m64 v;
  std::memcpy(&v, static_cast<const void*>(p), sizeof v);
  return v;
}

inline void StoreTwo(CImVector* p, __m64 v) { std::memcpy(static_cast<void*>(p), &v, sizeof v); }

// A weight in all four lanes.
inline __m64 Spread(unsigned long w) { return _mm_set1_pi16(static_cast<short>(w)); }

// Each pixel's alpha in both of its lanes: (a0, a0, a1, a1).
inline __m64 AlphaWeights(__m64 greenAlpha) {
  const __m64 alpha = _mm_srli_pi32(greenAlpha, 16);
  return _mm_or_si64(alpha, _mm_slli_pi32(alpha, 16));
}

// Both lane words of two pixels mixed by the weights of their lanes, back in one word: mix(d, x, w)
// = ((256 d + (x - d) w) mod 65536) >> 8 on every lane. For 8-bit d and x and w up to 256 the
// sum is d (256 - w) + x w, at most 255 x 256, so it is taken as two products that never wrap.
// The green and alpha mix stays in the high bytes, where the pixels want it.
inline __m64 MixTwo(const Lanes& d, const Lanes& x, __m64 w) {
  const __m64 highBytes = _mm_set1_pi16(static_cast<short>(0xFF00));
  const __m64 inverse = _mm_sub_pi16(_mm_set1_pi16(256), w);
  const __m64 blueRed =
      _mm_srli_pi16(_mm_add_pi16(_mm_mullo_pi16(d.blueRed, inverse), _mm_mullo_pi16(x.blueRed, w)), 8);
  const __m64 greenAlpha =
      _mm_and_si64(_mm_add_pi16(_mm_mullo_pi16(d.greenAlpha, inverse), _mm_mullo_pi16(x.greenAlpha, w)), highBytes);
  return _mm_or_si64(blueRed, greenAlpha);
}

// The same for one weight w in every lane, written as (d (256 - w) + x w) >> 8 with
// inverse = 256 - w: both products and their sum stay below 2^16. xw holds the products x w
// (worked out once for a fixed colour).
inline __m64 MixFixedTwo(const Lanes& d, const Lanes& xw, __m64 inverse) {
  const __m64 highBytes = _mm_set1_pi16(static_cast<short>(0xFF00));
  const __m64 blueRed = _mm_srli_pi16(_mm_add_pi16(_mm_mullo_pi16(d.blueRed, inverse), xw.blueRed), 8);
  const __m64 greenAlpha =
      _mm_and_si64(_mm_add_pi16(_mm_mullo_pi16(d.greenAlpha, inverse), xw.greenAlpha), highBytes);
  return _mm_or_si64(blueRed, greenAlpha);
}

// x w on every lane.
inline Lanes Weighted(const Lanes& x, __m64 w) {
  return {_mm_mullo_pi16(x.blueRed, w), _mm_mullo_pi16(x.greenAlpha, w)};
}

// (c k) >> 8 on every lane.
inline Lanes Scale(const Lanes& v, __m64 k) {
  return {_mm_srli_pi16(_mm_mullo_pi16(v.blueRed, k), 8), _mm_srli_pi16(_mm_mullo_pi16(v.greenAlpha, k), 8)};
}

// out = rule(d, s) two pixels at a time over the first pixels (an even count) of the lines;
// out may be d. Four pixels a step where they are there, so that two chains overlap.
template <class Rule>
void BlendGroups(CImVector* out, const CImVector* d, const CImVector* s, unsigned long pixels, Rule rule) {
  unsigned long i = 0;
  for (; i + 4 <= pixels; i += 4) {
    const __m64 first = rule(Split(LoadTwo(d + i)), Split(LoadTwo(s + i)));
    const __m64 second = rule(Split(LoadTwo(d + i + 2)), Split(LoadTwo(s + i + 2)));
    StoreTwo(out + i, first);
    StoreTwo(out + i + 2, second);
  }
  if (i < pixels) StoreTwo(out + i, rule(Split(LoadTwo(d + i)), Split(LoadTwo(s + i))));
}

// The per-pixel rule of the alpha-weighted forms: weight 0 keeps d, 255 copies s.
void BlendByWeight(CImVector& d, const CImVector& s, unsigned long w) {
  if (w == 255) {
    d = s;
  } else if (w != 0) {
    d.BlendARGB(w, s);
  }
}

// A weight above 256 in the scaled forms acts as 256.
unsigned long ScaledWeight(unsigned long k) { return k > 256 ? 256 : k; }

}  // namespace

// ---- Line blenders ----

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* line, const CImVector& colour, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count, kGroupOfFour);
  const __m64 inverse = Spread(256 - k);
  const int word = static_cast<int>(colour.Word);
  const Lanes colours = Weighted(Split(_mm_set_pi32(word, word)), Spread(k));
  BlendGroups(line, line, line, grouped,
              [=](const Lanes& d, const Lanes&) { return MixFixedTwo(d, colours, inverse); });
  for (unsigned long i = grouped; i < count; ++i) line[i].BlendARGB(k, colour);
}

void CImageMMX::BlendLineMMX_(CImVector* destination, CImVector* source, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count, kGroupOfFour);
  BlendGroups(destination, destination, source, grouped,
              [](const Lanes& d, const Lanes& s) { return MixTwo(d, s, AlphaWeights(s.greenAlpha)); });
  for (unsigned long i = grouped; i < count; ++i) BlendByWeight(destination[i], source[i], source[i].A_());
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* destination, CImVector* source, unsigned long count) {
  BlendLineMMX_(k, destination, destination, source, count);
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* output, CImVector* a, CImVector* b, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count, kPair);
  const __m64 weight = Spread(k), inverse = Spread(256 - k);
  BlendGroups(output, a, b, grouped,
              [=](const Lanes& d, const Lanes& s) { return MixFixedTwo(d, Weighted(s, weight), inverse); });
  for (unsigned long i = grouped; i < count; ++i) {
    CImVector mixed = a[i];
    mixed.BlendARGB(k, b[i]);
    output[i] = mixed;
  }
}

void CImageMMX::BlendLineSAMMX_(CImVector* destination, CImVector* source, unsigned long k, unsigned long count) {
  CMMXContext context;
  k = ScaledWeight(k);
  const unsigned long grouped = GroupedPixels(count, kGroupOfFour);
  const __m64 scale = Spread(k);
  BlendGroups(destination, destination, source, grouped, [scale](const Lanes& d, const Lanes& s) {
    return MixTwo(d, s, _mm_srli_pi16(_mm_mullo_pi16(AlphaWeights(s.greenAlpha), scale), 8));
  });
  for (unsigned long i = grouped; i < count; ++i) {
    BlendByWeight(destination[i], source[i], (source[i].A_() * k) >> 8);
  }
}

void CImageMMX::BlendScaledLineMMX_(CImVector* destination, CImVector* source, unsigned long k,
                                    unsigned long count) {
  CMMXContext context;
  k = ScaledWeight(k);
  const unsigned long grouped = GroupedPixels(count, kGroupOfFour);
  const __m64 scale = Spread(k);
  BlendGroups(destination, destination, source, grouped, [scale](const Lanes& d, const Lanes& s) {
    return MixTwo(d, Scale(s, scale), AlphaWeights(s.greenAlpha));
  });
  for (unsigned long i = grouped; i < count; ++i) {
    CImVector scaled = source[i];
    scaled.ScaleRGB(k);
    BlendByWeight(destination[i], scaled, source[i].A_());
  }
}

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

inline __m64 LoadTwo(const CImVector* p) {
  __m64 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

inline void StoreTwo(CImVector* p, __m64 v) { std::memcpy(static_cast<void*>(p), &v, sizeof v); }

inline __m64 Spread(unsigned long w) { return _mm_set1_pi16(static_cast<short>(w)); }

// mix(d, x, w) on four 16-bit lanes.
inline __m64 Mix(__m64 d, __m64 x, __m64 w) {
  return _mm_srli_pi16(_mm_add_pi16(_mm_slli_pi16(d, 8), _mm_mullo_pi16(_mm_sub_pi16(x, d), w)), 8);
}

// The alpha word of a widened pixel in all four lanes.
inline __m64 AlphaLanes(__m64 wide) {
  const __m64 upper = _mm_unpackhi_pi16(wide, wide);
  return _mm_unpackhi_pi32(upper, upper);
}

// Applies rule(d, s) to the widened pixels of d and s, two at a time, and stores the results
// to out (which may be d): pixels must be even.
template <class Rule>
void BlendTwoAtATime(CImVector* out, const CImVector* d, const CImVector* s, unsigned long pixels, Rule rule) {
  const __m64 zero = _mm_setzero_si64();
  for (unsigned long i = 0; i < pixels; i += 2) {
    const __m64 dd = LoadTwo(d + i), ss = LoadTwo(s + i);
    const __m64 low = rule(_mm_unpacklo_pi8(dd, zero), _mm_unpacklo_pi8(ss, zero));
    const __m64 high = rule(_mm_unpackhi_pi8(dd, zero), _mm_unpackhi_pi8(ss, zero));
    StoreTwo(out + i, _mm_packs_pu16(low, high));
  }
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
  const __m64 zero = _mm_setzero_si64(), weight = Spread(k);
  const __m64 wideColour = _mm_unpacklo_pi8(_mm_cvtsi32_si64(static_cast<int>(colour.Word)), zero);
  for (unsigned long i = 0; i < grouped; i += 2) {
    const __m64 d = LoadTwo(line + i);
    StoreTwo(line + i, _mm_packs_pu16(Mix(_mm_unpacklo_pi8(d, zero), wideColour, weight),
                                      Mix(_mm_unpackhi_pi8(d, zero), wideColour, weight)));
  }
  for (unsigned long i = grouped; i < count; ++i) line[i].BlendARGB(k, colour);
}

void CImageMMX::BlendLineMMX_(CImVector* destination, CImVector* source, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count, kGroupOfFour);
  BlendTwoAtATime(destination, destination, source, grouped, [](__m64 d, __m64 s) { return Mix(d, s, AlphaLanes(s)); });
  for (unsigned long i = grouped; i < count; ++i) BlendByWeight(destination[i], source[i], source[i].A_());
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* destination, CImVector* source, unsigned long count) {
  BlendLineMMX_(k, destination, destination, source, count);
}

void CImageMMX::BlendLineMMX_(unsigned long k, CImVector* output, CImVector* a, CImVector* b, unsigned long count) {
  CMMXContext context;
  const unsigned long grouped = GroupedPixels(count, kPair);
  const __m64 weight = Spread(k);
  BlendTwoAtATime(output, a, b, grouped, [weight](__m64 d, __m64 s) { return Mix(d, s, weight); });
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
  BlendTwoAtATime(destination, destination, source, grouped, [scale](__m64 d, __m64 s) {
    return Mix(d, s, _mm_srli_pi16(_mm_mullo_pi16(AlphaLanes(s), scale), 8));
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
  BlendTwoAtATime(destination, destination, source, grouped, [scale](__m64 d, __m64 s) {
    return Mix(d, _mm_srli_pi16(_mm_mullo_pi16(s, scale), 8), AlphaLanes(s));
  });
  for (unsigned long i = grouped; i < count; ++i) {
    CImVector scaled = source[i];
    scaled.ScaleRGB(k);
    BlendByWeight(destination[i], scaled, source[i].A_());
  }
}

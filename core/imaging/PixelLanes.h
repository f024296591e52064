#pragma once
// Four 32-bit pixels in one SSE2 register, for the line loops of the image blends (the plain
// paths and the MMX blenders alike). A pixel word is taken as two 16-bit lanes of channels with
// zero high bytes, (blue, red) and (green, alpha), so that a weight of up to 256 multiplies a
// channel in one 16-bit product. Internal to the imaging sources.
#include <emmintrin.h>

#include "core/imaging/Pixel.h"

#if !defined(__SSE2__)
#error "the image blends need SSE2 (both builds compile with it)"
#endif

namespace pixlanes {

typedef __m128i Word4;  // four pixel words, or eight 16-bit lanes

// Four pixels from a line of CImVector or of pixel words.
inline Word4 Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline void Store(void* p, Word4 v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }
inline Word4 Spread(unsigned long w) { return _mm_set1_epi16(static_cast<short>(w)); }

// The channels of four pixels in 16-bit lanes.
struct Lanes {
  Word4 blueRed, greenAlpha;
};
inline Lanes Split(Word4 v) { return {_mm_and_si128(v, _mm_set1_epi16(0x00FF)), _mm_srli_epi16(v, 8)}; }
inline Word4 Join(const Lanes& v) { return _mm_or_si128(v.blueRed, _mm_slli_epi16(v.greenAlpha, 8)); }

// Pixel words from lanes that hold 256 times their channels (sums of products by weights of at
// most 256 in all): the high byte of every lane.
inline Word4 JoinHigh(Word4 blueRed, Word4 greenAlpha) {
  const Word4 highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
  return _mm_or_si128(_mm_srli_epi16(blueRed, 8), _mm_and_si128(greenAlpha, highBytes));
}

// Each pixel's alpha in both lanes of its word: (a0, a0, a1, a1, ...).
inline Word4 AlphaWeights(const Lanes& v) {
  return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v.greenAlpha, 0xF5), 0xF5);
}

// (v w) >> 8 on every lane, for w up to 256.
inline Lanes Scale(const Lanes& v, Word4 w) {
  return {_mm_srli_epi16(_mm_mullo_epi16(v.blueRed, w), 8), _mm_srli_epi16(_mm_mullo_epi16(v.greenAlpha, w), 8)};
}

// mix(d, x, w) = d + floor((x - d) w / 256) on all four channels, for w of 0 to 256 in every
// lane: ((256 d + (x - d) w) mod 65536) >> 8, which never wraps for such w. 256 d of the blue
// and red lanes is d shifted up by 8, of the green and alpha lanes d's own high bytes.
inline Word4 Mix(Word4 d, const Lanes& dLanes, const Lanes& x, Word4 w) {
  const Word4 highBytes = _mm_set1_epi16(static_cast<short>(0xFF00));
  const Word4 blueRed =
      _mm_add_epi16(_mm_slli_epi16(d, 8), _mm_mullo_epi16(_mm_sub_epi16(x.blueRed, dLanes.blueRed), w));
  const Word4 greenAlpha =
      _mm_add_epi16(_mm_and_si128(d, highBytes), _mm_mullo_epi16(_mm_sub_epi16(x.greenAlpha, dLanes.greenAlpha), w));
  return JoinHigh(blueRed, greenAlpha);
}
inline Word4 Mix(Word4 d, const Lanes& x, Word4 w) { return Mix(d, Split(d), x, w); }

// The same mix toward one x by one w for every group, as (d (256 - w) + x w) >> 8 with x w
// worked out once: one product a lane instead of a difference and a product. Both products and
// their sum stay within 0..65280 for w of 0 to 256, so the lanes never wrap.
struct SFixedMix {
  Lanes product;  // x w
  Word4 rest;     // 256 - w
};
inline SFixedMix FixedMix(const Lanes& x, Word4 w) {
  return {{_mm_mullo_epi16(x.blueRed, w), _mm_mullo_epi16(x.greenAlpha, w)}, _mm_sub_epi16(_mm_set1_epi16(256), w)};
}
inline Word4 Mix(Word4 d, const SFixedMix& m) {
  const Lanes dLanes = Split(d);
  const Word4 blueRed = _mm_add_epi16(_mm_mullo_epi16(dLanes.blueRed, m.rest), m.product.blueRed);
  const Word4 greenAlpha = _mm_add_epi16(_mm_mullo_epi16(dLanes.greenAlpha, m.rest), m.product.greenAlpha);
  return JoinHigh(blueRed, greenAlpha);
}

// The same mix at w = 255, without products: d + floor((x - d) 255 / 256) is x - 1 where x > d
// and x otherwise.
inline Word4 Mix255(Word4 d, Word4 x) {
  return _mm_sub_epi8(x, _mm_min_epu8(_mm_subs_epu8(x, d), _mm_set1_epi8(1)));
}

// Whether the alpha bytes of eight pixels are all 0 (their OR is 0 in every lane), or all 255
// (their AND is 255 in every lane).
const int kAlphaBytes = 0x8888;  // the alpha bytes' bits in a byte mask of four pixels
inline bool AllTransparent(Word4 v0, Word4 v1) {
  const Word4 zero = _mm_cmpeq_epi8(_mm_or_si128(v0, v1), _mm_setzero_si128());
  return (_mm_movemask_epi8(zero) & kAlphaBytes) == kAlphaBytes;
}
inline bool AllOpaque(Word4 v0, Word4 v1) {
  const Word4 full = _mm_cmpeq_epi8(_mm_and_si128(v0, v1), _mm_set1_epi8(-1));
  return (_mm_movemask_epi8(full) & kAlphaBytes) == kAlphaBytes;
}

// Alpha compositing of the first pixels of a line (a multiple of four), d in place, by a form
// that gives, for four source pixels s,
//   Lanes Source(Word4 s): the lanes mixed into d;
//   Word4 Weights(Word4 alphas): the weights from the source alphas in both lanes of each word;
//   Word4 Opaque(Word4 d, const Lanes& x): the answer where all four are opaque, or
//   kOpaqueShortcut false where opaque pixels need the general mix.
// Eight pixels a step: eight transparent source pixels leave d alone, eight opaque ones take
// Opaque; other groups of four take the general mix of their weights.
template <class Form>
void CompositeGroups(void* destination, const void* source, unsigned long pixels, const Form& form) {
  Word4* d = static_cast<Word4*>(destination);
  const Word4* s = static_cast<const Word4*>(source);
  const unsigned long groups = pixels / 4;
  auto mixed = [&form](Word4* out, Word4 sv) {
    const Lanes lanes = Split(sv);
    Store(out, Mix(Load(out), form.Source(sv), form.Weights(AlphaWeights(lanes))));
  };
  unsigned long g = 0;
  for (; g + 2 <= groups; g += 2) {
    const Word4 s0 = Load(s + g), s1 = Load(s + g + 1);
    if (AllTransparent(s0, s1)) continue;
    if (Form::kOpaqueShortcut && AllOpaque(s0, s1)) {
      Store(d + g, form.Opaque(Load(d + g), form.Source(s0)));
      Store(d + g + 1, form.Opaque(Load(d + g + 1), form.Source(s1)));
      continue;
    }
    mixed(d + g, s0);
    mixed(d + g + 1, s1);
  }
  if (g < groups) mixed(d + g, Load(s + g));
}

}  // namespace pixlanes

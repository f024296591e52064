#include "core/imaging/GlyphBlast.h"

#include <cstdint>
#include <cstring>

#include <emmintrin.h>

namespace {

uint32_t Load32(const unsigned char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void RaiseAlpha(unsigned char m, CImVector& pixel) {
  const unsigned long a = 255ul - m;
  if (a > pixel.A_()) pixel = CImVector((pixel.Word & 0x00FFFFFF) | (a << 24));
}

}  // namespace

CGlyphBlender::CGlyphBlender(const CImVector& colour)
    : colour(colour), red(colour.R_()), green(colour.G_()), blue(colour.B_()), alphaPlus(colour.A_() + 1ul) {}

// Inlined into the rows, whose last one to three pixels it blends.
__attribute__((always_inline)) inline void CGlyphBlender::BlendPixel(unsigned char m, CImVector& pixel) const {
  if (m == 255) return;
  // |s - d| <= 255 and w <= 65535: the products fit 32 bits.
  const long w = (long)((((258ul * m) ^ 0xFFFFul) * alphaPlus) >> 8);
  const unsigned long word = pixel.Word;
  const long dr = (word >> 16) & 255, dg = (word >> 8) & 255, db = word & 255;
  const unsigned long nr = (unsigned long)(dr + (((red - dr) * w) >> 16)) & 255;
  const unsigned long ng = (unsigned long)(dg + (((green - dg) * w) >> 16)) & 255;
  const unsigned long nb = (unsigned long)(db + (((blue - db) * w) >> 16)) & 255;
  pixel.Word = (word & 0xFF000000ul) | (nr << 16) | (ng << 8) | nb;
}

namespace {

// The channels of two pixels blended with their weights (each weight in the four lanes of its
// pixel), in 16-bit lanes: d + ((s - d) w >> 16) modulo 256. The signed high half of the product
// with an unsigned weight is the signed one plus (s - d) where the weight's top bit is set.
__m128i BlendLanes(__m128i d, __m128i s, __m128i w) {
  const __m128i diff = _mm_sub_epi16(s, d);
  __m128i high = _mm_mulhi_epi16(diff, w);
  high = _mm_add_epi16(high, _mm_and_si128(diff, _mm_srai_epi16(w, 15)));
  return _mm_and_si128(_mm_add_epi16(d, high), _mm_set1_epi16(0xFF));
}

}  // namespace

void CGlyphBlender::BlendRow(const unsigned char* mask, CImVector* pixels, unsigned long count) const {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  const __m128i source = _mm_unpacklo_epi8(_mm_set1_epi32((int)colour.Word), zero);
  const __m128i plus = _mm_set1_epi16((short)alphaPlus);
  const __m128i alphaBytes = _mm_set1_epi32((int)0xFF000000u);
  unsigned long c = 0;
  while (c + 4 <= count) {
    // Uncovered runs are passed over sixteen pixels at a time.
    if (c + 16 <= count &&
        _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + c)), ones)) ==
            0xFFFF) {
      c += 16;
      continue;
    }
    const uint32_t m4 = Load32(mask + c);
    if (m4 == 0xFFFFFFFFu) {
      c += 4;
      continue;
    }
    const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128((int)m4), zero);  // four 16-bit lanes
    // w = (((258 m) XOR 0xFFFF) (A + 1)) >> 8, from the 32-bit product's two halves.
    const __m128i inverse = _mm_xor_si128(_mm_mullo_epi16(m, _mm_set1_epi16(258)), ones);
    const __m128i low = _mm_mullo_epi16(inverse, plus), high = _mm_mulhi_epu16(inverse, plus);
    const __m128i w = _mm_or_si128(_mm_slli_epi16(high, 8), _mm_srli_epi16(low, 8));
    const __m128i w2 = _mm_unpacklo_epi16(w, w);
    CImVector* p = pixels + c;
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i first = BlendLanes(_mm_unpacklo_epi8(d, zero), source, _mm_unpacklo_epi32(w2, w2));
    const __m128i second = BlendLanes(_mm_unpackhi_epi8(d, zero), source, _mm_unpackhi_epi32(w2, w2));
    __m128i blended = _mm_or_si128(_mm_andnot_si128(alphaBytes, _mm_packus_epi16(first, second)),
                                   _mm_and_si128(alphaBytes, d));
    // Uncovered pixels keep their words.
    const __m128i keep = _mm_unpacklo_epi16(_mm_cmpeq_epi16(m, _mm_set1_epi16(255)), zero);
    const __m128i keepWords = _mm_or_si128(keep, _mm_slli_epi32(keep, 16));
    blended = _mm_or_si128(_mm_and_si128(keepWords, d), _mm_andnot_si128(keepWords, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), blended);
    c += 4;
  }
  for (; c < count; ++c) BlendPixel(mask[c], pixels[c]);
}

void CGlyphBlender::RaiseAlphaRow(const unsigned char* mask, CImVector* pixels, unsigned long count) {
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi8(-1);
  unsigned long c = 0;
  for (; c + 4 <= count; c += 4) {
    const uint32_t m4 = Load32(mask + c);
    if (m4 == 0xFFFFFFFFu) continue;
    // 255 - m in the alpha byte of each pixel, zero in the others: a byte maximum raises alpha.
    const __m128i coverage = _mm_xor_si128(_mm_cvtsi32_si128((int)m4), ones);
    const __m128i alpha = _mm_unpacklo_epi16(zero, _mm_unpacklo_epi8(zero, coverage));
    __m128i* p = reinterpret_cast<__m128i*>(pixels + c);
    _mm_storeu_si128(p, _mm_max_epu8(_mm_loadu_si128(p), alpha));
  }
  for (; c < count; ++c) RaiseAlpha(mask[c], pixels[c]);
}

// Blends of CImage: fixed shares, blends by a weight or a colour, alpha compositing with the
// source scaled in colour or in alpha, and the gray forms. The destination is the image called
// on; the source is only read. Several blends first offer their work to the MMX blenders.
#include "core/imaging/Image.h"
#include "core/imaging/ImageMMXHooks.h"
#include "core/imaging/ImageWalk.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using imwalk::Pixel;

namespace {

// The weight of a source alpha: 0 for transparent, 256 for opaque.
inline unsigned long AlphaWeight(unsigned long a) { return a + (a >> 7); }

// The washed-out gray of the gray forms (32..222).
inline unsigned long GrayOf(Pixel p) {
  const unsigned long u = (2 * imwalk::R(p) + imwalk::B(p) + imwalk::A(p)) >> 3;
  return u + (u >> 1) + 32;
}
inline Pixel GrayPixel(Pixel p) {
  const unsigned long g = GrayOf(p);
  return (p & 0xFF000000) | (g << 16) | (g << 8) | g;
}

// All four channels of d blended toward s by the weight of s's alpha, for n pixels.
void CompositeRow(Pixel* d, const Pixel* s, unsigned long n) {
  unsigned long x = 0;
#if defined(__SSE2__)
  // Four pixels at a time in 16-bit lanes: (d (256 - w) + s w) >> 8 equals d + ((s - d) w >> 8)
  // with a flooring shift, and every term stays below 2^16.
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(256);
  for (; x + 4 <= n; x += 4) {
    const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + x));
    const __m128i dv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + x));
    const __m128i sLo = _mm_unpacklo_epi8(sv, zero), sHi = _mm_unpackhi_epi8(sv, zero);
    const __m128i dLo = _mm_unpacklo_epi8(dv, zero), dHi = _mm_unpackhi_epi8(dv, zero);
    __m128i aLo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sLo, 0xFF), 0xFF);
    __m128i aHi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sHi, 0xFF), 0xFF);
    aLo = _mm_add_epi16(aLo, _mm_srli_epi16(aLo, 7));
    aHi = _mm_add_epi16(aHi, _mm_srli_epi16(aHi, 7));
    const __m128i rLo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(dLo, _mm_sub_epi16(full, aLo)), _mm_mullo_epi16(sLo, aLo)), 8);
    const __m128i rHi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(dHi, _mm_sub_epi16(full, aHi)), _mm_mullo_epi16(sHi, aHi)), 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), _mm_packus_epi16(rLo, rHi));
  }
#endif
  for (; x < n; ++x) d[x] = imwalk::MixARGB(d[x], s[x], AlphaWeight(imwalk::A(s[x])));
}

}  // namespace

// --- Fixed shares ---

unsigned char CImage::BlendIVs25(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) {
    CImVector v(d);
    v.Blend25(CImVector(s));
    return v.Word;
  });
}

unsigned char CImage::BlendIVs50(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) {
    CImVector v(d);
    v.Blend50(CImVector(s));
    return v.Word;
  });
}

unsigned char CImage::BlendIVs75(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) {
    CImVector v(d);
    v.Blend75(CImVector(s));
    return v.Word;
  });
}

// --- A colour or a source by a weight ---

unsigned char CImage::BlendIVs(unsigned long k, const CImVector& colour) {
  if (k == 0) return 1;
  if (k == 256) return SetIVs(colour.Word);
  unsigned char result = 0;
  if (immmx::BlendColour(k, this, colour, result)) return result;
  const Pixel c = colour.Word;
  return imwalk::ForPixels(this, [c, k](Pixel d) { return imwalk::MixARGB(d, c, k); });
}

unsigned char CImage::BlendIVsRGB(unsigned long k, const CImVector& colour) {
  if (k == 0) return 1;
  if (k == 256) return SetIVsRGB(colour.Word);
  const Pixel c = colour.Word;
  return imwalk::ForPixels(this, [c, k](Pixel d) { return imwalk::MixRGBKeepA(d, c, k); });
}

unsigned char CImage::BlendIVs(unsigned long k, CImage* src) {
  if (k == 0) return 1;
  if (k == 256) return CopyIVs(src);
  unsigned char result = 0;
  if (immmx::BlendWeighted(k, this, src, result)) return result;
  return imwalk::ForPixels2(this, src, [k](Pixel d, Pixel s) { return imwalk::MixARGB(d, s, k); });
}

unsigned char CImage::BlendIVsRGB(unsigned long k, CImage* src) {
  if (k == 0) return 1;
  if (k == 256) return CopyIVsRGB(src);
  return imwalk::ForPixels2(this, src, [k](Pixel d, Pixel s) { return imwalk::MixRGBKeepA(d, s, k); });
}

// --- Alpha compositing ---

unsigned char CImage::BlendIVs(CImage* src) {
  unsigned char result = 0;
  if (immmx::BlendByAlpha(this, src, result)) return result;
  return imwalk::ForRows2(this, src, CompositeRow);
}

unsigned char CImage::BlendIVsRGB(CImage* src) { return imwalk::ForPixels2(this, src, imwalk::OverRGB); }

unsigned char CImage::BlendScaledIVs(unsigned long k, CImage* src) {
  unsigned char result = 0;
  if (immmx::BlendScaled(k, this, src, result)) return result;
  if (k == 256) return BlendIVs(src);
  return imwalk::ForPixels2(this, src, [k](Pixel d, Pixel s) { return imwalk::Over(d, imwalk::ScaledRGB(s, k)); });
}

unsigned char CImage::BlendScaledIVsRGB(unsigned long k, CImage* src) {
  if (k == 256) return BlendIVsRGB(src);
  return imwalk::ForPixels2(this, src,
                            [k](Pixel d, Pixel s) { return imwalk::OverRGB(d, imwalk::ScaledRGB(s, k)); });
}

unsigned char CImage::BlendScaledAlphaIVs(unsigned long k, CImage* src) {
  if (k == 0) return 1;
  if (k == 256) return BlendIVs(src);
  unsigned char result = 0;
  if (immmx::BlendScaledAlpha(k, this, src, result)) return result;
  return imwalk::ForPixels2(this, src,
                            [k](Pixel d, Pixel s) { return imwalk::MixARGB(d, s, (imwalk::A(s) * k) >> 8); });
}

unsigned char CImage::BlendScaledAlphaIVsRGB(unsigned long k, CImage* src) {
  if (k == 0) return 1;
  if (k == 256) return BlendIVsRGB(src);
  return imwalk::ForPixels2(this, src, [k](Pixel d, Pixel s) {
    const unsigned long w = (imwalk::A(s) * k) >> 8;
    return w == 0 ? d : imwalk::MixRGBKeepA(d, s, w);
  });
}

// --- Gray forms ---

unsigned char CImage::CopyIVsGray(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel, Pixel s) { return GrayPixel(s); });
}

unsigned char CImage::BlendIVsGray(unsigned long k, CImage* src) {
  if (k == 0) return 1;
  if (k == 256) return CopyIVsGray(src);
  return imwalk::ForPixels2(this, src, [k](Pixel d, Pixel s) { return imwalk::MixRGB(d, GrayPixel(s), k); });
}

unsigned char CImage::BlendScaledAlphaIVsGray(unsigned long k, CImage* src) {
  return imwalk::ForPixels2(
      this, src, [k](Pixel d, Pixel s) { return imwalk::MixARGB(d, GrayPixel(s), (imwalk::A(s) * k) >> 8); });
}

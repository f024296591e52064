// Blends of CImage: fixed shares, blends by a weight or a colour, alpha compositing with the
// source scaled in colour or in alpha, and the gray forms. The destination is the image called
// on; the source is only read. Several blends first offer their work to the MMX blenders.
#include "core/imaging/Image.h"
#include "core/imaging/ImageMMXHooks.h"
#include "core/imaging/ImageWalk.h"
#include "core/imaging/PixelLanes.h"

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

// All four channels of d blended toward s by the weight of s's alpha, for n pixels; groups of
// opaque pixels are copied, as their weight 256 gives.
struct SCompositeForm {
  static const bool kOpaqueShortcut = true;
  pixlanes::Lanes Source(pixlanes::Word4 s) const { return pixlanes::Split(s); }
  pixlanes::Word4 Weights(pixlanes::Word4 a) const { return _mm_add_epi16(a, _mm_srli_epi16(a, 7)); }
  pixlanes::Word4 Opaque(pixlanes::Word4, const pixlanes::Lanes& s) const { return pixlanes::Join(s); }
};

void CompositeRow(Pixel* d, const Pixel* s, unsigned long n) {
  const unsigned long grouped = n - n % 4;
  pixlanes::CompositeGroups(d, s, grouped, SCompositeForm());
  for (unsigned long x = grouped; x < n; ++x) d[x] = imwalk::MixARGB(d[x], s[x], AlphaWeight(imwalk::A(s[x])));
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

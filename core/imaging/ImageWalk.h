#pragma once
// How the pixel operations of CImage walk their images: the rows of one image's active area, or
// of the part that two or three images share when their active areas are placed at their
// logical origins. Each image is held through a navigator while its rows are visited: the one
// written as changed, the ones only read as unchanged. Pixels are 32-bit words 0xAARRGGBB.
#include <cstddef>

#include "core/imaging/Image.h"

namespace imwalk {

typedef unsigned long Pixel;

// The first pixel of row y of a navigator's area.
inline Pixel* RowOf(const CImNavigator& nav, unsigned long y) {
  return reinterpret_cast<Pixel*>(nav.B_() + static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(nav.R_()));
}

// rowOp(Pixel* row, unsigned long width) for every row of the given area of the image (its
// active area when null); 1 at once for an empty active area, 0 when the image cannot be held.
template <class RowOp>
unsigned char ForRows(CImage* image, RowOp rowOp, const CiRect* area = nullptr) {
  if (!image) return 0;
  if ((area ? *area : image->ActiveArea()).Empty()) return 1;
  CImNavigator nav(image, area, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  for (unsigned long y = 0; y < nav.TotalY(); ++y) rowOp(RowOf(nav, y), nav.TotalX());
  return 1;
}

// Every pixel of the active area becomes op(pixel).
template <class PixelOp>
unsigned char ForPixels(CImage* image, PixelOp op) {
  return ForRows(image, [&op](Pixel* d, unsigned long n) {
    for (unsigned long x = 0; x < n; ++x) d[x] = op(d[x]);
  });
}

// rowOp(Pixel* d, Pixel* s, unsigned long width) over the part that the two images share, in
// the destination's and the source's rows. 1 without holding when they share nothing. The
// source is held as changed only when sourceChanged is set (both are written).
template <class RowOp>
unsigned char ForRows2(CImage* dst, CImage* src, RowOp rowOp, unsigned char sourceChanged = 0) {
  CiRect dstArea, srcArea;
  if (!CSpoolGrid::SetupAreas(dstArea, dst, srcArea, src)) return 1;
  CImNavigator dn(dst, &dstArea, 1, 0, nullptr);
  if (!dn.IsValid()) return 0;
  CImNavigator sn(src, &srcArea, sourceChanged, 0, nullptr);
  if (!sn.IsValid()) return 0;
  for (unsigned long y = 0; y < dn.TotalY(); ++y) rowOp(RowOf(dn, y), RowOf(sn, y), dn.TotalX());
  return 1;
}

// Every destination pixel of the shared part becomes op(destination pixel, source pixel).
template <class PixelOp>
unsigned char ForPixels2(CImage* dst, CImage* src, PixelOp op) {
  return ForRows2(dst, src, [&op](Pixel* d, const Pixel* s, unsigned long n) {
    for (unsigned long x = 0; x < n; ++x) d[x] = op(d[x], s[x]);
  });
}

// Every destination pixel of the part the three images share becomes op(a pixel, b pixel); the
// destination is not read.
template <class PixelOp>
unsigned char ForPixels3(CImage* dst, CImage* a, CImage* b, PixelOp op) {
  CiRect dstArea, aArea, bArea;
  if (!CSpoolGrid::SetupAreas(dstArea, dst, aArea, a, bArea, b)) return 1;
  CImNavigator dn(dst, &dstArea, 1, 0, nullptr);
  if (!dn.IsValid()) return 0;
  CImNavigator an(a, &aArea, 0, 0, nullptr);
  if (!an.IsValid()) return 0;
  CImNavigator bn(b, &bArea, 0, 0, nullptr);
  if (!bn.IsValid()) return 0;
  for (unsigned long y = 0; y < dn.TotalY(); ++y) {
    Pixel* d = RowOf(dn, y);
    const Pixel* pa = RowOf(an, y);
    const Pixel* pb = RowOf(bn, y);
    for (unsigned long x = 0; x < dn.TotalX(); ++x) d[x] = op(pa[x], pb[x]);
  }
  return 1;
}

// Channels of a word.
inline unsigned long A(Pixel p) { return p >> 24; }
inline unsigned long R(Pixel p) { return (p >> 16) & 0xFF; }
inline unsigned long G(Pixel p) { return (p >> 8) & 0xFF; }
inline unsigned long B(Pixel p) { return p & 0xFF; }

// bl(d, s, w) on all four channels, w in 0..256.
inline Pixel MixARGB(Pixel d, Pixel s, unsigned long w) {
  return pixmath::PackedMix(s, d, w, 0x00FF00FF) | (pixmath::PackedMix(s >> 8, d >> 8, w, 0x00FF00FF) << 8);
}
// bl(d, s, w) on red, green and blue; alpha 0.
inline Pixel MixRGB(Pixel d, Pixel s, unsigned long w) {
  return pixmath::PackedMix(s, d, w, 0x00FF00FF) | pixmath::PackedMix(s, d, w, 0x0000FF00);
}
// The same with d's alpha kept.
inline Pixel MixRGBKeepA(Pixel d, Pixel s, unsigned long w) { return (d & 0xFF000000) | MixRGB(d, s, w); }
// d's alpha with v's colour.
inline Pixel KeepA(Pixel d, Pixel v) { return (d & 0xFF000000) | (v & 0x00FFFFFF); }

// s laid over d by s's alpha (CImVector::Blend), and the form that keeps d's alpha.
inline Pixel Over(Pixel d, Pixel s) {
  CImVector v(d);
  v.Blend(CImVector(s));
  return v.Word;
}
inline Pixel OverRGB(Pixel d, Pixel s) {
  CImVector v(d);
  v.BlendRGB(CImVector(s));
  return v.Word;
}
// Red, green and blue scaled by k: c k >> 8 with p's alpha kept.
inline Pixel ScaledRGB(Pixel p, unsigned long k) {
  CImVector v(p);
  v.ScaleRGB(k);
  return v.Word;
}
// Red, green and blue scaled by m with rounding up: (c m + 255) >> 8; alpha 0.
inline Pixel Scaled255(Pixel p, unsigned long m) {
  CImVector v(p);
  v.Scale255(m);
  return v.Word;
}
// Red, green and blue multiplied: (d s + 255) >> 8; alpha 0.
inline Pixel Product(Pixel d, Pixel s) {
  CImVector v(d);
  const CImVector m(s);
  v.Multiply(&m);
  return v.Word;
}

}  // namespace imwalk

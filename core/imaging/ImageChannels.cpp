// Channel operations of CImage: constants, scaling, negation, desaturation and gamma on one
// image; copies, exchanges, masks and products between two images paired by logical position.
#include <cmath>

#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"

using imwalk::Pixel;

namespace {

// The word with the channels of keepMask from d and the others from s.
inline Pixel Merge(Pixel d, Pixel s, Pixel keepMask) { return (d & keepMask) | (s & ~keepMask); }

// Keeps the alpha byte and replaces red, green and blue each by the table entry at that channel's
// value, so every channel goes through the same table.
Pixel GammaWord(Pixel p, const unsigned char* t) {
  return (p & 0xFF000000) | (static_cast<Pixel>(t[imwalk::R(p)]) << 16) |
         (static_cast<Pixel>(t[imwalk::G(p)]) << 8) | t[imwalk::B(p)];
}

// Exchanges the channels outside keepMask between the pixels that the two images share.
unsigned char SwapChannels(CImage* image, CImage* other, Pixel keepMask) {
  // An image swapped with itself would read and write the same word as both a and b, so it returns
  // success at once and changes nothing.
  if (other == image) return 1;
  return imwalk::ForRows2(
      image, other,
      [keepMask](Pixel* a, Pixel* b, unsigned long n) {
        for (unsigned long x = 0; x < n; ++x) {
          // The original word of a is kept because a[x] is overwritten before b[x] is built. With
          // keepMask 0xFF000000, a takes b's colour and keeps its own alpha, and b takes a's old
          // colour.
          const Pixel t = a[x];
          a[x] = Merge(a[x], b[x], keepMask);
          b[x] = Merge(b[x], t, keepMask);
        }
      },
      1);
}

// A NaN gamma is treated like 1.0, so no table is built and the pixels stay as they are.
bool GammaIsIdentity(float gamma) { return gamma == 1.0f || std::isnan(gamma); }

}  // namespace

// --- One image ---

unsigned char CImage::SetIVsA(unsigned char a) {
  // The byte is shifted into the alpha position, and Merge keeps the 0x00FFFFFF bits of each
  // pixel. For example, a = 0x80 turns 0x12345678 into 0x80345678.
  const Pixel v = static_cast<Pixel>(a) << 24;
  return imwalk::ForPixels(this, [v](Pixel d) { return Merge(d, v, 0x00FFFFFF); });
}

unsigned char CImage::SetIVsR(unsigned char r) {
  const Pixel v = static_cast<Pixel>(r) << 16;
  return imwalk::ForPixels(this, [v](Pixel d) { return Merge(d, v, 0xFF00FFFF); });
}

unsigned char CImage::SetIVsG(unsigned char g) {
  const Pixel v = static_cast<Pixel>(g) << 8;
  return imwalk::ForPixels(this, [v](Pixel d) { return Merge(d, v, 0xFFFF00FF); });
}

unsigned char CImage::SetIVsB(unsigned char b) {
  const Pixel v = b;
  return imwalk::ForPixels(this, [v](Pixel d) { return Merge(d, v, 0xFFFFFF00); });
}

unsigned char CImage::SetIVs(unsigned long k) {
  // An empty active area has nothing to write and counts as success.
  if (ActiveArea().Empty()) return 1;
  // The whole image: one fill of the block.
  if (ActiveArea() == TotalArea()) return (k == 0 ? Zero() : Set32(k)) ? 1 : 0;
  // Only part of the image is active, so each row's span is written word by word.
  return imwalk::ForRows(this, [k](Pixel* d, unsigned long n) {
    for (unsigned long x = 0; x < n; ++x) d[x] = k;
  });
}

unsigned char CImage::SetIVsRGB(unsigned long k) {
  return imwalk::ForPixels(this, [k](Pixel d) { return imwalk::KeepA(d, k); });
}

unsigned char CImage::ScaleIVs(unsigned long k) {
  // A factor of 256 returns at once with nothing changed. A factor of 0 becomes a fill with zero,
  // which clears alpha as well, just as the masked result below does.
  if (k == 256) return 1;
  if (k == 0) return SetIVs(0ul);
  return imwalk::ForPixels(this, [k](Pixel d) { return imwalk::ScaledRGB(d, k) & 0x00FFFFFF; });
}

unsigned char CImage::ScaleIVsRGB(unsigned long k) {
  if (k == 256) return 1;
  // Here 0 clears only the colour and keeps each pixel's alpha.
  if (k == 0) return SetIVsRGB(0ul);
  return imwalk::ForPixels(this, [k](Pixel d) { return imwalk::ScaledRGB(d, k); });
}

unsigned char CImage::NegateIVsA() {
  return imwalk::ForPixels(this, [](Pixel d) { return d ^ 0xFF000000; });
}

unsigned char CImage::NegateIVsRGB() {
  return imwalk::ForPixels(this, [](Pixel d) { return d ^ 0x00FFFFFF; });
}

unsigned char CImage::DesaturateIVs() {
  return imwalk::ForPixels(this, [](Pixel d) { return CImVector::Desaturate(d); });
}

unsigned char CImage::GammaCorrect(float gamma) {
  if (GammaIsIdentity(gamma)) return 1;
  // ComputeGamma must fill gtable before the walk reads it. The lambda captures the table pointer,
  // not the image.
  ComputeGamma(gamma);
  const unsigned char* table = gtable;
  return imwalk::ForPixels(this, [table](Pixel d) { return GammaWord(d, table); });
}

void CImage::GammaCorrect(float gamma, CImVector& v) {
  if (GammaIsIdentity(gamma)) return;
  ComputeGamma(gamma);
  // A single colour is corrected with the same table, without walking any image.
  v.Word = GammaWord(v.Word, gtable);
}

// --- Two images ---

unsigned char CImage::CopyIVs(CImage* src) {
  // A null source fails. Copying an image onto itself succeeds without doing any work.
  if (!src) return 0;
  if (src == this) return 1;
  // The same geometry and placement, both wholly active: one copy of the block.
  const bool whole = ActiveArea() == TotalArea() && src->ActiveArea() == src->TotalArea();
  // The single block copy is used only when both images are wholly active, not empty, placed at
  // the same logical area and have equal row pitch, so the bytes line up one for one. Otherwise
  // the rows they share are copied span by span.
  if (whole && ActiveArea().NotEmpty() && LogicalActiveArea() == src->LogicalActiveArea() &&
      BytesPerRow() == src->BytesPerRow())
    return Copy(*src, nullptr) ? 1 : 0;
  return imwalk::ForRows2(this, src, [](Pixel* d, const Pixel* s, unsigned long n) {
    CMemPool::MemCopy(d, s, n * sizeof(Pixel));
  });
}

unsigned char CImage::CopyIVsRGB(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) { return imwalk::KeepA(d, s); });
}

unsigned char CImage::CopyIVsA(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) { return Merge(d, s, 0x00FFFFFF); });
}

// A keepMask of 0 exchanges whole words.
unsigned char CImage::SwapIVs(CImage* other) { return SwapChannels(this, other, 0); }

unsigned char CImage::SwapIVsRGB(CImage* other) { return SwapChannels(this, other, 0xFF000000); }

unsigned char CImage::ScaleIVs(CImage* mask) {
  // Each pixel is scaled by the blue channel of the mask pixel at the same logical position.
  return imwalk::ForPixels2(this, mask, [](Pixel d, Pixel m) { return imwalk::Scaled255(d, imwalk::B(m)); });
}

unsigned char CImage::ScaleIVsRGB(CImage* mask) {
  return imwalk::ForPixels2(
      this, mask, [](Pixel d, Pixel m) { return imwalk::KeepA(d, imwalk::Scaled255(d, imwalk::B(m))); });
}

unsigned char CImage::NegateIVsA(CImage* src) {
  // The destination's own word is ignored, and each pixel becomes the source word with alpha
  // inverted.
  return imwalk::ForPixels2(this, src, [](Pixel, Pixel s) { return s ^ 0xFF000000; });
}

unsigned char CImage::NegateIVsRGB(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel, Pixel s) { return s ^ 0x00FFFFFF; });
}

unsigned char CImage::DesaturateIVs(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel, Pixel s) { return CImVector::Desaturate(s); });
}

unsigned char CImage::MultiplyIVs(CImage* src) {
  return imwalk::ForPixels2(this, src, imwalk::Product);
}

unsigned char CImage::MultiplyIVsRGB(CImage* src) {
  return imwalk::ForPixels2(this, src, [](Pixel d, Pixel s) { return imwalk::KeepA(d, imwalk::Product(d, s)); });
}

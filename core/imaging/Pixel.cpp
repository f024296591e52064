// Out-of-line parts of the pixel values: composition from two renderings, the CMYK separation
// of 16-bit colours and the combine modes on lines of 16-bit pixels.
#include "core/imaging/Pixel.h"

namespace {

// One channel recovered from the pixel over black (x) and over white (y). For renderings of a
// real pixel x <= 255 - (y - x), so the quotient never exceeds 255.
unsigned long ComposeChannel(unsigned long x, unsigned long y) {
  const long d = static_cast<long>(y) - static_cast<long>(x);
  if (d <= 0) return (x + y) >> 1;
  if (d >= 255) return 127;
  return ((x * 255) / static_cast<unsigned long>(255 - d)) & 0xFF;
}

// Runs a per-pixel mode over a line. Each pixel's operands are read before its result is
// written, so the output may be the source or the destination line. The three loops give the
// compiler alias-free forms it can vectorise.
template <void (*Pixel)(const CImVector64*, const CImVector64*, CImVector64*)>
void RunLine(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  if (o == d) {
    for (unsigned long i = 0; i < count; ++i) Pixel(s + i, o + i, o + i);
  } else if (o == s) {
    for (unsigned long i = 0; i < count; ++i) Pixel(o + i, d + i, o + i);
  } else {
    for (unsigned long i = 0; i < count; ++i) Pixel(s + i, d + i, o + i);
  }
}

}  // namespace

void CImVector::Compose_(const CImVector* a, const CImVector* b) {
  const unsigned long k = a->Word, w = b->Word;
  const unsigned long red = ComposeChannel(R_(k), R_(w));
  const unsigned long green = ComposeChannel(G_(k), G_(w));
  const unsigned long blue = ComposeChannel(B_(k), B_(w));
  // Alpha from the blue difference alone.
  const unsigned long alpha = B_(w) >= B_(k) ? 255 - (B_(w) - B_(k)) : 255;
  Word = MakeARGB(alpha, red, green, blue);
}

void CImVector64::CvtToCMYK() {
  const unsigned long r = R_(), g = G_(), b = B_();
  const unsigned long rn = 65535 - r, gn = 65535 - g, bn = 65535 - b;
  // The weights of the eight corners of the colour cube, two 16-bit shifts each.
  const unsigned long white = (((r * g) >> 16) * b) >> 16;
  const unsigned long yellow = (((r * g) >> 16) * bn) >> 16;
  const unsigned long red = (((r * gn) >> 16) * bn) >> 16;
  const unsigned long magenta = (((r * gn) >> 16) * b) >> 16;
  const unsigned long green = (((rn * g) >> 16) * bn) >> 16;
  const unsigned long cyan = (((rn * g) >> 16) * b) >> 16;
  const unsigned long black = (((rn * gn) >> 16) * bn) >> 16;
  const unsigned long blue = (((rn * gn) >> 16) * b) >> 16;

  // Each ink (inverted) is the corners' weights times that ink's share at the corner.
  const unsigned long cyanInv =
      (65536 * (white + yellow + red) + 37120 * magenta + 16896 * green + 33280 * cyan + 22784 * black +
       2560 * blue) >> 16;
  const unsigned long magentaInv =
      (256 * (white + yellow + green + cyan) + 18 * red + 79 * magenta + 120 * black + 33 * blue) >> 8;
  const unsigned long yellowInv =
      (65536 * (white + magenta + blue) + 3840 * yellow + 5120 * green + 51456 * cyan + 32000 * black) >> 16;
  const unsigned long blackInv = 65535 - black;
  Set(cyanInv, magentaInv, yellowInv, blackInv);
}

CImVector64::GlueProc CImVector64::GlueFn(unsigned long mode) {
  static const GlueProc kModes[16] = {nullptr, None, Blend, Add, Subtract, Multiply, Screen, Lighten, Darken,
                                      Procedural, Reverse, Difference, Similarity, Difference2, Overlay,
                                      BlendInto};
  return mode < NumGlueFns() ? kModes[mode] : nullptr;
}

void CImVector64::None(const CImVector64*, const CImVector64*, CImVector64* o, unsigned long count) {
  for (unsigned long i = 0; i < count; ++i) o[i].Black();
}

void CImVector64::Blend(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Blend>(s, d, o, count);
}

void CImVector64::Add(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Add>(s, d, o, count);
}

void CImVector64::Subtract(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Subtract>(s, d, o, count);
}

void CImVector64::Multiply(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Multiply>(s, d, o, count);
}

void CImVector64::Screen(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Screen>(s, d, o, count);
}

void CImVector64::Lighten(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Lighten>(s, d, o, count);
}

void CImVector64::Darken(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Darken>(s, d, o, count);
}

void CImVector64::Procedural(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Procedural>(s, d, o, count);
}

void CImVector64::Reverse(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Reverse>(s, d, o, count);
}

void CImVector64::Difference(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Difference>(s, d, o, count);
}

void CImVector64::Similarity(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Similarity>(s, d, o, count);
}

void CImVector64::Difference2(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Difference2>(s, d, o, count);
}

void CImVector64::Overlay(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<Overlay>(s, d, o, count);
}

void CImVector64::BlendInto(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count) {
  RunLine<BlendInto>(s, d, o, count);
}

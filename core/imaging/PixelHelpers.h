#pragma once
// Small functions on 32-bit pixel words (0xAARRGGBB): scaling, screening and fading by a
// weight, packed weighted blends, matting from two renderings and the two icon functions.
// They keep no state; each is inline and also exported by the library.
#include "core/imaging/Pixel.h"

namespace pixmath {

// One byte channel of a word.
inline long Chan(unsigned long v, int shift) { return static_cast<long>((v >> shift) & 0xFF); }

// d + ((r - d) * w >> 8) with a flooring shift.
inline long Mix(long d, long r, long w) { return d + (((r - d) * w) >> 8); }

// Applies a channel rule (source channel, destination channel) to red, green and blue, with the
// channels as numbers of type T; the result keeps d's alpha.
template <class T, class Rule>
inline unsigned long ForRGBAs(unsigned long s, unsigned long d, Rule rule) {
  auto chan = [](unsigned long v, int shift) { return static_cast<T>((v >> shift) & 0xFF); };
  const unsigned long r = static_cast<unsigned long>(rule(chan(s, 16), chan(d, 16))) & 0xFF;
  const unsigned long g = static_cast<unsigned long>(rule(chan(s, 8), chan(d, 8))) & 0xFF;
  const unsigned long b = static_cast<unsigned long>(rule(chan(s, 0), chan(d, 0))) & 0xFF;
  return (d & 0xFF000000) | (r << 16) | (g << 8) | b;
}
template <class Rule>
inline unsigned long ForRGB(unsigned long s, unsigned long d, Rule rule) {
  return ForRGBAs<long>(s, d, rule);
}

// Applies a channel rule to red, green and blue of one pixel, with the given alpha byte.
template <class Rule>
inline unsigned long MapRGB(unsigned long p, unsigned long alpha, Rule rule) {
  const unsigned long r = static_cast<unsigned long>(rule(Chan(p, 16))) & 0xFF;
  const unsigned long g = static_cast<unsigned long>(rule(Chan(p, 8))) & 0xFF;
  const unsigned long b = static_cast<unsigned long>(rule(Chan(p, 0))) & 0xFF;
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}

// One channel recovered from a rendering over black (x) and over white (y).
inline long MatteChannel(long x, long y) {
  const long e = y - x;
  if (e <= 0) return (x + y) >> 1;
  if (e >= 255) return 127;
  return ((x * 255) / (255 - e)) & 0xFF;
}

}  // namespace pixmath

// Red, green and blue scaled by k (0..256): c * k >> 8. PixMult_ clears alpha, PixMult keeps it.
QELCORVIX_INLINE_API unsigned long PixMult_(unsigned long p, unsigned long k) {
  return pixmath::MapRGB(p, 0, [k](long c) { return (c * static_cast<long>(k)) >> 8; });
}
QELCORVIX_INLINE_API unsigned long PixMult(unsigned long p, unsigned long k) {
  return pixmath::MapRGB(p, CImVector::A_(p), [k](long c) { return (c * static_cast<long>(k)) >> 8; });
}

// Red, green and blue moved toward white: 255 - ((255 - c) * k >> 8). PixScreen_ sets alpha
// 255, PixScreen keeps it.
QELCORVIX_INLINE_API unsigned long PixScreen_(unsigned long p, unsigned long k) {
  return pixmath::MapRGB(p, 255, [k](long c) { return 255 - (((255 - c) * static_cast<long>(k)) >> 8); });
}
QELCORVIX_INLINE_API unsigned long PixScreen(unsigned long p, unsigned long k) {
  return pixmath::MapRGB(p, CImVector::A_(p),
                         [k](long c) { return 255 - (((255 - c) * static_cast<long>(k)) >> 8); });
}

// Red, green and blue faded toward grey 128 by k (0..255): (c k + (255 - k) 128) >> 8.
// PixFade_ clears alpha, PixFade keeps it.
QELCORVIX_INLINE_API unsigned long PixFade_(unsigned long p, unsigned long k) {
  const long kk = static_cast<long>(k);
  return pixmath::MapRGB(p, 0, [kk](long c) { return (c * kk + (255 - kk) * 128) >> 8; });
}
QELCORVIX_INLINE_API unsigned long PixFade(unsigned long p, unsigned long k) {
  const long kk = static_cast<long>(k);
  return pixmath::MapRGB(p, CImVector::A_(p), [kk](long c) { return (c * kk + (255 - kk) * 128) >> 8; });
}

// Alpha (q.A * (p.A + 1)) >> 8, colour channels 0.
QELCORVIX_INLINE_API unsigned long AlphaMult(unsigned long p, unsigned long q) {
  return ((CImVector::A_(q) * (CImVector::A_(p) + 1)) >> 8) << 24;
}

// Red, green and blue mixed by k (0..256), alpha 255. m selects the channels mixed in one packed
// step (red and blue: 0x00FF00FF); green is mixed on its own.
QELCORVIX_INLINE_API unsigned long PixelBlend(unsigned long s, unsigned long d, unsigned long k, unsigned long m) {
  return 0xFF000000 | pixmath::PackedMix(s, d, k, m) | pixmath::PackedMix(s, d, k, 0x0000FF00);
}

// All four channels mixed by k (0..256) in two packed steps: m, then alpha and green shifted
// down by 8 bits through the same m (0x00FF00FF).
QELCORVIX_INLINE_API unsigned long AlphaBlend(unsigned long s, unsigned long d, unsigned long k, unsigned long m) {
  return pixmath::PackedMix(s, d, k, m) | (pixmath::PackedMix(s >> 8, d >> 8, k, m) << 8);
}

// Colour and alpha from a pixel rendered over black (k) and over white (w). Alpha comes from
// the red difference alone.
QELCORVIX_INLINE_API unsigned long ExtrMask(unsigned long k, unsigned long w) {
  using pixmath::Chan;
  const long redDiff = Chan(w, 16) - Chan(k, 16);
  const unsigned long alpha = static_cast<unsigned long>(255 - (redDiff > 0 ? redDiff : 0));
  const unsigned long r = static_cast<unsigned long>(pixmath::MatteChannel(Chan(k, 16), Chan(w, 16)));
  const unsigned long g = static_cast<unsigned long>(pixmath::MatteChannel(Chan(k, 8), Chan(w, 8)));
  const unsigned long b = static_cast<unsigned long>(pixmath::MatteChannel(Chan(k, 0), Chan(w, 0)));
  return (alpha << 24) | (r << 16) | (g << 8) | b;
}

// p scaled by k (0..256) and faded out over d: v = p.A + k - 256; below 0 the answer is d; at
// 255 it is p's colour scaled by k, opaque; otherwise that colour mixed over d by v, d's alpha.
QELCORVIX_INLINE_API unsigned long IconFade(unsigned long p, unsigned long d, unsigned long k) {
  const long v = static_cast<long>(CImVector::A_(p)) + static_cast<long>(k) - 256;
  if (v < 0) return d;
  const unsigned long scaled = PixMult_(p, k);
  if (v == 255) return 0xFF000000 | scaled;
  return pixmath::ForRGB(scaled, d, [v](long q, long dc) { return pixmath::Mix(dc, q, v); });
}

// p recoloured from a table of 256 colours indexed by its blue byte: fully when opaque, not at
// all below alpha 240, and by 4096 - 16 a (256 at 240, 32 at 254) in between, then opaque.
QELCORVIX_INLINE_API unsigned long IconColorize(unsigned long p, const unsigned long* table) {
  const unsigned long a = CImVector::A_(p);
  if (a == 255) return table[CImVector::B_(p)];
  if (a < 240) return p;
  const long w = 4096 - 16 * static_cast<long>(a);
  const unsigned long c = table[CImVector::B_(p)];
  return 0xFF000000 | pixmath::ForRGB(c, p, [w](long cc, long pc) { return pixmath::Mix(pc, cc, w); });
}

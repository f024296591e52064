#pragma once
// The blend-mode family on 32-bit pixel words: the first argument is the source s, the second
// the destination d, and the answer replaces d, always with d's alpha. With a = s's alpha:
//  ...FS  full strength: the source counts as opaque;
//  ..._   the source alpha is always applied;
//  plain  with shortcuts: d when a = 0, the FS answer when a = 255, else the underscore form
//         (for Lighten, Darken, Extrapolate, ColorOnly and Luminosity: d when a = 0, else the
//         underscore form).
// The channel masks take the named channels from s (FS) or mix them by a (plain, also under the
// underscore name); other channels and alpha come from d.
// Every function is inline, so loops over lines of pixels vectorise, and also exported.
#include "core/imaging/PixelHelpers.h"

namespace pixmath {

// The weight of the plain forms: the alpha, except that 255 counts as 256, at which a mix gives
// the full-strength value exactly. With it one formula serves a = 255 and the in-between case.
inline long ShortcutWeight(unsigned long s) {
  const long a = Chan(s, 24);
  return a + (a == 255 ? 1 : 0);
}

inline long Clamp255(long x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }
inline long Abs(long x) { return x < 0 ? -x : x; }

// Multiply and Screen are computed on 16-bit numbers throughout: all their intermediate values
// stay within 0..65535, and a loop over a line then keeps the channels of eight pixels in one
// vector register (the 16-bit multiply is the one SSE2 has). The pixel word is taken as two
// 16-bit halves, alpha:red and green:blue, whose bytes are the channels; splitting the word
// once into halves costs the vectoriser far fewer shuffles than taking each channel out alone.
typedef unsigned short U16;

inline U16 Low8(U16 half) { return static_cast<U16>(half & 0xFF); }
inline U16 High8(U16 half) { return static_cast<U16>(half >> 8); }
inline U16 HighHalf(unsigned long v) { return static_cast<U16>(v >> 16); }
inline U16 LowHalf(unsigned long v) { return static_cast<U16>(v); }
inline unsigned long JoinHalves(U16 high, U16 low) { return (static_cast<unsigned long>(high) << 16) | low; }

// Products of channels. (c * y) >> 8 is taken as ((c << 8) * y) >> 16, the high half of a 16-bit
// product (one SSE2 instruction), with the channel c placed in the high byte of a half: placing
// a low byte (PlaceLow) is one shift, placing a high byte (PlaceHigh) one mask, and no shift
// back is needed. Both forms are the same integer for any c <= 255 and y <= 65535.
inline U16 MulHigh(U16 x, U16 y) { return static_cast<U16>((static_cast<unsigned>(x) * y) >> 16); }
inline U16 PlaceLow(U16 half) { return static_cast<U16>(half << 8); }
inline U16 PlaceHigh(U16 half) { return static_cast<U16>(half & 0xFF00); }
// (x * y) & 0xFF00 for x * y within 16 bits: the green result, already in its byte.
inline U16 MulInHigh8(U16 x, U16 y) { return static_cast<U16>(static_cast<U16>(x * y) & 0xFF00); }

// The weight and the top of a Multiply or Screen form. The source channel moved by the weight w
// (0..256) is top - ((255 - c) w >> 8) in Multiply (whitened) and top - 255 + (c w >> 8) in
// Screen (premultiplied). top is 255, or 256 where a = 0 in the plain form: the moved source is
// then 256 (Multiply) or -1 (Screen), at which the mode gives d's channel exactly, so the plain
// form needs no separate answer for a = 0.
struct SMoveWeight {
  U16 w;
  U16 top;
};
// The tests a == 255 and a == 0 are written as carries (a + 1 reaches bit 8 only from 255; a - 1
// wraps to bit 15 only from 0), which the vectoriser turns into shifts instead of selects.
inline SMoveWeight PlainWeight(unsigned long s) {
  const U16 a = High8(HighHalf(s));
  const U16 w = static_cast<U16>(a + (static_cast<U16>(a + 1) >> 8));
  return {w, static_cast<U16>(255 + (static_cast<U16>(a - 1) >> 15))};
}
inline SMoveWeight AlphaWeight(unsigned long s) { return {High8(HighHalf(s)), 255}; }

// Multiply of the source whitened by m: (c'' d) >> 8 with c'' = top - ((255 - c) w >> 8).
inline unsigned long MultiplyMoved(unsigned long s, unsigned long d, SMoveWeight m) {
  const U16 notHigh = static_cast<U16>(~HighHalf(s)), notLow = static_cast<U16>(~LowHalf(s));
  auto whitened = [m](U16 placedInverse) { return static_cast<U16>(m.top - MulHigh(placedInverse, m.w)); };
  const U16 dHigh = HighHalf(d), dLow = LowHalf(d);
  const U16 red = MulHigh(whitened(PlaceLow(notHigh)), PlaceLow(dHigh));
  const U16 green = MulInHigh8(whitened(PlaceHigh(notLow)), High8(dLow));
  const U16 blue = MulHigh(whitened(PlaceLow(notLow)), PlaceLow(dLow));
  return JoinHalves(static_cast<U16>((dHigh & 0xFF00) | red), static_cast<U16>(green | blue));
}
inline unsigned long MultiplyFull(unsigned long s, unsigned long d) {
  const U16 sHigh = HighHalf(s), sLow = LowHalf(s), dHigh = HighHalf(d), dLow = LowHalf(d);
  const U16 red = MulHigh(PlaceLow(sHigh), Low8(dHigh));
  const U16 green = MulInHigh8(High8(sLow), High8(dLow));
  const U16 blue = MulHigh(PlaceLow(sLow), Low8(dLow));
  return JoinHalves(static_cast<U16>((dHigh & 0xFF00) | red), static_cast<U16>(green | blue));
}

// Screen of the source premultiplied by m: 255 - (((255 - c') (255 - d)) >> 8), where
// 255 - c' = top - (c w >> 8). The final 255 - x of each channel is one inversion of the half.
inline unsigned long ScreenMoved(unsigned long s, unsigned long d, SMoveWeight m) {
  const U16 sHigh = HighHalf(s), sLow = LowHalf(s);
  auto inverse = [m](U16 placed) { return static_cast<U16>(m.top - MulHigh(placed, m.w)); };
  const U16 dHigh = HighHalf(d), notHigh = static_cast<U16>(~dHigh), notLow = static_cast<U16>(~LowHalf(d));
  const U16 red = MulHigh(inverse(PlaceLow(sHigh)), PlaceLow(notHigh));
  const U16 green = MulInHigh8(inverse(PlaceHigh(sLow)), High8(notLow));
  const U16 blue = MulHigh(inverse(PlaceLow(sLow)), PlaceLow(notLow));
  return JoinHalves(static_cast<U16>((dHigh | 0xFF) ^ red), static_cast<U16>(~(green | blue)));
}
inline unsigned long ScreenFull(unsigned long s, unsigned long d) {
  const U16 notSHigh = static_cast<U16>(~HighHalf(s)), notSLow = static_cast<U16>(~LowHalf(s));
  const U16 dHigh = HighHalf(d), notHigh = static_cast<U16>(~dHigh), notLow = static_cast<U16>(~LowHalf(d));
  const U16 red = MulHigh(PlaceLow(notSHigh), Low8(notHigh));
  const U16 green = MulInHigh8(High8(notSLow), High8(notLow));
  const U16 blue = MulHigh(PlaceLow(notSLow), Low8(notLow));
  return JoinHalves(static_cast<U16>((dHigh | 0xFF) ^ red), static_cast<U16>(~(green | blue)));
}

// Add and Sub of the source premultiplied by w (0..256), (c w) >> 8, on 16-bit numbers as
// Multiply and Screen, so that a line loop keeps eight pixels in a register; at w = 256 the
// premultiplied source is the source. The sum of two channels stays below 512, and the clamps
// are the unsigned minimum and the saturating difference of 16-bit lanes.
inline U16 SubClamped(U16 s, U16 d) { return d > s ? static_cast<U16>(d - s) : static_cast<U16>(0); }
inline U16 AddClamped(U16 s, U16 d) {
  const U16 sum = static_cast<U16>(s + d);
  return static_cast<U16>(sum - SubClamped(255, sum));  // min(sum, 255) as two lane operations
}
template <U16 (*Rule)(U16, U16)>
inline unsigned long CombinePremultiplied(unsigned long s, unsigned long d, U16 w) {
  const U16 sHigh = HighHalf(s), sLow = LowHalf(s), dHigh = HighHalf(d), dLow = LowHalf(d);
  const U16 red = Rule(MulHigh(PlaceLow(sHigh), w), Low8(dHigh));
  const U16 green = Rule(MulHigh(PlaceHigh(sLow), w), High8(dLow));
  const U16 blue = Rule(MulHigh(PlaceLow(sLow), w), Low8(dLow));
  return JoinHalves(static_cast<U16>((dHigh & 0xFF00) | red), static_cast<U16>((green << 8) | blue));
}

// The full-strength Add and Sub need no products, so they stay in the pixel word: the channels
// go into slots of 16 bits (red and blue, then green alone), where a sum or a difference with a
// borrow bit set in front has room for its ninth bit; that bit, spread over its byte, clamps it.
inline unsigned long SpreadNinthBits(unsigned long x, unsigned long slots) {
  const unsigned long ninth = x & (slots << 8);
  return ninth - (ninth >> 8);  // 0xFF in every slot whose ninth bit is set
}
inline unsigned long AddSlots(unsigned long s, unsigned long d, unsigned long slots) {
  const unsigned long bytes = slots * 255, sum = (s & bytes) + (d & bytes);
  return (sum | SpreadNinthBits(sum, slots)) & bytes;
}
inline unsigned long SubSlots(unsigned long s, unsigned long d, unsigned long slots) {
  const unsigned long bytes = slots * 255, difference = ((d & bytes) | (slots << 8)) - (s & bytes);
  return difference & SpreadNinthBits(difference, slots) & bytes;  // the ninth bit is kept where d >= s
}
inline unsigned long AddFull(unsigned long s, unsigned long d) {
  return (d & 0xFF000000) | AddSlots(s, d, 0x00010001) | AddSlots(s, d, 0x00000100);
}
inline unsigned long SubFull(unsigned long s, unsigned long d) {
  return (d & 0xFF000000) | SubSlots(s, d, 0x00010001) | SubSlots(s, d, 0x00000100);
}

// The source moved by a weight w (0..256) toward what leaves the destination alone.
inline long Faded(long s, long w) { return (s * w + (255 - w) * 128) >> 8; }  // toward grey 128

// Full-strength channel rules of the modes.
inline long AddNormC(long s, long d) { return Clamp255(s + d - 127); }
inline long SubNormC(long s, long d) { return Clamp255(d - s + 127); }
// Multiply the doubled channel below half of the chooser c, screen above it.
inline long OverlayC(long s, long d, long c) {
  return c <= 127 ? (2 * s * d) >> 8 : 2 * (d - 128) + ((2 * s * (255 - d)) >> 8);
}
inline long ProceduralC(long s, long d) { return OverlayC(s, d, d); }
inline long ReverseC(long s, long d) { return OverlayC(d, s, s); }
inline long DifferenceC(long s, long d) { return Abs(s - d); }
inline long Difference2C(long s, long d) { return Abs(s + d - 255); }
inline long SimilarityC(long s, long d) { return 255 - Abs(s - d); }

// Luminance-like sum r + 2 g + b of a pixel.
inline long Lum4(unsigned long v) { return Chan(v, 16) + 2 * Chan(v, 8) + Chan(v, 0); }

template <class T, T (*Rule)(T, T)>
inline unsigned long FullStrength(unsigned long s, unsigned long d) {
  return ForRGBAs<T>(s, d, [](T sc, T dc) { return Rule(sc, dc); });
}

// The underscore form of a mode that mixes the full-strength result by a; with
// ShortcutWeight as w it is also the plain form.
template <long (*Rule)(long, long)>
inline unsigned long MixedBy(unsigned long s, unsigned long d, long w) {
  return ForRGB(s, d, [w](long sc, long dc) { return Mix(dc, Rule(sc, dc), w); });
}

}  // namespace pixmath

// Normal: the source's colour.
QELCORVIX_INLINE_API unsigned long IVBlendFS(unsigned long s, unsigned long d) {
  return (d & 0xFF000000) | (s & 0x00FFFFFF);
}
// m: the channels mixed together in one packed step (0x00FF00FF: red and blue); green is mixed
// on its own.
QELCORVIX_INLINE_API unsigned long IVBlend_(unsigned long s, unsigned long d, unsigned long m) {
  const unsigned long a = CImVector::A_(s);
  return (d & 0xFF000000) | pixmath::PackedMix(s, d, a, m) | pixmath::PackedMix(s, d, a, 0x0000FF00);
}
QELCORVIX_INLINE_API unsigned long IVBlend(unsigned long s, unsigned long d) {
  const unsigned long w = static_cast<unsigned long>(pixmath::ShortcutWeight(s));
  return (d & 0xFF000000) | pixmath::PackedMix(s, d, w, 0x00FF00FF) | pixmath::PackedMix(s, d, w, 0x0000FF00);
}

// Multiply; the underscore form whitens the source by its transparency.
QELCORVIX_INLINE_API unsigned long IVMultiplyFS(unsigned long s, unsigned long d) {
  return pixmath::MultiplyFull(s, d);
}
QELCORVIX_INLINE_API unsigned long IVMultiply_(unsigned long s, unsigned long d) {
  return pixmath::MultiplyMoved(s, d, pixmath::AlphaWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVMultiply(unsigned long s, unsigned long d) {
  return pixmath::MultiplyMoved(s, d, pixmath::PlainWeight(s));
}

// Screen, Add and Sub; the underscore forms premultiply the source by its alpha.
QELCORVIX_INLINE_API unsigned long IVScreenFS(unsigned long s, unsigned long d) { return pixmath::ScreenFull(s, d); }
QELCORVIX_INLINE_API unsigned long IVScreen_(unsigned long s, unsigned long d) {
  return pixmath::ScreenMoved(s, d, pixmath::AlphaWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVScreen(unsigned long s, unsigned long d) {
  return pixmath::ScreenMoved(s, d, pixmath::PlainWeight(s));
}
// The plain forms weigh by PlainWeight: a = 0 premultiplies the source to nothing, which leaves
// d as it is, and a = 255 by 256, which gives the source itself.
QELCORVIX_INLINE_API unsigned long IVAddFS(unsigned long s, unsigned long d) {
  return pixmath::AddFull(s, d);
}
QELCORVIX_INLINE_API unsigned long IVAdd_(unsigned long s, unsigned long d) {
  return pixmath::CombinePremultiplied<pixmath::AddClamped>(s, d, pixmath::AlphaWeight(s).w);
}
QELCORVIX_INLINE_API unsigned long IVAdd(unsigned long s, unsigned long d) {
  return pixmath::CombinePremultiplied<pixmath::AddClamped>(s, d, pixmath::PlainWeight(s).w);
}
QELCORVIX_INLINE_API unsigned long IVSubFS(unsigned long s, unsigned long d) {
  return pixmath::SubFull(s, d);
}
QELCORVIX_INLINE_API unsigned long IVSub_(unsigned long s, unsigned long d) {
  return pixmath::CombinePremultiplied<pixmath::SubClamped>(s, d, pixmath::AlphaWeight(s).w);
}
QELCORVIX_INLINE_API unsigned long IVSub(unsigned long s, unsigned long d) {
  return pixmath::CombinePremultiplied<pixmath::SubClamped>(s, d, pixmath::PlainWeight(s).w);
}

// Add and subtract around grey 127; the underscore forms fade the source toward 128. The faded
// source at full weight is not the source, so the plain forms test a = 255 themselves.
QELCORVIX_INLINE_API unsigned long IVAddNormFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::AddNormC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVAddNorm_(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [a](long sc, long dc) { return pixmath::AddNormC(pixmath::Faded(sc, a), dc); });
}
QELCORVIX_INLINE_API unsigned long IVAddNorm(unsigned long s, unsigned long d) {
  const unsigned long a = CImVector::A_(s);
  return a == 0 ? d : (a == 255 ? IVAddNormFS(s, d) : IVAddNorm_(s, d));
}
QELCORVIX_INLINE_API unsigned long IVSubNormFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::SubNormC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVSubNorm_(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [a](long sc, long dc) { return pixmath::SubNormC(pixmath::Faded(sc, a), dc); });
}
QELCORVIX_INLINE_API unsigned long IVSubNorm(unsigned long s, unsigned long d) {
  const unsigned long a = CImVector::A_(s);
  return a == 0 ? d : (a == 255 ? IVSubNormFS(s, d) : IVSubNorm_(s, d));
}

// Lighten and Darken; the underscore forms lower (raise) the source by its transparency.
QELCORVIX_INLINE_API unsigned long IVLightenFS(unsigned long s, unsigned long d) {
  return pixmath::ForRGB(s, d, [](long sc, long dc) { return sc > dc ? sc : dc; });
}
QELCORVIX_INLINE_API unsigned long IVLighten_(unsigned long s, unsigned long d) {
  const long t = 255 - pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [t](long sc, long dc) { return sc - t > dc ? sc - t : dc; });
}
QELCORVIX_INLINE_API unsigned long IVLighten(unsigned long s, unsigned long d) {
  const unsigned long blended = IVLighten_(s, d);
  return CImVector::A_(s) == 0 ? d : blended;
}
QELCORVIX_INLINE_API unsigned long IVDarkenFS(unsigned long s, unsigned long d) {
  return pixmath::ForRGB(s, d, [](long sc, long dc) { return sc < dc ? sc : dc; });
}
QELCORVIX_INLINE_API unsigned long IVDarken_(unsigned long s, unsigned long d) {
  const long t = 255 - pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [t](long sc, long dc) { return sc + t < dc ? sc + t : dc; });
}
QELCORVIX_INLINE_API unsigned long IVDarken(unsigned long s, unsigned long d) {
  const unsigned long blended = IVDarken_(s, d);
  return CImVector::A_(s) == 0 ? d : blended;
}

// Modes whose underscore form mixes the full-strength result by a.
QELCORVIX_INLINE_API unsigned long IVProceduralFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::ProceduralC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVProcedural_(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::ProceduralC>(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVProcedural(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::ProceduralC>(s, d, pixmath::ShortcutWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVReverseFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::ReverseC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVReverse_(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::ReverseC>(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVReverse(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::ReverseC>(s, d, pixmath::ShortcutWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVDifferenceFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::DifferenceC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVDifference_(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::DifferenceC>(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVDifference(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::DifferenceC>(s, d, pixmath::ShortcutWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVDifference2FS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::Difference2C>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVDifference2_(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::Difference2C>(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVDifference2(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::Difference2C>(s, d, pixmath::ShortcutWeight(s));
}
QELCORVIX_INLINE_API unsigned long IVSimilarityFS(unsigned long s, unsigned long d) {
  return pixmath::FullStrength<long, pixmath::SimilarityC>(s, d);
}
QELCORVIX_INLINE_API unsigned long IVSimilarity_(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::SimilarityC>(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVSimilarity(unsigned long s, unsigned long d) {
  return pixmath::MixedBy<pixmath::SimilarityC>(s, d, pixmath::ShortcutWeight(s));
}

// Extrapolate: d pushed away from s.
QELCORVIX_INLINE_API unsigned long IVExtrapolateFS(unsigned long s, unsigned long d) {
  return pixmath::ForRGB(s, d, [](long sc, long dc) { return pixmath::Clamp255(2 * dc - sc); });
}
QELCORVIX_INLINE_API unsigned long IVExtrapolate_(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [a](long sc, long dc) { return pixmath::Clamp255(dc + (((dc - sc) * a) >> 8)); });
}
QELCORVIX_INLINE_API unsigned long IVExtrapolate(unsigned long s, unsigned long d) {
  const unsigned long blended = IVExtrapolate_(s, d);
  return CImVector::A_(s) == 0 ? d : blended;
}

// Colour only: s's colour moved to d's lightness L, the (r + 2 g + b) / 4 difference.
QELCORVIX_INLINE_API unsigned long IVColorOnlyFS(unsigned long s, unsigned long d) {
  const long lightness = (pixmath::Lum4(d) - pixmath::Lum4(s)) >> 2;
  return pixmath::ForRGB(s, d, [lightness](long sc, long) { return pixmath::Clamp255(sc + lightness); });
}
QELCORVIX_INLINE_API unsigned long IVColorOnly_(unsigned long s, unsigned long d) {
  const long lightness = (pixmath::Lum4(d) - pixmath::Lum4(s)) >> 2;
  const long t = 255 - pixmath::Chan(s, 24);
  return pixmath::ForRGB(s, d, [lightness, t](long sc, long dc) {
    const long x = sc + lightness;
    return pixmath::Clamp255(x + (((dc - x) * t) >> 8));
  });
}
QELCORVIX_INLINE_API unsigned long IVColorOnly(unsigned long s, unsigned long d) {
  const unsigned long blended = IVColorOnly_(s, d);
  return CImVector::A_(s) == 0 ? d : blended;
}

// Luminosity: d moved by s's lightness over d's (the r + 2 g + b difference X).
QELCORVIX_INLINE_API unsigned long IVLuminosityFS(unsigned long s, unsigned long d) {
  const long x = pixmath::Lum4(s) - pixmath::Lum4(d);
  return pixmath::ForRGB(s, d, [x](long, long dc) { return pixmath::Clamp255(dc + (x >> 2)); });
}
QELCORVIX_INLINE_API unsigned long IVLuminosity_(unsigned long s, unsigned long d) {
  const long shift = ((pixmath::Lum4(s) - pixmath::Lum4(d)) * pixmath::Chan(s, 24)) >> 10;
  return pixmath::ForRGB(s, d, [shift](long, long dc) { return pixmath::Clamp255(dc + shift); });
}
QELCORVIX_INLINE_API unsigned long IVLuminosity(unsigned long s, unsigned long d) {
  const unsigned long blended = IVLuminosity_(s, d);
  return CImVector::A_(s) == 0 ? d : blended;
}

namespace pixmath {

// A channel mixed by a as packed word arithmetic does it: red is byte 2 of
// (d & 0xFFFFFF) + (s.R - d.R) a 256, green byte 1 of (d & 0xFFFF) + (s.G - d.G) a, blue
// d.B + floor((s.B - d.B) a / 256); so d's lower bytes take part in the rounding of red and green.
inline unsigned long MaskMixRed(unsigned long s, unsigned long d, long a) {
  const unsigned long sum = (d & 0x00FFFFFF) + static_cast<unsigned long>((Chan(s, 16) - Chan(d, 16)) * a * 256);
  return sum & 0x00FF0000;
}
inline unsigned long MaskMixGreen(unsigned long s, unsigned long d, long a) {
  const unsigned long sum = (d & 0x0000FFFF) + static_cast<unsigned long>((Chan(s, 8) - Chan(d, 8)) * a);
  return sum & 0x0000FF00;
}
inline unsigned long MaskMixBlue(unsigned long s, unsigned long d, long a) {
  return static_cast<unsigned long>(Mix(Chan(d, 0), Chan(s, 0), a)) & 0xFF;
}

}  // namespace pixmath

// Channel masks: FS takes the named channels from s; the plain form (also named with an
// underscore) mixes them by a. Everything else, alpha included, comes from d.
QELCORVIX_INLINE_API unsigned long IVRedMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFF00FFFF) | (s & 0x00FF0000);
}
QELCORVIX_INLINE_API unsigned long IVRedMask(unsigned long s, unsigned long d) {
  return (d & 0xFF00FFFF) | pixmath::MaskMixRed(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVRedMask_(unsigned long s, unsigned long d) { return IVRedMask(s, d); }

QELCORVIX_INLINE_API unsigned long IVGreenMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFFFF00FF) | (s & 0x0000FF00);
}
QELCORVIX_INLINE_API unsigned long IVGreenMask(unsigned long s, unsigned long d) {
  return (d & 0xFFFF00FF) | pixmath::MaskMixGreen(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVGreenMask_(unsigned long s, unsigned long d) { return IVGreenMask(s, d); }

QELCORVIX_INLINE_API unsigned long IVBlueMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFFFFFF00) | (s & 0x000000FF);
}
QELCORVIX_INLINE_API unsigned long IVBlueMask(unsigned long s, unsigned long d) {
  return (d & 0xFFFFFF00) | pixmath::MaskMixBlue(s, d, pixmath::Chan(s, 24));
}
QELCORVIX_INLINE_API unsigned long IVBlueMask_(unsigned long s, unsigned long d) { return IVBlueMask(s, d); }

QELCORVIX_INLINE_API unsigned long IVCyanMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFFFF0000) | (s & 0x0000FFFF);
}
QELCORVIX_INLINE_API unsigned long IVCyanMask(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return (d & 0xFFFF0000) | pixmath::MaskMixGreen(s, d, a) | pixmath::MaskMixBlue(s, d, a);
}
QELCORVIX_INLINE_API unsigned long IVCyanMask_(unsigned long s, unsigned long d) { return IVCyanMask(s, d); }

QELCORVIX_INLINE_API unsigned long IVMagentaMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFF00FF00) | (s & 0x00FF00FF);
}
QELCORVIX_INLINE_API unsigned long IVMagentaMask(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return (d & 0xFF00FF00) | pixmath::MaskMixRed(s, d, a) | pixmath::MaskMixBlue(s, d, a);
}
QELCORVIX_INLINE_API unsigned long IVMagentaMask_(unsigned long s, unsigned long d) { return IVMagentaMask(s, d); }

QELCORVIX_INLINE_API unsigned long IVYellowMaskFS(unsigned long s, unsigned long d) {
  return (d & 0xFF0000FF) | (s & 0x00FFFF00);
}
QELCORVIX_INLINE_API unsigned long IVYellowMask(unsigned long s, unsigned long d) {
  const long a = pixmath::Chan(s, 24);
  return (d & 0xFF0000FF) | pixmath::MaskMixRed(s, d, a) | pixmath::MaskMixGreen(s, d, a);
}
QELCORVIX_INLINE_API unsigned long IVYellowMask_(unsigned long s, unsigned long d) { return IVYellowMask(s, d); }

#pragma once
// The pixel values of the imaging subsystem.
//  CImVector:   one 32-bit word 0xAARRGGBB (bytes B, G, R, A in memory: the pixel of a 32-bit
//               device-independent bitmap, so image rows are arrays of CImVector). Alpha 255 is
//               opaque; colours are not premultiplied.
//  CImVector64: 16 bits per channel in two words (alpha:red, green:blue). A byte widens by
//               multiplying by 257 and narrows to its high byte. Also the sample type of the
//               per-pixel blend modes and of the combine modes on lines (GlueFn).
//  CImVector48: three 16-bit channels red, green, blue; no alpha.
//
// The byte blend used throughout: bl(d, s, w) = d + ((s - d) * w >> 8) with a flooring shift,
// exact for w in 0..256 (w = 0 gives d, w = 256 gives s).
#include <type_traits>

#include "core/qelcorvix_export.h"

namespace pixmath {

// The byte blend on the channels selected by mask m in one packed step: for every 8-bit channel
// of m, d + ((s - d) * k >> 8) with k in 0..256. Written as 256 d + (s - d) k, each channel's
// value stays within its 16-bit field, so the modular word arithmetic is exact.
inline unsigned long PackedMix(unsigned long s, unsigned long d, unsigned long k, unsigned long m) {
  return ((((s & m) - (d & m)) * k + ((d & m) << 8)) >> 8) & m;
}

}  // namespace pixmath

class QELCORVIX_API CImVector {
 public:
  unsigned long Word;  // 0xAARRGGBB

  // Construction and assignment.
  CImVector() : Word(0) {}
  CImVector(unsigned long word) : Word(word) {}
  CImVector(unsigned char a, unsigned char r, unsigned char g, unsigned char b) : Word(MakeARGB(a, r, g, b)) {}
  // Alpha 0: a colour made from red, green and blue alone is transparent.
  CImVector(unsigned char r, unsigned char g, unsigned char b) : Word(MakeRGB(r, g, b)) {}
  CImVector(const CImVector& v) = default;
  // A template, so that a literal 0 (which is also a null pointer) picks the word form.
  template <class T, class = typename std::enable_if<std::is_same<T, CImVector>::value>::type>
  explicit CImVector(const T* v) : Word(v->Word) {}
  CImVector& operator=(const CImVector& v) = default;
  CImVector& operator=(unsigned long word) {
    Word = word;
    return *this;
  }

  // Windows COLORREF 0x00BBGGRR to 0x00RRGGBB (alpha 0), and back (alpha dropped).
  static CImVector From(unsigned long colorref) {
    return CImVector(((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF));
  }
  unsigned long To() const { return (B_() << 16) | (G_() << 8) | R_(); }

  static unsigned long MakeARGB(unsigned long a, unsigned long r, unsigned long g, unsigned long b) {
    return ((a & 0xFF) << 24) | MakeRGB(r, g, b);
  }
  static unsigned long MakeRGB(unsigned long r, unsigned long g, unsigned long b) {
    return ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
  }

  // Channels of a word, numbered from the top: byte 0 alpha, 1 red, 2 green, 3 blue.
  static unsigned long A_(unsigned long v) { return (v >> 24) & 0xFF; }
  static unsigned long R_(unsigned long v) { return (v >> 16) & 0xFF; }
  static unsigned long G_(unsigned long v) { return (v >> 8) & 0xFF; }
  static unsigned long B_(unsigned long v) { return v & 0xFF; }
  static void Get_(unsigned long v, unsigned long& r, unsigned long& g, unsigned long& b) {
    r = R_(v);
    g = G_(v);
    b = B_(v);
  }
  static void Get_(unsigned long v, unsigned long& a, unsigned long& r, unsigned long& g, unsigned long& b) {
    a = A_(v);
    Get_(v, r, g, b);
  }

  // Channels of this pixel.
  unsigned long A_() const { return A_(Word); }
  unsigned long R_() const { return R_(Word); }
  unsigned long G_() const { return G_(Word); }
  unsigned long B_() const { return B_(Word); }
  unsigned long Byte0() const { return A_(); }
  unsigned long Byte1() const { return R_(); }
  unsigned long Byte2() const { return G_(); }
  unsigned long Byte3() const { return B_(); }
  unsigned long AlphaByte() const { return A_(); }
  unsigned long RedByte() const { return R_(); }
  unsigned long GreenByte() const { return G_(); }
  unsigned long BlueByte() const { return B_(); }
  void Get(unsigned long& r, unsigned long& g, unsigned long& b) const { Get_(Word, r, g, b); }
  void Get(unsigned long& a, unsigned long& r, unsigned long& g, unsigned long& b) const { Get_(Word, a, r, g, b); }
  unsigned long GetRGB() const { return Word & 0x00FFFFFF; }

  void SetA(unsigned char a) { Word = SetC_(a, 0x00FFFFFF, 24); }
  void SetR(unsigned char r) { Word = SetC_(r, 0xFF00FFFF, 16); }
  void SetG(unsigned char g) { Word = SetC_(g, 0xFFFF00FF, 8); }
  void SetB(unsigned char b) { Word = SetC_(b, 0xFFFFFF00, 0); }
  void Set(unsigned char a, unsigned char r, unsigned char g, unsigned char b) { Word = MakeARGB(a, r, g, b); }
  void Set(unsigned char r, unsigned char g, unsigned char b) { Word = MakeRGB(r, g, b); }
  void Set(const CImVector& v) { Word = v.Word; }
  void Set(const CImVector* v) { Word = v->Word; }
  // Replace red, green and blue; this pixel's alpha stays.
  void SetRGB(unsigned char r, unsigned char g, unsigned char b) { SetRGB(MakeRGB(r, g, b)); }
  void SetRGB(const CImVector& v) { SetRGB(v.Word); }
  void SetRGB(const CImVector* v) { SetRGB(v->Word); }
  void SetRGB(unsigned long rgb) { Word = (Word & 0xFF000000) | (rgb & 0x00FFFFFF); }

  long operator==(const CImVector& v) const { return Word == v.Word ? 1 : 0; }
  long operator!=(const CImVector& v) const { return Word != v.Word ? 1 : 0; }

  // Negation: Neg inverts all 32 bits (alpha too), NegRGB only the colour.
  void Neg() { Word = Neg(Word); }
  static unsigned long Neg(unsigned long v) { return ~v; }
  void NegRGB() { Word = NegRGB(Word); }
  static unsigned long NegRGB(unsigned long v) { return v ^ 0x00FFFFFF; }
  CImVector operator~() const { return CImVector(NegRGB(Word)); }
  void NegA() { Word = NegA(Word); }
  void NegR() { Word = NegR(Word); }
  void NegG() { Word = NegG(Word); }
  void NegB() { Word = NegB(Word); }
  static unsigned long NegA(unsigned long v) { return v ^ 0xFF000000; }
  static unsigned long NegR(unsigned long v) { return v ^ 0x00FF0000; }
  static unsigned long NegG(unsigned long v) { return v ^ 0x0000FF00; }
  static unsigned long NegB(unsigned long v) { return v ^ 0x000000FF; }

  // Gray = (77 red + 151 green + 28 blue) >> 8; white gives 255.
  unsigned char Gray() const { return Gray(Word); }
  static unsigned char Gray(unsigned long v) {
    return static_cast<unsigned char>((77 * R_(v) + 151 * G_(v) + 28 * B_(v)) >> 8);
  }
  void Desaturate() { Word = Desaturate(Word); }
  static unsigned long Desaturate(unsigned long v) {
    const unsigned long gray = Gray(v);
    return (v & 0xFF000000) | (gray << 16) | (gray << 8) | gray;
  }

  // Scaling of red, green and blue; the plain forms clear alpha, the RGB forms keep it.
  void Scale(unsigned long k) { Scale_(k); }
  void ScaleRGB(unsigned long k) { ScaleRGB_(k); }
  void Scale255(unsigned long k) { Scale255_(k); }
  void Scale255RGB(unsigned long k) { Scale255RGB_(k); }
  void Multiply(const CImVector* s) { Multiply_(s); }
  void MultiplyRGB(const CImVector* s) { MultiplyRGB_(s); }
  static unsigned char ScaleC(unsigned long c, unsigned long k) { return static_cast<unsigned char>((c * k) >> 8); }
  static unsigned char ScaleC255(unsigned long c, unsigned long k) {
    return static_cast<unsigned char>((c * k + 255) >> 8);
  }
  static unsigned char BlendC(unsigned long w, unsigned long s, unsigned long d) {
    return static_cast<unsigned char>(Bl_(d, s, w));
  }

  // Blends by the source's alpha: 0 leaves this pixel, 255 takes the source (Blend: the whole
  // word; BlendRGB: its colour), anything between mixes the colour (Blend: alpha becomes 0).
  void Blend(const CImVector* src) { Word = BlendBySourceAlpha_(Word, src->Word); }
  void Blend(const CImVector& src) { Blend(&src); }
  void BlendRGB(const CImVector* src) { Word = BlendRGBBySourceAlpha_(Word, src->Word); }
  void BlendRGB(const CImVector& src) { BlendRGB(&src); }

  // Blends by a weight k in 0..256.
  void Blend(unsigned long k, const CImVector* src) { Blend_(k, src); }
  void Blend(unsigned long k, const CImVector& src) { Blend_(k, &src); }
  void BlendRGB(unsigned long k, const CImVector* src) { BlendRGB_(k, src); }
  void BlendRGB(unsigned long k, const CImVector& src) { BlendRGB_(k, &src); }
  void BlendARGB(unsigned long k, const CImVector* src) { BlendARGB_(k, src); }
  void BlendARGB(unsigned long k, const CImVector& src) { BlendARGB_(k, &src); }

  // Blends by a weight k in 0..255, where 255 means the source and 0 this pixel.
  void Blend255(unsigned long k, const CImVector* src) {
    if (k != 0) Blend255_(k, src);
  }
  void Blend255(unsigned long k, const CImVector& src) { Blend255(k, &src); }
  void Blend255RGB(unsigned long k, const CImVector* src) {
    if (k != 0) BlendRGB255_(k, src);
  }
  void Blend255RGB(unsigned long k, const CImVector& src) { Blend255RGB(k, &src); }

  // Fixed shares of the source (1/8 ... 7/8) on the whole word at once: each byte's parts are
  // truncated separately and nothing carries from one byte into the next.
  void Blend12(const CImVector* src) { Word = Word + Eighths_(src->Word) - Eighths_(Word); }
  void Blend25(const CImVector* src) { Word = Quarters_(src->Word) + Quarters_(Word) + Halves_(Word); }
  void Blend37(const CImVector* src) {
    Word = Eighths_(src->Word) + Quarters_(src->Word) + Eighths_(Word) + Halves_(Word);
  }
  void Blend50(const CImVector* src) { Word = Halves_(src->Word) + Halves_(Word); }
  void Blend62(const CImVector* src) {
    Word = Eighths_(src->Word) + Halves_(src->Word) + Eighths_(Word) + Quarters_(Word);
  }
  void Blend75(const CImVector* src) { Word = Quarters_(Word) + Quarters_(src->Word) + Halves_(src->Word); }
  void Blend87(const CImVector* src) { Word = src->Word + Eighths_(Word) - Eighths_(src->Word); }
  void Blend12(const CImVector& src) { Blend12(&src); }
  void Blend25(const CImVector& src) { Blend25(&src); }
  void Blend37(const CImVector& src) { Blend37(&src); }
  void Blend50(const CImVector& src) { Blend50(&src); }
  void Blend62(const CImVector& src) { Blend62(&src); }
  void Blend75(const CImVector& src) { Blend75(&src); }
  void Blend87(const CImVector& src) { Blend87(&src); }

  // The colour, faded by k, laid over the background: see the definition below the class.
  void AlphaFade(unsigned long k, const CImVector& background, const CImVector& colour);

  // Colour and alpha recovered from the same pixel rendered over black (a) and over white (b).
  void Compose(const CImVector* a, const CImVector* b) { Compose_(a, b); }
  void Compose(const CImVector& a, const CImVector& b) { Compose_(&a, &b); }

 protected:
  unsigned long SetC_(unsigned long value, unsigned long keepMask, int shift) const {
    return (Word & keepMask) | (value << shift);
  }

  void Scale_(unsigned long k) { Word = ScaleWord_(Word, k, 0); }
  void ScaleRGB_(unsigned long k) { Word = (Word & 0xFF000000) | ScaleWord_(Word, k, 0); }
  void Scale255_(unsigned long k) { Word = ScaleWord_(Word, k, 255); }
  void Scale255RGB_(unsigned long k) { Word = (Word & 0xFF000000) | ScaleWord_(Word, k, 255); }
  void Multiply_(const CImVector* s) { Word = MultiplyWord_(Word, s->Word); }
  void MultiplyRGB_(const CImVector* s) { Word = (Word & 0xFF000000) | MultiplyWord_(Word, s->Word); }
  void Blend_(unsigned long k, const CImVector* src) { Word = BlRGB_(Word, src->Word, k); }
  void BlendRGB_(unsigned long k, const CImVector* src) { Word = (Word & 0xFF000000) | BlRGB_(Word, src->Word, k); }
  void BlendARGB_(unsigned long k, const CImVector* src) {
    const unsigned long ag = pixmath::PackedMix(src->Word >> 8, Word >> 8, k, 0x00FF00FF) << 8;
    Word = ag | pixmath::PackedMix(src->Word, Word, k, 0x00FF00FF);
  }
  // As Blend255 and Blend255RGB without the shortcut at k = 0.
  void Blend255_(unsigned long k, const CImVector* src) { Word = k == 255 ? src->Word : BlRGB_(Word, src->Word, k); }
  void BlendRGB255_(unsigned long k, const CImVector* src) {
    Word = (Word & 0xFF000000) | (k == 255 ? src->GetRGB() : BlRGB_(Word, src->Word, k));
  }

  void Compose_(const CImVector* a, const CImVector* b);

 private:
  // bl(d, s, w), taken to 8 bits.
  static unsigned long Bl_(unsigned long d, unsigned long s, unsigned long w) {
    const long mixed = static_cast<long>(d) +
                       ((static_cast<long>(s) - static_cast<long>(d)) * static_cast<long>(w) >> 8);
    return static_cast<unsigned long>(mixed) & 0xFF;
  }
  // bl on red, green and blue for w in 0..256; alpha 0.
  static unsigned long BlRGB_(unsigned long d, unsigned long s, unsigned long w) {
    return pixmath::PackedMix(s, d, w, 0x00FF00FF) | pixmath::PackedMix(s, d, w, 0x0000FF00);
  }
  static unsigned long BlendBySourceAlpha_(unsigned long d, unsigned long s) {
    const unsigned long a = A_(s);
    const unsigned long mixed = BlRGB_(d, s, a);
    return a == 0 ? d : (a == 255 ? s : mixed);
  }
  static unsigned long BlendRGBBySourceAlpha_(unsigned long d, unsigned long s) {
    const unsigned long a = A_(s);
    const unsigned long mixed = (d & 0xFF000000) | BlRGB_(d, s, a);
    return a == 0 ? d : (a == 255 ? (d & 0xFF000000) | (s & 0x00FFFFFF) : mixed);
  }
  // (c * k + round) >> 8 on red, green and blue, each taken to a byte; alpha 0.
  static unsigned long ScaleWord_(unsigned long v, unsigned long k, unsigned long round) {
    return ((((R_(v) * k + round) >> 8) & 0xFF) << 16) | ((((G_(v) * k + round) >> 8) & 0xFF) << 8) |
           (((B_(v) * k + round) >> 8) & 0xFF);
  }
  // (d * s + 255) >> 8 on red, green and blue; alpha 0.
  static unsigned long MultiplyWord_(unsigned long d, unsigned long s) {
    return (((R_(d) * R_(s) + 255) >> 8) << 16) | (((G_(d) * G_(s) + 255) >> 8) << 8) |
           ((B_(d) * B_(s) + 255) >> 8);
  }
  // Each byte of the word divided by 2, 4 or 8.
  static unsigned long Halves_(unsigned long v) { return (v >> 1) & 0x7F7F7F7F; }
  static unsigned long Quarters_(unsigned long v) { return (v >> 2) & 0x3F3F3F3F; }
  static unsigned long Eighths_(unsigned long v) { return (v >> 3) & 0x1F1F1F1F; }
};

// AlphaFade: a = alpha(colour) + k - 256. Outside 0..255 (the colour's alpha plus k below 256)
// the pixel becomes the background. Otherwise the colour's red, green and blue are scaled by k
// (c * k >> 8) and given alpha a; at a = 255 that is the result, else its colour is blended over
// the background's by a, with alpha a.
inline void CImVector::AlphaFade(unsigned long k, const CImVector& background, const CImVector& colour) {
  const unsigned long back = background.Word;
  const long a = static_cast<long>(colour.A_()) + static_cast<long>(k) - 256;
  if (a < 0 || a > 255) {
    Word = back;
    return;
  }
  const unsigned long alpha = static_cast<unsigned long>(a);
  const unsigned long faded = ScaleWord_(colour.Word, k, 0);
  Word = (alpha << 24) | (alpha == 255 ? faded : BlRGB_(back, faded, alpha));
}

// Channels of a word as free functions (byte 0 is alpha, byte 3 blue) and the word makers.
QELCORVIX_INLINE_API unsigned long Byte0(unsigned long v) { return CImVector::A_(v); }
QELCORVIX_INLINE_API unsigned long Byte1(unsigned long v) { return CImVector::R_(v); }
QELCORVIX_INLINE_API unsigned long Byte2(unsigned long v) { return CImVector::G_(v); }
QELCORVIX_INLINE_API unsigned long Byte3(unsigned long v) { return CImVector::B_(v); }
QELCORVIX_INLINE_API unsigned long AlphaByte(unsigned long v) { return CImVector::A_(v); }
QELCORVIX_INLINE_API unsigned long RedByte(unsigned long v) { return CImVector::R_(v); }
QELCORVIX_INLINE_API unsigned long GreenByte(unsigned long v) { return CImVector::G_(v); }
QELCORVIX_INLINE_API unsigned long BlueByte(unsigned long v) { return CImVector::B_(v); }
QELCORVIX_INLINE_API unsigned long MakeRGB(unsigned long r, unsigned long g, unsigned long b) {
  return CImVector::MakeRGB(r, g, b);
}
// All 32 bits inverted, and the colour alone inverted.
QELCORVIX_INLINE_API unsigned long PixInv_(unsigned long v) { return CImVector::Neg(v); }
QELCORVIX_INLINE_API unsigned long PixInv(unsigned long v) { return CImVector::NegRGB(v); }

class QELCORVIX_API CImVector48 {
 public:
  unsigned short Red;
  unsigned short Green;
  unsigned short Blue;

  CImVector48() : Red(0), Green(0), Blue(0) {}
  // Every channel takes the low 16 bits of v.
  CImVector48(unsigned long v) : Red(Low16_(v)), Green(Low16_(v)), Blue(Low16_(v)) {}
  CImVector48(unsigned long r, unsigned long g, unsigned long b) : Red(Low16_(r)), Green(Low16_(g)), Blue(Low16_(b)) {}
  CImVector48(const CImVector48& v) = default;
  CImVector48& operator=(const CImVector48& v) = default;

  unsigned long R_() const { return Red; }
  unsigned long G_() const { return Green; }
  unsigned long B_() const { return Blue; }
  void SetR(unsigned long r) { Red = Low16_(r); }
  void SetG(unsigned long g) { Green = Low16_(g); }
  void SetB(unsigned long b) { Blue = Low16_(b); }
  void Get(unsigned long& r, unsigned long& g, unsigned long& b) const {
    r = Red;
    g = Green;
    b = Blue;
  }
  void Set(unsigned long r, unsigned long g, unsigned long b) {
    SetR(r);
    SetG(g);
    SetB(b);
  }

  // Each channel becomes 65535 minus itself.
  void Neg() { NegRGB(); }
  void NegRGB() {
    NegR();
    NegG();
    NegB();
  }
  void NegR() { Red = static_cast<unsigned short>(65535 - Red); }
  void NegG() { Green = static_cast<unsigned short>(65535 - Green); }
  void NegB() { Blue = static_cast<unsigned short>(65535 - Blue); }
  void Black() { Set(0, 0, 0); }
  void Zero() { Set(0, 0, 0); }

 private:
  static unsigned short Low16_(unsigned long v) { return static_cast<unsigned short>(v & 0xFFFF); }
};

class QELCORVIX_API CImVector64 {
 public:
  unsigned long AR;  // alpha in the high 16 bits, red in the low 16 bits
  unsigned long GB;  // green in the high 16 bits, blue in the low 16 bits

  // The combine mode on lines: output[i] from source[i] and destination[i] for i < count.
  // The output may be the source or the destination line itself.
  typedef void (*GlueProc)(const CImVector64* src, const CImVector64* dst, CImVector64* out, unsigned long count);

  CImVector64() : AR(0), GB(0) {}
  // Both words take v.
  CImVector64(unsigned long v) : AR(v), GB(v) {}
  CImVector64(unsigned long a, unsigned long r, unsigned long g, unsigned long b) { Set(a, r, g, b); }
  CImVector64(const CImVector& v) { Set(v); }
  CImVector64(const CImVector64& v) = default;
  CImVector64& operator=(const CImVector64& v) = default;

  // Each channel kept to 16 bits.
  void Set(unsigned long a, unsigned long r, unsigned long g, unsigned long b) {
    SetAR(a, r);
    SetGB(g, b);
  }
  // Widening: each byte c becomes c * 257, so 255 becomes 65535.
  void Set(const CImVector& v) { Set(v.A_() * 257, v.R_() * 257, v.G_() * 257, v.B_() * 257); }
  // Narrowing: each channel keeps its high byte.
  operator CImVector() const {
    return CImVector(CImVector::MakeARGB(A_() >> 8, R_() >> 8, G_() >> 8, B_() >> 8));
  }

  unsigned long A_() const { return AR >> 16; }
  unsigned long R_() const { return AR & 0xFFFF; }
  unsigned long G_() const { return GB >> 16; }
  unsigned long B_() const { return GB & 0xFFFF; }
  void Get(unsigned long& r, unsigned long& g, unsigned long& b) const {
    r = R_();
    g = G_();
    b = B_();
  }
  void Get(unsigned long& a, unsigned long& r, unsigned long& g, unsigned long& b) const {
    a = A_();
    Get(r, g, b);
  }
  void SetA(unsigned long a) { SetAR(a, R_()); }
  void SetR(unsigned long r) { SetAR(A_(), r); }
  void SetG(unsigned long g) { SetGB(g, B_()); }
  void SetB(unsigned long b) { SetGB(G_(), b); }
  void SetAR(unsigned long a, unsigned long r) { AR = ((a & 0xFFFF) << 16) | (r & 0xFFFF); }
  void SetGB(unsigned long g, unsigned long b) { GB = ((g & 0xFFFF) << 16) | (b & 0xFFFF); }
  void SetRGB(unsigned long r, unsigned long g, unsigned long b) {
    SetR(r);
    SetGB(g, b);
  }

  void Neg() {
    AR = ~AR;
    GB = ~GB;
  }
  void NegRGB() {
    AR ^= 0x0000FFFF;
    GB = ~GB;
  }
  void NegA() { AR ^= 0xFFFF0000; }
  void NegR() { AR ^= 0x0000FFFF; }
  void NegG() { GB ^= 0xFFFF0000; }
  void NegB() { GB ^= 0x0000FFFF; }
  // Opaque black; all zero.
  void Black() {
    AR = 0xFFFF0000;
    GB = 0;
  }
  void Zero() {
    AR = 0;
    GB = 0;
  }

  // The colour replaced by its inverted CMYK separation: alpha slot cyan, red slot magenta,
  // green slot yellow, blue slot black, each as 65535 minus the ink. Alpha is not read.
  void CvtToCMYK();

  // Size of the combine-mode numbering; modes 1 to 15 are used.
  static unsigned long NumGlueFns() { return 16; }
  // The combine mode of a number (1 None ... 15 BlendInto), null for 0 and above 15.
  static GlueProc GlueFn(unsigned long mode);

  // Per-pixel blend modes: source s, destination d, result o. Both operands are read before
  // o is written, so o may be s or d. sA is the source alpha, t = 65535 - sA.
  static void Blend(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    const unsigned long ar = HalfSum_(s->AR, d->AR), gb = HalfSum_(s->GB, d->GB);
    o->AR = ar;
    o->GB = gb;
  }
  static void Add(const CImVector64* s, const CImVector64* d, CImVector64* o) { ApplyRule_<AddC_>(s, d, o); }
  static void Subtract(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<SubtractC_>(s, d, o);
  }
  static void Multiply(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<MultiplyC_>(s, d, o);
  }
  static void Screen(const CImVector64* s, const CImVector64* d, CImVector64* o) { ApplyRule_<ScreenC_>(s, d, o); }
  static void Lighten(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<LightenC_>(s, d, o);
  }
  static void Darken(const CImVector64* s, const CImVector64* d, CImVector64* o) { ApplyRule_<DarkenC_>(s, d, o); }
  static void Procedural(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<ProceduralC_>(s, d, o);
  }
  static void Reverse(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<ReverseC_>(s, d, o);
  }
  static void Difference(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<DifferenceC_>(s, d, o);
  }
  static void Similarity(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<SimilarityC_>(s, d, o);
  }
  static void Difference2(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<Difference2C_>(s, d, o);
  }
  static void Overlay(const CImVector64* s, const CImVector64* d, CImVector64* o);
  static void BlendInto(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    ApplyRule_<BlendIntoC_>(s, d, o);
  }

  // The same modes on lines (see GlueProc); None writes opaque black and reads nothing.
  static void None(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Blend(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Add(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Subtract(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Multiply(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Screen(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Lighten(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Darken(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Procedural(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Reverse(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Difference(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Similarity(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Difference2(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void Overlay(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);
  static void BlendInto(const CImVector64* s, const CImVector64* d, CImVector64* o, unsigned long count);

 private:
  // (a + b) >> 1 on both 16-bit halves of a word, without carrying between them.
  static unsigned long HalfSum_(unsigned long a, unsigned long b) {
    return ((a >> 1) & 0x7FFF7FFF) + ((b >> 1) & 0x7FFF7FFF) + (a & b & 0x00010001);
  }
  // d + ((f - d) * w >> 16) with a flooring shift, for w in 0..65536: written as a sum of
  // non-negative terms, which stays below 2^32.
  static unsigned long Lerp16_(unsigned long d, unsigned long f, unsigned long w) {
    return (d * (65536 - w) + f * w) >> 16;
  }
  // The source premultiplied by its alpha (itself when opaque).
  static unsigned long Premultiplied_(unsigned long s, unsigned long sA) { return sA < 65535 ? (s * sA) >> 16 : s; }
  // f moved toward by the source alpha (f itself when the source is opaque).
  static unsigned long Weighted_(unsigned long d, unsigned long f, unsigned long sA) {
    return sA < 65535 ? Lerp16_(d, f, sA) : f;
  }
  static unsigned long AbsDiff_(unsigned long a, unsigned long b) { return a > b ? a - b : b - a; }

  // Channel rules: (source channel, destination channel, source alpha) -> result channel.
  static unsigned long AddC_(unsigned long s, unsigned long d, unsigned long sA) {
    const unsigned long sum = d + Premultiplied_(s, sA);
    return sum < 65535 ? sum : 65535;
  }
  static unsigned long SubtractC_(unsigned long s, unsigned long d, unsigned long sA) {
    const unsigned long p = Premultiplied_(s, sA);
    return d > p ? d - p : 0;
  }
  static unsigned long MultiplyC_(unsigned long s, unsigned long d, unsigned long sA) {
    // The source whitened by its transparency.
    const unsigned long m = sA < 65535 ? s + (((65535 - s) * (65535 - sA)) >> 16) : s;
    return (d * m) >> 16;
  }
  static unsigned long ScreenC_(unsigned long s, unsigned long d, unsigned long sA) {
    return 65535 - (((65535 - d) * (65535 - Premultiplied_(s, sA))) >> 16);
  }
  static unsigned long LightenC_(unsigned long s, unsigned long d, unsigned long sA) {
    // The source lowered by its transparency; a negative value never wins.
    const long lowered = static_cast<long>(s) - static_cast<long>(65535 - sA);
    return lowered > static_cast<long>(d) ? static_cast<unsigned long>(lowered) : d;
  }
  static unsigned long DarkenC_(unsigned long s, unsigned long d, unsigned long sA) {
    const unsigned long raised = s + (65535 - sA);
    return raised < d ? raised : d;
  }
  // Multiply below half of the chosen channel, screen above it (doubled).
  static unsigned long MultiplyOrScreen_(unsigned long s, unsigned long d, unsigned long chooser) {
    return chooser < 32768 ? (s * d) >> 15 : 65535 - (((65535 - s) * (65535 - d)) >> 15);
  }
  static unsigned long ProceduralC_(unsigned long s, unsigned long d, unsigned long sA) {
    return Weighted_(d, MultiplyOrScreen_(s, d, d), sA);
  }
  static unsigned long ReverseC_(unsigned long s, unsigned long d, unsigned long sA) {
    return Weighted_(d, MultiplyOrScreen_(s, d, s), sA);
  }
  static unsigned long DifferenceC_(unsigned long s, unsigned long d, unsigned long sA) {
    return Weighted_(d, AbsDiff_(s, d), sA);
  }
  static unsigned long SimilarityC_(unsigned long s, unsigned long d, unsigned long sA) {
    return Weighted_(d, 65535 - AbsDiff_(s, d), sA);
  }
  static unsigned long Difference2C_(unsigned long s, unsigned long d, unsigned long sA) {
    return Weighted_(d, AbsDiff_(65535 - s, d), sA);
  }
  static unsigned long BlendIntoC_(unsigned long s, unsigned long d, unsigned long sA) {
    return sA == 65535 ? s : (sA == 0 ? d : Lerp16_(d, s, sA));
  }

  // Applies a channel rule to red, green and blue; the result keeps the destination's alpha.
  template <unsigned long (*Rule)(unsigned long, unsigned long, unsigned long)>
  static void ApplyRule_(const CImVector64* s, const CImVector64* d, CImVector64* o) {
    const unsigned long sA = s->A_(), dA = d->A_();
    const unsigned long r = Rule(s->R_(), d->R_(), sA);
    const unsigned long g = Rule(s->G_(), d->G_(), sA);
    const unsigned long b = Rule(s->B_(), d->B_(), sA);
    o->AR = (dA << 16) | r;
    o->GB = (g << 16) | b;
  }
};

// Overlay composes the source over the destination with both alphas.
inline void CImVector64::Overlay(const CImVector64* s, const CImVector64* d, CImVector64* o) {
  const CImVector64 src = *s, dst = *d;
  const unsigned long sA = src.A_(), dA = dst.A_();
  if (sA == 65535 || (sA != 0 && dA == 0)) {
    *o = src;
    return;
  }
  if (sA == 0) {
    *o = dst;
    return;
  }
  unsigned long alpha = 65535, w = sA;
  if (dA != 65535) {
    alpha = sA + (((65535 - sA) * dA) >> 16);
    w = (sA * 65536) / (alpha + 1);
  }
  o->SetAR(alpha, Lerp16_(dst.R_(), src.R_(), w));
  o->SetGB(Lerp16_(dst.G_(), src.G_(), w), Lerp16_(dst.B_(), src.B_(), w));
}

static_assert(sizeof(CImVector) == 4, "a pixel is one 32-bit word");
static_assert(sizeof(CImVector64) == 8, "a 16-bit pixel is two 32-bit words");
static_assert(sizeof(CImVector48) == 6, "three 16-bit channels");

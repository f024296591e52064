// Pixel values: channel layout, conversions, the byte blend and its families, the fixed
// shares, composition from two renderings, the 16-bit pixel with its blend modes, combine
// modes on lines and the CMYK separation, and the 48-bit colour.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/imaging/Pixel.h"

namespace {

// Wraps the destination word in a pixel, applies the member operation with the source word as a
// second pixel, and returns the changed word, so table rows can stay plain words.
unsigned long Blended(unsigned long d, unsigned long s, void (*op)(CImVector&, const CImVector&)) {
  CImVector v(d);
  op(v, CImVector(s));
  return v.Word;
}

// ---- CImVector: layout, construction and channels ----

TEST(PixelLayout, WordIsARGBAndMemoryIsBGRA) {
  // Byte0 is the high byte (alpha) and Byte3 the low byte (blue): 0x80 is alpha, 0xFF red, 0x40
  // green and 0x20 blue.
  const CImVector v(0x80FF4020UL);
  EXPECT_EQ(0x80UL, v.Byte0());
  EXPECT_EQ(0xFFUL, v.Byte1());
  EXPECT_EQ(0x40UL, v.Byte2());
  EXPECT_EQ(0x20UL, v.Byte3());
  unsigned char bytes[4];
  // Copying the raw object shows the storage order apart from the accessors: the word's low byte,
  // blue, comes first and alpha last.
  std::memcpy(bytes, &v, 4);
  EXPECT_EQ(0x20, bytes[0]);  // blue
  EXPECT_EQ(0x40, bytes[1]);  // green
  EXPECT_EQ(0xFF, bytes[2]);  // red
  EXPECT_EQ(0x80, bytes[3]);  // alpha
}

TEST(PixelLayout, ConstructorsAndSetters) {
  EXPECT_EQ(0UL, CImVector().Word);
  EXPECT_EQ(0UL, CImVector(0).Word);
  EXPECT_EQ(0x11223344UL, CImVector(0x11, 0x22, 0x33, 0x44).Word);
  // The three-argument form takes red, green and blue, so 0x22, 0x33, 0x44 fill the low 24 bits
  // and leave alpha at zero.
  EXPECT_EQ(0x00223344UL, CImVector(0x22, 0x33, 0x44).Word);  // three channels: alpha 0
  const CImVector source(0xA1B2C3D4UL);
  // The pointer constructor takes the pointed-to pixel's word unchanged.
  EXPECT_EQ(source.Word, CImVector(&source).Word);
  // Default-constructed array elements start at zero, the same as CImVector().
  CImVector array[3];
  for (const CImVector& v : array) EXPECT_EQ(0UL, v.Word);

  CImVector v(0x80102030UL);
  // The one-word SetRGB replaces only the low 24 bits, so alpha 0x80 survives.
  v.SetRGB(0x00AABBCCUL);
  EXPECT_EQ(0x80AABBCCUL, v.Word);
  v.SetRGB(1, 2, 3);
  EXPECT_EQ(0x80010203UL, v.Word);
  // Unlike SetRGB(1, 2, 3) just above, Set(1, 2, 3) also clears alpha to zero.
  v.Set(1, 2, 3);
  EXPECT_EQ(0x00010203UL, v.Word);
  // SetA and SetG each replace one byte: 0x00010203 becomes 0xFE010203 and then 0xFE017703.
  v.SetA(0xFE);
  v.SetG(0x77);
  EXPECT_EQ(0xFE017703UL, v.Word);
  unsigned long a, r, g, b;
  v.Get(a, r, g, b);
  EXPECT_EQ(0xFEUL, a);
  EXPECT_EQ(0x01UL, r);
  EXPECT_EQ(0x77UL, g);
  EXPECT_EQ(0x03UL, b);
  // GetRGB returns the word with its alpha byte cleared.
  EXPECT_EQ(0x00017703UL, v.GetRGB());
  // The comparison operators give values that compare equal to the ints 1 and 0.
  EXPECT_EQ(1, CImVector(5UL) == CImVector(5UL));
  EXPECT_EQ(0, CImVector(5UL) != CImVector(5UL));
}

TEST(PixelLayout, ColorrefConversionDropsAlpha) {
  // From exchanges the red and blue bytes: 0x00332211 becomes 0x00112233.
  EXPECT_EQ(0x00112233UL, CImVector::From(0x00332211UL).Word);
  // To exchanges them back and drops alpha, so the 0xFF alpha does not appear in 0x00332211.
  EXPECT_EQ(0x00332211UL, CImVector(0xFF112233UL).To());
}

// The free channel functions read a pixel word as the pixel's own channels: over a sweep of
// words they agree with the bytes the pixel has in memory (B, G, R, A) and with its members, and
// alpha with MakeRGB of the three colour bytes rebuilds the word; MakeRGB keeps one byte of each
// argument.
TEST(PixelLayout, FreeChannelFunctionsAgreeWithThePixelInMemory) {
  // Each word comes from the last by a linear congruential step, so the sweep of 4096 words is the
  // same on every run.
  for (unsigned long word = 0x01234567UL, k = 0; k < 4096; ++k, word = word * 1664525UL + 1013904223UL) {
    const CImVector v(word);
    unsigned char bytes[4];
    std::memcpy(bytes, &v, 4);
    // Byte0 of a word matches the byte stored last in memory (alpha) and Byte3 the byte stored
    // first (blue).
    ASSERT_EQ(bytes[3], Byte0(word)) << std::hex << word;
    ASSERT_EQ(bytes[2], Byte1(word)) << std::hex << word;
    ASSERT_EQ(bytes[1], Byte2(word)) << std::hex << word;
    ASSERT_EQ(bytes[0], Byte3(word)) << std::hex << word;
    // The free GreenByte, the static G_ and the member G_ must all read the same byte.
    ASSERT_EQ(v.G_(), GreenByte(word)) << std::hex << word;
    ASSERT_EQ(v.G_(), CImVector::G_(word)) << std::hex << word;
    // Putting Byte0 back in the top byte and MakeRGB of the other three rebuilds the word exactly,
    // so no channel is lost or moved.
    ASSERT_EQ(word, (Byte0(word) << 24) | MakeRGB(Byte1(word), Byte2(word), Byte3(word))) << std::hex << word;
  }
  // Only the low byte of each argument is kept: 0x1AB gives 0xAB, 0xFFFFFFCD gives 0xCD and 0x3EF
  // gives 0xEF.
  EXPECT_EQ(0x00ABCDEFUL, MakeRGB(0x1AB, 0xFFFFFFCD, 0x3EF));
}

// ---- negation, gray, scaling ----

TEST(PixelArithmetic, Negation) {
  // Neg flips all 32 bits: 0x12345678 becomes 0xEDCBA987.
  EXPECT_EQ(0xEDCBA987UL, CImVector::Neg(0x12345678UL));
  // NegRGB flips only the three colour bytes and keeps alpha 0x12.
  EXPECT_EQ(0x12CBA987UL, CImVector::NegRGB(0x12345678UL));
  // The free functions mirror the static ones: PixInv_ matches Neg and PixInv matches NegRGB.
  EXPECT_EQ(0xEDCBA987UL, PixInv_(0x12345678UL));
  EXPECT_EQ(0x12CBA987UL, PixInv(0x12345678UL));
  const CImVector v(0x12345678UL);
  // Operator~ returns a NegRGB copy, keeping alpha, as the next check confirms.
  EXPECT_EQ(0x12CBA987UL, (~v).Word);
  EXPECT_EQ(0x12345678UL, v.Word);  // operator~ leaves the pixel alone
  // NegB flips only the blue byte: 0x78 becomes 0x87.
  EXPECT_EQ(0x12345687UL, CImVector::NegB(0x12345678UL));
}

TEST(PixelArithmetic, GrayAndDesaturate) {
  // The weights 77, 151 and 28 sum to 256, so white gives 255 * 256 >> 8 = 255 and no overflow
  // past a byte.
  EXPECT_EQ(255, CImVector::Gray(0x00FFFFFFUL));  // 77 + 151 + 28 = 256
  // Red alone: 255 * 77 >> 8 = 76, with the remainder dropped; the 0xFF alpha byte takes no part.
  EXPECT_EQ(76, CImVector::Gray(0xFFFF0000UL));
  // Green alone: 255 * 151 >> 8 = 150; blue on the next line gives 255 * 28 >> 8 = 27.
  EXPECT_EQ(150, CImVector::Gray(0x0000FF00UL));
  EXPECT_EQ(27, CImVector::Gray(0x000000FFUL));
  // Desaturate writes the gray value 150 (0x96) into all three colour bytes and keeps alpha 0x80.
  EXPECT_EQ(0x80969696UL, CImVector::Desaturate(0x8000FF00UL));
}

// One row of the member-blend table: the operation to run on a destination pixel with a source
// pixel, both operand words, and the word expected afterwards.
struct MemberCase {
  const char* name;
  void (*op)(CImVector&, const CImVector&);
  unsigned long d, s, expected;
};

class PixelMemberBlend : public ::testing::TestWithParam<MemberCase> {};

// A failure prints the row's name and both operands in hex, so a wrong row can be found without a
// debugger.
TEST_P(PixelMemberBlend, Result) {
  const MemberCase& c = GetParam();
  EXPECT_EQ(c.expected, Blended(c.d, c.s, c.op)) << c.name << std::hex << " d=" << c.d << " s=" << c.s;
}

// d = 0xFF204061 (R 32, G 64, B 97); s = 0x80FF0000 (alpha 128, R 255). The blue step
// (0 - 97) * 128 >> 8 = -48.5 floors to -49, so blue is 48 (0x30), not 49.
const MemberCase kMemberCases[] = {
    {"Scale256", [](CImVector& d, const CImVector&) { d.Scale(256); }, 0x80102030, 0, 0x00102030},
    {"ScaleRGB0", [](CImVector& d, const CImVector&) { d.ScaleRGB(0); }, 0x80102030, 0, 0x80000000},
    {"Scale128", [](CImVector& d, const CImVector&) { d.Scale(128); }, 0xFFFF8001, 0, 0x007F4000},
    {"Scale255_128", [](CImVector& d, const CImVector&) { d.Scale255(128); }, 0xFFFF8001, 0, 0x00804001},
    {"Scale255RGB", [](CImVector& d, const CImVector&) { d.Scale255RGB(128); }, 0xFFFF8001, 0, 0xFF804001},
    {"Multiply", [](CImVector& d, const CImVector& s) { d.Multiply(&s); }, 0xFF808080, 0x00FF4000, 0x00802000},
    {"MultiplyRGB", [](CImVector& d, const CImVector& s) { d.MultiplyRGB(&s); }, 0xFF808080, 0x00FF4000,
     0xFF802000},
    {"MultiplyWhite", [](CImVector& d, const CImVector& s) { d.MultiplyRGB(&s); }, 0x12FF0001, 0x00FFFFFF,
     0x12FF0001},
    // Blends by the source's alpha.
    {"BlendAlpha0", [](CImVector& d, const CImVector& s) { d.Blend(s); }, 0xFF204061, 0x00FF0000, 0xFF204061},
    {"BlendAlpha255", [](CImVector& d, const CImVector& s) { d.Blend(&s); }, 0x10204061, 0xFFFF0000, 0xFFFF0000},
    {"BlendAlpha128", [](CImVector& d, const CImVector& s) { d.Blend(s); }, 0xFF204061, 0x80FF0000, 0x008F2030},
    {"BlendRGBAlpha0", [](CImVector& d, const CImVector& s) { d.BlendRGB(s); }, 0x10204061, 0x00FF0000,
     0x10204061},
    {"BlendRGBAlpha255", [](CImVector& d, const CImVector& s) { d.BlendRGB(&s); }, 0x10204061, 0xFFFF0000,
     0x10FF0000},
    {"BlendRGBAlpha128", [](CImVector& d, const CImVector& s) { d.BlendRGB(s); }, 0xFF204061, 0x80FF0000,
     0xFF8F2030},
    // Blends by a weight: bl(0, 255, 128) = 127 and bl(255, 0, 128) = 127.
    {"BlendK128", [](CImVector& d, const CImVector& s) { d.Blend(128, s); }, 0xFF00FF00, 0x10FF00FF, 0x007F7F7F},
    {"BlendK0", [](CImVector& d, const CImVector& s) { d.Blend(0, &s); }, 0xFF00FF00, 0x10FF00FF, 0x0000FF00},
    {"BlendK256", [](CImVector& d, const CImVector& s) { d.Blend(256, s); }, 0xFF00FF00, 0x10FF00FF, 0x00FF00FF},
    {"BlendRGBK128", [](CImVector& d, const CImVector& s) { d.BlendRGB(128, s); }, 0xFF00FF00, 0x10FF00FF,
     0xFF7F7F7F},
    {"BlendARGBK128", [](CImVector& d, const CImVector& s) { d.BlendARGB(128, s); }, 0xFF00FF00, 0x10FF00FF,
     0x877F7F7F},
    {"BlendARGBK1", [](CImVector& d, const CImVector& s) { d.BlendARGB(1, &s); }, 0xFF00FF00, 0x10FF00FF,
     0xFE00FE00},
    // Weights 0..255 with shortcuts at both ends.
    {"Blend255K0", [](CImVector& d, const CImVector& s) { d.Blend255(0, s); }, 0xFF00FF00, 0x10FF00FF, 0xFF00FF00},
    {"Blend255K255", [](CImVector& d, const CImVector& s) { d.Blend255(255, s); }, 0xFF00FF00, 0x10FF00FF,
     0x10FF00FF},
    {"Blend255K100", [](CImVector& d, const CImVector& s) { d.Blend255(100, &s); }, 0xFF00FF00, 0x10FF00FF,
     0x00639B63},
    {"Blend255RGBK0", [](CImVector& d, const CImVector& s) { d.Blend255RGB(0, s); }, 0xFF00FF00, 0x10FF00FF,
     0xFF00FF00},
    {"Blend255RGBK255", [](CImVector& d, const CImVector& s) { d.Blend255RGB(255, s); }, 0xFF00FF00, 0x10FF00FF,
     0xFFFF00FF},
    {"Blend255RGBK100", [](CImVector& d, const CImVector& s) { d.Blend255RGB(100, &s); }, 0xFF00FF00, 0x10FF00FF,
     0xFF639B63},
    // Fixed shares: nothing carries from one byte into the next.
    {"Blend12Up", [](CImVector& d, const CImVector& s) { d.Blend12(s); }, 0x00000000, 0xFFFFFFFF, 0x1F1F1F1F},
    {"Blend25Up", [](CImVector& d, const CImVector& s) { d.Blend25(s); }, 0x00000000, 0xFFFFFFFF, 0x3F3F3F3F},
    {"Blend37Up", [](CImVector& d, const CImVector& s) { d.Blend37(s); }, 0x00000000, 0xFFFFFFFF, 0x5E5E5E5E},
    {"Blend50Up", [](CImVector& d, const CImVector& s) { d.Blend50(s); }, 0x00000000, 0xFFFFFFFF, 0x7F7F7F7F},
    {"Blend62Up", [](CImVector& d, const CImVector& s) { d.Blend62(s); }, 0x00000000, 0xFFFFFFFF, 0x9E9E9E9E},
    {"Blend75Up", [](CImVector& d, const CImVector& s) { d.Blend75(s); }, 0x00000000, 0xFFFFFFFF, 0xBEBEBEBE},
    {"Blend87Up", [](CImVector& d, const CImVector& s) { d.Blend87(&s); }, 0x00000000, 0xFFFFFFFF, 0xE0E0E0E0},
    {"Blend12Down", [](CImVector& d, const CImVector& s) { d.Blend12(&s); }, 0xFFFFFFFF, 0x00000000, 0xE0E0E0E0},
    {"Blend25Down", [](CImVector& d, const CImVector& s) { d.Blend25(&s); }, 0xFFFFFFFF, 0x00000000, 0xBEBEBEBE},
    {"Blend37Down", [](CImVector& d, const CImVector& s) { d.Blend37(&s); }, 0xFFFFFFFF, 0x00000000, 0x9E9E9E9E},
    {"Blend50Down", [](CImVector& d, const CImVector& s) { d.Blend50(&s); }, 0xFFFFFFFF, 0x00000000, 0x7F7F7F7F},
    {"Blend62Down", [](CImVector& d, const CImVector& s) { d.Blend62(&s); }, 0xFFFFFFFF, 0x00000000, 0x5E5E5E5E},
    {"Blend75Down", [](CImVector& d, const CImVector& s) { d.Blend75(&s); }, 0xFFFFFFFF, 0x00000000, 0x3F3F3F3F},
    {"Blend87Down", [](CImVector& d, const CImVector& s) { d.Blend87(s); }, 0xFFFFFFFF, 0x00000000, 0x1F1F1F1F},
    {"Blend50Mixed", [](CImVector& d, const CImVector& s) { d.Blend50(s); }, 0x01030507, 0x01030507, 0x00020406},
};

// The row's name becomes the test name, so each name in kMemberCases must be unique and usable as
// an identifier.
INSTANTIATE_TEST_SUITE_P(Table, PixelMemberBlend, ::testing::ValuesIn(kMemberCases),
                         [](const ::testing::TestParamInfo<MemberCase>& info) { return info.param.name; });

// Every expected value equals d + floor((s - d) * w / 256): for w = 1, s = 100, d = 200 the step
// is -100 / 256, which floors to -1 and gives 199.
TEST(PixelArithmetic, ByteBlendFloors) {
  struct {
    unsigned long w, s, d;
    int expected;
  } const cases[] = {
      {128, 255, 0, 127}, {128, 0, 255, 127}, {0, 20, 10, 10},   {256, 20, 10, 20},
      {1, 100, 200, 199}, {255, 200, 100, 199}, {128, 0, 97, 48}, {256, 0, 255, 0},
  };
  // At w = 0 the result is d and at w = 256 it is s, as the third and fourth rows show.
  for (const auto& c : cases) EXPECT_EQ(c.expected, CImVector::BlendC(c.w, c.s, c.d)) << c.w << " " << c.s << " " << c.d;
  // ScaleC divides by 256, so 255 * 128 gives 127; ScaleC255 divides by 255 and gives exactly 128.
  EXPECT_EQ(127, CImVector::ScaleC(255, 128));
  EXPECT_EQ(128, CImVector::ScaleC255(255, 128));
}

TEST(PixelArithmetic, AlphaFade) {
  const CImVector background(0x80FFFFFFUL), opaqueBlack(0xFF000000UL);
  CImVector v;
  // Weight 256 plus alpha 255 leaves the colour at full strength, so the result equals the opaque
  // colour exactly.
  v.AlphaFade(256, background, CImVector(0xFF102030UL));  // opaque colour at full weight
  EXPECT_EQ(0xFF102030UL, v.Word);
  v.AlphaFade(100, background, CImVector(0x9B102030UL));  // 155 + 100 < 256
  EXPECT_EQ(background.Word, v.Word);
  // Here alpha 155 plus 101 is exactly 256, so the resulting alpha is 0 and the background's
  // colour bytes show through.
  v.AlphaFade(101, background, CImVector(0x9B102030UL));  // a = 0: the background's colour
  EXPECT_EQ(0x00FFFFFFUL, v.Word);
  // a = 199; faded colour (100, 50, 25) over black by 199: (77, 38, 19).
  v.AlphaFade(200, opaqueBlack, CImVector(0xFF804020UL));
  // In hex, 199 is 0xC7 and 77, 38 and 19 are 0x4D, 0x26 and 0x13; the colour bytes 128, 64 and 32
  // times 200 >> 8 give the 100, 50 and 25 of the comment above.
  EXPECT_EQ(0xC74D2613UL, v.Word);
  // The background may be the pixel itself.
  v = 0xFF000000UL;
  // The result matches the separate-background case, so passing the pixel as its own background
  // gives the same answer.
  v.AlphaFade(200, v, CImVector(0xFF804020UL));
  EXPECT_EQ(0xC74D2613UL, v.Word);
}

TEST(PixelComposition, FromRenderingsOverBlackAndWhite) {
  struct {
    unsigned long overBlack, overWhite, expected;
  } const cases[] = {
      {0x00336699, 0x00336699, 0xFF336699},  // identical renderings: opaque
      {0x00000000, 0x00FFFFFF, 0x007F7F7F},  // fully transparent
      {0x00102030, 0x0040502D, 0xFF13272E},  // blue difference -3: alpha 255 whatever red and green do
      {0x00643219, 0x00E3B198, 0x80C76331},  // (200, 100, 50) at half opacity
  };
  // Each row goes through both the by-value and the by-pointer overload, and both must give the
  // same word.
  for (const auto& c : cases) {
    // The preset word is not all zero, so a channel that Compose failed to write would show in the
    // result.
    CImVector v(0x12345678UL);
    v.Compose(CImVector(c.overBlack), CImVector(c.overWhite));
    EXPECT_EQ(c.expected, v.Word) << std::hex << c.overBlack << " " << c.overWhite;
    const CImVector black(c.overBlack), white(c.overWhite);
    v.Compose(&black, &white);
    EXPECT_EQ(c.expected, v.Word);
  }
}

// ---- CImVector64 ----

TEST(Pixel64, WidenAndNarrowEveryByte) {
  // Widening multiplies each byte by 257, putting it in both halves of the 16-bit channel, so 0xFF
  // becomes 0xFFFF.
  for (unsigned long c = 0; c < 256; ++c) {
    const CImVector byte(static_cast<unsigned char>(c), static_cast<unsigned char>(255 - c),
                         static_cast<unsigned char>(c), static_cast<unsigned char>(c ^ 0x5A));
    const CImVector64 wide(byte);
    EXPECT_EQ(c * 257, wide.A_());
    EXPECT_EQ((255 - c) * 257, wide.R_());
    EXPECT_EQ(c * 257, wide.G_());
    EXPECT_EQ((c ^ 0x5A) * 257, wide.B_());
    // Narrowing takes the high byte, which undoes the widening exactly for all 256 values.
    EXPECT_EQ(byte.Word, static_cast<CImVector>(wide).Word) << c;
  }
}

TEST(Pixel64, LayoutAndNarrowingTakesTheHighByte) {
  const CImVector64 wide(CImVector(0x80FF0000UL));
  // AR holds alpha in its high 16 bits and red in its low 16: alpha 0x80 widens to 0x8080 and red
  // 0xFF to 0xFFFF.
  EXPECT_EQ(0x8080FFFFUL, wide.AR);
  EXPECT_EQ(0UL, wide.GB);
  EXPECT_EQ(0x80FF0000UL, static_cast<CImVector>(wide).Word);

  // 0x180FF keeps only its low 16 bits, so alpha becomes 0x80FF.
  const CImVector64 v(0x180FF, 0x00FF, 0x1234, 0xFFFF);  // each channel kept to 16 bits
  EXPECT_EQ(0x80FF00FFUL, v.AR);
  EXPECT_EQ(0x1234FFFFUL, v.GB);
  // Each channel narrows to its high byte without rounding: 0x80FF gives 0x80, 0x00FF gives 0x00,
  // 0x1234 gives 0x12 and 0xFFFF gives 0xFF.
  EXPECT_EQ(0x800012FFUL, static_cast<CImVector>(v).Word);  // 0x80FF -> 0x80: no rounding

  // The one-word constructor stores the same word in both halves, AR and GB.
  const CImVector64 both(0x12345678UL);
  EXPECT_EQ(0x12345678UL, both.AR);
  EXPECT_EQ(0x12345678UL, both.GB);
}

TEST(Pixel64, SettersAndNegation) {
  // The four arguments are alpha, red, green and blue; SetRGB then replaces the last three and
  // leaves alpha at 1.
  CImVector64 v(1, 2, 3, 4);
  v.SetRGB(10, 20, 30);
  EXPECT_EQ(0x0001000AUL, v.AR);
  EXPECT_EQ(0x0014001EUL, v.GB);
  // NegRGB turns each colour x into 65535 - x: 10 becomes 65525, 20 becomes 65515 and 30 becomes
  // 65505.
  v.NegRGB();
  EXPECT_EQ(1UL, v.A_());
  EXPECT_EQ(65525UL, v.R_());
  EXPECT_EQ(65515UL, v.G_());
  EXPECT_EQ(65505UL, v.B_());
  // NegA flips only alpha: 65535 - 1 = 65534.
  v.NegA();
  EXPECT_EQ(65534UL, v.A_());
  // Neg flips all four channels, which undoes both steps above and brings AR back to alpha 1 and
  // red 10.
  v.Neg();
  EXPECT_EQ(0x0001000AUL, v.AR);
  // Black sets alpha to 0xFFFF and all three colours to zero; Zero clears alpha as well.
  v.Black();
  EXPECT_EQ(0xFFFF0000UL, v.AR);
  EXPECT_EQ(0UL, v.GB);
  v.Zero();
  EXPECT_EQ(0UL, v.AR);
  // Sixteen slots cover modes 0 to 15, the same range as the PerPixel table below.
  EXPECT_EQ(16UL, CImVector64::NumGlueFns());
}

struct CmykCase {
  unsigned long r, g, b;
  unsigned long c, m, y, k;  // each ink inverted
};

TEST(Pixel64, CmykCorners) {
  const CmykCase cases[] = {
      {65535, 65535, 65535, 65533, 65533, 65533, 65535},  // white
      {0, 0, 0, 22782, 30718, 31998, 2},                  // black
      {65535, 0, 0, 65533, 4607, 0, 65535},               // red
  };
  for (const CmykCase& c : cases) {
    // The inks come back in the channel slots: cyan in alpha, magenta in red, yellow in green and
    // black in blue.
    CImVector64 v(0x1234, c.r, c.g, c.b);  // alpha is not read
    v.CvtToCMYK();
    EXPECT_EQ(c.c, v.A_()) << c.r << " " << c.g << " " << c.b;
    EXPECT_EQ(c.m, v.R_());
    EXPECT_EQ(c.y, v.G_());
    EXPECT_EQ(c.k, v.B_());
  }
}

struct Channels {
  unsigned long a, r, g, b;
};

// Builds a wide pixel from one table row, channels given in alpha, red, green, blue order.
CImVector64 Make(const Channels& c) { return CImVector64(c.a, c.r, c.g, c.b); }

struct ModeCase {
  unsigned long mode;
  Channels s, d, expected;
};

// Hand-computed results of the combine modes. The mode number is the one GlueFn takes.
const ModeCase kModeCases[] = {
    {2, {4096, 65535, 1, 0}, {12289, 1, 2, 65535}, {8192, 32768, 1, 32767}},
    {3, {65535, 65535, 65535, 65535}, {4660, 100, 65535, 0}, {4660, 65535, 65535, 65535}},  // opaque white
    {3, {0, 65535, 65535, 65535}, {4660, 100, 200, 300}, {4660, 100, 200, 300}},            // transparent
    {3, {32768, 40000, 0, 65535}, {65535, 30000, 65535, 0}, {65535, 50000, 65535, 32767}},
    {4, {32768, 40000, 65535, 0}, {7, 30000, 10000, 500}, {7, 10000, 0, 500}},
    {4, {65535, 1000, 20000, 0}, {9, 30000, 10000, 500}, {9, 29000, 0, 500}},
    {5, {65535, 32768, 65535, 0}, {256, 65535, 1000, 65535}, {256, 32767, 999, 0}},
    {5, {0, 0, 12345, 65535}, {512, 65535, 40000, 1000}, {512, 65533, 39998, 999}},
    {5, {32768, 0, 32768, 65535}, {5, 65535, 65535, 20000}, {5, 32765, 49150, 19999}},
    {6, {65535, 0, 0, 0}, {65535, 0, 0, 0}, {65535, 1, 1, 1}},  // black on black: 1, by the formula
    {6, {32768, 65535, 32768, 0}, {3, 0, 32768, 65535}, {3, 32768, 40961, 65535}},
    {7, {0, 65535, 65535, 65535}, {9, 10, 20, 30}, {9, 10, 20, 30}},  // transparent source
    {7, {65535, 100, 5000, 65535}, {9, 4000, 4000, 4000}, {9, 4000, 5000, 65535}},
    {7, {60000, 10000, 5000, 65535}, {1, 4000, 4000, 4000}, {1, 4465, 4000, 60000}},
    {8, {0, 0, 0, 0}, {9, 10, 20, 30}, {9, 10, 20, 30}},
    {8, {65535, 100, 5000, 65535}, {9, 4000, 4000, 4000}, {9, 100, 4000, 4000}},
    {8, {60000, 1000, 50000, 0}, {1, 10000, 10000, 10000}, {1, 6535, 10000, 5535}},
    {9, {65535, 16384, 16384, 16384}, {65535, 49152, 49152, 49152}, {65535, 40961, 40961, 40961}},
    {9, {32768, 16384, 16384, 16384}, {65535, 49152, 20000, 49152}, {65535, 45056, 15000, 45056}},
    {10, {65535, 16384, 16384, 16384}, {65535, 49152, 49152, 49152}, {65535, 24576, 24576, 24576}},
    {10, {32768, 16384, 40000, 16384}, {65535, 49152, 20000, 49152}, {65535, 36864, 25026, 36864}},
    {11, {65535, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 2000, 10000, 65535}},
    {11, {32768, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 2500, 30000, 65535}},
    {12, {65535, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 63535, 55535, 0}},
    {12, {32768, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 33267, 52767, 32767}},
    {13, {65535, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 61535, 44465, 0}},
    {13, {32768, 1000, 60000, 0}, {5, 3000, 50000, 65535}, {5, 32267, 47232, 32767}},
    {14, {0, 1, 2, 3}, {0, 4, 5, 6}, {0, 4, 5, 6}},                  // transparent over transparent
    {14, {32768, 1, 2, 3}, {0, 4, 5, 6}, {32768, 1, 2, 3}},          // over a transparent destination
    {14, {32768, 65535, 0, 32768}, {32768, 0, 65535, 32768}, {49151, 43689, 21845, 32768}},
    {14, {65535, 1, 2, 3}, {40000, 4, 5, 6}, {65535, 1, 2, 3}},      // opaque source
    {14, {16384, 65535, 0, 1000}, {65535, 0, 65535, 1000}, {65535, 16383, 49151, 1000}},
    {15, {65535, 1, 2, 3}, {40000, 4, 5, 6}, {40000, 1, 2, 3}},
    {15, {0, 1, 2, 3}, {40000, 4, 5, 6}, {40000, 4, 5, 6}},
    {15, {16384, 65535, 0, 1000}, {7, 0, 65535, 1000}, {7, 16383, 49151, 1000}},
};

// The per-pixel form of each numbered mode.
typedef void (*PixelProc)(const CImVector64*, const CImVector64*, CImVector64*);
// Only modes 2 to 15 have a per-pixel function: slots 0 and 1 hold null, and the table rows use
// only modes 2 to 15.
PixelProc PerPixel(unsigned long mode) {
  static const PixelProc kProcs[16] = {nullptr,
                                       nullptr,
                                       CImVector64::Blend,
                                       CImVector64::Add,
                                       CImVector64::Subtract,
                                       CImVector64::Multiply,
                                       CImVector64::Screen,
                                       CImVector64::Lighten,
                                       CImVector64::Darken,
                                       CImVector64::Procedural,
                                       CImVector64::Reverse,
                                       CImVector64::Difference,
                                       CImVector64::Similarity,
                                       CImVector64::Difference2,
                                       CImVector64::Overlay,
                                       CImVector64::BlendInto};
  return kProcs[mode];
}

// Each channel is checked on its own and tagged with the mode, so a failure names both the channel
// and the mode.
void ExpectChannels(const Channels& expected, const CImVector64& v, unsigned long mode) {
  EXPECT_EQ(expected.a, v.A_()) << "mode " << mode;
  EXPECT_EQ(expected.r, v.R_()) << "mode " << mode;
  EXPECT_EQ(expected.g, v.G_()) << "mode " << mode;
  EXPECT_EQ(expected.b, v.B_()) << "mode " << mode;
}

class Pixel64Mode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(Pixel64Mode, PixelAndLineFormsAgree) {
  const ModeCase& c = GetParam();
  const CImVector64 s = Make(c.s), d = Make(c.d);
  // The output is preset to a nonzero word, so a channel the mode leaves unwritten cannot match an
  // expected value.
  CImVector64 o(0xDEADBEEFUL);
  PerPixel(c.mode)(&s, &d, &o);
  ExpectChannels(c.expected, o, c.mode);

  CImVector64 line(0xDEADBEEFUL);
  // A line of one pixel must give exactly what the per-pixel form gives.
  CImVector64::GlueFn(c.mode)(&s, &d, &line, 1);
  ExpectChannels(c.expected, line, c.mode);
}

TEST_P(Pixel64Mode, ResultMayOverwriteEitherOperand) {
  const ModeCase& c = GetParam();
  const CImVector64::GlueProc glue = CImVector64::GlueFn(c.mode);
  // A line long enough for the vector loops, every pixel the same case.
  const unsigned long n = 37;
  std::vector<CImVector64> s(n, Make(c.s)), d(n, Make(c.d));
  // Here the output line is the destination line itself.
  glue(s.data(), d.data(), d.data(), n);
  for (unsigned long i = 0; i < n; ++i) ExpectChannels(c.expected, d[i], c.mode);

  std::vector<CImVector64> s2(n, Make(c.s)), d2(n, Make(c.d));
  // Here the output line is the source line itself, so each source pixel is overwritten with its
  // own result.
  glue(s2.data(), d2.data(), s2.data(), n);
  for (unsigned long i = 0; i < n; ++i) ExpectChannels(c.expected, s2[i], c.mode);

  CImVector64 single = Make(c.s);
  const CImVector64 dst = Make(c.d);
  // The per-pixel form is also run with its output on its own source pixel.
  PerPixel(c.mode)(&single, &dst, &single);
  ExpectChannels(c.expected, single, c.mode);
}

// Without a name generator the rows are told apart only by their index in kModeCases.
INSTANTIATE_TEST_SUITE_P(Table, Pixel64Mode, ::testing::ValuesIn(kModeCases));

TEST(Pixel64Glue, NumbersAndNone) {
  // GlueFn returns null for mode 0 and for every mode from 16 up, the largest unsigned long
  // included.
  EXPECT_EQ(nullptr, CImVector64::GlueFn(0));
  EXPECT_EQ(nullptr, CImVector64::GlueFn(16));
  EXPECT_EQ(nullptr, CImVector64::GlueFn(0xFFFFFFFFUL));
  for (unsigned long mode = 1; mode < 16; ++mode) EXPECT_NE(nullptr, CImVector64::GlueFn(mode)) << mode;
  // The casts are needed to compare the table's entries with the named functions as GlueProc
  // values.
  EXPECT_EQ(static_cast<CImVector64::GlueProc>(CImVector64::None), CImVector64::GlueFn(1));
  EXPECT_EQ(static_cast<CImVector64::GlueProc>(CImVector64::Overlay), CImVector64::GlueFn(14));

  std::vector<CImVector64> out(5, CImVector64(0x12345678UL));
  // The null inputs show that None reads neither line; it writes opaque black (alpha 0xFFFF,
  // colours zero) to each of the count pixels.
  CImVector64::GlueFn(1)(nullptr, nullptr, out.data(), 4);  // None reads no input
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(0xFFFF0000UL, out[i].AR);
    EXPECT_EQ(0UL, out[i].GB);
  }
  // The count was 4, so the fifth pixel keeps its preset word.
  EXPECT_EQ(0x12345678UL, out[4].AR);  // count respected

  CImVector64 untouched(0x12345678UL);
  // A count of zero writes nothing in any mode, even with all three pointers naming the same
  // pixel.
  for (unsigned long mode = 1; mode < 16; ++mode) CImVector64::GlueFn(mode)(&untouched, &untouched, &untouched, 0);
  EXPECT_EQ(0x12345678UL, untouched.AR);
}

// ---- CImVector48 ----

TEST(Pixel48, ChannelsKeepTheLow16Bits) {
  // 70000 - 65536 = 4464; the one-value constructor puts that into all three channels.
  const CImVector48 v(70000UL);
  EXPECT_EQ(4464UL, v.R_());
  EXPECT_EQ(4464UL, v.G_());
  EXPECT_EQ(4464UL, v.B_());
  // 65536 + 2 keeps only its low 16 bits, 2.
  CImVector48 w(1, 65536 + 2, 3);
  unsigned long r, g, b;
  w.Get(r, g, b);
  EXPECT_EQ(1UL, r);
  EXPECT_EQ(2UL, g);
  EXPECT_EQ(3UL, b);
  // Neg turns each channel x into 65535 - x: 1, 2 and 3 become 65534, 65533 and 65532.
  w.Neg();
  EXPECT_EQ(65534UL, w.R_());
  EXPECT_EQ(65533UL, w.G_());
  EXPECT_EQ(65532UL, w.B_());
  // NegG flips green alone: 65535 - 65533 = 2.
  w.NegG();
  EXPECT_EQ(2UL, w.G_());
  // This pixel has no alpha, so Black clears all three colours to zero, as does the default
  // constructor.
  w.Black();
  EXPECT_EQ(0UL, w.R_() + w.G_() + w.B_());
  EXPECT_EQ(0UL, CImVector48().R_());
}

}  // namespace

// The blend-mode family, the channel masks and the pixel helpers on 32-bit pixel words.
#include <gtest/gtest.h>

#include "core/imaging/BlendModes.h"

namespace {

// Signature shared by every blend form: s is the source word and d the destination word, each with
// alpha in the top byte, and the result is the blended word.
typedef unsigned long (*ModeFn)(unsigned long s, unsigned long d);

// One row of the family table: a mode's three forms applied to one s and d pair. In every row all
// three expected words keep d's alpha byte, so only the colour channels are blended.
struct FamilyCase {
  const char* name;
  // The FS form ignores the source alpha: at alpha 0 it still applies the mode fully, so Blend
  // gives s's colour 0x12FF00FF and Multiply gives 0x12330077. The underscore form need not return
  // d at alpha 0 either; Multiply_ gives 0x12335577.
  ModeFn fullStrength, underscore, plain;
  unsigned long s, d;
  // The three results for s over d, checked against fullStrength, underscore and plain in that
  // order.
  unsigned long expectedFS, expectedUnderscore, expectedPlain;
};

// IVBlend_ takes the packing mask; the table uses the per-channel one.
unsigned long BlendUnderscore(unsigned long s, unsigned long d) { return IVBlend_(s, d, 0x00FF00FF); }

// Three pairs per mode: source alpha 128, source alpha 255 (plain form = FS, except where the
// plain form has no shortcut at 255) and source alpha 0 (plain form = d).
const FamilyCase kFamilyCases[] = {
    {"Blend", IVBlendFS, BlendUnderscore, IVBlend, 0x80C8641E, 0x40327DF0, 0x40C8641E, 0x407D7087, 0x407D7087},
    {"Blend", IVBlendFS, BlendUnderscore, IVBlend, 0xFF10E080, 0x9C80407F, 0x9C10E080, 0x9C10DF7F, 0x9C10E080},
    {"Blend", IVBlendFS, BlendUnderscore, IVBlend, 0x00FF00FF, 0x12345678, 0x12FF00FF, 0x12345678, 0x12345678},
    {"Multiply", IVMultiplyFS, IVMultiply_, IVMultiply, 0x80C8641E, 0x40327DF0, 0x4027301C, 0x402C5686, 0x402C5686},
    {"Multiply", IVMultiplyFS, IVMultiply_, IVMultiply, 0xFF10E080, 0x9C80407F, 0x9C08383F, 0x9C08383F, 0x9C08383F},
    {"Multiply", IVMultiplyFS, IVMultiply_, IVMultiply, 0x00FF00FF, 0x12345678, 0x12330077, 0x12335577, 0x12345678},
    {"Screen", IVScreenFS, IVScreen_, IVScreen, 0x80C8641E, 0x40327DF0, 0x40D3B1F2, 0x408397F1, 0x408397F1},
    {"Screen", IVScreenFS, IVScreen_, IVScreen, 0xFF10E080, 0x9C80407F, 0x9C89E8C0, 0x9C88E8BF, 0x9C89E8C0},
    {"Screen", IVScreenFS, IVScreen_, IVScreen, 0x00FF00FF, 0x12345678, 0x12FF57FF, 0x12355779, 0x12345678},
    {"Add", IVAddFS, IVAdd_, IVAdd, 0x80C8641E, 0x40327DF0, 0x40FAE1FF, 0x4096AFFF, 0x4096AFFF},
    {"Add", IVAddFS, IVAdd_, IVAdd, 0xFF10E080, 0x9C80407F, 0x9C90FFFF, 0x9C8FFFFE, 0x9C90FFFF},
    {"Add", IVAddFS, IVAdd_, IVAdd, 0x00FF00FF, 0x12345678, 0x12FF56FF, 0x12345678, 0x12345678},
    {"Sub", IVSubFS, IVSub_, IVSub, 0x80C8641E, 0x40327DF0, 0x400019D2, 0x40004BE1, 0x40004BE1},
    {"Sub", IVSubFS, IVSub_, IVSub, 0xFF10E080, 0x9C80407F, 0x9C700000, 0x9C710000, 0x9C700000},
    {"Sub", IVSubFS, IVSub_, IVSub, 0x00FF00FF, 0x12345678, 0x12005600, 0x12345678, 0x12345678},
    {"AddNorm", IVAddNormFS, IVAddNorm_, IVAddNorm, 0x80C8641E, 0x40327DF0, 0x407B628F, 0x40566FBF, 0x40566FBF},
    {"AddNorm", IVAddNormFS, IVAddNorm_, IVAddNorm, 0xFF10E080, 0x9C80407F, 0x9C11A180, 0x9C10A07F, 0x9C11A180},
    {"AddNorm", IVAddNormFS, IVAddNorm_, IVAddNorm, 0x00FF00FF, 0x12345678, 0x12B400F8, 0x12345678, 0x12345678},
    {"SubNorm", IVSubNormFS, IVSubNorm_, IVSubNorm, 0x80C8641E, 0x40327DF0, 0x400098FF, 0x400E8BFF, 0x400E8BFF},
    {"SubNorm", IVSubNormFS, IVSubNorm_, IVSubNorm, 0xFF10E080, 0x9C80407F, 0x9CEF007E, 0x9CF0007F, 0x9CEF007E},
    {"SubNorm", IVSubNormFS, IVSubNorm_, IVSubNorm, 0x00FF00FF, 0x12345678, 0x1200D500, 0x12345678, 0x12345678},
    {"Lighten", IVLightenFS, IVLighten_, IVLighten, 0x80C8641E, 0x40327DF0, 0x40C87DF0, 0x40497DF0, 0x40497DF0},
    {"Lighten", IVLightenFS, IVLighten_, IVLighten, 0xFF10E080, 0x9C80407F, 0x9C80E080, 0x9C80E080, 0x9C80E080},
    {"Lighten", IVLightenFS, IVLighten_, IVLighten, 0x00FF00FF, 0x12345678, 0x12FF56FF, 0x12345678, 0x12345678},
    {"Darken", IVDarkenFS, IVDarken_, IVDarken, 0x80C8641E, 0x40327DF0, 0x4032641E, 0x40327D9D, 0x40327D9D},
    {"Darken", IVDarkenFS, IVDarken_, IVDarken, 0xFF10E080, 0x9C80407F, 0x9C10407F, 0x9C10407F, 0x9C10407F},
    {"Darken", IVDarkenFS, IVDarken_, IVDarken, 0x00FF00FF, 0x12345678, 0x12340078, 0x12345678, 0x12345678},
    {"Procedural", IVProceduralFS, IVProcedural_, IVProcedural, 0x80C8641E, 0x40327DF0, 0x404E61E3, 0x40406FE9,
     0x40406FE9},
    {"Procedural", IVProceduralFS, IVProcedural_, IVProcedural, 0xFF10E080, 0x9C80407F, 0x9C0F707F, 0x9C0F6F7F,
     0x9C0F707F},
    {"Procedural", IVProceduralFS, IVProcedural_, IVProcedural, 0x00FF00FF, 0x12345678, 0x126700EF, 0x12345678,
     0x12345678},
    {"Reverse", IVReverseFS, IVReverse_, IVReverse, 0x80C8641E, 0x40327DF0, 0x40A56138, 0x406B6F94, 0x406B6F94},
    {"Reverse", IVReverseFS, IVReverse_, IVReverse, 0xFF10E080, 0x9C80407F, 0x9C10CF7E, 0x9C10CE7E, 0x9C10CF7E},
    {"Reverse", IVReverseFS, IVReverse_, IVReverse, 0x00FF00FF, 0x12345678, 0x12FE00FE, 0x12345678, 0x12345678},
    {"Difference", IVDifferenceFS, IVDifference_, IVDifference, 0x80C8641E, 0x40327DF0, 0x409619D2, 0x40644BE1,
     0x40644BE1},
    {"Difference", IVDifferenceFS, IVDifference_, IVDifference, 0xFF10E080, 0x9C80407F, 0x9C70A001, 0x9C709F01,
     0x9C70A001},
    {"Difference", IVDifferenceFS, IVDifference_, IVDifference, 0x00FF00FF, 0x12345678, 0x12CB5687, 0x12345678,
     0x12345678},
    {"Difference2", IVDifference2FS, IVDifference2_, IVDifference2, 0x80C8641E, 0x40327DF0, 0x40051E0F, 0x401B4D7F,
     0x401B4D7F},
    {"Difference2", IVDifference2FS, IVDifference2_, IVDifference2, 0xFF10E080, 0x9C80407F, 0x9C6F2100, 0x9C6F2100,
     0x9C6F2100},
    {"Difference2", IVDifference2FS, IVDifference2_, IVDifference2, 0x00FF00FF, 0x12345678, 0x1234A978, 0x12345678,
     0x12345678},
    {"Extrapolate", IVExtrapolateFS, IVExtrapolate_, IVExtrapolate, 0x80C8641E, 0x40327DF0, 0x400096FF, 0x400089FF,
     0x400089FF},
    {"Extrapolate", IVExtrapolateFS, IVExtrapolate_, IVExtrapolate, 0xFF10E080, 0x9C80407F, 0x9CF0007E, 0x9CEF007E,
     0x9CEF007E},
    {"Extrapolate", IVExtrapolateFS, IVExtrapolate_, IVExtrapolate, 0x00FF00FF, 0x12345678, 0x1200AC00, 0x12345678,
     0x12345678},
    {"Similarity", IVSimilarityFS, IVSimilarity_, IVSimilarity, 0x80C8641E, 0x40327DF0, 0x4069E62D, 0x404DB18E,
     0x404DB18E},
    {"Similarity", IVSimilarityFS, IVSimilarity_, IVSimilarity, 0xFF10E080, 0x9C80407F, 0x9C8F5FFE, 0x9C8E5EFD,
     0x9C8F5FFE},
    {"Similarity", IVSimilarityFS, IVSimilarity_, IVSimilarity, 0x00FF00FF, 0x12345678, 0x1234A978, 0x12345678,
     0x12345678},
    {"ColorOnly", IVColorOnlyFS, IVColorOnly_, IVColorOnly, 0x80C8641E, 0x40327DF0, 0x40E37F39, 0x408B7E93,
     0x408B7E93},
    {"ColorOnly", IVColorOnlyFS, IVColorOnly_, IVColorOnly, 0xFF10E080, 0x9C80407F, 0x9C00AB4B, 0x9C00AB4B,
     0x9C00AB4B},
    {"ColorOnly", IVColorOnlyFS, IVColorOnly_, IVColorOnly, 0x00FF00FF, 0x12345678, 0x12D500D5, 0x12345578,
     0x12345678},
    {"Luminosity", IVLuminosityFS, IVLuminosity_, IVLuminosity, 0x80C8641E, 0x40327DF0, 0x401661D4, 0x40246FE2,
     0x40246FE2},
    {"Luminosity", IVLuminosityFS, IVLuminosity_, IVLuminosity, 0xFF10E080, 0x9C80407F, 0x9CB474B3, 0x9CB474B3,
     0x9CB474B3},
    {"Luminosity", IVLuminosityFS, IVLuminosity_, IVLuminosity, 0x00FF00FF, 0x12345678, 0x125D7FA1, 0x12345678,
     0x12345678},
};

// Runs ThreeForms once per row of kFamilyCases: seventeen modes with three rows each, 51
// instances.
class BlendFamily : public ::testing::TestWithParam<FamilyCase> {};

// The message names the mode and form and prints s in hex, so a failing row can be found in the
// table. std::hex only changes the message, not the compared values.
TEST_P(BlendFamily, ThreeForms) {
  const FamilyCase& c = GetParam();
  EXPECT_EQ(c.expectedFS, c.fullStrength(c.s, c.d)) << c.name << " FS" << std::hex << " s=" << c.s;
  EXPECT_EQ(c.expectedUnderscore, c.underscore(c.s, c.d)) << c.name << "_" << std::hex << " s=" << c.s;
  EXPECT_EQ(c.expectedPlain, c.plain(c.s, c.d)) << c.name << std::hex << " s=" << c.s;
}

// ValuesIn copies each row out of the array, so the table has to stay a plain aggregate that can
// be copied.
INSTANTIATE_TEST_SUITE_P(Table, BlendFamily, ::testing::ValuesIn(kFamilyCases));

// The plain form is d at alpha 0, the underscore form from 1 to 254 and, for the modes with
// shortcuts, the FS form at 255: checked over every alpha and a spread of colours.
TEST(BlendFamilyShortcuts, PlainFormFollowsTheAlpha) {
  // One mode's three forms for the sweep below.
  struct Mode {
    const char* name;
    ModeFn fs, underscore, plain;
    // False for Lighten, Darken, Extrapolate, ColorOnly and Luminosity. At alpha 255 their plain
    // form still equals the underscore form, so the FS result is not expected there.
    bool fullStrengthAt255;
  } const modes[] = {
      {"Blend", IVBlendFS, BlendUnderscore, IVBlend, true},
      {"Multiply", IVMultiplyFS, IVMultiply_, IVMultiply, true},
      {"Screen", IVScreenFS, IVScreen_, IVScreen, true},
      {"Add", IVAddFS, IVAdd_, IVAdd, true},
      {"Sub", IVSubFS, IVSub_, IVSub, true},
      {"AddNorm", IVAddNormFS, IVAddNorm_, IVAddNorm, true},
      {"SubNorm", IVSubNormFS, IVSubNorm_, IVSubNorm, true},
      {"Lighten", IVLightenFS, IVLighten_, IVLighten, false},
      {"Darken", IVDarkenFS, IVDarken_, IVDarken, false},
      {"Procedural", IVProceduralFS, IVProcedural_, IVProcedural, true},
      {"Reverse", IVReverseFS, IVReverse_, IVReverse, true},
      {"Difference", IVDifferenceFS, IVDifference_, IVDifference, true},
      {"Difference2", IVDifference2FS, IVDifference2_, IVDifference2, true},
      {"Extrapolate", IVExtrapolateFS, IVExtrapolate_, IVExtrapolate, false},
      {"Similarity", IVSimilarityFS, IVSimilarity_, IVSimilarity, true},
      {"ColorOnly", IVColorOnlyFS, IVColorOnly_, IVColorOnly, false},
      {"Luminosity", IVLuminosityFS, IVLuminosity_, IVLuminosity, false},
  };
  // Black, white, two grays one step either side of 0x80, a near-saturated mix, and the two
  // colours from the family table. Every s and d pair of these makes 36 checks per alpha, 9216 per
  // mode.
  const unsigned long colours[] = {0x000000, 0xFFFFFF, 0x7F8081, 0x01FE40, 0xC8641E, 0x327DF0};
  for (const Mode& m : modes) {
    // Counts mismatches for this mode only; it resets for each mode.
    int failures = 0;
    // Stops moving on to further alphas once five mismatches are counted. The colour loops still
    // finish the alpha being checked, so one broken alpha can report up to 36 failures.
    for (unsigned long a = 0; a < 256 && failures < 5; ++a) {
      for (unsigned long sc : colours) {
        for (unsigned long dc : colours) {
          // The destination alpha is fixed at 0x5A, so any alpha in a result that is not 0x5A
          // comes from the source or from the arithmetic.
          const unsigned long s = (a << 24) | sc, d = 0x5A000000 | dc;
          // Alphas 1 to 254 expect exactly the underscore result; the two lines below override
          // alpha 0 and, for modes with the shortcut, alpha 255.
          unsigned long expected = m.underscore(s, d);
          if (a == 0) expected = d;
          if (a == 255 && m.fullStrengthAt255) expected = m.fs(s, d);
          // Only feeds the cap above; the EXPECT_EQ below reports the actual difference.
          if (m.plain(s, d) != expected) ++failures;
          EXPECT_EQ(expected, m.plain(s, d)) << m.name << std::hex << " s=" << s << " d=" << d;
        }
      }
    }
  }
}

// Single pairs that fix the last bit of each formula, where an off-by-one in the shifts would
// otherwise pass the tables.
TEST(BlendFamilyEdges, CasesThatPinTheRounding) {
  // IVBlend_ at alpha 255 mixes by 255 and can miss the source by one; IVBlend takes it.
  EXPECT_EQ(0x00FEFEFEUL, IVBlend_(0xFFFFFFFF, 0x00000000, 0x00FF00FF));
  // At alpha 255 the plain form takes s's colour exactly, 0xFFFFFF, and keeps d's zero alpha.
  EXPECT_EQ(0x00FFFFFFUL, IVBlend(0xFFFFFFFF, 0x00000000));
  // IVAdd_ with an opaque source adds (s * 255) >> 8, one less than IVAdd.
  EXPECT_EQ(0x0063594FUL, IVAdd_(0xFF645A50, 0x00000000));
  // The opaque shortcut adds the full 0x64, 0x5A and 0x50 rather than the scaled 0x63, 0x59 and
  // 0x4F.
  EXPECT_EQ(0x00645A50UL, IVAdd(0xFF645A50, 0x00000000));
  // Multiply by opaque white is (255 * d) >> 8: one less in every non-zero channel.
  EXPECT_EQ(0x12335577UL, IVMultiply(0xFFFFFFFF, 0x12345678));
  // Red 0xFF gives (255 * 255) >> 8 = 254, which is 0xFE. The zero green and blue stay zero.
  EXPECT_EQ(0x12FE0000UL, IVMultiply(0xFFFFFFFF, 0x12FF0000));
  // Procedural of 255 over 128 and over 127 is 253.
  EXPECT_EQ(0x00FDFDFDUL, IVProcedural(0xFFFFFFFF, 0x00808080));
  // Destinations 0x80 and 0x7F, one apart across the midpoint, give the same 0xFD in all three
  // channels.
  EXPECT_EQ(0x00FDFDFDUL, IVProcedural(0xFFFFFFFF, 0x007F7F7F));
  // Difference2 of complements is 0.
  EXPECT_EQ(0x77000000UL, IVDifference2(0xFF123456, 0x77EDCBA9));
  // A transparent source leaves d's colour in the underscore forms that subtract its distance.
  EXPECT_EQ(0x12345678UL, IVLighten_(0x00FFFFFF, 0x12345678));
  // Extrapolate_ behaves as Lighten_ does here: with a source alpha of 0, white leaves d
  // unchanged, alpha included.
  EXPECT_EQ(0x12345678UL, IVExtrapolate_(0x00FFFFFF, 0x12345678));
  // Luminosity floors a negative shift: X = -1 gives floor(-1/4) = -1, not 0.
  EXPECT_EQ(0x00090908UL, IVLuminosityFS(0xFF0A0A08, 0x000A0A09));
}

// One row of the mask table. Unlike FamilyCase, the fields come in the order fs, plain,
// underscore.
struct MaskCase {
  const char* name;
  ModeFn fs, plain, underscore;
  // A single expectedPlain serves both the plain and the underscore forms.
  unsigned long s, d, expectedFS, expectedPlain;
};

// The FS results copy s's masked channels into d and keep d's alpha and other channels, even at
// source alpha 0. At alpha 255 the mixed form reaches s's red but stops one short in green (0xE0
// to 0xDF) and blue (0x80 to 0x7F). At alpha 0 it returns d.
const MaskCase kMaskCases[] = {
    // Packed word arithmetic: d's green and blue carry into the mixed red.
    {"Red", IVRedMaskFS, IVRedMask, IVRedMask_, 0x569C8036, 0xE5F6DB1D, 0xE59CDB1D, 0xE5D8DB1D},
    {"Red", IVRedMaskFS, IVRedMask, IVRedMask_, 0xFF10E080, 0x9C80407F, 0x9C10407F, 0x9C10407F},
    {"Red", IVRedMaskFS, IVRedMask, IVRedMask_, 0x00FF00FF, 0x12345678, 0x12FF5678, 0x12345678},
    {"Green", IVGreenMaskFS, IVGreenMask, IVGreenMask_, 0x569C8036, 0xE5F6DB1D, 0xE5F6801D, 0xE5F6BC1D},
    {"Green", IVGreenMaskFS, IVGreenMask, IVGreenMask_, 0xFF10E080, 0x9C80407F, 0x9C80E07F, 0x9C80DF7F},
    {"Green", IVGreenMaskFS, IVGreenMask, IVGreenMask_, 0x00FF00FF, 0x12345678, 0x12340078, 0x12345678},
    {"Blue", IVBlueMaskFS, IVBlueMask, IVBlueMask_, 0x569C8036, 0xE5F6DB1D, 0xE5F6DB36, 0xE5F6DB25},
    {"Blue", IVBlueMaskFS, IVBlueMask, IVBlueMask_, 0xFF10E080, 0x9C80407F, 0x9C804080, 0x9C80407F},
    {"Blue", IVBlueMaskFS, IVBlueMask, IVBlueMask_, 0x00FF00FF, 0x12345678, 0x123456FF, 0x12345678},
    {"Cyan", IVCyanMaskFS, IVCyanMask, IVCyanMask_, 0x569C8036, 0xE5F6DB1D, 0xE5F68036, 0xE5F6BC25},
    {"Cyan", IVCyanMaskFS, IVCyanMask, IVCyanMask_, 0xFF10E080, 0x9C80407F, 0x9C80E080, 0x9C80DF7F},
    {"Cyan", IVCyanMaskFS, IVCyanMask, IVCyanMask_, 0x00FF00FF, 0x12345678, 0x123400FF, 0x12345678},
    {"Magenta", IVMagentaMaskFS, IVMagentaMask, IVMagentaMask_, 0x569C8036, 0xE5F6DB1D, 0xE59CDB36, 0xE5D8DB25},
    {"Magenta", IVMagentaMaskFS, IVMagentaMask, IVMagentaMask_, 0xFF10E080, 0x9C80407F, 0x9C104080, 0x9C10407F},
    {"Magenta", IVMagentaMaskFS, IVMagentaMask, IVMagentaMask_, 0x00FF00FF, 0x12345678, 0x12FF56FF, 0x12345678},
    {"Yellow", IVYellowMaskFS, IVYellowMask, IVYellowMask_, 0x569C8036, 0xE5F6DB1D, 0xE59C801D, 0xE5D8BC1D},
    {"Yellow", IVYellowMaskFS, IVYellowMask, IVYellowMask_, 0xFF10E080, 0x9C80407F, 0x9C10E07F, 0x9C10DF7F},
    {"Yellow", IVYellowMaskFS, IVYellowMask, IVYellowMask_, 0x00FF00FF, 0x12345678, 0x12FF0078, 0x12345678},
};

// Runs FullStrengthAndMixed once per row of kMaskCases: six masks with three rows each.
class ChannelMask : public ::testing::TestWithParam<MaskCase> {};

TEST_P(ChannelMask, FullStrengthAndMixed) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(c.expectedFS, c.fs(c.s, c.d)) << c.name << " FS" << std::hex << " s=" << c.s;
  EXPECT_EQ(c.expectedPlain, c.plain(c.s, c.d)) << c.name << std::hex << " s=" << c.s;
  // The plain and underscore forms must agree on every row, alpha 0 and 255 included, since the
  // table holds one mixed result.
  EXPECT_EQ(c.expectedPlain, c.underscore(c.s, c.d)) << c.name << "_" << std::hex << " s=" << c.s;
}

INSTANTIATE_TEST_SUITE_P(Table, ChannelMask, ::testing::ValuesIn(kMaskCases));

// Each case applies fn to a pixel p and a weight k. The underscore forms drop p's alpha to 0x00
// (PixMult_, PixFade_) or set it to 0xFF (PixScreen_); the plain forms keep it.
TEST(PixelHelpers, ScaleScreenFade) {
  struct {
    const char* name;
    unsigned long (*fn)(unsigned long, unsigned long);
    // k is a weight out of 256 for the scaling helpers, but a whole pixel word for AlphaMult.
    unsigned long p, k, expected;
  } const cases[] = {
      {"PixMult_", PixMult_, 0x80FF8001, 128, 0x007F4000},
      {"PixMult", PixMult, 0x80FF8001, 128, 0x807F4000},
      {"PixMult256", PixMult, 0x80FF8001, 256, 0x80FF8001},
      {"PixScreen_", PixScreen_, 0x10008040, 128, 0xFF80C0A0},
      {"PixScreen", PixScreen, 0x10008040, 128, 0x1080C0A0},
      {"PixScreen0", PixScreen, 0x10008040, 0, 0x10FFFFFF},
      {"PixFade_", PixFade_, 0x20FF0080, 100, 0x00B14D7F},
      {"PixFade", PixFade, 0x20FF0080, 100, 0x20B14D7F},
      {"PixFade0", PixFade, 0x20FF0080, 0, 0x207F7F7F},
      {"AlphaMult", AlphaMult, 0x7F000000, 0x80123456, 0x40000000},
      {"AlphaMultOpaque", AlphaMult, 0xFFFFFFFF, 0xFF000000, 0xFF000000},
  };
  // The case name in the message tells apart the rows that share a function.
  for (const auto& c : cases) EXPECT_EQ(c.expected, c.fn(c.p, c.k)) << c.name;
}

// The weight k belongs to the first pixel: 256 gives the first's colour, 0 the second's.
// PixelBlend returns alpha 0xFF in all three cases, while AlphaBlend mixes alpha too: 0x10 and
// 0xFF at 128 give 255 + floor(-239 * 128 / 256) = 135, which is 0x87.
TEST(PixelHelpers, PackedBlends) {
  // Channels 0xFF over 0x00 at weight 128 give (255 * 128) >> 8 = 127, and 0x00 over 0xFF gives
  // 255 - 128 = 127, so every channel reads 0x7F.
  EXPECT_EQ(0xFF7F7F7FUL, PixelBlend(0x00FF00FF, 0x1200FF00, 128, 0x00FF00FF));
  EXPECT_EQ(0xFFFF00FFUL, PixelBlend(0x00FF00FF, 0x1200FF00, 256, 0x00FF00FF));
  EXPECT_EQ(0xFF00FF00UL, PixelBlend(0x00FF00FF, 0x1200FF00, 0, 0x00FF00FF));
  EXPECT_EQ(0x877F7F7FUL, AlphaBlend(0x10FF00FF, 0xFF00FF00, 128, 0x00FF00FF));
  EXPECT_EQ(0x10FF00FFUL, AlphaBlend(0x10FF00FF, 0xFF00FF00, 256, 0x00FF00FF));
  // A negative step floors in every channel: (0 - 97) * 128 >> 8 = -49.
  EXPECT_EQ(0x30303030UL, AlphaBlend(0x00000000, 0x61616161, 128, 0x00FF00FF));
}

// Alpha is 255 less the red difference between the second and the first pixel, and the colour is
// the floored average of the two.
TEST(PixelHelpers, ExtrMaskTakesAlphaFromRed) {
  // A red difference of 255 leaves alpha 0, and each channel averages to 255 / 2 = 0x7F.
  EXPECT_EQ(0x007F7F7FUL, ExtrMask(0x00000000, 0x00FFFFFF));
  // Identical pixels differ by 0 in red, so alpha is 255 and the average is the colour itself.
  EXPECT_EQ(0xFF336699UL, ExtrMask(0x00336699, 0x00336699));
  // Red difference 48: alpha 207; blue difference -3 averages.
  EXPECT_EQ(0xCF13272EUL, ExtrMask(0x00102030, 0x0040502D));
  // Red difference negative: alpha 255.
  EXPECT_EQ(0xFF3F4A59UL, ExtrMask(0x00405060, 0x003F4552));
}

// The v values in the comments below match p's alpha plus k less 256: 0xFF + 256 - 256 = 255, 0xFF
// + 200 - 256 = 199, 0x9C + 100 - 256 = 0. A sum of 255 or less returns d whole.
TEST(PixelHelpers, IconFade) {
  // d is black with alpha 0x44, so any colour in a result comes from p.
  const unsigned long d = 0x44000000;
  EXPECT_EQ(d, IconFade(0x9B102030, d, 100));               // p.A + k = 255: d
  EXPECT_EQ(0xFF804020UL, IconFade(0xFF804020, d, 256));    // v = 255: p scaled, opaque
  EXPECT_EQ(0x444D2613UL, IconFade(0xFF804020, d, 200));    // v = 199 over black, d's alpha
  EXPECT_EQ(0x44000000UL, IconFade(0x9C804020, d, 100));    // v = 0: d's colour
}

TEST(PixelHelpers, IconColorize) {
  // Only entry 0x20 is set. Every pixel below has blue 0x20, so a non-zero colour in a result can
  // only come from that entry.
  unsigned long table[256] = {};
  table[0x20] = 0x11FF8000;
  EXPECT_EQ(0xEF123420UL, IconColorize(0xEF123420, table));  // below 240: unchanged
  EXPECT_EQ(0x11FF8000UL, IconColorize(0xFF123420, table));  // opaque: the table entry as it is
  EXPECT_EQ(0xFFFF8000UL, IconColorize(0xF0123420, table));  // 240: weight 256
  // Weight 32 of 256 moves each channel an eighth of the way towards the entry's colour. Red is
  // 0x12 + (237 * 32 >> 8) = 0x2F, green 0x34 + (76 * 32 >> 8) = 0x3D, and blue 0x20 + floor(-32 *
  // 32 / 256) = 0x1C.
  EXPECT_EQ(0xFF2F3D1CUL, IconColorize(0xFE123420, table));  // 254: weight 32
}

}  // namespace

// Channel operations, blends, tints and three-image operations of CImage, each checked pixel by
// pixel against its definition on images whose shared rows are not a multiple of 4 wide, with
// logical origins and narrowed active areas, and on images that do not meet.
#include <string>

#include "core/imaging/mmx/Mmx64.h"
#include "core/tests/imaging/PixelOpsTestSupport.h"

using namespace pxref;

namespace {

// The blends' own (plain) path; the MMX blenders have their own tests.
struct CPlainPath {
  // The member initialiser runs before the constructor body, so the flag is read before DisableMMX
  // changes it. The destructor writes that saved value back, so later tests see the flag as it
  // was.
  unsigned char saved = mmx64::hasmmx;
  CPlainPath() { mmx64::DisableMMX(); }
  ~CPlainPath() { mmx64::hasmmx = saved; }
};

// Runs one operation on the destination with its sources and returns its status byte. Every table
// entry is expected to return 1.
typedef std::function<unsigned char(CImage*, const std::vector<CImage*>&)> COp;
// Maps the destination pixel word, and the source words at the same logical place, to the word the
// destination should hold afterwards.
typedef std::function<unsigned long(unsigned long, const std::vector<unsigned long>&)> CRef;

// A name for the trace, the operation, and the per-pixel reference it is checked against.
struct COpCase {
  const char* name;
  COp op;
  CRef ref;
};

// The weight of a source alpha: 0 transparent, 256 opaque.
long AlphaWeight(unsigned long a) { return static_cast<long>(a >= 128 ? a + 1 : a); }

// Adds the byte at shift 16 twice, plus the bytes at shifts 0 and 24, and divides by 8. It then
// scales the result by 1.5 and adds 32. For the all-0xFF word: u = 1020 >> 3 = 127, and 127 + 63 +
// 32 = 222.
long GrayOf(unsigned long p) {
  const long u = (2 * Ch(p, 16) + Ch(p, 0) + Ch(p, 24)) >> 3;
  return u + (u >> 1) + 32;
}
// Keeps the pixel's alpha and puts the GrayOf value into all three colour places.
unsigned long GrayPixel(unsigned long p) {
  const long g = GrayOf(p);
  return Make(static_cast<long>(A(p)), g, g, g);
}
// The tint byte is mapped onto 0..256 the same way AlphaWeight maps alpha. Below 128, c is scaled
// by t/128. From 128 up, c runs from 2c - 255 (tint 0) to 255 (tint 255). With tint 0xFF: c = 0x40
// gives 64 * 256 >> 7 = 0x80, and c = 0xC0 gives 129 + 126 = 0xFF. With tint 0: c = 0xC0 gives
// 0x81 and c = 0x40 gives 0.
long Tint(long c, long tint) {
  const long t = tint >= 128 ? tint + 1 : tint;
  return c < 128 ? (c * t) >> 7 : (2 * c - 255) + (((255 - c) * t) >> 7);
}
// Tints each colour channel by the matching channel of the tint. The source keeps its own alpha,
// and the tint's alpha is never read.
unsigned long Tinted(unsigned long s, unsigned long tint) {
  return Make(static_cast<long>(A(s)), Tint(Ch(s, 16), Ch(tint, 16)), Tint(Ch(s, 8), Ch(tint, 8)),
              Tint(Ch(s, 0), Ch(tint, 0)));
}
// Each colour channel becomes (c * k + round) >> 8, and alpha is handed to MapRGB with the map. k
// = 256 with round 0 keeps c. k = 255 with round 255 also keeps it: (200 * 255 + 255) >> 8 = 200.
unsigned long Scaled(unsigned long s, long k, long round, unsigned long alpha) {
  return MapRGB(s, alpha, [k, round](long c) { return (c * k + round) >> 8; });
}
// s over d by s's alpha: 0 keeps d, 255 takes s (keepAlpha: its colour), else bl on the colour.
unsigned long Over(unsigned long d, unsigned long s, bool keepAlpha) {
  const unsigned long a = A(s);
  // With keepAlpha, the partial blend passes the destination's alpha on to BlRGB; otherwise it
  // passes 0.
  const unsigned long alpha = keepAlpha ? A(d) : 0;
  if (a == 0) return d;
  if (a == 255) return keepAlpha ? (d & 0xFF000000) | (s & 0x00FFFFFF) : s;
  // Alphas 1..254 are used as the weight directly, with no AlphaWeight mapping.
  return BlRGB(d, s, static_cast<long>(a), alpha);
}
// The +255 makes 255 * 255 come back as 255, so white times white stays white, while a 0 channel
// on either side gives 0.
unsigned long Product(unsigned long d, unsigned long s, unsigned long alpha) {
  return Make(static_cast<long>(alpha), (Ch(d, 16) * Ch(s, 16) + 255) >> 8, (Ch(d, 8) * Ch(s, 8) + 255) >> 8,
              (Ch(d, 0) * Ch(s, 0) + 255) >> 8);
}
// The weights 77 + 151 + 28 sum to 256, so a pixel that is already grey keeps its level exactly.
// Alpha is kept.
unsigned long Gray77(unsigned long s) {
  const long g = (77 * Ch(s, 16) + 151 * Ch(s, 8) + 28 * Ch(s, 0)) >> 8;
  return Make(static_cast<long>(A(s)), g, g, g);
}

// The colour bytes lie on both sides of 128, so Tint's two mappings of the tint byte are both
// reached. The alpha byte is ignored by Tinted.
const unsigned long kTint = 0x20C04010;

// Two images: d is the destination pixel, s the source pixel.
#define TWO(name, call, expr)                                                                         \
  COpCase {                                                                                           \
    name, [](CImage* dst, const std::vector<CImage*>& src) { return dst->call; },                    \
        [](unsigned long d, const std::vector<unsigned long>& v) -> unsigned long {                   \
          const unsigned long s = v[0];                                                               \
          (void)d;                                                                                    \
          (void)s;                                                                                    \
          return expr;                                                                                \
        }                                                                                             \
  }
// Three images: a and b; the destination is not read.
#define THREE(name, call, expr)                                                                      \
  COpCase {                                                                                          \
    name, [](CImage* dst, const std::vector<CImage*>& src) { return dst->call; },                   \
        [](unsigned long, const std::vector<unsigned long>& v) -> unsigned long {                    \
          const unsigned long a = v[0], b = v[1];                                                    \
          (void)a;                                                                                   \
          (void)b;                                                                                   \
          return expr;                                                                               \
        }                                                                                            \
  }

// Built once on first use. The k = 256 entries check the end weights: BlendIVs 256 must give the
// source itself, and BlendScaledIVs 0 scales the source to black but keeps its alpha. The Gray and
// Tinted entries feed their converted source into the same blends as the plain forms.
const std::vector<COpCase>& TwoImageCases() {
  static const std::vector<COpCase> cases = {
      TWO("CopyIVs", CopyIVs(src[0]), s),
      TWO("CopyIVsRGB", CopyIVsRGB(src[0]), (d & 0xFF000000) | (s & 0x00FFFFFF)),
      TWO("CopyIVsA", CopyIVsA(src[0]), (s & 0xFF000000) | (d & 0x00FFFFFF)),
      TWO("ScaleIVs mask", ScaleIVs(src[0]), Scaled(d, Ch(s, 0), 255, 0)),
      TWO("ScaleIVsRGB mask", ScaleIVsRGB(src[0]), Scaled(d, Ch(s, 0), 255, A(d))),
      TWO("NegateIVsA", NegateIVsA(src[0]), s ^ 0xFF000000),
      TWO("NegateIVsRGB", NegateIVsRGB(src[0]), s ^ 0x00FFFFFF),
      TWO("DesaturateIVs", DesaturateIVs(src[0]), Gray77(s)),
      TWO("MultiplyIVs", MultiplyIVs(src[0]), Product(d, s, 0)),
      TWO("MultiplyIVsRGB", MultiplyIVsRGB(src[0]), Product(d, s, A(d))),
      TWO("BlendIVs25", BlendIVs25(src[0]), Make(Ch(s, 24) / 4 + Ch(d, 24) / 4 + Ch(d, 24) / 2, Ch(s, 16) / 4 + Ch(d, 16) / 4 + Ch(d, 16) / 2, Ch(s, 8) / 4 + Ch(d, 8) / 4 + Ch(d, 8) / 2, Ch(s, 0) / 4 + Ch(d, 0) / 4 + Ch(d, 0) / 2)),
      TWO("BlendIVs50", BlendIVs50(src[0]), Make(Ch(s, 24) / 2 + Ch(d, 24) / 2, Ch(s, 16) / 2 + Ch(d, 16) / 2, Ch(s, 8) / 2 + Ch(d, 8) / 2, Ch(s, 0) / 2 + Ch(d, 0) / 2)),
      TWO("BlendIVs75", BlendIVs75(src[0]), Make(Ch(d, 24) / 4 + Ch(s, 24) / 4 + Ch(s, 24) / 2, Ch(d, 16) / 4 + Ch(s, 16) / 4 + Ch(s, 16) / 2, Ch(d, 8) / 4 + Ch(s, 8) / 4 + Ch(s, 8) / 2, Ch(d, 0) / 4 + Ch(s, 0) / 4 + Ch(s, 0) / 2)),
      TWO("BlendIVs k", BlendIVs(100, src[0]), BlARGB(d, s, 100)),
      TWO("BlendIVsRGB k", BlendIVsRGB(100, src[0]), BlRGB(d, s, 100, A(d))),
      TWO("BlendIVs k 256", BlendIVs(256, src[0]), s),
      TWO("BlendIVs alpha", BlendIVs(src[0]), BlARGB(d, s, AlphaWeight(A(s)))),
      TWO("BlendIVsRGB alpha", BlendIVsRGB(src[0]), Over(d, s, true)),
      TWO("BlendScaledIVs", BlendScaledIVs(90, src[0]), Over(d, Scaled(s, 90, 0, A(s)), false)),
      TWO("BlendScaledIVs 0", BlendScaledIVs(0, src[0]), Over(d, s & 0xFF000000, false)),
      TWO("BlendScaledIVsRGB", BlendScaledIVsRGB(90, src[0]), Over(d, Scaled(s, 90, 0, A(s)), true)),
      TWO("BlendScaledAlphaIVs", BlendScaledAlphaIVs(200, src[0]), BlARGB(d, s, static_cast<long>((A(s) * 200) >> 8))),
      TWO("BlendScaledAlphaIVs 255", BlendScaledAlphaIVs(255, src[0]), BlARGB(d, s, static_cast<long>((A(s) * 255) >> 8))),
      TWO("BlendScaledAlphaIVsRGB", BlendScaledAlphaIVsRGB(200, src[0]), BlRGB(d, s, static_cast<long>((A(s) * 200) >> 8), A(d))),
      TWO("CopyIVsGray", CopyIVsGray(src[0]), GrayPixel(s)),
      TWO("BlendIVsGray", BlendIVsGray(70, src[0]), BlRGB(d, GrayPixel(s), 70, 0)),
      TWO("BlendScaledAlphaIVsGray", BlendScaledAlphaIVsGray(180, src[0]), BlARGB(d, GrayPixel(s), static_cast<long>((A(s) * 180) >> 8))),
      TWO("BlendTintedIVs k", BlendTintedIVs(200, src[0], CImVector(kTint)), BlRGB(d, Tinted(s, kTint), 200, 0)),
      TWO("BlendTintedIVs 256", BlendTintedIVs(256, src[0], CImVector(kTint)), Over(d, Tinted(s, kTint), false)),
      TWO("BlendTintedScaledAlphaIVs", BlendTintedScaledAlphaIVs(150, src[0], CImVector(kTint)), Over(d, (Tinted(s, kTint) & 0x00FFFFFF) | (((A(s) * 150) >> 8) << 24), false)),
  };
  return cases;
}

// The destination is only written. Where the scaled alpha (A(b) * 130) >> 8 is 0, the result is a
// unchanged; for example, A(b) = 1 gives 130 >> 8 = 0. FadeIVs and ComposeIVs are held to
// CImVector's own AlphaFade and Compose on the single pixels.
const std::vector<COpCase>& ThreeImageCases() {
  static const std::vector<COpCase> cases = {
      THREE("ScaleIVs", ScaleIVs(src[0], src[1]), Scaled(a, Ch(b, 0), 255, 0)),
      THREE("ScaleIVsRGB", ScaleIVsRGB(src[0], src[1]), Scaled(a, Ch(b, 0), 255, A(a))),
      THREE("MultiplyIVs", MultiplyIVs(src[0], src[1]), Product(a, b, 0)),
      THREE("MultiplyIVsRGB", MultiplyIVsRGB(src[0], src[1]), Product(a, b, A(a))),
      THREE("BlendIVs", BlendIVs(src[0], src[1]), Over(a, b, false)),
      THREE("BlendIVsRGB", BlendIVsRGB(src[0], src[1]), Over(a, b, true)),
      THREE("BlendIVs k", BlendIVs(77, src[0], src[1]), BlRGB(a, b, 77, 0)),
      THREE("BlendIVsRGB k", BlendIVsRGB(77, src[0], src[1]), BlRGB(a, b, 77, A(a))),
      THREE("BlendIVsRGB 256", BlendIVsRGB(256, src[0], src[1]), (a & 0xFF000000) | (b & 0x00FFFFFF)),
      THREE("BlendScaledIVs", BlendScaledIVs(99, src[0], src[1]), Over(a, Scaled(b, 99, 0, A(b)), false)),
      THREE("BlendScaledIVsRGB", BlendScaledIVsRGB(99, src[0], src[1]), Over(a, Scaled(b, 99, 0, A(b)), true)),
      THREE("BlendScaledAlphaIVs", BlendScaledAlphaIVs(130, src[0], src[1]), ((A(b) * 130) >> 8) == 0 ? a : BlRGB(a, b, static_cast<long>((A(b) * 130) >> 8), 0)),
      THREE("BlendScaledAlphaIVsRGB", BlendScaledAlphaIVsRGB(130, src[0], src[1]), ((A(b) * 130) >> 8) == 0 ? a : BlRGB(a, b, static_cast<long>((A(b) * 130) >> 8), A(a))),
      THREE("BlendScaledAlphaIVsRGB 256", BlendScaledAlphaIVsRGB(256, src[0], src[1]), Over(a, b, true)),
      THREE("FadeIVs", FadeIVs(200, src[0], src[1]), [&]() { CImVector v; v.AlphaFade(200, CImVector(a), CImVector(b)); return v.Word; }()),
      THREE("ComposeIVs", ComposeIVs(src[0], src[1]), [&]() { CImVector v; v.Compose(CImVector(a), CImVector(b)); return v.Word; }()),
  };
  return cases;
}

// Whole images at one origin; a narrowed destination and shifted sources (shared rows 9 wide);
// and sources that the destination does not meet.
const std::vector<std::vector<CImageLayout>>& Layouts() {
  // Each inner list is the destination followed by up to two sources, given as width, height,
  // logical origin and active area (top, left, bottom, right). The 11-pixel rows of the first
  // layout are not a multiple of 4. In the last layout the source sits 50 pixels to the right of a
  // 6-wide destination, so nothing may change.
  static const std::vector<std::vector<CImageLayout>> layouts = {
      {{11, 3, C2iVector(0, 0), CiRect()}, {11, 3, C2iVector(0, 0), CiRect()}, {11, 3, C2iVector(0, 0), CiRect()}},
      {{13, 5, C2iVector(0, 0), CiRect(1, 1, 5, 12)},
       {12, 4, C2iVector(3, 2), CiRect()},
       {14, 6, C2iVector(-1, 1), CiRect(0, 2, 6, 14)}},
      {{6, 4, C2iVector(0, 0), CiRect()}, {6, 4, C2iVector(50, 0), CiRect()}, {6, 4, C2iVector(0, 0), CiRect()}},
  };
  return layouts;
}

class ImageBlendTest : public ::testing::Test {
 protected:
  // For each layout it builds the images, snapshots every source and the destination, and runs the
  // operation. It then checks the destination against the reference and checks that every source
  // is untouched.
  void Check(const COpCase& c, size_t sources) {
    for (size_t l = 0; l < Layouts().size(); ++l) {
      SCOPED_TRACE(std::string(c.name) + ", layout " + std::to_string(l));
      // Only the first 1 + sources entries are used, so the two-image cases leave out each
      // layout's third image.
      const std::vector<CImageLayout> layout(Layouts()[l].begin(), Layouts()[l].begin() + 1 + sources);
      CImageSet set(&env, layout);
      std::vector<CImage*> src;
      std::vector<CPixelWords> srcWords;
      for (size_t i = 1; i <= sources; ++i) {
        src.push_back(set[i]);
        srcWords.push_back(ImageWords(set[i]));
      }
      // The snapshot has to be taken before the operation, because ExpectedWords is built from the
      // destination's old words.
      const CPixelWords before = ImageWords(set[0]);
      // ASSERT, not EXPECT, so a failed call ends the check there and later layouts are not
      // compared.
      ASSERT_EQ(1, c.op(set[0], src));
      EXPECT_EQ(ExpectedWords(before, set[0], src, srcWords, c.ref), ImageWords(set[0]));
      for (size_t i = 0; i < sources; ++i) EXPECT_EQ(srcWords[i], ImageWords(src[i]));
    }
  }

  // Handed to every image set built in the tests.
  CDiscardEnv env;
};

TEST_F(ImageBlendTest, TwoImageOperationsFollowTheirDefinitions) {
  // It lives for the whole test body, so every case runs with the MMX flag off, and the flag is
  // restored at the end.
  CPlainPath plain;
  for (const COpCase& c : TwoImageCases()) Check(c, 1);
}

TEST_F(ImageBlendTest, ThreeImageOperationsFollowTheirDefinitions) {
  CPlainPath plain;
  for (const COpCase& c : ThreeImageCases()) Check(c, 2);
}

// One image: the operation over the active area only.
TEST_F(ImageBlendTest, OneImageOperationsChangeOnlyTheActiveArea) {
  CPlainPath plain;
  typedef std::function<unsigned long(unsigned long)> COne;
  const struct {
    const char* name;
    std::function<unsigned char(CImage*)> op;
    COne ref;
  } cases[] = {
      {"SetIVs", [](CImage* i) { return i->SetIVs(0x12345678ul); }, [](unsigned long) { return 0x12345678ul; }},
      {"SetIVs colour", [](CImage* i) { return i->SetIVs(CImVector(0x0BADCAFEul)); }, [](unsigned long) { return 0x0BADCAFEul; }},
      {"SetIVsA", [](CImage* i) { return i->SetIVsA(0x9A); }, [](unsigned long d) { return (d & 0x00FFFFFF) | 0x9A000000; }},
      {"SetIVsG", [](CImage* i) { return i->SetIVsG(0x9A); }, [](unsigned long d) { return (d & 0xFFFF00FF) | 0x9A00; }},
      {"SetIVsRGB", [](CImage* i) { return i->SetIVsRGB(0xFF123456ul); }, [](unsigned long d) { return (d & 0xFF000000) | 0x123456; }},
      {"ScaleIVs", [](CImage* i) { return i->ScaleIVs(100ul); }, [](unsigned long d) { return Scaled(d, 100, 0, 0); }},
      {"ScaleIVs 255", [](CImage* i) { return i->ScaleIVs(255ul); }, [](unsigned long d) { return Scaled(d, 255, 0, 0); }},
      {"ScaleIVs 256", [](CImage* i) { return i->ScaleIVs(256ul); }, [](unsigned long d) { return d; }},
      {"ScaleIVs 0", [](CImage* i) { return i->ScaleIVs(0ul); }, [](unsigned long) { return 0ul; }},
      {"ScaleIVsRGB", [](CImage* i) { return i->ScaleIVsRGB(100ul); }, [](unsigned long d) { return Scaled(d, 100, 0, A(d)); }},
      {"NegateIVsA", [](CImage* i) { return i->NegateIVsA(); }, [](unsigned long d) { return d ^ 0xFF000000; }},
      {"NegateIVsRGB", [](CImage* i) { return i->NegateIVsRGB(); }, [](unsigned long d) { return d ^ 0x00FFFFFF; }},
      {"DesaturateIVs", [](CImage* i) { return i->DesaturateIVs(); }, Gray77},
      {"BlendIVs colour", [](CImage* i) { return i->BlendIVs(128, CImVector(0x80FF0000ul)); },
       [](unsigned long d) { return BlARGB(d, 0x80FF0000ul, 128); }},
      {"BlendIVs colour 256", [](CImage* i) { return i->BlendIVs(256, CImVector(0x80FF0000ul)); },
       [](unsigned long) { return 0x80FF0000ul; }},
      {"BlendIVsRGB colour", [](CImage* i) { return i->BlendIVsRGB(60, CImVector(0x00336699ul)); },
       [](unsigned long d) { return BlRGB(d, 0x00336699ul, 60, A(d)); }},
  };
  for (const auto& c : cases) {
    for (int narrowed = 0; narrowed < 2; ++narrowed) {
      SCOPED_TRACE(std::string(c.name) + (narrowed ? ", narrowed" : ", whole"));
      // A 7 x 4 image at logical origin (5, -3). When narrowed, the active area is rows 1..2 and
      // columns 2..6, and every pixel outside it must keep its old word.
      CImageSet set(&env, {{7, 4, C2iVector(5, -3), narrowed ? CiRect(1, 2, 3, 7) : CiRect()}});
      const CPixelWords before = ImageWords(set[0]);
      ASSERT_EQ(1, c.op(set[0]));
      // Wraps the one-pixel reference in the CRef form and ignores the empty source list.
      const CRef ref = [&c](unsigned long d, const std::vector<unsigned long>&) { return c.ref(d); };
      EXPECT_EQ(ExpectedWords(before, set[0], {}, {}, ref), ImageWords(set[0]));
    }
  }
}

// Alpha compositing over every source alpha, in runs of eight that share it at every phase
// against the groups the rows are blended in and in patterns that repeat every four pixels, over
// destinations at the ends of their range; the
// rows are of odd length, so that they start at every place within 16 bytes.
TEST_F(ImageBlendTest, CompositingCoversEveryAlphaInRunsAtEveryStart) {
  CPlainPath plain;
  const unsigned long kEdges[] = {0x00000000, 0xFFFFFFFF, 0x00FF00FF, 0xFF00FF00, 0x7F80817F};
  // 2048 columns hold the alpha runs and 517 more hold the four-pixel patterns, 2565 pixels in
  // all. The odd +5 moves each row's start to a new byte offset.
  const unsigned long width = 256 * 8 + 512 + 5, rows = 8;
  auto dst = NewTestImage(&env, width, rows);
  auto src = NewTestImage(&env, width, rows);
  ASSERT_TRUE(FillImage(src.get(), [&kEdges](unsigned long x, unsigned long y) {
    // Every third column takes noise; the others cycle through the five edge colours.
    const unsigned long colour = x % 3 == 2 ? TestNoise(x, y, 5) : kEdges[x % 5];
    // Past the runs, alphas 0, 255 or 64 that repeat every four pixels: pixels four apart share
    // theirs while their neighbours differ.
    const unsigned long paired = ((x + y) & 2) ? 255 : (((x + y) >> 3) & 1 ? 0 : 64);
    // The alpha steps by one every eight columns, and the + y moves the run boundaries one pixel
    // per row. For example, x = 17, y = 1 gives 18 / 8 = 2. After 2048 columns the paired pattern
    // is used instead.
    const unsigned long alpha = x < 256 * 8 ? ((x + y) / 8) & 255 : paired;
    return (alpha << 24) | (colour & 0x00FFFFFF);
  }));
  ASSERT_TRUE(FillImage(dst.get(), [&kEdges](unsigned long x, unsigned long y) {
    return x % 4 == 3 ? TestNoise(x, y, 6) : kEdges[(x / 3 + y) % 5];
  }));
  // Column 0 of every row is outside the active area and must stay as it was.
  dst->SetActiveArea(CiRect(0, 1, rows, width));  // the blended rows start one pixel in
  const CPixelWords before = ImageWords(dst.get()), source = ImageWords(src.get());
  ASSERT_EQ(1, dst->BlendIVs(src.get()));
  // Opaque sources take weight 256 through AlphaWeight, and transparent ones take 0.
  const CRef ref = [](unsigned long d, const std::vector<unsigned long>& s) { return BlARGB(d, s[0], AlphaWeight(A(s[0]))); };
  EXPECT_EQ(ExpectedWords(before, dst.get(), {src.get()}, {source}, ref), ImageWords(dst.get()));
}

// Alpha 0x80 gives weight 129 of 256: white colour channels fall to 0x7E (126) and the alpha to
// 0xBF (191). The fifth source pixel is fully transparent and leaves white in place.
TEST_F(ImageBlendTest, HalfTransparentBlackOverWhiteGives126And191) {
  CPlainPath plain;
  auto dst = NewTestImage(&env, 5, 1);
  auto src = NewTestImage(&env, 5, 1);
  FillImage(dst.get(), [](unsigned long, unsigned long) { return 0xFFFFFFFFul; });
  FillImage(src.get(), [](unsigned long x, unsigned long) { return x == 4 ? 0x00123456ul : 0x80000000ul; });
  ASSERT_EQ(1, dst->BlendIVs(src.get()));
  EXPECT_EQ(CPixelWords({0xBF7E7E7E, 0xBF7E7E7E, 0xBF7E7E7E, 0xBF7E7E7E, 0xFFFFFFFF}), ImageWords(dst.get()));
}

TEST_F(ImageBlendTest, SwapsExchangeWhereTheImagesMeet) {
  // The second image starts at (2, 1) in the first image's coordinates, so they meet on rows 1..2
  // and columns 2..5.
  CImageSet set(&env, {{6, 3, C2iVector(0, 0), CiRect()}, {5, 3, C2iVector(2, 1), CiRect()}});
  const CPixelWords a = ImageWords(set[0]), b = ImageWords(set[1]);
  ASSERT_EQ(1, set[0]->SwapIVsRGB(set[1]));
  CPixelWords expectedA = a, expectedB = b;
  for (unsigned long y = 1; y < 3; ++y)
    for (unsigned long x = 2; x < 6; ++x) {
      // Index into the 6-wide first image, and the matching pixel of the 5-wide second image
      // shifted back by its origin.
      unsigned long& pa = expectedA[y * 6 + x];
      unsigned long& pb = expectedB[(y - 1) * 5 + (x - 2)];
      const unsigned long t = pa;
      // Only the colour bytes are exchanged; each image keeps its own alpha.
      pa = (pa & 0xFF000000) | (pb & 0x00FFFFFF);
      pb = (pb & 0xFF000000) | (t & 0x00FFFFFF);
    }
  EXPECT_EQ(expectedA, ImageWords(set[0]));
  EXPECT_EQ(expectedB, ImageWords(set[1]));
}

// The fast whole-block copy is taken only when the rows line up.
TEST_F(ImageBlendTest, CopyOfWholeImagesWithEqualGeometryIsExact) {
  // Both images have the same size and the same origin (4, 4), so every row lines up.
  CImageSet set(&env, {{6, 3, C2iVector(4, 4), CiRect()}, {6, 3, C2iVector(4, 4), CiRect()}});
  ASSERT_EQ(1, set[0]->CopyIVs(set[1]));
  EXPECT_EQ(ImageWords(set[1]), ImageWords(set[0]));
}

TEST_F(ImageBlendTest, GammaTwoMaps128To181AndKeepsAlpha) {
  auto image = NewTestImage(&env, 2, 1);
  // The colour channels of 0x80 go to 0xB5, while 0xFF and 0x00 keep their values. The alpha bytes
  // 0x34 and 0x12 must come through unchanged.
  FillImage(image.get(), [](unsigned long x, unsigned long) { return x ? 0x12FF0000ul : 0x34808080ul; });
  ASSERT_EQ(1, image->GammaCorrect(2.0f));
  EXPECT_EQ(CPixelWords({0x34B5B5B5, 0x12FF0000}), ImageWords(image.get()));
  CImVector single(0x7F808080ul);
  // Gamma 1.0 must leave the single vector as it was. Gamma 2.0 then maps it like the image
  // pixels.
  CImage::GammaCorrect(1.0f, single);
  EXPECT_EQ(0x7F808080ul, single.Word);
  CImage::GammaCorrect(2.0f, single);
  EXPECT_EQ(0x7FB5B5B5ul, single.Word);
}

// k = 0 changes nothing; tints with white and black.
TEST_F(ImageBlendTest, TintWithWhiteBrightensAndWithBlackDarkens) {
  // The new destination reads as zeros. A weight of 0 must leave it so, even with a white tint.
  auto dst = NewTestImage(&env, 2, 1);
  auto src = NewTestImage(&env, 2, 1);
  FillImage(src.get(), [](unsigned long x, unsigned long) { return x ? 0xFF40C040ul : 0xFFC040C0ul; });
  ASSERT_EQ(1, dst->BlendTintedIVs(0, src.get(), CImVector(0xFFFFFFFFul)));
  EXPECT_EQ(CPixelWords({0, 0}), ImageWords(dst.get()));
  // Tinted keeps the source's opaque alpha whatever the tint's alpha is. The channels follow Tint:
  // 0xC0 gives 0xFF and 0x40 gives 0x80 under white, and 0x81 and 0x00 under black.
  ASSERT_EQ(1, dst->BlendTintedIVs(256, src.get(), CImVector(0x00FFFFFFul)));
  EXPECT_EQ(CPixelWords({0xFFFF80FF, 0xFF80FF80}), ImageWords(dst.get()));
  ASSERT_EQ(1, dst->BlendTintedIVs(256, src.get(), CImVector(0xFF000000ul)));
  EXPECT_EQ(CPixelWords({0xFF810081, 0xFF008100}), ImageWords(dst.get()));
}

// A 3 x 3 tile over 10 x 10 at 16 positions, also from a far origin; the tile keeps its state.
TEST_F(ImageBlendTest, TilesCoverTheDestinationAndKeepTheirOrigin) {
  // The third origin is far enough away that the tile's position must be taken modulo its size.
  for (const C2iVector origin : {C2iVector(0, 0), C2iVector(-5, -7), C2iVector(301, 4000)}) {
    SCOPED_TRACE(origin.x);
    auto dst = NewTestImage(&env, 10, 10);
    auto tile = NewTestImage(&env, 3, 3);
    // Tile pixels hold 1..9 by position, so each destination word shows which tile pixel landed
    // there.
    FillImage(tile.get(), [](unsigned long x, unsigned long y) { return 0xFF000000ul | (y * 3 + x + 1); });
    tile->SetLogicalOrigin(origin);
    ASSERT_EQ(1, dst->BlendTiledIVs(256, tile.get(), nullptr, 0));
    // The blend must not leave the tile's origin or active area changed.
    EXPECT_EQ(origin, tile->LogicalOrigin());
    EXPECT_EQ(tile->TotalArea(), tile->ActiveArea());
    const CPixelWords words = ImageWords(dst.get());
    for (long y = 0; y < 10; ++y)
      for (long x = 0; x < 10; ++x) {
        // Adding 3 before the second % keeps the remainder non-negative, since C++ % truncates.
        // For x = 0 and origin.x = 301: -301 % 3 = -1, and (-1 + 3) % 3 = 2.
        const long tx = ((x - origin.x) % 3 + 3) % 3, ty = ((y - origin.y) % 3 + 3) % 3;
        ASSERT_EQ(0xFF000000ul | static_cast<unsigned long>(ty * 3 + tx + 1), words[y * 10 + x]) << x << "," << y;
      }
  }
}

// Weights 0 and 256 of the three-image blend are copies of a and of b.
TEST_F(ImageBlendTest, ThreeImageBlendAtItsEndsCopiesOneImage) {
  CImageSet set(&env, {{8, 3, C2iVector(0, 0), CiRect()}, {8, 3, C2iVector(0, 0), CiRect()}, {8, 3, C2iVector(0, 0), CiRect()}});
  // Weight 0 must copy the first source (a), and weight 256 the second (b).
  ASSERT_EQ(1, set[0]->BlendIVs(0, set[1], set[2]));
  EXPECT_EQ(ImageWords(set[1]), ImageWords(set[0]));
  ASSERT_EQ(1, set[0]->BlendIVs(256, set[1], set[2]));
  EXPECT_EQ(ImageWords(set[2]), ImageWords(set[0]));
}

}  // namespace

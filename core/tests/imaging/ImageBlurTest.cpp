// Blur kernels and drivers, scroll and median of CImage.
#include <algorithm>
#include <string>

#include "core/runtime/status/CorvixStatus.h"
#include "core/tests/imaging/PixelOpsTestSupport.h"

using namespace pxref;

namespace {

// The protected kernels of the blur.
struct CBlurKernels : CImage {
  using CImage::Blur64Scan;
  using CImage::Blur64ScanA;
  using CImage::Blur64ScanRGB;
  using CImage::BlurCvt32to64;
  using CImage::BlurCvt32to64S;
  using CImage::BlurCvt64Sto32;
  using CImage::BlurCvt64to32;
  using CImage::BlurCvt64to32A;
  using CImage::BlurCvt64to32RGB;
  using CImage::BlurCvt32to64A;
  using CImage::BlurCvt32to64RGB;
};

// A line of alpha samples (colours 0).
std::vector<CImVector64> AlphaLine(const std::vector<unsigned long>& alphas) {
  // The first CImVector64 argument is the alpha, as A_() reads it back, so only one channel is
  // traced.
  std::vector<CImVector64> line;
  for (unsigned long a : alphas) line.push_back(CImVector64(a, 0, 0, 0));
  return line;
}
std::vector<unsigned long> Alphas(const std::vector<CImVector64>& line) {
  std::vector<unsigned long> out;
  for (const CImVector64& v : line) out.push_back(v.A_());
  return out;
}

// Radius 1 spreads an impulse of 4096 as 1/4, 1/2 and 1/4. When clamped, the first sample is
// counted again as its own left neighbour, giving 3072. When wrapped, the 1/4 goes to the last
// sample. Radius 10 on three samples gives the radius 2 result, and a constant line stays
// constant.
TEST(ImageBlurKernelTest, ImpulseResponsesOfTheCascade) {
  const struct {
    std::vector<unsigned long> in;
    unsigned long radius;
    unsigned char wrap;
    std::vector<unsigned long> out;
  } cases[] = {
      {{0, 0, 0, 0, 4096, 0, 0, 0, 0}, 1, 0, {0, 0, 0, 1024, 2048, 1024, 0, 0, 0}},
      // strides 2 then 1: a triangle, with the rounding term on every sample but a chain's first
      {{0, 0, 0, 0, 4096, 0, 0, 0, 0}, 2, 0, {0, 256, 512, 768, 1024, 768, 512, 256, 0}},
      // the ends: clamped to the end samples, or wrapped around the line
      {{4096, 0, 0, 0, 0}, 1, 0, {3072, 1024, 0, 0, 0}},
      {{4096, 0, 0, 0, 0}, 1, 1, {2048, 1024, 0, 0, 1024}},
      // a radius beyond the line acts as length - 1; one sample or radius 0 change nothing
      {{0, 4096, 0}, 10, 0, {512, 1024, 512}},
      {{4096}, 3, 1, {4096}},
      {{1, 2, 3}, 0, 0, {1, 2, 3}},
      {{700, 700, 700, 700, 700, 700, 700}, 5, 1, {700, 700, 700, 700, 700, 700, 700}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("radius " + std::to_string(c.radius) + " wrap " + std::to_string(c.wrap));
    std::vector<CImVector64> line = AlphaLine(c.in);
    CBlurKernels::Blur64Scan(line.data(), static_cast<unsigned long>(line.size()), c.radius, c.wrap);
    EXPECT_EQ(c.out, Alphas(line));
  }
}

TEST(ImageBlurKernelTest, ChannelFormsLeaveTheOtherChannels) {
  std::vector<CImVector64> rgb(5, CImVector64(0, 0, 0, 0)), alpha(5, CImVector64(0, 0, 0, 0));
  rgb[2] = CImVector64(0, 4000, 8000, 12000);
  alpha[2] = CImVector64(4000, 111, 222, 333);
  // The RGB form spreads the colours by 1/4, 1/2 and 1/4 (4000 / 4 = 1000, 8000 / 2 = 4000, 12000
  // / 4 = 3000) and leaves the zero alphas. The A form does the same to alpha alone, leaving 333
  // in place.
  CBlurKernels::Blur64ScanRGB(rgb.data(), 5, 1, 0);
  CBlurKernels::Blur64ScanA(alpha.data(), 5, 1, 0);
  EXPECT_EQ(0ul, rgb[1].A_());
  EXPECT_EQ(1000ul, rgb[1].R_());
  EXPECT_EQ(4000ul, rgb[2].G_());
  EXPECT_EQ(3000ul, rgb[3].B_());
  EXPECT_EQ(1000ul, alpha[1].A_());
  EXPECT_EQ(0ul, alpha[1].R_());
  EXPECT_EQ(333ul, alpha[2].B_());
}

TEST(ImageBlurKernelTest, ConversionsRoundTrip) {
  // Covers every alpha with every colour level: plain conversion must be exact both ways.
  for (unsigned long a = 0; a < 256; ++a) {
    std::vector<CImVector> pixels, back(256);
    for (unsigned long c = 0; c < 256; ++c) pixels.push_back(CImVector(Make(a, c, 255 - c, c)));
    std::vector<CImVector64> line(256);
    CBlurKernels::BlurCvt32to64(pixels.data(), line.data(), 256, 1);
    CBlurKernels::BlurCvt64to32(line.data(), back.data(), 256, 1);
    for (unsigned long c = 0; c < 256; ++c) ASSERT_EQ(pixels[c].Word, back[c].Word);
    // Premultiplied: colours above 223 (or 224) come back one lower; alpha 0 gives black.
    CBlurKernels::BlurCvt32to64S(pixels.data(), line.data(), 256, 1);
    CBlurKernels::BlurCvt64Sto32(line.data(), back.data(), 256, 1);
    for (unsigned long c = 0; c < 256; ++c) {
      // The byte at shift 16 holds c, since Make's second argument is the one at shift 16.
      const unsigned long r = (back[c].Word >> 16) & 0xFF;
      ASSERT_EQ(a, back[c].Word >> 24);
      // A zero alpha must give an all-zero word. Levels 224 and 225 are not checked.
      if (a == 0) {
        ASSERT_EQ(0ul, back[c].Word);
      } else if (c <= 223) {
        ASSERT_EQ(c, r) << a;
      } else if (c >= 226) {
        ASSERT_EQ(c - 1, r) << a;
      }
    }
  }
  // The one-sided forms keep the other channels of the image pixels.
  std::vector<CImVector> pixels = {CImVector(0x11223344ul)}, target = {CImVector(0xAABBCCDDul)};
  std::vector<CImVector64> line(1);
  // Converting the colour in gives alpha 0 in the line, and converting it out keeps the target's
  // alpha 0xAA.
  CBlurKernels::BlurCvt32to64RGB(pixels.data(), line.data(), 1, 1);
  EXPECT_EQ(0ul, line[0].A_());
  CBlurKernels::BlurCvt64to32RGB(line.data(), target.data(), 1, 1);
  EXPECT_EQ(0xAA223344ul, target[0].Word);
  CBlurKernels::BlurCvt32to64A(pixels.data(), line.data(), 1, 1);
  EXPECT_EQ(0ul, line[0].R_());
  // The target already holds 0x223344 from the previous step, so writing alpha 0x11 back must give
  // the source word again.
  CBlurKernels::BlurCvt64to32A(line.data(), target.data(), 1, 1);
  EXPECT_EQ(0x11223344ul, target[0].Word);
}

// Each word encodes its own position, for x below 256, so a moved pixel shows where it came from.
unsigned long Index10(unsigned long x, unsigned long y) { return (y << 8) | x; }

class ImageBlurTest : public ::testing::Test {
 protected:
  CDiscardEnv env;
};

// Horizontal or vertical blurs alone lose one level on white (0xFF to 0xFE). Both directions
// together keep white but turn 0x0A into 0x09. Radii 0, 0 change nothing, not even a non-opaque
// word.
TEST_F(ImageBlurTest, UniformOpaqueImagesKeepTheirColourUpToTheDivision) {
  const struct {
    unsigned long h, v;
    unsigned long in, out;
  } cases[] = {{3, 0, 0xFFFFFFFF, 0xFFFEFEFE}, {0, 2, 0xFFFFFFFF, 0xFFFEFEFE}, {2, 3, 0xFFFFFFFF, 0xFFFFFFFF},
               {2, 3, 0xFF0A0A0A, 0xFF090909}, {0, 0, 0x12345678, 0x12345678}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + "," + std::to_string(c.v));
    auto image = NewTestImage(&env, 6, 5);
    FillImage(image.get(), [&c](unsigned long, unsigned long) { return c.in; });
    ASSERT_EQ(1, image->BlurIVs(c.h, c.v, 0));
    EXPECT_EQ(CPixelWords(30, c.out), ImageWords(image.get()));
  }
  auto empty = NewTestImage(&env, 4, 4);
  // A zero-size active area must still return 1.
  empty->SetActiveArea(CiRect(2, 2, 2, 2));
  EXPECT_EQ(1, empty->BlurIVs(3, 0));
}

TEST_F(ImageBlurTest, AlphaImpulseSpreadsOverTheActiveRowOnly) {
  auto image = NewTestImage(&env, 11, 3);
  // Alpha 255 sits at column 5 only; the colour bytes of each row differ by y.
  FillImage(image.get(), [](unsigned long x, unsigned long y) { return x == 5 ? 0xFF123456ul : 0x00123456ul + y; });
  // Only row 1, columns 1..9, is blurred.
  image->SetActiveArea(CiRect(1, 1, 2, 10));
  ASSERT_EQ(1, image->BlurIVsA(2, 0, 0));
  const CPixelWords words = ImageWords(image.get());
  // A radius-2 triangle over the impulse. The weights 16 + 32 + 48 + 64 + 48 + 32 + 16 sum to 256,
  // and columns 1 and 9 stay at 0.
  const unsigned long alphas[] = {0, 0, 16, 32, 48, 64, 48, 32, 16, 0, 0};
  for (unsigned long x = 0; x < 11; ++x) {
    EXPECT_EQ((alphas[x] << 24) | (x == 5 ? 0x123456ul : 0x123457ul), words[11 + x]) << x;
    EXPECT_EQ(x == 5 ? 0xFF123456ul : 0x00123456ul, words[x]);
  }
}

TEST_F(ImageBlurTest, FullBlurDropsColoursWhereAlmostNothingIsLeft) {
  auto image = NewTestImage(&env, 9, 1);
  // A single alpha-3 white pixel, spread so thin that the alpha rounds to 0 in places.
  FillImage(image.get(), [](unsigned long x, unsigned long) { return x == 4 ? 0x03FFFFFFul : 0ul; });
  ASSERT_EQ(1, image->BlurIVs(4, 0, 0));
  const CPixelWords words = ImageWords(image.get());
  for (unsigned long x = 0; x < 9; ++x)
    if ((words[x] >> 24) == 0) {
      EXPECT_EQ(0ul, words[x]) << x;
    }
  auto colours = NewTestImage(&env, 7, 7);
  FillImage(colours.get(), [](unsigned long x, unsigned long y) { return MixedPixel(x, y, 9); });
  const CPixelWords before = ImageWords(colours.get());
  ASSERT_EQ(1, colours->BlurIVsRGB(2, 2, 1));
  const CPixelWords after = ImageWords(colours.get());
  // The RGB blur must leave every alpha byte, and the A blur below must leave every colour byte.
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i] >> 24, after[i] >> 24);
  ASSERT_EQ(1, colours->BlurIVsA(3, 1));
  const CPixelWords last = ImageWords(colours.get());
  for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(after[i] & 0xFFFFFF, last[i] & 0xFFFFFF);
}

// The blurs of an image against the kernels applied line by line as the operations' steps say.
typedef void (*CCvtIn)(const CImVector*, CImVector64*, unsigned long, unsigned long);
typedef void (*CCvtOut)(const CImVector64*, CImVector*, unsigned long, unsigned long);
typedef void (*CScan)(CImVector64*, unsigned long, unsigned long, unsigned char);
struct CBlurStep {
  CCvtIn in;
  CScan scan;
  CCvtOut out;
};
// Each form pairs its operation with four steps. One is for rows when columns follow, one for rows
// alone, one for columns after rows, and one for columns alone. For BlurIVs, rows that are
// followed by columns go in premultiplied and out without division. The columns then go in plain
// and come out divided.
struct CBlurForm {
  const char* name;
  std::function<unsigned char(CImage*, unsigned long, unsigned long, unsigned char)> blur;
  CBlurStep rows, rowsAlone, columns, columnsAlone;
};
const CBlurForm kBlurForms[] = {
    {"BlurIVs", [](CImage* i, unsigned long h, unsigned long v, unsigned char w) { return i->BlurIVs(h, v, w); },
     {CBlurKernels::BlurCvt32to64S, CBlurKernels::Blur64Scan, CBlurKernels::BlurCvt64to32},
     {CBlurKernels::BlurCvt32to64S, CBlurKernels::Blur64Scan, CBlurKernels::BlurCvt64Sto32},
     {CBlurKernels::BlurCvt32to64, CBlurKernels::Blur64Scan, CBlurKernels::BlurCvt64Sto32},
     {CBlurKernels::BlurCvt32to64S, CBlurKernels::Blur64Scan, CBlurKernels::BlurCvt64Sto32}},
    {"BlurIVsRGB", [](CImage* i, unsigned long h, unsigned long v, unsigned char w) { return i->BlurIVsRGB(h, v, w); },
     {CBlurKernels::BlurCvt32to64RGB, CBlurKernels::Blur64ScanRGB, CBlurKernels::BlurCvt64to32RGB},
     {CBlurKernels::BlurCvt32to64RGB, CBlurKernels::Blur64ScanRGB, CBlurKernels::BlurCvt64to32RGB},
     {CBlurKernels::BlurCvt32to64RGB, CBlurKernels::Blur64ScanRGB, CBlurKernels::BlurCvt64to32RGB},
     {CBlurKernels::BlurCvt32to64RGB, CBlurKernels::Blur64ScanRGB, CBlurKernels::BlurCvt64to32RGB}},
    {"BlurIVsA", [](CImage* i, unsigned long h, unsigned long v, unsigned char w) { return i->BlurIVsA(h, v, w); },
     {CBlurKernels::BlurCvt32to64A, CBlurKernels::Blur64ScanA, CBlurKernels::BlurCvt64to32A},
     {CBlurKernels::BlurCvt32to64A, CBlurKernels::Blur64ScanA, CBlurKernels::BlurCvt64to32A},
     {CBlurKernels::BlurCvt32to64A, CBlurKernels::Blur64ScanA, CBlurKernels::BlurCvt64to32A},
     {CBlurKernels::BlurCvt32to64A, CBlurKernels::Blur64ScanA, CBlurKernels::BlurCvt64to32A}},
};

// A grid of width x rows filled by pixel, blurred over the area that leaves out its top row and
// its two left columns, beside the same steps run line by line on a copy of its words.
void ExpectBlurFollowsKernels(CSpoolSys* env, const CBlurForm& form, unsigned long width, unsigned long rows,
                              const std::function<unsigned long(unsigned long, unsigned long)>& pixel,
                              unsigned long horizontal, unsigned long vertical, unsigned char wrap) {
  SCOPED_TRACE(std::string(form.name) + " " + std::to_string(horizontal) + "," + std::to_string(vertical) +
               " wrap " + std::to_string(wrap) + " on " + std::to_string(width) + " x " + std::to_string(rows));
  auto image = NewTestImage(env, width, rows);
  FillImage(image.get(), pixel);
  // The active area leaves out row 0 and columns 0..1. So w = width - 2, n = rows - 1, and first
  // is row 1, column 2.
  const long w = static_cast<long>(width) - 2, n = static_cast<long>(rows) - 1;
  image->SetActiveArea(CiRect(1, 2, static_cast<long>(rows), static_cast<long>(width)));
  std::vector<CImVector> grid;
  for (unsigned long word : ImageWords(image.get())) grid.push_back(CImVector(word));
  CImVector* first = grid.data() + width + 2;
  // One buffer, sized to the longer of a row and a column, serves both passes.
  std::vector<CImVector64> line(static_cast<size_t>(w > n ? w : n));
  const bool both = horizontal && vertical;
  // Rows are run before columns: this order is the one the operation must match.
  if (horizontal) {
    const CBlurStep& step = both ? form.rows : form.rowsAlone;
    for (long y = 0; y < n; ++y) {
      // Rows are read with stride 1 and columns with stride width, all in the same grid copy.
      step.in(first + width * y, line.data(), w, 1);
      step.scan(line.data(), w, horizontal, wrap);
      step.out(line.data(), first + width * y, w, 1);
    }
  }
  if (vertical) {
    const CBlurStep& step = both ? form.columns : form.columnsAlone;
    for (long x = 0; x < w; ++x) {
      step.in(first + x, line.data(), n, width);
      step.scan(line.data(), n, vertical, wrap);
      step.out(line.data(), first + x, n, width);
    }
  }
  CPixelWords expected;
  for (const CImVector& v : grid) expected.push_back(v.Word);
  ASSERT_EQ(1, form.blur(image.get(), horizontal, vertical, wrap));
  EXPECT_EQ(expected, ImageWords(image.get()));
}

TEST_F(ImageBlurTest, BlursFollowTheirKernelsLineByLine) {
  // 11 x 9 in a 13 x 10 grid: groups of lines that are not whole, rows apart from columns.
  const unsigned long radii[][2] = {{3, 2}, {5, 0}, {0, 7}, {1, 20}};
  auto mixed = [](unsigned long x, unsigned long y) { return MixedPixel(x, y, 11); };
  for (const CBlurForm& form : kBlurForms)
    for (const auto& r : radii)
      for (unsigned char wrap = 0; wrap < 2; ++wrap)
        ExpectBlurFollowsKernels(&env, form, 13, 10, mixed, r[0], r[1], wrap);
}

TEST_F(ImageBlurTest, BlursFollowTheirKernelsOnNoise) {
  // Every byte at random, so that the divisions by alpha meet every kind of colour and alpha,
  // on lines long enough for whole groups and several passes.
  const unsigned long radii[][2] = {{16, 16}, {9, 0}, {0, 33}};
  auto noise = [](unsigned long x, unsigned long y) { return TestNoise(x, y, 5); };
  for (const CBlurForm& form : kBlurForms)
    for (const auto& r : radii)
      for (unsigned char wrap = 0; wrap < 2; ++wrap)
        ExpectBlurFollowsKernels(&env, form, 75, 52, noise, r[0], r[1], wrap);
}

// --- Scroll ---

TEST_F(ImageBlurTest, ScrollMovesAndFillsTheUncoveredStrips) {
  const struct {
    C2iVector offset;
    bool fill;
  } cases[] = {{C2iVector(0, 0), true},  {C2iVector(3, -2), true},  {C2iVector(-4, 1), true},
               {C2iVector(2, 3), false}, {C2iVector(10, 0), true},  {C2iVector(0, -12), false}};
  const unsigned long kFill = 0xCAFEBABE;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset.x) + "," + std::to_string(c.offset.y) + (c.fill ? " fill" : ""));
    auto image = NewTestImage(&env, 12, 11);
    FillImage(image.get(), Index10);
    // Pixels outside the area must never change, since the expectation starts from the old words.
    image->SetActiveArea(CiRect(1, 2, 11, 12));  // a 10 x 10 area
    const CPixelWords before = ImageWords(image.get());
    const CImVector fill(kFill);
    ASSERT_EQ(1, image->ScrollIVs(c.offset, c.fill ? &fill : nullptr));
    CPixelWords expected = before;
    for (long y = 0; y < 10; ++y)
      for (long x = 0; x < 10; ++x) {
        // Content moves by the offset. An offset of (10, 0) uncovers the whole area, so it all
        // takes the fill, or keeps its old words when no fill is given.
        const long sx = x - c.offset.x, sy = y - c.offset.y;
        unsigned long& e = expected[(y + 1) * 12 + (x + 2)];
        if (sx >= 0 && sx < 10 && sy >= 0 && sy < 10) e = before[(sy + 1) * 12 + (sx + 2)];
        else if (c.fill) e = kFill;
      }
    EXPECT_EQ(expected, ImageWords(image.get()));
  }
}

// --- Median ---

// The channel-wise median over the clamped square of the source area, opaque.
CPixelWords BruteMedian(const CPixelWords& src, long w, long h, long r) {
  CPixelWords out;
  for (long y = 0; y < h; ++y)
    for (long x = 0; x < w; ++x) {
      // The result is always opaque. Only the channels at shifts 0, 8 and 16 are taken.
      unsigned long result = 0xFF000000;
      for (int shift = 0; shift <= 16; shift += 8) {
        std::vector<long> values;
        for (long j = -r; j <= r; ++j)
          for (long i = -r; i <= r; ++i) {
            // The window is clamped at the edges, so each window holds (2r + 1) squared values, an
            // odd count whose middle element is the median.
            const long cx = std::min(std::max(x + i, 0l), w - 1), cy = std::min(std::max(y + j, 0l), h - 1);
            values.push_back(Ch(src[cy * w + cx], shift));
          }
        std::sort(values.begin(), values.end());
        result |= static_cast<unsigned long>(values[values.size() / 2]) << shift;
      }
      out.push_back(result);
    }
  return out;
}

TEST_F(ImageBlurTest, MedianMatchesASortedWindow) {
  const struct {
    unsigned long w, h;
    float radius;
    long r;
  } cases[] = {{9, 8, 1.0f, 1}, {12, 7, 1.6f, 2}, {15, 9, 3.2f, 3}, {8, 8, 0.5f, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " r " + std::to_string(c.r));
    auto src = NewTestImage(&env, c.w + 3, c.h + 2);
    auto dst = NewTestImage(&env, c.w + 3, c.h + 2);
    // Few levels, so that equal pixels and long runs occur.
    FillImage(src.get(), [](unsigned long x, unsigned long y) { return TestNoise(x, y, 4) & 0x0F3F0FFF; });
    // The area is h rows by w columns, starting at row 1, column 2, inside a grid 3 wider and 2
    // taller.
    const CiRect area(1, 2, 1 + static_cast<long>(c.h), 2 + static_cast<long>(c.w));
    CPixelWords s;
    {
      CImNavigator nav(src.get(), &area);
      for (unsigned long y = 0; y < c.h; ++y)
        for (unsigned long x = 0; x < c.w; ++x) s.push_back(nav.Row(y)[x].Word);
    }
    ASSERT_EQ(1, dst->Median(src.get(), c.radius, &area));
    const CPixelWords expected = BruteMedian(s, static_cast<long>(c.w), static_cast<long>(c.h), c.r);
    CImNavigator nav(dst.get(), &area);
    for (unsigned long y = 0; y < c.h; ++y)
      for (unsigned long x = 0; x < c.w; ++x) ASSERT_EQ(expected[y * c.w + x], nav.Row(y)[x].Word) << x << "," << y;
  }
}

TEST_F(ImageBlurTest, MedianWritesNothingForSmallRadiiAreasOrItself) {
  auto src = NewTestImage(&env, 9, 9);
  auto dst = NewTestImage(&env, 9, 9);
  FillImage(src.get(), [](unsigned long x, unsigned long y) { return TestNoise(x, y, 5); });
  EXPECT_EQ(1, dst->Median(src.get(), 0.49f, nullptr));
  // Neither call may write anything, so the destination stays all zero.
  EXPECT_EQ(1, dst->Median(src.get(), 4.0f, nullptr));  // 9 pixels do not exceed 2r + 1
  EXPECT_EQ(CPixelWords(81, 0), ImageWords(dst.get()));
  // A median into its own source fails with status 0 and leaves kErrInvalidParameter as the
  // result.
  EXPECT_EQ(0, src->Median(src.get(), 1.0f, nullptr));
  EXPECT_EQ(kErrInvalidParameter, src->SmResult());
  // A smaller destination area bounds what is written.
  auto small = NewTestImage(&env, 6, 5);
  ASSERT_EQ(1, small->Median(src.get(), 1.0f, nullptr));
  const CPixelWords s = ImageWords(src.get());
  CPixelWords cut;
  for (unsigned long y = 0; y < 5; ++y)
    for (unsigned long x = 0; x < 6; ++x) cut.push_back(s[y * 9 + x]);
  // The smaller destination takes the median of the source's top-left 6 x 5 cut. Its windows are
  // clamped to that cut's edges, not to the source's.
  EXPECT_EQ(BruteMedian(cut, 6, 5, 1), ImageWords(small.get()));
}

}  // namespace

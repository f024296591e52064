// Crop, mirrors, the diagonal flip and quarter turns, and resampling of CImage.
#include <string>

#include "core/tests/imaging/PixelOpsTestSupport.h"

using namespace pxref;

namespace {

class ImageTransformTest : public ::testing::Test {
 protected:
  CDiscardEnv env;
};

// The width of the image's DIB section, read while the image is held.
long SectionWidth(CImage* image) {
  // The navigator only keeps the image held so that its section exists during GetObject; -1 means
  // there is no section or the query failed.
  CImNavigator hold(image);
  DIBSECTION section;
  if (!image->DDB() || GetObject(image->DDB(), sizeof section, &section) != (int)sizeof section) return -1;
  return section.dsBmih.biWidth;
}

// Puts y above x's 8 bits, so in images up to 256 wide each pixel holds its own coordinates, e.g.
// (3, 2) gives 0x203.
unsigned long Index(unsigned long x, unsigned long y) { return (y << 8) | x; }

TEST_F(ImageTransformTest, MirrorsTurnTheWholeImageOrOnlyTheActiveArea) {
  // Each mirror is called through a member pointer; h and v say which axes it reverses, and
  // Rotate180 reverses both.
  struct {
    const char* name;
    unsigned char (CImage::*op)(unsigned char);
    bool h, v;
  } mirrors[] = {{"FlipH", &CImage::FlipH, true, false},
                 {"FlipV", &CImage::FlipV, false, true},
                 {"Rotate180", &CImage::Rotate180, true, true}};
  const CiRect area(1, 2, 4, 5);  // rows 1..3, columns 2..4 of 10 x 5
  for (const auto& m : mirrors)
    for (unsigned char activeOnly = 0; activeOnly < 2; ++activeOnly) {
      SCOPED_TRACE(std::string(m.name) + (activeOnly ? " active" : " whole"));
      auto image = NewTestImage(&env, 10, 5);
      FillImage(image.get(), Index);
      image->SetActiveArea(area);
      // activeOnly 0 turns the whole 10 x 5 image, 1 only the active area.
      ASSERT_EQ(1, (image.get()->*m.op)(activeOnly));
      const CiRect r = activeOnly ? area : image->TotalArea();
      CPixelWords expected;
      for (long y = 0; y < 5; ++y)
        for (long x = 0; x < 10; ++x) {
          const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
          // Inside r, column x reads from r.left + r.right - 1 - x; over the whole width, x = 0
          // reads column 9.
          const long sx = in && m.h ? r.left + r.right - 1 - x : x, sy = in && m.v ? r.top + r.bottom - 1 - y : y;
          expected.push_back(Index(static_cast<unsigned long>(sx), static_cast<unsigned long>(sy)));
        }
      EXPECT_EQ(expected, ImageWords(image.get()));
      // Turning the whole image moves the area with it: a horizontal flip maps columns 2..4 (left
      // 2, right 5) to 10 - 5 = 5 up to 10 - 2 = 8, i.e. columns 5..7; turning only the area
      // leaves it in place.
      const CiRect moved(m.v && !activeOnly ? 5 - area.bottom : area.top, m.h && !activeOnly ? 10 - area.right : area.left,
                         m.v && !activeOnly ? 5 - area.top : area.bottom, m.h && !activeOnly ? 10 - area.left : area.right);
      EXPECT_EQ(moved, image->ActiveArea());
    }
}

TEST_F(ImageTransformTest, HalfTurnOfOnePixelAndOfOneRow) {
  auto dot = NewTestImage(&env, 1, 1);
  FillImage(dot.get(), Index);
  ASSERT_EQ(1, dot->Rotate180(0));
  EXPECT_EQ(CPixelWords({0}), ImageWords(dot.get()));
  auto row = NewTestImage(&env, 5, 1);
  FillImage(row.get(), Index);
  ASSERT_EQ(1, row->Rotate180(0));
  EXPECT_EQ(CPixelWords({4, 3, 2, 1, 0}), ImageWords(row.get()));
}

TEST_F(ImageTransformTest, QuarterTurnsOfThreeByTwo) {
  // a b c
  // d e f
  auto image = NewTestImage(&env, 3, 2);
  // 0xA to 0xF stand for a to f in the drawing above.
  FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0xA + y * 3 + x; });
  image->SetLogicalOrigin(C2iVector(7, 8));
  ASSERT_EQ(1, image->RotateCW());
  EXPECT_EQ(2ul, image->Width());
  EXPECT_EQ(3ul, image->Rows());
  // Clockwise, the result is 2 wide and 3 high, and each new row runs from the old bottom row to
  // the top: d a, e b, f c.
  EXPECT_EQ(CPixelWords({0xD, 0xA, 0xE, 0xB, 0xF, 0xC}), ImageWords(image.get()));
  EXPECT_EQ(image->TotalArea(), image->ActiveArea());
  // The logical origin is not changed by the turn, and the active area becomes the whole new grid.
  EXPECT_EQ(C2iVector(7, 8), image->LogicalOrigin());
  // The section now has the turned width, so the section was replaced along with the geometry.
  EXPECT_EQ(2, SectionWidth(image.get()));
  ASSERT_EQ(1, image->RotateCCW());
  EXPECT_EQ(CPixelWords({0xA, 0xB, 0xC, 0xD, 0xE, 0xF}), ImageWords(image.get()));
  EXPECT_EQ(3, SectionWidth(image.get()));
}

TEST_F(ImageTransformTest, CropKeepsTheActiveAreaAtItsLogicalPlace) {
  auto image = NewTestImage(&env, 10, 10);
  FillImage(image.get(), Index);
  // Rows 2..5 and columns 3..7: 5 wide and 4 high.
  image->SetActiveArea(CiRect(2, 3, 6, 8));
  ASSERT_EQ(1, image->Crop());
  EXPECT_EQ(5ul, image->Width());
  EXPECT_EQ(4ul, image->Rows());
  // The origin becomes the area's top-left as (x, y), so the pixels kept keep their logical
  // coordinates.
  EXPECT_EQ(C2iVector(3, 2), image->LogicalOrigin());
  EXPECT_EQ(image->TotalArea(), image->ActiveArea());
  EXPECT_EQ(Index(3, 2), ImageWords(image.get())[0]);
  EXPECT_EQ(Index(7, 5), ImageWords(image.get()).back());
  EXPECT_EQ(5, SectionWidth(image.get()));
  ASSERT_EQ(1, image->Crop());  // whole: nothing to do
  EXPECT_EQ(5ul, image->Width());
  // An empty area crops to 0 x 0 and still succeeds.
  image->SetActiveArea(CiRect(1, 1, 1, 1));
  ASSERT_EQ(1, image->Crop());
  EXPECT_EQ(0ul, image->Width());
  EXPECT_EQ(0ul, image->Rows());
}

// A subscribed image cannot exchange its block with an unsubscribed one: it is given the new
// geometry and the pixels are copied in.
TEST_F(ImageTransformTest, SubscribedImagesTurnAndCropInTheirOwnBlock) {
  std::unique_ptr<CImage> image(new CImage(CImCreation(&env, 3, 2), CImParms()));
  ASSERT_TRUE(image->IsValid());
  ASSERT_TRUE(image->DoesSubscribe());
  FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0xA + y * 3 + x; });
  ASSERT_EQ(1, image->RotateCW());
  EXPECT_EQ(CPixelWords({0xD, 0xA, 0xE, 0xB, 0xF, 0xC}), ImageWords(image.get()));
  EXPECT_EQ(2, SectionWidth(image.get()));
  EXPECT_TRUE(image->DoesSubscribe());
  // After the turn the rows read D A, E B, F C; rows 1..2 of column 0 keep E and F, with origin
  // (0, 1).
  image->SetActiveArea(CiRect(1, 0, 3, 1));
  ASSERT_EQ(1, image->Crop());
  EXPECT_EQ(CPixelWords({0xE, 0xF}), ImageWords(image.get()));
  EXPECT_EQ(C2iVector(0, 1), image->LogicalOrigin());
}

// --- Resampling ---

struct CResampleCase {
  // Source w x h and destination dw x dh; the source and destination images are larger, with
  // offset active areas.
  unsigned long w, h, dw, dh;
  CImage::EFilter filter;
  // The expected destination from the source words.
  std::function<unsigned long(const CPixelWords&, unsigned long, unsigned long)> pixel;
};

unsigned long At(const CPixelWords& s, unsigned long w, unsigned long x, unsigned long y) { return s[y * w + x]; }

// Bilinear interpolation at 16.16 steps that end just before the last source pixel.
unsigned long Bilinear(const CPixelWords& s, unsigned long w, unsigned long h, unsigned long dw, unsigned long dh,
                       unsigned long x, unsigned long y) {
  // For w 13 to dw 30: sx = (851968 - 65537) / 29 = 27118; at x = 29, X = 786422 and px = 11, so
  // px + 1 = 12 is the last source column and never beyond it.
  const unsigned long sx = ((w << 16) - 65537) / (dw - 1), sy = ((h << 16) - 65537) / (dh - 1);
  const unsigned long X = x * sx, Y = y * sy;
  const unsigned long px = X >> 16, py = Y >> 16;
  // The fractions are bits 8..15 of the 16.16 position, a weight from 0 to 255.
  const long fx = (X >> 8) & 255, fy = (Y >> 8) & 255;
  long c[4];
  // Each of the four 8-bit channels is taken at shift 8 * i; the two horizontal pairs are combined
  // by fx, then the two results by fy.
  for (int i = 0; i < 4; ++i) {
    const int shift = 8 * i;
    const long top = Bl(Ch(At(s, w, px, py), shift), Ch(At(s, w, px + 1, py), shift), fx);
    const long bottom = Bl(Ch(At(s, w, px, py + 1), shift), Ch(At(s, w, px + 1, py + 1), shift), fx);
    c[i] = Bl(top, bottom, fy);
  }
  return Make(c[3], c[2], c[1], c[0]);
}

// The average of bx x by boxes, the first at the first pixel and the last ending at the last.
unsigned long Box(const CPixelWords& s, unsigned long w, unsigned long h, unsigned long dw, unsigned long dh,
                  unsigned long x, unsigned long y) {
  // The box size is the integer ratio, e.g. 100 / 30 = 3 pixels.
  const unsigned long bx = w / dw, by = h / dh;
  // For w 100 to dw 30: sx = (97 << 16) / 29 = 219206, so destination column 1 starts its box at
  // source column 3.
  const unsigned long sx = ((w - bx) << 16) / (dw - 1), sy = ((h - by) << 16) / (dh - 1);
  // norm depends only on the box area bx * by; each channel sum is multiplied by it and shifted
  // down 24 bits.
  const unsigned long left = (x * sx) >> 16, top = (y * sy) >> 16, norm = 16843009 / (bx * by);
  unsigned long sum[4] = {0, 0, 0, 0};
  for (unsigned long j = 0; j < by; ++j)
    for (unsigned long i = 0; i < bx; ++i)
      for (int c = 0; c < 4; ++c) sum[c] += static_cast<unsigned long>(Ch(At(s, w, left + i, top + j), 8 * c));
  return Make((sum[3] * norm) >> 24, (sum[2] * norm) >> 24, (sum[1] * norm) >> 24, (sum[0] * norm) >> 24);
}

TEST_F(ImageTransformTest, ResamplingKernelsFollowTheirRules) {
  // Explicit source rows and columns for each of the 7 destination indices; the two tables differ,
  // so neither follows from a single formula.
  const unsigned long rows337[] = {0, 0, 0, 1, 1, 1, 2};
  const unsigned long cols337[] = {0, 0, 1, 1, 2, 2, 2};
  const CResampleCase cases[] = {
      {6, 5, 6, 5, CImage::kBicubic, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 6, x, y); }},
      {10, 10, 5, 5, CImage::kNearest, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 10, 2 * x, 2 * y); }},
      {10, 10, 3, 3, CImage::kNearest, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 10, 3 * x, 3 * y); }},
      {80, 60, 100, 50, CImage::kNearest,
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 80, x * 80 / 100, y * 60 / 50); }},
      {3, 3, 7, 7, CImage::kNearest,
       [&](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 3, cols337[x], rows337[y]); }},
      {4, 4, 8, 8, CImage::kNearest, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 4, x / 2, y / 2); }},
      {4, 4, 8, 7, CImage::kNearest, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 4, x / 2, y * 3 / 6); }},
      {4, 4, 16, 16, CImage::kNearest, [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 4, x / 4, y / 4); }},
      {13, 9, 30, 20, CImage::kBilinear,
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return Bilinear(s, 13, 9, 30, 20, x, y); }},
      {100, 100, 60, 60, CImage::kBilinear,
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return Bilinear(s, 100, 100, 60, 60, x, y); }},
      {37, 23, 29, 19, CImage::kBilinear,  // rows of four columns and one left over
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return Bilinear(s, 37, 23, 29, 19, x, y); }},
      {100, 100, 30, 30, CImage::kBilinear,
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return Box(s, 100, 100, 30, 30, x, y); }},
      {5, 5, 2, 9, CImage::kBilinear,  // below 3 wide: nearest replication, which writes columns 2 and 4
       [](const CPixelWords& s, unsigned long x, unsigned long y) { return At(s, 5, 2 + 2 * x, y * 4 / 8); }},
      {1, 4, 6, 8, CImage::kBilinear,  // one source column: nothing to interpolate with
       [](const CPixelWords& s, unsigned long, unsigned long y) { return At(s, 1, 0, y * 3 / 7); }},
  };
  for (const CResampleCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h) + " to " + std::to_string(c.dw) + "x" +
                 std::to_string(c.dh) + " filter " + std::to_string(c.filter));
    // The border of one or two pixels around each active area checks that Resample reads and
    // writes only those areas.
    auto src = NewTestImage(&env, c.w + 2, c.h + 1);
    auto dst = NewTestImage(&env, c.dw + 1, c.dh + 2);
    FillImage(src.get(), [](unsigned long x, unsigned long y) { return MixedPixel(x, y, 3); });
    // (top, left, bottom, right): c.h rows from row 1 and c.w columns from column 2 of the source.
    src->SetActiveArea(CiRect(1, 2, 1 + c.h, 2 + c.w));
    dst->SetActiveArea(CiRect(2, 1, 2 + c.dh, 1 + c.dw));
    CPixelWords s;
    {
      // The navigators without a rectangle read the active areas, which is where the expected
      // words s and the checks below index from.
      CImNavigator nav(src.get());
      for (unsigned long y = 0; y < c.h; ++y)
        for (unsigned long x = 0; x < c.w; ++x) s.push_back(nav.Row(y)[x].Word);
    }
    // Resample writes into dst's active area; the destination is compared word for word, so any
    // rounding difference fails.
    ASSERT_EQ(1, dst->Resample(src.get(), c.filter));
    CImNavigator nav(dst.get());
    for (unsigned long y = 0; y < c.dh; ++y)
      for (unsigned long x = 0; x < c.dw; ++x) ASSERT_EQ(c.pixel(s, x, y), nav.Row(y)[x].Word) << x << "," << y;
  }
}

TEST_F(ImageTransformTest, BicubicAndUnknownFiltersChangeNothing) {
  auto src = NewTestImage(&env, 8, 8);
  auto dst = NewTestImage(&env, 5, 12);
  FillImage(src.get(), Index);
  FillImage(dst.get(), [](unsigned long, unsigned long) { return 0x55ul; });
  // The bicubic case and a value cast to EFilter both return 0 and write nothing: all 5 x 12 = 60
  // words keep 0x55.
  EXPECT_EQ(0, dst->Resample(src.get(), CImage::kBicubic));
  EXPECT_EQ(0, dst->Resample(src.get(), static_cast<CImage::EFilter>(7)));
  EXPECT_EQ(CPixelWords(60, 0x55), ImageWords(dst.get()));
}

TEST_F(ImageTransformTest, UniformOpaqueImagesStayUniform) {
  // 60 and 30 shrink the 100 x 100 source and 150 enlarges it; equal opaque pixels must come out
  // exactly equal, with no drift from the weights.
  for (unsigned long size : {60ul, 30ul, 150ul}) {
    auto src = NewTestImage(&env, 100, 100);
    auto dst = NewTestImage(&env, size, size);
    FillImage(src.get(), [](unsigned long, unsigned long) { return 0xFF336699ul; });
    ASSERT_EQ(1, dst->Resample(src.get(), CImage::kBilinear));
    EXPECT_EQ(CPixelWords(size * size, 0xFF336699ul), ImageWords(dst.get()));
  }
}

}  // namespace

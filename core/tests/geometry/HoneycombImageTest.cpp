// The tiling honeycomb image: gray cells with alpha 0 whose sampling repeats along the lattice's
// period and around the rows' circle.
#include "core/geometry/Random.h"
#include "core/tests/imaging/ImageTestSupport.h"

namespace {

// Draws CRandom::honeycomb_ into small test images made through a discarding environment and
// compares their pixel words. Draw requires honeycomb_ to report 1 and returns the words, so whole
// images compare with == and !=. The tests check the gray, zero-alpha pixel form, periodicity of
// the start point, resampling at twice the size, the active-area clip and the refused inputs.
class HoneycombImage : public ::testing::Test {
 protected:
  CPixelWords Draw(unsigned long width, unsigned long rows, double x, double y, double z, float size) {
    auto image = NewTestImage(&env, width, rows);
    EXPECT_EQ(1, CRandom::honeycomb_(image.get(), x, y, z, size));
    return ImageWords(image.get());
  }

  CDiscardEnv env;
};

TEST_F(HoneycombImage, PixelsAreGrayWithAlphaZeroAndShowCells) {
  CPixelWords words = Draw(24, 16, 0.3, 0.7, 0.1, 1.0f);
  unsigned long darkest = 255, lightest = 0;
  for (unsigned long w : words) {
    // The low byte carries the gray level.
    const unsigned long gray = w & 0xFF;
    // gray * 0x10101 repeats the level in the three low bytes and leaves the top byte zero; gray
    // 0x80 must give 0x808080.
    EXPECT_EQ(gray * 0x10101ul, w);
    darkest = gray < darkest ? gray : darkest;
    lightest = gray > lightest ? gray : lightest;
  }
  // Both a dark and a light extreme must appear, so the image shows cells rather than a flat tone.
  EXPECT_LT(darkest, 100ul);
  EXPECT_GT(lightest, 155ul);
}

TEST_F(HoneycombImage, ShiftingTheStartByThePeriodGivesTheSameImage) {
  // Size 1 takes the period (1, 1, 1); size 2.5 takes (1, 2, 2) (9 >= trunc(6.25) + 1 = 7).
  EXPECT_EQ(Draw(20, 12, 0.25, 0.5, 0.75, 1.0f), Draw(20, 12, 1.25, 1.5, 1.75, 1.0f));
  EXPECT_EQ(Draw(20, 12, 0.25, 0.5, 0.75, 2.5f), Draw(20, 12, 1.25, 2.5, 2.75, 2.5f));
  // The size-1 period is not a period at size 2.5, so this shift must change the image.
  EXPECT_NE(Draw(20, 12, 0.25, 0.5, 0.75, 2.5f), Draw(20, 12, 1.25, 1.5, 1.75, 2.5f));
}

TEST_F(HoneycombImage, ADoubledImageSamplesTheSameTorusTwiceAsFinely) {
  CPixelWords single = Draw(10, 6, 0.0, 0.0, 0.0, 1.5f);
  CPixelWords doubled = Draw(20, 12, 0.0, 0.0, 0.0, 1.5f);
  // Pixel (n, m) of the 10 by 6 image equals pixel (2n, 2m) of the 20 by 12 image: the doubled
  // image samples the same torus at twice the density.
  for (unsigned long m = 0; m < 6; ++m)
    for (unsigned long n = 0; n < 10; ++n) EXPECT_EQ(single[m * 10 + n], doubled[2 * m * 20 + 2 * n]) << n << "," << m;
}

TEST_F(HoneycombImage, OnlyTheActiveAreaIsDrawn) {
  auto image = NewTestImage(&env, 6, 6);
  // The area covers rows 2..3 and columns 2..3.
  image->SetActiveArea(CiRect(2, 2, 4, 4));
  ASSERT_EQ(1, CRandom::honeycomb_(image.get(), 0.1, 0.2, 0.3, 1.0f));
  CPixelWords words = ImageWords(image.get());
  for (unsigned long y = 0; y < 6; ++y)
    for (unsigned long x = 0; x < 6; ++x)
      if (x < 2 || x >= 4 || y < 2 || y >= 4) {
        // Pixels outside the active area keep the image's initial zero.
        EXPECT_EQ(0ul, words[y * 6 + x]) << x << "," << y;
      }
}

TEST_F(HoneycombImage, RefusedWithoutAnImageOrAPeriod) {
  EXPECT_EQ(0, CRandom::honeycomb_(nullptr, 0, 0, 0, 1.0f));
  auto image = NewTestImage(&env, 4, 4);
  // Size -1 is refused while -0.5 still draws, so the refusal is not a plain sign test.
  EXPECT_EQ(0, CRandom::honeycomb_(image.get(), 0, 0, 0, -1.0f));
  EXPECT_EQ(1, CRandom::honeycomb_(image.get(), 0, 0, 0, -0.5f));
  auto huge = NewTestImage(&env, 0x10000, 0x10000);
  // A 65536 by 65536 image is refused.
  EXPECT_EQ(0, CRandom::honeycomb_(huge.get(), 0, 0, 0, 1.0f));
}

}  // namespace

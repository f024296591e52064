#include "components/zPlatformUtils/ImageUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "core/geometry/Matrix.h"
#include "core/imaging/Image.h"
#include "testsupport/SpoolAppl.h"

namespace {

class ImageTransformTest : public ::testing::Test {
 protected:
  // Red = 10 x column, every row alike, opaque.
  CImage* NewRamp(unsigned long width, unsigned long height) {
    CImage* image = new CImage(CImCreation(appl.OwnEnv(), width, height), CImParms());
    CImNavigator navigator(image, nullptr, 1);
    for (unsigned long r = 0; r < height; ++r)
      for (unsigned long x = 0; x < width; ++x) navigator.Row(r)[x] = CImVector(0xFF000000u | (10u * x) << 16);
    return image;
  }
  static CImVector At(CImage* image, unsigned long x, unsigned long y) {
    CImNavigator navigator(image);
    return navigator.Row(y)[x];
  }
  CSpoolTestAppl appl;
};

// Identity at equal sizes samples (j - 0.5, i - 0.5 + j / 4096): row 0 and column 0 fall outside.
TEST_F(ImageTransformTest, IdentitySamplesHalfAPixelUpAndLeft) {
  std::unique_ptr<CImage> source(NewRamp(8, 6)), target(NewRamp(8, 6));
  const CImVector background(0xFF0000FF);
  CiRect rect(0, 0, 6, 8);
  ASSERT_EQ(1, zCImageUtils::Transform(target.get(), source.get(), C22Matrix(), rect, &background));
  for (unsigned long j = 0; j < 8; ++j) EXPECT_EQ(background.Word, At(target.get(), j, 0).Word) << j;
  for (unsigned long i = 0; i < 6; ++i) EXPECT_EQ(background.Word, At(target.get(), 0, i).Word) << i;
  for (unsigned long i = 1; i < 6; ++i) {
    for (unsigned long j = 1; j < 8; ++j) {
      CImVector p = At(target.get(), j, i);
      EXPECT_LE(std::abs((long)p.R_() - (long)(10 * j - 5)), 1) << j << "," << i;  // columns j - 1 and j, halves
      EXPECT_EQ(255ul, p.A_());
    }
  }
  // The area drawn now: from the row above the first drawn one, columns 1 .. 7.
  EXPECT_EQ(1, rect.left);
  EXPECT_EQ(8, rect.right);
  EXPECT_EQ(6, rect.bottom);
}

TEST_F(ImageTransformTest, RowsOutsideTheOldAreaAreLeftAloneAndEmptyRowsInsideAreCleared) {
  std::unique_ptr<CImage> source(NewRamp(4, 4)), target(NewRamp(8, 8));
  // Scale 2: the source covers the middle of the destination only.
  CiRect rect(0, 0, 8, 8);
  ASSERT_EQ(1, zCImageUtils::Transform(target.get(), source.get(), C22Matrix(0.5f), rect, nullptr));
  EXPECT_EQ(0ul, At(target.get(), 0, 0).Word);  // inside the old area, not covered: background 0
  EXPECT_EQ(255ul, At(target.get(), 4, 4).A_());
  std::unique_ptr<CImage> untouched(NewRamp(8, 8));
  CiRect none(0, 0, 0, 0);
  ASSERT_EQ(1, zCImageUtils::Transform(untouched.get(), source.get(), C22Matrix(0.5f), none, nullptr));
  EXPECT_EQ(0xFF000000u, At(untouched.get(), 0, 0).Word);  // outside the old area: left alone
}

}  // namespace

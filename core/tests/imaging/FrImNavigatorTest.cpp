// The sub-pixel navigator: mappings, nearest and bilinear sampling with their edge rules.
#include "core/imaging/FrImNavigator.h"
#include "core/tests/imaging/PixelOpsTestSupport.h"

namespace {

class FrImNavigatorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    image = NewTestImage(&env, 4, 3);
    // Column c, row r: red 16 c, green 32 r, blue 100, alpha 255.
    FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0xFF000064ul | (x * 16) << 16 | (y * 32) << 8; });
  }
  unsigned long Column(const CImVector& v) const { return v.R_() / 16; }

  CDiscardEnv env;
  std::unique_ptr<CImage> image;
};

TEST_F(FrImNavigatorTest, NearestSamplingTilesClampsOrAnswersTheConstant) {
  CFrImNavigator nav(image.get());
  ASSERT_TRUE(nav.IsValid());
  const char* base = nav.B_();
  const unsigned long rb = nav.R_();
  const struct {
    float u;
    long s, r, c;  // column read by S, R and C (-1: the constant)
  } cases[] = {{1.25f, 1, 3, -1}, {-0.25f, 3, 0, -1}, {-0.5f, 2, 0, -1}, {2.0f, 0, 3, -1},
               {-0.1f, 3, 0, -1}, {0.0f, 0, 0, 0},    {1.0f, 0, 3, -1},  {-1e-9f, 0, 0, 0}};
  for (const auto& c : cases) {
    CImVector v;
    nav.NearestS_(v, c.u, 0.5f, base, rb, 1.0f);
    EXPECT_EQ(c.s, (long)Column(v)) << c.u;
    EXPECT_EQ(0xFF000000ul | 0x64 | (32ul << 8), v.Word & 0xFF00FFFF) << c.u;  // row 1, alpha kept
    nav.NearestR_(v, c.u, 0.5f, base, rb, 1.0f);
    EXPECT_EQ(c.r, (long)Column(v)) << c.u;
    nav.SetConstantIV(CImVector(0x12345678ul));
    nav.NearestC_(v, c.u, 0.5f, base, rb, 1.0f);
    if (c.c < 0) {
      EXPECT_EQ(0x12345678ul, v.Word) << c.u;
    } else {
      EXPECT_EQ(c.c, (long)Column(v)) << c.u;
    }
  }
}

TEST_F(FrImNavigatorTest, LinearSamplingBlendsWithinTheEdgeRule) {
  CFrImNavigator nav(image.get());
  const char* base = nav.B_();
  const unsigned long rb = nav.R_();
  EXPECT_EQ(0xFF000000ul, nav.ConstantIV().Word);
  CImVector v;
  // Soft tiling at X = w - 0.5: the last column with the first at weight 128; alpha 0.
  nav.LinearS_(v, 3.5f / 4.0f, 0.0f, base, rb, 1.0f);
  EXPECT_EQ(((48 + ((0 - 48) * 128 >> 8)) << 16) | 0x64ul, v.Word);
  // Clamping at u = 0.5 over the hard extent: X = 1.5, between columns 1 and 2.
  nav.LinearR_(v, 0.5f, 0.0f, base, rb, 1.0f);
  EXPECT_EQ((24ul << 16) | 0x64, v.Word);
  // Constant forms at the last column: CH answers the constant, CS blends with it.
  nav.SetConstantIV(CImVector(0xFF000000ul));
  nav.LinearCH(v, 1.0f, 0.0f, base, rb, 1.0f);
  EXPECT_EQ(0xFF000000ul, v.Word);
  nav.LinearCS(v, 1.0f + 0.5f / 3.0f, 0.0f, base, rb, 1.0f);
  EXPECT_EQ((24ul << 16) | 50, v.Word);
  // The 16-bit form keeps 8 fraction bits and alpha: an exact pixel gives c x 256.
  CImVector64 w;
  nav.LinearR_(w, 1.0f / 3.0f, 0.5f, base, rb, 1.0f);
  EXPECT_EQ(255ul * 256, w.A_());
  EXPECT_EQ(16ul * 256, w.R_());
  EXPECT_EQ(32ul * 256, w.G_());
  nav.LinearCH(w, 1.0f, 0.0f, base, rb, 1.0f);
  EXPECT_EQ(65535ul, w.A_());
  // Positions: the forms without (u, v) use PosU and PosV.
  nav.GoRelU(0.5f);
  nav.LinearR_(v, base, rb, 1.0f);
  EXPECT_EQ((24ul << 16) | 0x64, v.Word);
}

TEST_F(FrImNavigatorTest, MappingsBetweenFractionsAndPixels) {
  CFrImNavigator nav(image.get());
  EXPECT_FLOAT_EQ(1.0f, nav.MapUSoft(1.25f, 1.0f));
  EXPECT_FLOAT_EQ(3.0f, nav.MapUSoft(-0.25f, 1.0f));
  EXPECT_FLOAT_EQ(5.0f, nav.MapUSoft_f(1.25f));
  EXPECT_FLOAT_EQ(1.5f, nav.MapUHard(0.5f, 1.0f));
  EXPECT_FLOAT_EQ(1.0f, nav.MapVHard(1.5f, 1.0f));
  EXPECT_FLOAT_EQ(0.25f, nav.MapXSoft(5, 1.0f));
  EXPECT_FLOAT_EQ(0.75f, nav.MapXSoft(-1, 1.0f));
  EXPECT_FLOAT_EQ(0.5f, nav.MapYHard(1, 1.0f));
  EXPECT_FLOAT_EQ(0.0f, nav.MapUSoft(-1e-9f, 1.0f));  // rounds to 1: taken as 0
}

}  // namespace

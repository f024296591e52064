// Shadows and glows: the geometry of the mask, the three forms of the shadow image, bounds and
// opacity, and the apply operations (the packed forms against the in-alpha forms).
#include <memory>
#include <string>

#include "core/imaging/ShadowData.h"
#include "core/tests/imaging/PixelOpsTestSupport.h"

namespace {

struct CShadowGeometry : CImage {
  using CImage::ShadowMaskArea_;
};

class ImageShadowTest : public ::testing::Test {
 protected:
  std::unique_ptr<CImage> Shadow(CImage* image, const CShadowData& data) {
    CImCreation creation(&env, 0, 0);
    return std::unique_ptr<CImage>(image->MakeShadow(creation, CImParms(), data));
  }
  // An image of the given alphas (one row), colour 0x102030, at the origin.
  std::unique_ptr<CImage> Alphas(const std::vector<unsigned long>& alphas, const C2iVector& origin) {
    auto image = NewTestImage(&env, static_cast<unsigned long>(alphas.size()), 1);
    FillImage(image.get(), [&alphas](unsigned long x, unsigned long) { return (alphas[x] << 24) | 0x102030; });
    image->SetLogicalOrigin(origin);
    return image;
  }

  CDiscardEnv env;
};

TEST_F(ImageShadowTest, MaskGrowsByTwiceTheRadiusAndAvoidsWidthsOf16) {
  const struct {
    long width;
    unsigned long radius;
    long maskWidth;
  } cases[] = {{16, 0, 17}, {16, 1, 20}, {12, 1, 17}, {10, 0, 10}};
  for (const auto& c : cases) {
    const CShadowData data(C2iVector(3, -2), c.radius);
    const CiRect g = CShadowGeometry::ShadowMaskArea_(CiRect(5, 1, 9, 1 + c.width), data);
    EXPECT_EQ(c.maskWidth, g.Width()) << c.width << " r " << c.radius;
    EXPECT_EQ(C2iVector(4 - 2 * static_cast<long>(c.radius), 3 - 2 * static_cast<long>(c.radius)), g.TopLeft());
  }
}

TEST_F(ImageShadowTest, TransparentImagesGiveCopiesOrZeroAmounts) {
  auto image = NewTestImage(&env, 10, 3);
  FillImage(image.get(), [](unsigned long x, unsigned long y) { return 0x00FFFFFFul & TestNoise(x, y, 1); });
  image->SetLogicalOrigin(C2iVector(-4, 6));
  for (auto style : {CShadowData::kMerged, CShadowData::kInAlpha, CShadowData::kPacked}) {
    auto shadow = Shadow(image.get(), CShadowData(C2iVector(2, 2), 3, 1.0f, CiRect(), 0, style));
    ASSERT_TRUE(shadow) << style;
    EXPECT_EQ(C2iVector(-4, 6), shadow->LogicalOrigin());
    EXPECT_EQ(3ul, shadow->Rows());
    if (style == CShadowData::kPacked) {
      EXPECT_EQ(3ul, shadow->Width());
      EXPECT_EQ(CPixelWords(9, 0), ImageWords(shadow.get()));
    } else {
      EXPECT_EQ(ImageWords(image.get()), ImageWords(shadow.get()));
    }
  }
}

// Radius 0 and no offset: each pixel's own alpha is its amount; opaque pixels get 0 unless told.
TEST_F(ImageShadowTest, InAlphaAmountsOfAnUnblurredShadow) {
  auto image = Alphas({0, 10, 128, 255, 254, 1, 0, 77, 255, 3}, C2iVector(1, 1));
  const struct {
    CShadowData data;
    std::vector<unsigned long> amounts;
  } cases[] = {
      {CShadowData(C2iVector(0, 0), 0, 1.0f, CiRect(), 0, CShadowData::kInAlpha), {0, 10, 128, 0, 254, 1, 0, 77, 0, 3}},
      {CShadowData(C2iVector(0, 0), 0, 1.0f, CiRect(), 0, CShadowData::kInAlpha, 1), {0, 10, 128, 255, 254, 1, 0, 77, 255, 3}},
      // opacity 0.5: s x 2047 >> 12
      {CShadowData(C2iVector(0, 0), 0, 0.5f, CiRect(), 0, CShadowData::kInAlpha, 1), {0, 5, 64, 127, 127, 0, 0, 38, 127, 1}},
  };
  for (const auto& c : cases) {
    auto shadow = Shadow(image.get(), c.data);
    ASSERT_TRUE(shadow);
    CPixelWords expected;
    for (unsigned long a : c.amounts) expected.push_back((a << 24) | 0x102030);
    EXPECT_EQ(expected, ImageWords(shadow.get()));
  }
  // Packed: 3 units, the last holding pixels 8 and 9 in its high bytes.
  auto packed = Shadow(image.get(), CShadowData(C2iVector(0, 0), 0, 1.0f, CiRect(), 0, CShadowData::kPacked));
  ASSERT_TRUE(packed);
  EXPECT_EQ(CPixelWords({0x000A8000, 0xFE01004D, 0x00030000}), ImageWords(packed.get()));
  EXPECT_EQ(C2iVector(1, 1), packed->LogicalOrigin());
}

// Form 0 lays the image over its black shadow.
TEST_F(ImageShadowTest, MergedShadowBlendsUnderTheImage) {
  auto image = Alphas({0, 0, 255, 128, 0}, C2iVector(0, 0));
  FillImage(image.get(), [](unsigned long x, unsigned long) {
    const unsigned long px[] = {0, 0, 0xFF804020, 0x80804020, 0x00804020};
    return px[x];
  });
  auto shadow = Shadow(image.get(), CShadowData(C2iVector(1, 0), 0, 1.0f));
  ASSERT_TRUE(shadow);
  ASSERT_EQ(5ul, shadow->Width());  // the shadow of pixel 4 is nothing
  // Pixel 3 (alpha 128) over the opaque shadow of pixel 2: alpha 255, f = 128.
  // The shadow of pixel 3 (alpha 128) shows beside it at 4 under a transparent coloured pixel.
  const unsigned long merged3 = ((((255 - 128) * 65535) >> 16) + 128);
  const unsigned long f3 = (128 * 256) / merged3;
  const unsigned long m4 = 128 * 257;
  const unsigned long merged4 = ((255 * m4) >> 16) + 0;
  EXPECT_EQ(CPixelWords({0, 0, 0xFF804020,
                         (merged3 << 24) | (((f3 * 0x80) >> 8) << 16) | (((f3 * 0x40) >> 8) << 8) | ((f3 * 0x20) >> 8),
                         (merged4 << 24)}),
            ImageWords(shadow.get()));
}

TEST_F(ImageShadowTest, BoundsThatCutTheShadowWithNormalizeZeroItsBorder) {
  auto image = NewTestImage(&env, 4, 4);
  FillImage(image.get(), [](unsigned long, unsigned long) { return 0xFF000000ul; });
  auto shadowOf = [&](const CiRect& bounds) {
    return Shadow(image.get(), CShadowData(C2iVector(0, 0), 3, 1.0f, bounds, 1, CShadowData::kInAlpha, 1));
  };
  // Bounds that hold the shadow change nothing.
  auto free = shadowOf(CiRect());
  auto held = shadowOf(CiRect(-50, -50, 50, 50));
  ASSERT_TRUE(free && held);
  EXPECT_EQ(ImageWords(free.get()), ImageWords(held.get()));
  // Bounds through the fringe on the right: the amounts fall to 0 on the cut border.
  auto cut = shadowOf(CiRect(-50, -50, 50, 5));
  ASSERT_TRUE(cut);
  const C2iVector o = cut->LogicalOrigin();
  const CPixelWords words = ImageWords(cut.get());
  unsigned long largest = 0;
  for (long y = 0; y < (long)cut->Rows(); ++y)
    for (long x = 0; x < (long)cut->Width(); ++x) {
      const unsigned long a = words[y * cut->Width() + x] >> 24;
      if (a > largest) largest = a;
      if (x + o.x == 4) {
        EXPECT_EQ(0ul, a) << y;
      }
    }
  EXPECT_LT(0ul, largest);
  EXPECT_GE(5l, o.x + (long)cut->Width());
}

// The packed apply at every phase against the in-alpha apply of the same amounts.
TEST_F(ImageShadowTest, PackedAndInAlphaApplyAgree) {
  auto source = NewTestImage(&env, 11, 3);
  FillImage(source.get(), [](unsigned long x, unsigned long y) {
    return x == 4 || x == 5 ? 0x40000000ul : (MixedPixel(x, y, 6) & 0x7F000000);  // a zero unit in the middle
  });
  source->SetLogicalOrigin(C2iVector(3, 2));
  for (unsigned long k : {256ul, 100ul, 0ul})
    for (long phase = 0; phase < 4; ++phase) {
      SCOPED_TRACE("k " + std::to_string(k) + " phase " + std::to_string(phase));
      auto inAlpha = Shadow(source.get(), CShadowData(C2iVector(0, 0), 0, 1.0f, CiRect(), 0, CShadowData::kInAlpha));
      auto packed = Shadow(source.get(), CShadowData(C2iVector(0, 0), 0, 1.0f, CiRect(), 0, CShadowData::kPacked));
      ASSERT_TRUE(inAlpha && packed);
      std::vector<std::unique_ptr<CImageSet>> sets;
      for (int i = 0; i < 4; ++i)  // four equal targets
        sets.emplace_back(new CImageSet(&env, {{12, 5, C2iVector(0, 0), CiRect(1, 3 + phase, 4, 11)}}));
      CImage* targets[] = {(*sets[0])[0], (*sets[1])[0], (*sets[2])[0], (*sets[3])[0]};
      const CImVector glow(0xFF20C0E0ul);
      ASSERT_EQ(1, targets[0]->ApplyInAlphaGlowIVs(k, inAlpha.get(), glow));
      ASSERT_EQ(1, targets[1]->ApplyCompressedGlowIVs(k, packed.get(), glow));
      EXPECT_EQ(ImageWords(targets[0]), ImageWords(targets[1]));
      ASSERT_EQ(1, targets[2]->ApplyInAlphaShadowIVs(k, inAlpha.get()));
      ASSERT_EQ(1, targets[3]->ApplyCompressedShadowIVs(k, packed.get()));
      const CPixelWords a = ImageWords(targets[2]), b = ImageWords(targets[3]);
      for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i] & 0x00FFFFFF, b[i] & 0x00FFFFFF) << i;
    }
}

TEST_F(ImageShadowTest, ApplyRulesForOnePixel) {
  auto target = NewTestImage(&env, 4, 1);
  auto amounts = NewTestImage(&env, 4, 1);
  FillImage(amounts.get(), [](unsigned long x, unsigned long) { return (x == 0 ? 0ul : x == 1 ? 255ul : x == 2 ? 128ul : 64ul) << 24; });
  const unsigned long d = 0x7F8040FF;
  FillImage(target.get(), [d](unsigned long, unsigned long) { return d; });
  ASSERT_EQ(1, target->ApplyInAlphaShadowIVs(amounts.get()));
  EXPECT_EQ(CPixelWords({d, 0x000000, (0x40u << 16) | (0x20u << 8) | 0x7F, (0x60u << 16) | (0x30u << 8) | 0xBF}),
            ImageWords(target.get()));
  FillImage(target.get(), [d](unsigned long, unsigned long) { return d; });
  ASSERT_EQ(1, target->ApplyInAlphaGlowIVs(amounts.get(), CImVector(0x11FFFF00ul)));
  EXPECT_EQ(CPixelWords({d, 0x11FFFF00, 0xBF9F7F, 0x9F6FBF}), ImageWords(target.get()));
  // k = 0: glows change nothing, shadows only clear alpha.
  FillImage(target.get(), [d](unsigned long, unsigned long) { return d; });
  ASSERT_EQ(1, target->ApplyInAlphaGlowIVs(0, amounts.get(), CImVector(0x11FFFF00ul)));
  EXPECT_EQ(CPixelWords(4, d), ImageWords(target.get()));
  ASSERT_EQ(1, target->ApplyInAlphaShadowIVs(0, amounts.get()));
  EXPECT_EQ(CPixelWords({d, d & 0xFFFFFF, d & 0xFFFFFF, d & 0xFFFFFF}), ImageWords(target.get()));
}

}  // namespace

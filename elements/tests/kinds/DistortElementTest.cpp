// The distortable image element: transform, limits, hull and bounds, the resampled rendering
// against hand-computed values and a float reference, hit tests, the high-resolution rendering,
// shared images and the 'diel' record.
#include <cmath>

#include "core/runtime/resources/ResImage.h"
#include "core/runtime/resources/SharedRes.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/kinds/DistortElementTestSupport.h"

namespace {

// Tests the distortable image element through a test subclass. It covers the mapping between image
// and parent coordinates under scaling, rotation, stretch and pivot, the limits and prepare marks
// of the setters, and the hull of opaque pixels. The fixed-point resampling kernel is checked
// against its plain form, and rendering against a floating-point reference. Further cases cover
// placement of the rectangle, hit tests with an opacity threshold and a mask, high-resolution
// rendering into a caller's target, the balance of users on shared images, and building from
// 'elem' and 'diel' records.
TEST_F(DistortTest, ImageToParentAndBackRoundTrips) {
  struct SCase {
    float scaling, rotation, sx, sy;
    C2Vector pivotRel, pivotAbs, location;
  } cases[] = {
      {1, 0, 1, 1, C2Vector(0.5f, 0.5f), C2Vector(0, 0), C2Vector(5, 5)},
      {2.5f, 0.7f, 1, 1, C2Vector(0, 0), C2Vector(3, -2), C2Vector(-40, 12)},
      {0.3f, -2.1f, 3, 0.5f, C2Vector(1, 0.25f), C2Vector(0, 0), C2Vector(100, 7.5f)},
      {17, 3.14159f, 0.01f, 256, C2Vector(0.5f, 0.5f), C2Vector(-1.5f, 2), C2Vector(0, 0)},
  };
  CTestDiElement element;
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(8, 6, {0xFF000000}), 0, 1, 0));
  for (const SCase& c : cases) {
    element.SetImScaling(c.scaling, 0);
    element.SetImRotation(c.rotation, 0);
    element.SetImStretchX(c.sx, 0);
    element.SetImStretchY(c.sy, 0);
    element.SetImPivot(c.pivotRel, c.pivotAbs, 1, 0);
    element.SetImLocation(c.location, 0);
    // Whatever the scaling, rotation and stretch, the pivot's image position must land exactly on
    // the location's x.
    EXPECT_EQ(c.location.x, element.Im2Pr_(element.ImPivLocIm()).x);  // the pivot lands on the location
    for (const C2Vector& p : {C2Vector(0, 0), C2Vector(7, 5), C2Vector(-3, 11.5f)}) {
      const C2Vector back = element.Pr2Im_(element.Im2Pr_(p));
      // The allowed error grows with the point's distance and with the stretch ratio. The last
      // case has 0.01 against 256, a ratio of 25600, so (7, 5) is allowed 1e-3 × 13 × 25600 ≈ 333.
      const float tolerance = 1e-3f * (1 + std::fabs(p.x) + std::fabs(p.y)) * (c.sx > c.sy ? c.sx / c.sy : c.sy / c.sx);
      EXPECT_NEAR(p.x, back.x, tolerance);
      EXPECT_NEAR(p.y, back.y, tolerance);
    }
  }
}

TEST_F(DistortTest, SettersLimitTheirValuesAndMarkWhatTheyChange) {
  CTestDiElement element;
  // Each case gives a value outside the setter's range, the value it must be limited to, and
  // whether the change requires preparing the image again. The colour adjustments need it; scaling
  // and stretch do not.
  struct SCase {
    const char* what;
    long (CDiElement::*set)(float, unsigned char);
    float (CDiElement::*get)() const;
    float value, stored;
    unsigned char prepares;
  } cases[] = {
      {"scaling low", &CDiElement::SetImScaling, &CDiElement::ImScaling, 0.001f, 0.01f, 0},
      {"scaling high", &CDiElement::SetImScaling, &CDiElement::ImScaling, 1000, 256, 0},
      {"gamma", &CDiElement::SetImGamma, &CDiElement::ImGamma, 5, 1.99f, 1},
      {"hue", &CDiElement::SetImHueAdj, &CDiElement::ImHueAdj, 2, 1, 1},
      {"opacity", &CDiElement::SetImOpacity, &CDiElement::ImOpacity, -1, 0, 1},
      {"saturation", &CDiElement::SetImSatAdj, &CDiElement::ImSatAdj, 0, 0.01f, 1},
      {"stretch x", &CDiElement::SetImStretchX, &CDiElement::ImStretchX, 300, 256, 0},
      {"stretch y", &CDiElement::SetImStretchY, &CDiElement::ImStretchY, 0, 0.01f, 0},
  };
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(4, 4, {0xFF102030}), 0, 1, 0));
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Preparing first clears any earlier mark, so PrepareNeeded shows only what this setter
    // marked.
    ASSERT_EQ(kErrNone, element.PrepRender(nullptr));
    EXPECT_EQ(kErrNone, (element.*c.set)(c.value, 0));
    EXPECT_EQ(c.stored, (element.*c.get)());
    EXPECT_EQ(c.prepares, element.PrepareNeeded());
    ASSERT_EQ(kErrNone, element.PrepRender(nullptr));
    EXPECT_EQ(kErrNone, (element.*c.set)(c.value, 1));  // the same limited value: nothing
    EXPECT_EQ(0, element.PrepareNeeded());
  }
  // With update a visible element in a tree is drawn again; without, nothing reaches the root.
  CRecordingRoot root(CiRect(0, 0, 100, 100));
  CTestDiElement* shown = new CTestDiElement;
  ASSERT_EQ(kErrNone, root.AddDescendent(shown, 1, 0));
  ASSERT_EQ(kErrNone, shown->SetImage(NewImage(4, 4, {0xFF102030}), 0, 1, 0));
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    root.repaints.clear();
    (shown->*c.set)(c.value, 0);
    EXPECT_TRUE(root.repaints.empty());
    (shown->*c.set)(0.5f, 1);
    EXPECT_FALSE(root.repaints.empty());
  }
  element.SetImRotationDeg(90, 0);
  // 90 degrees are stored as π / 2 radians and read back as degrees.
  EXPECT_NEAR(1.5707964f, element.ImRotation(), 1e-6f);
  EXPECT_NEAR(90.0f, element.ImRotationDeg(), 1e-4f);
}

TEST_F(DistortTest, HullOfTheOpaquePixels) {
  CTestDiElement element;
  // Only the top-left pixel of the 5 by 3 image is opaque; all the others are transparent white.
  std::vector<unsigned long> pixels(5 * 3, 0x00FFFFFF);
  pixels[0] = 0xFF000000;
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(5, 3, pixels), 0, 1, 0));
  const unsigned long* hull = element.Hull();
  EXPECT_EQ(0u, hull[0]);
  EXPECT_EQ(4u, hull[1]);
  EXPECT_EQ(2u, hull[2]);
  EXPECT_EQ(6u, hull[3]);
  // An image with no opaque pixel leaves 65535 in all four entries.
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(5, 3, {0x00FFFFFF}), 0, 1, 0));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(65535u, element.Hull()[i]);
}

TEST_F(DistortTest, IdentityRenderingBlendsNeighboursAt127Of256) {
  CTestDiElement element;
  // Columns of red 0, 200, 100, every row alike, opaque.
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(3, 3, {0xFF000000, 0xFFC80000, 0xFF640000}), 0, 1, 0));
  // With the pivot at the image's top-left and the location at 0, image pixel (0, 0) falls on
  // target pixel (0, 0), with no turn or scaling.
  element.SetImPivot(C2Vector(0, 0), C2Vector(0, 0), 1, 0);
  element.SetImLocation(C2Vector(0, 0), 0);
  CImage* target = Target(&element, 3, 1);
  ASSERT_EQ(kErrNone, element.Render(1, target));
  EXPECT_EQ(0xFF630000u, Pixel(target, 0, 0));  // 0 + floor((200 x 127 + 128) / 256) = 99
  EXPECT_EQ(0xFF960000u, Pixel(target, 1, 0));  // 200 + floor((-100 x 127 + 128) / 256) = 150
  // Into the transparent border: alpha 128, weight 129 over a black target: 100 x 129 >> 8 = 50.
  EXPECT_EQ(0x80320000u, Pixel(target, 2, 0));
  EXPECT_EQ(kErrNone, element.Render(2, target));  // another layer draws nothing
  delete target;
}

TEST_F(DistortTest, TheResamplingKernelMatchesItsPlainForm) {
  unsigned long seed = 99;
  // A fixed linear congruential sequence, cut to 32 bits, gives the same inputs on every run.
  auto next = [&seed]() { return (uint32_t)(seed = seed * 1664525UL + 1013904223UL); };
  for (int n = 0; n < 20000; ++n) {
    const uint32_t p00 = next(), p01 = next(), p10 = next(), p11 = next();
    // The fractions come from the top byte, 0 to 255, and every seventh round sets fy to 0 so that
    // a zero vertical fraction is covered too.
    const uint32_t fx = next() >> 24, fy = n % 7 == 0 ? 0 : next() >> 24;
    ASSERT_EQ(CTestDiElement::BilinearPlain_(p00, p01, p10, p11, fx, fy),
              CTestDiElement::Bilinear_(p00, p01, p10, p11, fx, fy));
  }
  // 0 + floor((200 x 127 + 128) / 256) per channel, and the corners at fraction 0.
  EXPECT_EQ(0x63636363u, CTestDiElement::BilinearPlain_(0, 0xC8C8C8C8, 0, 0xC8C8C8C8, 127, 0));
  EXPECT_EQ(0x12345678u, CTestDiElement::BilinearPlain_(0x12345678, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0, 0));
}

TEST_F(DistortTest, OpacityBelowOneHalfOf256thDrawsNothing) {
  CTestDiElement element;
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(3, 3, {0xFFFFFFFF}), 0, 1, 0));
  // 0.0019 × 256 ≈ 0.49 is below half a step, so nothing is drawn and each of the 12 by 12 pixels
  // keeps 0x11223344.
  element.SetImOpacity(0.0019f, 0);
  CImage* target = Target(&element, 12, 12, 0x11223344);
  ASSERT_EQ(kErrNone, element.Render(1, target));
  for (unsigned long y = 0; y < 12; ++y)
    for (unsigned long x = 0; x < 12; ++x) ASSERT_EQ(0x11223344u, Pixel(target, x, y));
  delete target;
}

// The prepared sample in floating point: the image (with its transparent border) sampled
// bilinearly at the image position of a target pixel, composed over the target.
unsigned long FloatReference(const CDiElement& element, const std::vector<unsigned long>& pixels, long w, long h,
                             long px, long py, unsigned long under) {
  // Reads the image with a one-pixel transparent border: a position outside takes the nearest edge
  // pixel's colour with its alpha cleared, so blending at the edge fades the alpha only.
  auto at = [&](long x, long y) -> unsigned long {
    const long cx = x < 0 ? 0 : (x >= w ? w - 1 : x), cy = y < 0 ? 0 : (y >= h ? h - 1 : y);
    const unsigned long v = pixels[cy * w + cx];
    return x < 0 || y < 0 || x >= w || y >= h ? v & 0xFFFFFF : v;
  };
  // i and j are the top-left pixel of the 2 by 2 neighbourhood that is sampled, and fx and fy are
  // the weights toward its right and lower neighbours.
  const C2Vector p = element.Pr2Im_(C2Vector((float)px, (float)py)) + C2Vector(0.5f, 0.5f);
  const long i = (long)std::floor(p.x), j = (long)std::floor(p.y);
  const double fx = p.x - i, fy = p.y - j;
  // For i < -1 or i ≥ w, and likewise for j, the whole neighbourhood lies outside even the border,
  // so the target keeps its pixel.
  if (i < -1 || j < -1 || i >= w || j >= h) return under;
  double s[4];
  // Channel 0 is the alpha in the top byte and channels 1 to 3 are the colour bytes; each is
  // blended along x on two rows, then along y.
  for (int k = 0; k < 4; ++k) {
    auto ch = [&](unsigned long v) { return (double)((v >> (24 - 8 * k)) & 255); };
    const double top = ch(at(i, j)) * (1 - fx) + ch(at(i + 1, j)) * fx;
    const double bottom = ch(at(i, j + 1)) * (1 - fx) + ch(at(i + 1, j + 1)) * fx;
    s[k] = top * (1 - fy) + bottom * fy;
  }
  // Colours are composed over the target as t + (s - t) × a, while the result's alpha is the
  // sample's own, not combined with the target's.
  const double a = s[0] / 255.0;
  unsigned long out = (unsigned long)std::lround(s[0]) << 24;
  for (int k = 1; k < 4; ++k) {
    const double t = (double)((under >> (24 - 8 * k)) & 255);
    out |= (unsigned long)std::lround(t + (s[k] - t) * a) << (24 - 8 * k);
  }
  return out;
}

TEST_F(DistortTest, TransformedRenderingFollowsTheFloatReference) {
  // Opaque, partly transparent and fully transparent pixels are mixed, so blending happens inside
  // the image as well as at its edges.
  const std::vector<unsigned long> pixels = {0xFF0000FF, 0xFF00FF00, 0xFFFF0000, 0x80FFFFFF, 0xFF808080, 0x40102030,
                                             0xFF000000, 0xFFFFFF00, 0xC000FFFF, 0xFFFF00FF, 0xFF204060, 0x00FFFFFF};
  struct SCase {
    float scaling, rotation, stretchX;
    C2Vector location;
  } cases[] = {
      {2.7f, 0.6f, 1.4f, C2Vector(10.25f, 9.5f)},
      {3.1f, 3.0f, 1.0f, C2Vector(11, 10.75f)},      // turned over: both steps negative
      {2.2f, -1.5707964f, 0.7f, C2Vector(9.5f, 12)},  // a quarter turn back
      {4.0f, 0.0f, 1.0f, C2Vector(12.4f, 11.1f)},     // no turn: one step is 0
  };
  const unsigned long under = 0xFF336699;
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.rotation);
    CTestDiElement element;
    ASSERT_EQ(kErrNone, element.SetImage(NewImage(4, 3, pixels), 0, 1, 0));
    element.SetImScaling(c.scaling, 0);
    element.SetImRotation(c.rotation, 0);
    element.SetImStretchX(c.stretchX, 0);
    element.SetImLocation(c.location, 0);
    CImage* target = Target(&element, 24, 24, under);
    ASSERT_EQ(kErrNone, element.Render(1, target));
    int compared = 0;
    for (long y = 0; y < 24; ++y)
      for (long x = 0; x < 24; ++x) {
        const unsigned long want = FloatReference(element, pixels, 4, 3, x, y, under);
        const unsigned long got = Pixel(target, (unsigned long)x, (unsigned long)y);
        // Samples whose diagonal neighbours are both transparent leave the target as it was.
        if (got == under) continue;
        ++compared;
        for (int k = 0; k < 32; k += 8)
          ASSERT_NEAR((long)((want >> k) & 255), (long)((got >> k) & 255), 4) << "pixel " << x << "," << y;
      }
    EXPECT_GT(compared, 40);
    delete target;
  }
}

TEST_F(DistortTest, StretchIsAppliedAlongTheImageAxesBeforeRotation) {
  // The element starts at the 1 by 1 location; the image setters then move its rectangle to cover
  // the transformed image.
  CTestDiElement element(CiRect(0, 0, 1, 1));
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(8, 2, {0xFF000000}), 0, 1, 0));
  element.SetImStretchX(2, 0);
  element.SetImRotation(1.5707964f, 1);
  // Pivot (4, 1) on (0.5, 0.5): the corners' columns 0 and 7 land on rows -7.5 and 6.5, their
  // rows 0 and 1 on columns 1.5 and 0.5; each far edge takes one more pixel, then the
  // rectangle is widened to whole pixels.
  EXPECT_EQ(CiRect(-8, 0, 8, 3), element.Location());
}

TEST_F(DistortTest, PivotKeepsOrMovesTheImage) {
  CTestDiElement element;
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(10, 6, {0xFF000000}), 0, 1, 0));
  element.SetImRotation(0.4f, 0);
  element.SetImScaling(1.5f, 0);
  element.SetImLocation(C2Vector(30, 20), 0);
  const CRect before = element.ImBoundsPr();
  // With the third argument 0, the location moves to keep the image where it was, so its bounds
  // must not change.
  element.SetImPivot(C2Vector(0, 0), C2Vector(2, 1), 0, 1);
  const CRect kept = element.ImBoundsPr();
  EXPECT_NEAR(before.left, kept.left, 1e-3f);
  EXPECT_NEAR(before.top, kept.top, 1e-3f);
  EXPECT_NEAR(before.right, kept.right, 1e-3f);
  const C2Vector location = element.ImLocation();
  // With the third argument 1, the location stays and the image moves, so the new pivot, the far
  // corner (10, 6), lands on the location.
  element.SetImPivot(C2Vector(1, 1), C2Vector(0, 0), 1, 1);
  EXPECT_EQ(location.x, element.ImLocation().x);
  const C2Vector corner = element.Im2Pr_(C2Vector(10, 6));
  EXPECT_NEAR(location.x, corner.x, 1e-3f);
  EXPECT_NEAR(location.y, corner.y, 1e-3f);
}

TEST_F(DistortTest, OffsetsOfWholeAndFractionalPixels) {
  CRecordingRoot root(CiRect(0, 0, 200, 200));
  CTestDiElement* element = new CTestDiElement;
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 1, 0));
  ASSERT_EQ(kErrNone, element->SetImage(NewImage(4, 4, {0xFF000000}), 0, 1, 0));
  element->SetImLocation(C2Vector(20, 20), 0);
  const CiRect start = element->Location();
  root.repaints.clear();
  // A whole-pixel offset shifts the element's rectangle by the same amount, (2, 3) here.
  EXPECT_EQ(kErrNone, element->OffsetImLocation(C2Vector(2, 3), 0));
  EXPECT_EQ(22.0f, element->ImLocation().x);
  EXPECT_EQ(23.0f, element->ImLocation().y);
  EXPECT_EQ(start.left + 2, element->Location().left);
  EXPECT_EQ(start.top + 3, element->Location().top);
  EXPECT_FALSE(root.repaints.empty());  // redrawn whatever update says
  EXPECT_EQ(kErrNone, element->OffsetImLocation(C2Vector(2.5f, 0), 0));
  EXPECT_EQ(24.5f, element->ImLocation().x);
}

TEST_F(DistortTest, ButtonHitsFollowTheOpaquePixelsAndTheMask) {
  CRecordingRoot root(CiRect(0, 0, 100, 100));
  CTestDiElement* element = new CTestDiElement;
  ASSERT_EQ(kErrNone, root.AddDescendent(element, 1, 0));
  // The element must want button events before ProButton will answer for it.
  element->SetWanted(kWantsButton, 1);
  // The transparent last pixel is cut off the element's rectangle by the hull.
  ASSERT_EQ(kErrNone, element->SetImage(NewImage(4, 1, {0xFF000000, 0x7F000000, 0xC8000000, 0x00000000}), 0, 1, 0));
  // With the pivot at the top-left and the location at (10, 10), image column i lies on target
  // column 10 + i of row 10.
  element->SetImPivot(C2Vector(0, 0), C2Vector(0, 0), 1, 0);
  element->SetImLocation(C2Vector(10, 10), 1);
  CPlatformData data(nullptr, WM_LBUTTONDOWN, 0, 0, 0);
  // The alphas at columns 10 to 13 are 0xFF, 0x7F, 0xC8 and 0x00. At threshold 0 every column but
  // the cut-off last one hits. At 128 the 127 at column 11 misses and the 200 at column 12 hits.
  struct SCase {
    unsigned char threshold;
    long x;
    unsigned char hit;
  } cases[] = {{0, 11, 1}, {0, 12, 1}, {0, 13, 0}, {128, 10, 1}, {128, 11, 0}, {128, 12, 1}};
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.x);
    element->SetImOpacityTest(c.threshold);
    unsigned char hit = 0;
    EXPECT_EQ(kErrNone, element->ProButton(hit, C2iVector(c.x, 10), data));
    EXPECT_EQ(c.hit, hit);
  }
  element->SetImOpacityTest(128);
  // After the mask is filled, column 12 is still a hit. A dab of size 0.01 paints nothing, and
  // erasing around image pixel (2, 0), which is column 12, turns that hit off.
  ASSERT_EQ(kErrNone, element->FillMask(1));
  element->PaintDab(C2Vector(0, 0), 0.01f, 1);  // too small to paint
  unsigned char hit = 0;
  element->ProButton(hit, C2iVector(12, 10), data);
  EXPECT_EQ(1, hit);
  element->EraseDab(C2Vector(2, 0), 1, 0.9f);
  element->ProButton(hit, C2iVector(12, 10), data);
  EXPECT_EQ(0, hit);
}

TEST_F(DistortTest, HighResolutionRenderingLeavesTheElementAsItWas) {
  CTestDiElement element(CiRect(0, 0, 5, 5));
  ASSERT_EQ(kErrNone, element.SetImage(NewImage(4, 4, {0xFF0000FF, 0xFF00FF00}), 0, 1, 0));
  element.SetImRotation(0.3f, 1);
  element.SetImScaling(1.5f, 1);
  element.SetImLocation(C2Vector(7, 8), 0);
  ASSERT_EQ(kErrNone, element.PrepRender(nullptr));
  CImage* prepared = element.ImPrep();
  const CiRect location = element.Location();
  const C2Vector where = element.ImLocation();
  CImage* hiRes = NewImage(8, 8, {0xFFFF0000});
  CImage* target = NewImage(40, 40, {0});
  target->SetLogicalOrigin(C2iVector(3, 4));
  ASSERT_TRUE(target->SetActiveArea(CiRect(1, 2, 30, 31)));
  // The 8 by 8 red image, twice the size of the 4 by 4 one, is drawn in its place. Afterwards the
  // element's location, image location, scaling, prepared image, image and prepare mark must be as
  // before, and the target's origin and active area restored.
  ASSERT_EQ(kErrNone, element.HiResRip(hiRes, target, 2, 0));
  EXPECT_EQ(location, element.Location());
  EXPECT_EQ(where.x, element.ImLocation().x);
  EXPECT_EQ(1.5f, element.ImScaling());
  EXPECT_EQ(prepared, element.ImPrep());
  EXPECT_NE(hiRes, element.Image());
  EXPECT_EQ(0, element.PrepareNeeded());
  EXPECT_EQ(C2iVector(3, 4), target->LogicalOrigin());
  EXPECT_EQ(CiRect(1, 2, 30, 31), target->ActiveArea());
  unsigned long red = 0;
  for (unsigned long y = 0; y < 40; ++y)
    for (unsigned long x = 0; x < 40; ++x) red += Pixel(target, x, y) == 0xFFFF0000;
  EXPECT_GT(red, 50u);  // about (8 x 1.5)^2 pixels of the large image
  // A 0-wide image is refused and leaves the element's location alone.
  CImage empty(CImCreation(CAppl::Appl()->SpoolEnv(), 0, 4), CImParms());
  EXPECT_EQ(kErrInvalidParameter, element.HiResRip(&empty, target, 2, 0));  // no division by a zero width
  EXPECT_EQ(location, element.Location());
  delete hiRes;
  delete target;
}

TEST_F(DistortTest, MergedRenderingComposesOverTheTargetsAlpha) {
  // For the opaque target, 200 × 128 >> 8 = 100 = 0x64. For the half-transparent target, the
  // alphas add to 128 + 63 = 191 = 0xBF, and the colour is 200 × 43919 >> 16 = 134 = 0x86.
  struct SCase {
    unsigned long under, want;
  } cases[] = {
      {0xFF000000, 0xFF646464},  // opaque target: t + ((s - t) x 128 >> 8)
      {0x00000000, 0x80C8C8C8},  // transparent target: the sample
      {0x80000000, 0xBF868686},  // u = 127 x 128 x 257 >> 16 = 63; w = 128 x 65536 / 191
  };
  for (const SCase& c : cases) {
    CTestDiElement element;
    ASSERT_EQ(kErrNone, element.SetImage(NewImage(8, 8, {0x80C8C8C8}), 0, 1, 0));
    element.SetImLocation(C2Vector(20, 20), 0);
    const CiRect r = element.Location();
    CImage* same = NewImage(8, 8, {0x80C8C8C8});
    CImage* target = NewImage(64, 64, {c.under});
    // With the last argument 1 the same-sized image is composed over the target's own alpha, as
    // the cases expect.
    ASSERT_EQ(kErrNone, element.HiResRip(same, target, 1, 1));
    EXPECT_EQ(c.want, Pixel(target, (unsigned long)(r.left + r.right) / 2, (unsigned long)(r.top + r.bottom) / 2));
    EXPECT_EQ(c.under, Pixel(target, 63, 63));
    delete same;
    delete target;
  }
}

// --- shared images and records ---

void PutImage(CResourceEnv* env, long identity, const char* name, unsigned long colour) {
  CImResRef ref(identity, 0);
  ref.SetName(name);
  ASSERT_TRUE(env->AddResEntry(ref));
  CImage image(CImCreation(env, 3, 2));
  ASSERT_TRUE(image.Subscribe(CImParms(0, CImResRef(identity, 0))));
  {
    CImNavigator writer(&image, nullptr, 1);
    ASSERT_TRUE(writer.IsValid());
    for (unsigned long y = 0; y < 2; ++y)
      for (unsigned long x = 0; x < 3; ++x) writer.Row(y)[x].Word = colour;
  }
  ASSERT_TRUE(image.Update());
}

// Returns the uses the shared resource table records for the given subscriber, holding the table
// while scanning; it returns 0 when there is no table or no entry.
unsigned long Users(CResourceEnv* env, CSubscriber* object) {
  CSpoolDynTable<CSharedEntry>* table = env->SharedResTable();
  if (!table) return 0;
  CHolder holder(table, 0, 0, nullptr, 1);
  for (unsigned long i = 0; i < table->Used(); ++i)
    if (table->Entry(i)->Subscriber() == object) return table->Entry(i)->Users();
  return 0;
}

TEST_F(DistortTest, SharedImageUsersStayBalanced) {
  PutImage(env, 60, "pic", 0xFF00FF00);
  CImage* mine = nullptr;
  // The test takes one use of image 60 itself, so the element's use shows as the second.
  ASSERT_EQ(kErrNone, GetSharedImage_(mine, CImCreation(env, 0, 0), CImParms(1, CImResRef(60, 0))));
  ASSERT_EQ(1u, Users(env, mine));
  CTestDiElement* element = new CTestDiElement;
  ASSERT_EQ(kErrNone, element->SetImage(*env, 60, 1, 0, 1, 0));
  EXPECT_EQ(mine, element->Image());
  EXPECT_EQ(2u, Users(env, mine));
  ASSERT_EQ(kErrNone, element->SetImage(*env, "pic", 1, 0, 1, 0));  // the image it already shows
  EXPECT_EQ(2u, Users(env, mine));
  ASSERT_EQ(kErrNone, element->SetImage(NewImage(2, 2, {0}), 0, 1, 0));  // the shared one is given back
  EXPECT_EQ(1u, Users(env, mine));
  ASSERT_EQ(kErrNone, element->SetImage(*env, 60, 1, 0, 1, 0));
  EXPECT_EQ(2u, Users(env, mine));
  delete element;
  // Deleting the element gives its use back, and the test then releases its own.
  EXPECT_EQ(1u, Users(env, mine));
  CSubscriber* object = mine;
  EXPECT_EQ(kErrNone, ReleaseSharedSubscriber_(object));
}

TEST_F(DistortTest, ImagesOfTheIndexedImageStayItsOwn) {
  PutImage(env, 61, "", 0xFF112233);
  PutImage(env, 62, "", 0xFF445566);
  CBeBytes list = IxHeader("ixim", 0);
  // An 'ixim' list of two entries: image 61 with flags 1 | 4 and image 62 with flags 1, each with
  // an empty 32-byte name.
  list.U32(61).Text("", 32).U32(1 | 4).U32(62).Text("", 32).U32(1);
  Put("ixim", 65, "list", list.Str());
  CTestDiElement* element = new CTestDiElement;
  EXPECT_EQ(kErrUnexpectedStatus, element->SetImage(1, 0));  // no indexed image
  ASSERT_EQ(kErrNone, element->SetIxImage(*env, "list", 1, 1));
  ASSERT_EQ(kErrNone, element->SetImage(1, 0));  // the current entry
  EXPECT_EQ(0xFF445566u, Pixel(element->Image(), 0, 0));
  // The current entry's image belongs to the indexed image and is not reported as shared.
  EXPECT_EQ(0, element->ImIsSharedRes());
  ASSERT_EQ(kErrNone, element->SetImage(0ul, 1, 0));
  // Entry 0, written with flags 1 | 4, comes back as a shared resource, yet the element adds no
  // use to it.
  CImage* shared = element->Image();
  EXPECT_EQ(0xFF112233u, Pixel(shared, 0, 0));
  EXPECT_EQ(1, element->ImIsSharedRes());
  EXPECT_EQ(1u, Users(env, shared));  // the element took no use of its own
  ASSERT_EQ(kErrNone, element->SetImage(1ul, 1, 0));  // destroyOld: the indexed image keeps its image
  EXPECT_EQ(1u, Users(env, shared));
  ASSERT_EQ(kErrNone, element->SetIxImage(nullptr, 1));  // its images go with it
  EXPECT_EQ(nullptr, element->Image());
  ASSERT_EQ(kErrNone, element->SetIxImage(*env, 65, 0, 1));
  ASSERT_EQ(kErrNone, element->SetImage(1, 0));
  delete element;  // auto destroy leaves the image to the indexed image, which the element deletes
  // Once the element is gone, no shared entry is left in the table's use.
  EXPECT_EQ(0u, env->SharedResTable() ? env->SharedResTable()->Used() : 0u);
}

// The fields add up to exactly 180 bytes: the image identity sits at 24, the layer at 136, eight
// floats from 140, four single bytes at 172 and the flags at 176. So the default size needs no
// padding, and 179 or 181 bytes make a damaged record.
std::string DielRecord(unsigned long flags, long imageId, float opacity, float scaling, unsigned char threshold,
                       size_t size = 180) {
  CBeBytes b;
  b.Text("diel", 4).Text("0100", 4).Text("", 16).U32(imageId).Text("", 32).U32(0).Text("", 32).U32(0).U32(0);
  b.Text("", 32).U32(2).F32(0.25f).F32(0.75f).F32(1).F32(-1).F32(opacity).F32(0.5f).F32(scaling).F32(0.5f);
  b.U8(9).U8(9).U8(9).U8(threshold).U32(flags);
  std::string s = b.Str();
  s.resize(size, '\0');
  return s;
}

TEST_F(DistortTest, DielRecordsSetUpTheElementAndDamagedOnesAreRefused) {
  PutImage(env, 70, "picture", 0xFF0000FF);
  Put("elem", 70, "di", ElemRecord(CiRect(0, 0, 20, 20), 0x3));
  // Opacity 3 and scaling 1000 are expected back limited to 1 and 256, while threshold 77 and
  // layer 2 pass as stored.
  Put("diel", 70, "di", DielRecord(0x1 | 0x4 | 0x8 | 0x40, 0, 3.0f, 1000, 77));
  // These records are one byte short and one byte long of the 180 a record must have.
  Put("elem", 71, "short", ElemRecord(CiRect(0, 0, 20, 20), 0x3));
  Put("diel", 71, "short", DielRecord(0, 0, 1, 1, 0, 179));
  Put("elem", 72, "long", ElemRecord(CiRect(0, 0, 20, 20), 0x3));
  Put("diel", 72, "long", DielRecord(0, 0, 1, 1, 0, 181));
  Put("elem", 73, "plain", ElemRecord(CiRect(0, 0, 20, 20), 0x3));

  CDiElement* element = nullptr;
  // Record 70 gives image identity 0, yet the element shows the blue picture stored under 70, the
  // record's own identity.
  ASSERT_EQ(kErrNone, CDiElement::CreateFromRes(element, *env, 70));
  ASSERT_NE(nullptr, element->Image());
  EXPECT_EQ(0xFF0000FFu, Pixel(element->Image(), 1, 1));
  EXPECT_EQ(2u, element->ImLayer());
  EXPECT_EQ(0.25f, element->ImPivRel().x);
  EXPECT_EQ(-1.0f, element->ImPivAbs().y);
  EXPECT_EQ(1.0f, element->ImOpacity());
  EXPECT_EQ(0.5f, element->ImGamma());
  EXPECT_EQ(256.0f, element->ImScaling());
  EXPECT_EQ(0.5f, element->ImRotation());
  EXPECT_EQ(77, element->ImOpacityTest());
  EXPECT_EQ(1, element->ImUseCache());
  EXPECT_EQ(1, element->ImAutoDestroy());
  EXPECT_EQ(1, element->Visible());
  delete element;

  // The record's own reference found by name: the image by identity 0, which does not exist.
  EXPECT_EQ(kErrNotFound, CDiElement::CreateFromRes(element, *env, "di"));
  EXPECT_EQ(nullptr, element);
  EXPECT_EQ(kErrInvalidFormat, CDiElement::CreateFromRes(element, *env, 71));
  EXPECT_EQ(kErrInvalidFormat, CDiElement::CreateFromRes(element, *env, 72));
  EXPECT_EQ(nullptr, element);
  ASSERT_EQ(kErrNone, CDiElement::CreateFromRes(element, *env, 73));  // no 'diel' record: the defaults
  EXPECT_EQ(nullptr, element->Image());
  EXPECT_EQ(1.0f, element->ImScaling());
  delete element;
}

}  // namespace

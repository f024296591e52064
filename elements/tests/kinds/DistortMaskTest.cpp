// The paintable mask of the distortable image: soft dabs, fill and inversion, its effect on the
// prepared alpha, and the opaque bounds that are dropped by every change of the mask.
#include "core/runtime/status/CorvixStatus.h"
#include "elements/tests/kinds/DistortElementTestSupport.h"

namespace {

// Each test gets a fresh element holding a 24 x 24 image in which every pixel is 0xFF204080. The
// mask helpers below walk that same 24 x 24 size.
class DistortMaskTest : public DistortTest {
 protected:
  void SetUp() override {
    DistortTest::SetUp();
    element = new CTestDiElement;
    ASSERT_EQ(kErrNone, element->SetImage(NewImage(24, 24, {0xFF204080}), 0, 1, 0));
  }
  void TearDown() override {
    delete element;
    DistortTest::TearDown();
  }

  // Returns a writable reference to the mask byte at (x, y), found from the navigator's base
  // address plus y rows of BytesPerRow. Tests use it both to read single mask pixels and to set
  // them by hand.
  unsigned char& M(long x, long y) {
    CSgNavigatorT<unsigned char> nav(element->Mask(), nullptr, 1);
    return reinterpret_cast<unsigned char*>(nav.B_() + y * nav.BytesPerRow())[x];
  }
  // Snapshot in row order, 576 bytes, so pixel (x, y) sits at index y * 24 + x.
  std::vector<unsigned char> Bytes() {
    std::vector<unsigned char> out;
    for (long y = 0; y < 24; ++y)
      for (long x = 0; x < 24; ++x) out.push_back(M(x, y));
    return out;
  }
  void SetAll(unsigned char v) {
    for (long y = 0; y < 24; ++y)
      for (long x = 0; x < 24; ++x) M(x, y) = v;
  }
  // MaskBounds reports this widest rectangle when no opaque bounds are held, so the tests read it
  // as "bounds dropped".
  static bool Unset(const CiRect& r) { return r == CiRect(-65535, -65535, 65535, 65535); }

  CTestDiElement* element = nullptr;
};

// Each case resets the mask, sets every byte to the start value, then applies one dab. The checked
// pixels (12, 10) and (10, 12) lie exactly 2 from the centre (10, 10), on the rim of a radius-2
// dab, and (20, 20) lies far away. All three must keep the start value in every case.
TEST_F(DistortMaskTest, SoftDabs) {
  struct SCase {
    const char* what;
    unsigned char start;
    float x, y, radius, strength;
    unsigned char erase;
    long cx, cy;        // a pixel to check
    unsigned char want;  // its value afterwards
    bool elsewhereSame;  // pixels at distance 2 or more keep the start value
  } cases[] = {
      {"paint at full strength", 0, 10, 10, 2, 1, 0, 10, 10, 255, true},
      {"the rim is untouched", 0, 10, 10, 2, 1, 0, 8, 10, 0, true},
      {"strength 0 changes nothing", 77, 10, 10, 4, 0, 0, 10, 10, 77, true},
      {"erase at full strength", 255, 10, 10, 2, 1, 1, 10, 10, 0, true},
      {"a radius below 1/16 pixel", 0, 10, 10, 0.05f, 1, 0, 10, 10, 0, true},
      {"a box outside the mask", 9, -50, -50, 3, 1, 0, 0, 0, 9, true},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    // FillMask gives the element a mask before SetAll writes into it through M.
    ASSERT_EQ(kErrNone, element->FillMask(0));
    SetAll(c.start);
    const C2Vector centre(c.x, c.y);
    EXPECT_EQ(kErrNone,
              c.erase ? element->EraseDab(centre, c.radius, c.strength) : element->PaintDab(centre, c.radius, c.strength));
    EXPECT_EQ(c.want, M(c.cx, c.cy));
    EXPECT_EQ(c.start, M(12, 10));
    EXPECT_EQ(c.start, M(10, 12));
    EXPECT_EQ(c.start, M(20, 20));
  }
}

// A second half-strength dab never lowers a byte. It also strictly raises every byte that the
// first dab left between 0 and 255, so painting accumulates towards 255.
TEST_F(DistortMaskTest, RepeatedDabsApproach255WithoutPassingIt) {
  ASSERT_EQ(kErrNone, element->FillMask(0));
  ASSERT_EQ(kErrNone, element->PaintDab(C2Vector(12, 12), 5, 0.5f));
  const std::vector<unsigned char> once = Bytes();
  ASSERT_EQ(kErrNone, element->PaintDab(C2Vector(12, 12), 5, 0.5f));
  const std::vector<unsigned char> twice = Bytes();
  for (size_t i = 0; i < once.size(); ++i) {
    EXPECT_GE(twice[i], once[i]);
    if (once[i] && once[i] < 255) {
      EXPECT_GT(twice[i], once[i]);
    }
  }
  // 12 * 24 + 12 is the centre pixel (12, 12) in Bytes' row order. One dab at strength 0.5 already
  // lifts it above 100.
  EXPECT_GT(once[12 * 24 + 12], 100);
}

TEST_F(DistortMaskTest, TheMaskScalesThePreparedAlpha) {
  ASSERT_EQ(kErrNone, element->FillMask(1));
  M(3, 4) = 128;
  M(5, 4) = 0;
  // ImPrep has a one-pixel border, so mask pixel (3, 4) lands at prepared (4, 5) and (5, 4) at (6,
  // 5). Prepared (7, 5) comes from mask (6, 4), which is still full.
  ASSERT_EQ(kErrNone, element->PrepRender(nullptr));
  EXPECT_EQ(128u, Pixel(element->ImPrep(), 4, 5) >> 24);  // ((128 x 257 + 1) x 255) >> 16
  EXPECT_EQ(0u, Pixel(element->ImPrep(), 6, 5) >> 24);
  EXPECT_EQ(255u, Pixel(element->ImPrep(), 7, 5) >> 24);
  // Only alpha is scaled by the mask: the colour channels keep the image's 0x204080.
  EXPECT_EQ(0x204080u, Pixel(element->ImPrep(), 4, 5) & 0xFFFFFF);
}

// The cleared block covers columns 1 to 4 and rows 2 to 3. After inversion it is the only opaque
// area, and shifted by the border it gives rows 3 to 5 and columns 2 to 6.
TEST_F(DistortMaskTest, InvertingTwiceRestoresAndTheBoundsCoverTheOpaquePixels) {
  EXPECT_EQ(kErrNone, element->InvertMask(1));  // no mask: nothing
  ASSERT_EQ(kErrNone, element->FillMask(1));
  for (long y = 2; y < 4; ++y)
    for (long x = 1; x < 5; ++x) M(x, y) = 0;
  const std::vector<unsigned char> before = Bytes();
  ASSERT_EQ(kErrNone, element->InvertMask(1));
  EXPECT_EQ(CiRect(3, 2, 5, 6), element->MaskBounds());  // prepared pixels: image pixels + 1
  ASSERT_EQ(kErrNone, element->InvertMask(0));
  EXPECT_EQ(CiRect(0, 0, 24, 24), element->MaskBounds());
  EXPECT_EQ(before, Bytes());
}

// In each case the two inversions leave the 4 x 2 block opaque and bounds computed around it. The
// change under test must then reset the bounds to the unset rectangle.
TEST_F(DistortMaskTest, EveryMaskChangeDropsTheBounds) {
  struct SCase {
    const char* what;
    // Captureless lambdas convert to this plain function pointer.
    long (*change)(CTestDiElement*);
  } cases[] = {
      {"paint", [](CTestDiElement* e) { return e->PaintDab(C2Vector(20, 20), 2, 1); }},
      {"erase", [](CTestDiElement* e) { return e->EraseDab(C2Vector(20, 20), 2, 1); }},
      {"fill", [](CTestDiElement* e) { return e->FillMask(1); }},
      {"set", [](CTestDiElement* e) { return e->SetMask(nullptr, 1, 0); }},
      {"new image", [](CTestDiElement* e) { return e->SetImage(NewImage(24, 24, {0xFF000000}), 0, 1, 0); }},
  };
  for (const SCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(kErrNone, element->FillMask(0));
    for (long y = 2; y < 4; ++y)
      for (long x = 1; x < 5; ++x) M(x, y) = 255;
    ASSERT_EQ(kErrNone, element->InvertMask(1));
    ASSERT_EQ(kErrNone, element->InvertMask(1));
    ASSERT_EQ(CiRect(3, 2, 5, 6), element->MaskBounds());
    EXPECT_EQ(kErrNone, c.change(element));
    EXPECT_TRUE(Unset(element->MaskBounds()));
  }
}

// Bounds are first computed around the small block. The dab at (18, 18) lies outside them, yet it
// must still show in the render.
TEST_F(DistortMaskTest, PaintedAreasOutsideOldBoundsAreDrawn) {
  ASSERT_EQ(kErrNone, element->FillMask(0));
  for (long y = 2; y < 4; ++y)
    for (long x = 1; x < 5; ++x) M(x, y) = 255;
  ASSERT_EQ(kErrNone, element->InvertMask(1));
  ASSERT_EQ(kErrNone, element->InvertMask(1));  // bounds around the small opaque block
  ASSERT_EQ(kErrNone, element->PaintDab(C2Vector(18, 18), 3, 1));
  ASSERT_EQ(kErrNone, element->PrepRender(nullptr));
  element->SetImPivot(C2Vector(0, 0), C2Vector(0, 0), 1, 0);
  element->SetImLocation(C2Vector(0, 0), 0);
  CImage* target = Target(element, 24, 24);
  ASSERT_EQ(kErrNone, element->Render(1, target));
  // Mask pixel (2, 2) is inside the opaque block, so it shows the image colour at full alpha. (10,
  // 10) was never painted and stays as the transparent fill of the target.
  EXPECT_EQ(0xFF204080u, Pixel(target, 2, 2));
  EXPECT_GT(Pixel(target, 17, 17) >> 24, 150u);  // the new dab shows
  EXPECT_EQ(0u, Pixel(target, 10, 10));
  delete target;
}

// A mask 10 wide cannot serve the 24-wide image, so it is refused and the element keeps no mask.
// The test then deletes the refused mask itself.
TEST_F(DistortMaskTest, MasksOfAnotherSizeAreRefused) {
  CDiMask* other = new CDiMask(CSgCreationT<unsigned char>(CAppl::Appl()->SpoolEnv(), 10, 24), CSuParms());
  EXPECT_EQ(kErrInvalidSize, element->SetMask(other, 1, 0));
  EXPECT_EQ(nullptr, element->Mask());
  delete other;
}

}  // namespace

#include <gtest/gtest.h>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

TEST(PanelPixelTest, BlendAndDarkenFollowTheirFormulas) {
  // p + floor((k - p) x a / 256) per channel; the alpha byte becomes 0.
  EXPECT_EQ(0x000000FEul, zCUICanvas::BlendPixel(0xFF000000ul, 0x000000FFul, 255));
  EXPECT_EQ(0x00806040ul, zCUICanvas::BlendPixel(0x00806040ul, 0x00FFFFFFul, 0));
  EXPECT_EQ(0x007F0000ul, zCUICanvas::BlendPixel(0x00FF0000ul, 0x00000000ul, 128));  // 255 - 128 (floor of -127.5)
  // p - ceil(a x p / 256).
  EXPECT_EQ(0x00202020ul, zCUICanvas::DarkenPixel(0xFFC8C8C8ul, 215));
  EXPECT_EQ(0x00000000ul, zCUICanvas::DarkenPixel(0x00C8C8C8ul, 255));
  EXPECT_EQ(0x00C8C8C8ul, zCUICanvas::DarkenPixel(0xFFC8C8C8ul, 0));
}

class PanelRenderTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
    panel = new CCoElement(CElemCreate(CiRect(0, 0, 10, 20), 1, 1, 0, "panel"));
    ASSERT_EQ(kErrNone, ElNewScratchImage(20, 10, target));
    target->SetIVs(0xFF000000ul);
  }
  void TearDown() override {
    delete target;
    delete panel;
    UICanvasFixture::TearDown();
  }
  unsigned long Pixel(long x, long y) {
    CImNavigator navigator(target, nullptr);
    return navigator.Row((unsigned long)y)[x].Word;
  }
  CCoElement* panel = nullptr;
  CImage* target = nullptr;
};

TEST_F(PanelRenderTest, ASquarePanelHasFrameTitleAndFill) {
  panel->SetScaling(C2Vector(0.0f, 1.0f), 0);  // corner radius 0
  panel->SetUserData0(3);                       // title band
  panel->SetUserData1(1);                       // frame width
  panel->SetFillColor(CImVector(0x00FF0000ul), 0);
  panel->SetOpacity(1.0f, 0);
  panel->SetGlowColor(CImVector(0x000000FFul), 0);
  panel->SetGlowData(CShadowData(C2iVector(0, 0), 0, 1.0f), 0);
  ASSERT_EQ(kErrNone, zCUICanvas::PanelRender(panel, panel->FillLayer(), target));
  EXPECT_EQ(0xFFFF0000ul, Pixel(5, 5));  // the middle stores the fill itself
  EXPECT_EQ(0xFF0000FFul, Pixel(5, 1));  // the middle of the title band stores the frame
  EXPECT_EQ(0x000000FEul, Pixel(0, 5));  // the side frame is blended at alpha 255
  EXPECT_EQ(0x000000FEul, Pixel(5, 9));  // the bottom frame
  EXPECT_EQ(0x000000FEul, Pixel(0, 0));  // no rounded corner at radius 0
  // Another layer draws nothing.
  target->SetIVs(0xFF000000ul);
  ASSERT_EQ(kErrNone, zCUICanvas::PanelRender(panel, panel->FillLayer() + 5, target));
  EXPECT_EQ(0xFF000000ul, Pixel(5, 5));
}

TEST_F(PanelRenderTest, TheShadowFadesOverItsBand) {
  delete panel;
  delete target;
  panel = new CCoElement(CElemCreate(CiRect(0, 0, 40, 40), 1, 1, 0, "panel"));
  ASSERT_EQ(kErrNone, ElNewScratchImage(40, 40, target));
  target->SetIVs(0xFFC8C8C8ul);
  panel->SetScaling(C2Vector(0.0f, 1.0f), 0);
  ASSERT_EQ(kErrNone, panel->SetShadowData(CShadowData(C2iVector(0, 0), 2, 1.0f), 0));
  const CiRect all(0, 0, 40, 40);
  ASSERT_EQ(kErrNone, zCUICanvas::PanelShadow(panel, panel->ShadowLayer() + 1, target, all));
  EXPECT_EQ(0xFFC8C8C8ul, Pixel(38, 20));  // not the shadow layer
  ASSERT_EQ(kErrNone, zCUICanvas::PanelShadow(panel, panel->ShadowLayer(), target, all));
  // (38, 20): ax 18, tx (18 - 16) / 8 = 0.25, v 0.75, eased 0.84375, a 215: 200 - ceil(167.97) = 32.
  EXPECT_EQ(0x00202020ul, Pixel(38, 20));
  EXPECT_EQ(0x00000000ul, Pixel(20, 20));  // full strength inside
  // A blur radius of 0 gives no shadow (and no division by 0).
  target->SetIVs(0xFFC8C8C8ul);
  ASSERT_EQ(kErrNone, panel->SetShadowData(CShadowData(C2iVector(0, 0), 0, 1.0f), 0));
  ASSERT_EQ(kErrNone, zCUICanvas::PanelShadow(panel, panel->ShadowLayer(), target, all));
  EXPECT_EQ(0xFFC8C8C8ul, Pixel(20, 20));
}

}  // namespace

/*
 * Checks that SetSliderValue positions a knob along its track on either axis and accepts null, and
 * that the panel calls set shadow data and physical deltas. The fixture owns one track per case:
 * the loop deletes and clears it so TearDown deletes only what is left.
 */
#include <gtest/gtest.h>

#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "elements/kinds/DistortElement.h"
#include "uicore/canvas/UICanvas.h"
#include "uicore/panels/UIPanel.h"
#include "uicore/tests/support/UICanvasFixture.h"

namespace {

class ElementHelpersTest : public UICanvasFixture {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(UICanvasFixture::SetUp());
  }
  void TearDown() override {
    delete track;
    UICanvasFixture::TearDown();
  }
  // A track with a knob of 10 x 6 pixels.
  CDiElement* Knob(const CiRect& trackRect) {
    // CiRect takes top, left, bottom, right, so the knob rectangle is 10 wide and 6 high.
    track = new CElement(CElemCreate(trackRect, 1, 1, 0, "track"));
    CDiElement* knob = new CDiElement(CElemCreate(CiRect(0, 0, 6, 10), 1, 1, 0, "knob"));
    EXPECT_EQ(kErrNone, track->AddDescendent(knob, 1, 0));
    return knob;
  }
  CElement* track = nullptr;
};

TEST_F(ElementHelpersTest, KnobsMoveAlongTheirTrack) {
  struct Case {
    CiRect track;
    float v;
    float x, y;  // expected positioning; the other axis keeps the image's place (its centre)
  } const cases[] = {
      {CiRect(0, 0, 6, 110), 0.0f, 10.0f, 3.0f},   // horizontal: travel 100, the whole knob width added
      {CiRect(0, 0, 6, 110), 0.5f, 60.0f, 3.0f},
      {CiRect(0, 0, 6, 110), 1.0f, 110.0f, 3.0f},
      {CiRect(0, 0, 106, 10), 0.25f, 5.0f, 31.0f},  // vertical: travel 100, the knob height added
  };
  for (const Case& c : cases) {
    CDiElement* knob = Knob(c.track);
    EXPECT_EQ(kErrNone, zCUICanvas::SetSliderValue(knob, c.v));
    EXPECT_FLOAT_EQ(c.x, knob->Positioning().x);
    EXPECT_FLOAT_EQ(c.y, knob->Positioning().y);
    EXPECT_FLOAT_EQ(c.x, knob->ImLocation().x);
    delete track;
    track = nullptr;
  }
  EXPECT_EQ(kErrNone, zCUICanvas::SetSliderValue(nullptr, 0.5f));
}

TEST_F(ElementHelpersTest, PanelShadowsSetThePhysicalDeltas) {
  CCoElement* body = new CCoElement(CElemCreate(CiRect(0, 0, 50, 80), 1, 1, 0, "body"));
  ASSERT_EQ(kErrNone, body->SetShadowData(CShadowData(C2iVector(3, 3), 4, 0.5f), 0));
  EXPECT_EQ(kErrNone, zCUIPanel::CalcPanelPhDeltas(body, 0));
  // The expected deltas equal the offset minus and plus twice the blur radius: 3 ∓ 8 here, 10 ∓ 24
  // after SetShadow.
  EXPECT_EQ(-5, body->PhDeltaUpper().x);
  EXPECT_EQ(11, body->PhDeltaLower().y);
  EXPECT_EQ(kErrNone, zCUIPanel::SetShadow(body, 1, 0));
  EXPECT_EQ(10, body->ShadowData().Offset().x);
  EXPECT_EQ(12ul, body->ShadowData().BlurRadius());
  EXPECT_FLOAT_EQ(0.5f, body->ShadowData().Opacity());  // kept
  EXPECT_EQ(-14, body->PhDeltaUpper().x);
  EXPECT_EQ(34, body->PhDeltaLower().x);
  EXPECT_EQ(kErrNone, zCUIPanel::CalcPanelPhDeltas(nullptr, 0));
  delete body;
}

}  // namespace

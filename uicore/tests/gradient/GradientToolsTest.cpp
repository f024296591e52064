#include <gtest/gtest.h>

#include <cmath>

#include "uicore/gradient/BracketDrag.h"
#include "uicore/gradient/GradientTools.h"

namespace {
float Drag(long tool, long pixels, unsigned char disabled = 0, float externalZ = 0) {
  float a = CGradientTools::StartAmount(tool, disabled, externalZ);
  return CGradientTools::Advance(tool, disabled, a, pixels);
}
}  // namespace

TEST(GradientTools, AmountsWrapOrClamp) {
  struct Case {
    const char* what;
    long tool, pixels;
    float amount;
  } cases[] = {
      {"hue 722 px wraps to 1", 0, 722, 1},       {"hue 720 px stays at 360", 0, 720, 360},
      {"hue left wraps up", 0, -20, 350},         {"saturation far left clamps", 1, -1000, 0},
      {"saturation far right clamps", 1, 1000, 200}, {"brightness clamps low", 2, -1000, -100},
      {"blur clamps at 100", 4, 1000, 100},       {"rotate wraps past +256", 6, 520, -252},
      {"rotate wraps past -256", 6, -520, 252},   {"repeat clamps at 0", 7, -10, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(Drag(c.tool, c.pixels), c.amount) << c.what;
  // A disabled tool 7 starts from the external value and stays within 0 ... 100.
  EXPECT_FLOAT_EQ(CGradientTools::StartAmount(7, 1, 0.25f), 25);
  EXPECT_FLOAT_EQ(Drag(7, 1000, 1, 0.25f), 100);
}

TEST(GradientTools, ValuesAndSliderPositions) {
  const float pi = 3.14159265f;
  EXPECT_NEAR(CGradientTools::ValueFromAmount(0, 0, 360), 2 * pi, 1e-5);
  EXPECT_NEAR(CGradientTools::ZFromValue(0, 2 * pi), 1.0f, 1e-6);
  EXPECT_FLOAT_EQ(CGradientTools::ValueFromAmount(1, 0, 0), 0);
  EXPECT_FLOAT_EQ(CGradientTools::ValueFromAmount(7, 1, 50), 0.5f);
  // Every tool's z maps back to the same v.
  const float amounts[8] = {90, 150, -40, 60, 30, 70, -128, 40};
  for (long tool = 0; tool < 8; ++tool) {
    float v = CGradientTools::ValueFromAmount(tool, 0, amounts[tool]);
    float z = CGradientTools::ZFromValue(tool, v);
    EXPECT_GE(z, 0.0f) << tool;
    EXPECT_LE(z, 1.0f) << tool;
    EXPECT_NEAR(CGradientTools::ValueFromZ(tool, z), v, 1e-5) << tool;
  }
  // Rotate: z = a / 512 + 0.5; the slider's value gives the drag's convention 0 <= v < 1.
  EXPECT_FLOAT_EQ(CGradientTools::ZFromValue(6, CGradientTools::ValueFromAmount(6, 0, -128)), 0.25f);
  EXPECT_FLOAT_EQ(CGradientTools::ValueFromZ(6, 0.25f), 0.75f);
  EXPECT_FLOAT_EQ(CGradientTools::ValueFromZ(6, 0.75f), 0.25f);
  EXPECT_FLOAT_EQ(CGradientTools::StartZ(0), 0);
  EXPECT_FLOAT_EQ(CGradientTools::StartZ(6), 0.5f);
  EXPECT_EQ(CGradientTools::Operation(4), CSpGradient::kBlurWrap);
}

TEST(BracketDrag, PushHandsOffAndNeverCrosses) {
  // Container 512 wide (positions = pixels), brackets 10 wide, left at 100, right at 200.
  CBracketDrag drag(CBracketDrag::kLeft, 100, 150, 200, 512, 10, 10);
  drag.Step(150);  // pushed onto the right bracket: stops at its centre, hands off
  EXPECT_EQ(drag.LeftCentre(), 200);
  EXPECT_EQ(drag.Dragged(), CBracketDrag::kRight);
  drag.Step(30);  // the drag goes on with the right bracket
  EXPECT_EQ(drag.RightCentre(), 230);
  EXPECT_EQ(drag.LeftCentre(), 200);
  drag.Step(-50);  // back: the right bracket meets the left and hands off again
  EXPECT_EQ(drag.RightCentre(), 200);
  EXPECT_EQ(drag.Dragged(), CBracketDrag::kLeft);
  drag.Step(-20);
  EXPECT_EQ(drag.LeftCentre(), 180);
  EXPECT_EQ(drag.RangeStart(), 180u);
  EXPECT_EQ(drag.RangeEnd(), 200u);
  EXPECT_LE(drag.RangeStart(), drag.RangeEnd());
}

TEST(BracketDrag, LimitsAndSlowMovement) {
  CBracketDrag right(CBracketDrag::kRight, 100, 150, 200, 512, 10, 10);
  right.Step(1000);
  EXPECT_EQ(right.RightCentre(), 512);
  EXPECT_EQ(right.RangeEnd(), 512u);
  CBracketDrag left(CBracketDrag::kLeft, 100, 150, 200, 512, 10, 10);
  left.Step(-1000);
  EXPECT_EQ(left.LeftCentre(), 0);
  // Shift steps of a fifth of a pixel still add up: six of them move one pixel.
  CBracketDrag slow(CBracketDrag::kLeft, 100, 150, 200, 512, 10, 10);
  for (int i = 0; i < 6; ++i) slow.Step(0.2f * 1);
  EXPECT_EQ(slow.LeftCentre(), 101);
}

TEST(BracketDrag, MiddleMovesTheRangeWithinTheContainer) {
  // Container 256 wide: positions are twice the centres.
  CBracketDrag drag(CBracketDrag::kMiddle, 50, 75, 100, 256, 10, 10);
  drag.Step(20);
  EXPECT_EQ(drag.LeftCentre(), 70);
  EXPECT_EQ(drag.RightCentre(), 120);
  EXPECT_EQ(drag.RangeStart(), 140u);
  EXPECT_EQ(drag.RangeEnd(), 240u);
  // Near the container's left edge the step is limited so that the left centre stays at 0.
  CBracketDrag edge(CBracketDrag::kMiddle, 10, 35, 60, 256, 10, 10);
  edge.Step(-25);
  EXPECT_EQ(edge.LeftCentre(), 0);
  EXPECT_EQ(edge.RightCentre(), 50);
}

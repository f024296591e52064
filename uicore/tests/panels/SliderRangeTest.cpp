/*
 * Checks zCSliderRange alone, with no canvas: how values map to positions in 0..1 snapped to
 * resolution steps, how fine and coarse snapping choose their step, how many decimals a resolution
 * shows, how limit and value texts are built and cut to their buffer, and how horizontal and
 * vertical arrows place a position. Every case constructs its own range, so the tests share no
 * state and may run in any order.
 */
#include <gtest/gtest.h>

#include "core/runtime/status/CorvixStatus.h"
#include "uicore/panels/SliderRange.h"

namespace {

// A range of 200 units at resolution 1 has 200 steps of 0.005: 37.4 gives 137.4 / 200 = 0.687,
// which snaps to step 137, 0.685. 12.51 gives 112.51, which snaps to 113, 0.565. Values past
// either end clamp to 0 or 1.
TEST(SliderRangeTest, ValuesNormalizeToSnappedPositions) {
  const zCSliderRange range(-100.0f, 100.0f, 1.0f);
  struct Case {
    float value, position;
  } const cases[] = {{37.4f, 0.685f}, {500.0f, 1.0f}, {-500.0f, 0.0f}, {12.51f, 0.565f}, {0.0f, 0.5f}};
  for (const Case& c : cases) {
    float p = -1.0f;
    EXPECT_EQ(kErrNone, range.NormalizeValue(c.value, p));
    EXPECT_NEAR(c.position, p, 1e-5f) << c.value;
  }
}

// Fine snapping steps by the resolution; coarse steps by ten resolutions, at most 1.0 unit. Third
// case: 0.5 units gives 400 steps of 0.0025, and 0.6834 × 400 = 273.36 snaps to 273, 0.6825.
TEST(SliderRangeTest, SnappingFineCoarseAndContinuous) {
  struct Case {
    float resolution;
    float p;
    bool fine;
    float snapped;
  } const cases[] = {
      {1.0f, 0.6834f, true, 0.685f},    // 200 steps of 0.005
      {1.0f, 0.6834f, false, 0.685f},   // ten steps would be 10 units: 1.0 at most
      {0.05f, 0.6834f, false, 0.6825f},  // ten steps of 0.05: 0.5 units, 400 steps
      {0.01f, 0.6834f, false, 0.6835f},  // coarse 0.1 units: 2000 steps
      {50.0f, 0.6f, false, 0.6f},       // coarse never above 1.0 unit: 0.005 steps
      {0.0f, 0.6834f, true, 0.6834f},   // resolution 0: continuous
      {0.0f, 0.6834f, false, 0.6834f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(c.snapped, zCSliderRange(-100.0f, 100.0f, c.resolution).Snap(c.p, c.fine), 1e-5f) << c.resolution;
}

// A range with equal ends cannot be divided, so NormalizeValue reports kErrInvalidParameter and
// writes 0, while Snap hands its input back unchanged.
TEST(SliderRangeTest, AnEmptyRangeAnswersAStatus) {
  const zCSliderRange empty(5.0f, 5.0f, 1.0f);
  float p = -1.0f;
  EXPECT_EQ(kErrInvalidParameter, empty.NormalizeValue(5.0f, p));
  EXPECT_EQ(0.0f, p);
  EXPECT_EQ(0.3f, empty.Snap(0.3f, true));
}

// 0.5 needs one decimal and 0.25 two; whole resolutions need none; zero and negative resolutions
// fall back to one.
TEST(SliderRangeTest, DecimalsFollowTheResolution) {
  struct Case {
    float resolution;
    long decimals;
  } const cases[] = {{0.5f, 1}, {0.25f, 2}, {0.01f, 2}, {0.001f, 3}, {1.0f, 0}, {2.0f, 0}, {0.0f, 1}, {-0.1f, 1}};
  for (const Case& c : cases) EXPECT_EQ(c.decimals, zCSliderRange::Decimals(c.resolution)) << c.resolution;
}

// Whole limits print without decimals (-100%, not -100.00%). A small buffer truncates: 4 bytes
// hold "123" and its terminator.
TEST(SliderRangeTest, TextsAreBoundedAndWholeLimitsHaveNoDecimals) {
  const zCSliderRange percent(-100.0f, 100.0f, 0.01f, "%");
  char text[32];
  percent.LimitText(text, sizeof text, -100.0f, 2);
  EXPECT_STREQ("-100%", text);
  percent.LimitText(text, sizeof text, 12.345f, 2);
  EXPECT_STREQ("12.35%", text);  // %.2f of the float 12.345 rounds up here
  percent.ValueText(text, sizeof text, 12.345f, 1, true);
  EXPECT_STREQ("12.3%", text);
  const zCSliderRange pixels(0.0f, 10.0f, 1.0f, "pixels");
  pixels.LimitText(text, sizeof text, 10.0f, 0);
  EXPECT_STREQ("10", text);  // units longer than 2 characters stay off the limits
  char small[4];
  pixels.ValueText(small, sizeof small, 123456.0f, 0, true);
  EXPECT_STREQ("123", small);
  EXPECT_TRUE(zCSliderRange(-5.0f, 5.0f).Centred());
  EXPECT_FALSE(zCSliderRange(0.0f, 10.0f).Centred());
}

// ArrowX is half + p × (end − half): 0.5 gives 5 + 45 = 50. PositionOfArrowX inverts it, (27.5 −
// 5) / 90 = 0.25, and answers 0 when half equals end. ZArrowY runs the other way: 206 − 0.25 × 200
// = 156.
TEST(SliderRangeTest, ArrowsOfHorizontalAndVerticalSliders) {
  // A horizontal slider 100 wide with a 10 wide arrow: half 5, end 95.
  EXPECT_FLOAT_EQ(5.0f, zCSliderRange::ArrowX(0.0f, 5.0f, 95.0f));
  EXPECT_FLOAT_EQ(50.0f, zCSliderRange::ArrowX(0.5f, 5.0f, 95.0f));
  EXPECT_FLOAT_EQ(95.0f, zCSliderRange::ArrowX(1.0f, 5.0f, 95.0f));
  EXPECT_FLOAT_EQ(0.25f, zCSliderRange::PositionOfArrowX(27.5f, 5.0f, 95.0f));
  EXPECT_FLOAT_EQ(0.0f, zCSliderRange::PositionOfArrowX(27.5f, 5.0f, 5.0f));
  // The z slider: position 1 at the top (zHalf), 0 at the bottom (zEnd).
  EXPECT_FLOAT_EQ(6.0f, zCSliderRange::ZArrowY(1.0f, 6.0f, 206.0f));
  EXPECT_FLOAT_EQ(206.0f, zCSliderRange::ZArrowY(0.0f, 6.0f, 206.0f));
  EXPECT_FLOAT_EQ(156.0f, zCSliderRange::ZArrowY(0.25f, 6.0f, 206.0f));
}

}  // namespace

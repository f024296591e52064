/*
 * Tests three static helpers of zCUICanvas: stepping the highlight blend, finding a slider entry
 * by name, and copying a text entry from a resource into a caller's buffer. The text cases store a
 * two-entry block through the fixture, then check each returned status and that a failing copy
 * leaves the buffer unchanged.
 */
#include <gtest/gtest.h>

#include <vector>

#include <cstring>

#include "core/runtime/resources/IxText.h"
#include "core/runtime/status/CorvixStatus.h"
#include "testsupport/ResTestSupport.h"
#include "uicore/canvas/UICanvas.h"

namespace {

TEST(UICanvasHelpersTest, TheHighlightBlendPulsesBetweenZeroAnd256) {
  zCUICanvas::SetHiliteBlend(160, -20);
  std::vector<long> seen;
  for (int i = 0; i < 24; ++i) seen.push_back(zCUICanvas::StepHiliteBlend());
  // After 0 the step turns and 0 repeats once; 240 + 20 would pass 256, so the value stops at 256
  // and then falls to 236.
  const std::vector<long> expected = {140, 120, 100, 80, 60, 40, 20, 0, 0, 20, 40, 60,
                                      80, 100, 120, 140, 160, 180, 200, 220, 240, 256, 236, 216};
  EXPECT_EQ(expected, seen);
  zCUICanvas::ResetHiliteData();
  EXPECT_EQ(0, zCUICanvas::HiliteBlend());
  // After the reset the blend is 0 and rises again by 20.
  EXPECT_EQ(20, zCUICanvas::StepHiliteBlend());
}

TEST(UICanvasHelpersTest, FindSliderMatchesNamesExactly) {
  // Names match case-sensitively, and an entry with a null name is passed over.
  const zCUICanvas::SSliderData table[] = {{"Size", {1, 0, 0, 0}}, {"size", {2, 0, 0, 0}}, {nullptr, {3, 0, 0, 0}}};
  EXPECT_EQ(&table[0], zCUICanvas::FindSlider("Size", table, 3));
  EXPECT_EQ(&table[1], zCUICanvas::FindSlider("size", table, 3));
  EXPECT_EQ(nullptr, zCUICanvas::FindSlider("Siz", table, 3));
  EXPECT_EQ(nullptr, zCUICanvas::FindSlider("Size", table, 0));
  EXPECT_EQ(nullptr, zCUICanvas::FindSlider(nullptr, table, 3));
}

class UICanvasTextTest : public ResFixture {};

TEST_F(UICanvasTextTest, GetTextCopiesAnEntryThatFits) {
  CResourceEnv* env = Open("texts.dat");
  ASSERT_TRUE(Put(env, kCIxTextResType, 1, "labels", IxTextBlock(0, {"Size", "Opacity"})));
  char out[8] = "unset";
  // "Size" needs 5 bytes with its terminator, so a size of 4 gives 22 and leaves "unset"; index 2
  // lies past both entries.
  struct Case {
    unsigned long index;
    unsigned long size;
    long status;
    const char* text;
  } const cases[] = {{1, 8, 0, "Opacity"}, {0, 5, 0, "Size"}, {0, 4, 22, nullptr}, {2, 8, -39, nullptr}};
  for (const Case& c : cases) {
    std::strcpy(out, "unset");
    EXPECT_EQ(c.status, zCUICanvas::GetText(env, out, c.size, "labels", c.index)) << c.index << "/" << c.size;
    EXPECT_STREQ(c.text ? c.text : "unset", out);
  }
  // An unknown block name gives a non-zero status.
  EXPECT_NE(kErrNone, zCUICanvas::GetText(env, out, 8, "missing", 0));
}

}  // namespace

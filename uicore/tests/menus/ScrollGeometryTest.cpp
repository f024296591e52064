#include "uicore/menus/ScrollGeometry.h"

#include <gtest/gtest.h>

TEST(ScrollGeometry, ScrollIsBoundedAtBothEnds) {
  // Window of 10 entries of 18 pixels (180) over a list of 11 (198).
  struct Case {
    const char* what;
    long top, bottom, delta;
    unsigned char moved;
    long newTop, newBottom;
  } cases[] = {
      {"down by one entry", 0, 198, -18, 1, -18, 180},
      {"down again: nothing more hidden", -18, 180, -18, 0, -18, 180},
      {"a large step stops at the end", 0, 198, -100, 1, -18, 180},
      {"up from the start: refused", 0, 198, 18, 0, 0, 198},
      {"up by five from one entry down", -18, 180, 5, 1, -13, 185},
      {"up past the start stops at 0", -13, 185, 50, 1, 0, 198},
      {"a list that fits scrolls nowhere", 0, 90, -18, 0, 0, 90},
  };
  for (const Case& c : cases) {
    long top = c.top, bottom = c.bottom;
    EXPECT_EQ(CScrollGeometry::Scroll(180, top, bottom, c.delta), c.moved) << c.what;
    EXPECT_EQ(top, c.newTop) << c.what;
    EXPECT_EQ(bottom, c.newBottom) << c.what;
  }
}

TEST(ScrollGeometry, SnapToWholeEntries) {
  EXPECT_EQ(CScrollGeometry::SnapOffset(-13, 18, 1), 13);   // last scroll up: back to 0
  EXPECT_EQ(CScrollGeometry::SnapOffset(-13, 18, 0), -5);   // otherwise on to -18
  EXPECT_EQ(CScrollGeometry::SnapOffset(-36, 18, 0), 0);    // on a multiple already
  EXPECT_EQ(CScrollGeometry::SnapOffset(0, 18, 1), 0);
  EXPECT_EQ(CScrollGeometry::SnapOffset(-40, 18, 1), 4);
}

TEST(ScrollGeometry, RepeatDelaysAccelerateToTheMinimum) {
  const unsigned long expected[] = {250, 187, 140, 105, 78, 58, 43, 32, 24, 18, 13, 10, 10};
  unsigned long delay = 250;
  for (unsigned long want : expected) {
    EXPECT_EQ(delay, want);
    delay = CScrollGeometry::NextDelay(delay, 10);
  }
}

TEST(ScrollGeometry, BeyondTheStripSpeedGrowsWithDistance) {
  // 40 pixels above the up strip's bottom edge: 10 pixels a step towards the start.
  EXPECT_EQ(CScrollGeometry::BeyondStep(20, -20), 10);
  // Below the down strip: negative, towards the end.
  EXPECT_EQ(CScrollGeometry::BeyondStep(0, 41), -10);
}

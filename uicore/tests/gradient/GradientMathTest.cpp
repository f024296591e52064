/*
 * Table-driven checks of the gradient editor's pure layout helpers: mapping a pixel offset to a
 * bar position with optional clamping, band rows and paste channels, and how CToolRows spreads
 * equal-width tools across one or more rows.
 */
#include <gtest/gtest.h>

#include "uicore/gradient/GradientBarMath.h"
#include "uicore/gradient/ToolRows.h"

TEST(GradientBarMath, PositionsOnTheBar) {
  struct Case {
    long x, width;
    unsigned char clamp;
    long position;
  } cases[] = {
      {0, 256, 1, 0},    {255, 256, 1, 510}, {128, 256, 0, 256}, {300, 256, 1, 512},
      {300, 256, 0, 600}, {-10, 256, 1, 0},   {511, 512, 1, 511}, {5, 0, 1, 0},
  };
  // Each row is x, width, clamp and expected position: for width 256 the position doubles x (300
  // gives 600, or 512 when clamped); for width 512 it equals x; width 0 gives 0.
  for (const Case& c : cases)
    EXPECT_EQ(CGradientBarMath::Position(c.x, c.width, c.clamp), c.position) << c.x << "/" << c.width;
}

TEST(GradientBarMath, BandsAndPasteChannels) {
  unsigned long t20 = 0, t80 = 0;
  CGradientBarMath::BandRows(24, t20, t80);
  EXPECT_EQ(t20, 4u);
  EXPECT_EQ(t80, 19u);
  CGradientBarMath::BandRows(36, t20, t80);
  EXPECT_EQ(t20, 7u);
  EXPECT_EQ(t80, 28u);
  EXPECT_EQ(CGradientBarMath::PasteChannels(1), 14u);  // alpha bit clear
  EXPECT_EQ(CGradientBarMath::PasteChannels(0), 15u);
}

TEST(ToolRows, SevenToolsInOneRowAreSpreadEvenly) {
  // Seven tools of 20 pixels in a 300-pixel area: 7 x 22 = 154 fits.
  const long widths[7] = {20, 20, 20, 20, 20, 20, 20};
  SToolPlacement p[7];
  CToolRows::Layout(widths, 7, 300, p);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[0].alignRight, 0);
  // The last tool's x is the area's right edge (300), and alignRight marks that it is placed by
  // that edge.
  EXPECT_EQ(p[6].x, 300);
  EXPECT_EQ(p[6].alignRight, 1);
  // gap = (300 - 140) / 6 = 26
  for (int i = 1; i < 6; ++i) {
    EXPECT_EQ(p[i].x, 20 * i + 26 * i) << i;
    EXPECT_EQ(p[i].y, 0) << i;
  }
}

TEST(ToolRows, ToolsThatDoNotFitWrapIntoASecondRow) {
  // Steps of 44: four fit in 180 (176), the fifth starts a row 14 pixels lower.
  const long widths[8] = {40, 40, 40, 40, 40, 40, 40, 40};
  SToolPlacement p[8];
  CToolRows::Layout(widths, 8, 180, p);
  EXPECT_EQ(p[0].x, 0);
  EXPECT_EQ(p[3].x, 180);
  EXPECT_EQ(p[3].alignRight, 1);
  // A full row places the first tool at 0 and the last at the right edge, with the gap shared
  // evenly between them.
  EXPECT_EQ(p[1].x, 40 + 6);  // gap (180 - 160) / 3 = 6
  EXPECT_EQ(p[4].x, 0);
  // The wrapped row starts again at x 0 and sits 14 pixels below the first row.
  EXPECT_EQ(p[4].y, 14);
  EXPECT_EQ(p[7].x, 180);
  EXPECT_EQ(p[7].y, 14);
  EXPECT_EQ(p[7].alignRight, 1);
}

#include "uicore/menus/MenuLayout.h"

#include <gtest/gtest.h>

TEST(MenuLayout, StackCapsEveryEntryButTheLast) {
  struct Case {
    const char* what;
    long heights[3];
    unsigned long count;
    long tops[3];
    long end;
  } cases[] = {
      {"empty menu: 8 above, nothing stacked", {0}, 0, {0}, 8},
      {"plain entries", {18, 18, 18}, 3, {8, 26, 44}, 62},
      {"a tall entry advances by 600 only", {700, 18, 0}, 2, {8, 608}, 626},
      {"the last entry counts in full", {18, 700, 0}, 2, {8, 26}, 726},
  };
  for (const Case& c : cases) {
    long tops[3] = {0};
    EXPECT_EQ(CMenuLayout::StackEntries(c.heights, c.count, 600, tops), c.end) << c.what;
    for (unsigned long i = 0; i < c.count; ++i) EXPECT_EQ(tops[i], c.tops[i]) << c.what << " entry " << i;
  }
  // An empty menu with the default bottom space is 14 pixels high.
  EXPECT_EQ(CMenuLayout::StackEntries(nullptr, 0, 600, nullptr) + 6, 14);
}

TEST(MenuLayout, WidthHeldBetweenMinimumAndMaximum) {
  EXPECT_EQ(CMenuLayout::ClampWidth(10, 30, 480), 30);
  EXPECT_EQ(CMenuLayout::ClampWidth(100, 30, 480), 100);
  EXPECT_EQ(CMenuLayout::ClampWidth(900, 30, 480), 480);
  // A minimum above the maximum: the maximum wins (raised first, then lowered).
  EXPECT_EQ(CMenuLayout::ClampWidth(10, 500, 480), 480);
}

TEST(MenuLayout, PlacementAtTheBoundsEdges) {
  const CiRect bounds(0, 0, 600, 800);  // top, left, bottom, right
  const C2iVector size(100, 200);        // width, height
  struct Case {
    const char* what;
    C2iVector p;
    unsigned char flip;
    CiRect expected;
  } cases[] = {
      {"room on the right and below", {100, 100}, 1, CiRect(101, 101, 301, 201)},
      {"crosses the right edge, flip: left of the point", {750, 100}, 1, CiRect(101, 649, 301, 749)},
      {"crosses the right edge, no flip: against the edge", {750, 100}, 0, CiRect(101, 700, 301, 800)},
      {"exactly fits on the right", {699, 100}, 1, CiRect(101, 700, 301, 800)},
      {"crosses the bottom: moved up", {100, 500}, 1, CiRect(400, 101, 600, 201)},
      {"top and left are not tested", {-50, -50}, 1, CiRect(-49, -49, 151, 51)},
  };
  for (const Case& c : cases) EXPECT_EQ(CMenuLayout::PlaceMenu(c.p, size, bounds, c.flip), c.expected) << c.what;
}

TEST(MenuLayout, SubMenuOpensLeftWhenItDoesNotFit) {
  const CiRect bounds(0, 0, 600, 800);
  const C2iVector size(100, 50), offset(10, 10);
  // Entry in the middle: right of it by the offset, top at the entry's top plus the offset.
  EXPECT_EQ(CMenuLayout::PlaceSubMenu(CiRect(100, 200, 118, 300), size, offset, bounds), CiRect(110, 310, 160, 410));
  // Entry at the right edge: the sub-menu's right edge lies the offset left of the entry.
  EXPECT_EQ(CMenuLayout::PlaceSubMenu(CiRect(100, 650, 118, 750), size, offset, bounds), CiRect(110, 540, 160, 640));
  // Entry near the bottom: moved up to end at the bottom.
  EXPECT_EQ(CMenuLayout::PlaceSubMenu(CiRect(580, 200, 598, 300), size, offset, bounds), CiRect(550, 310, 600, 410));
}

TEST(MenuLayout, BlinkRisesToWhiteThenFallsTowardsTheTextLevel) {
  // Default colours: highlight red 255, text red 0x7E.
  EXPECT_EQ(CMenuLayout::BlinkLevel(0.0f, 255, 0x7E), 255);
  EXPECT_EQ(CMenuLayout::BlinkLevel(0.124f, 255, 0x7E), 255);
  EXPECT_EQ(CMenuLayout::BlinkLevel(0.125f, 255, 0x7E), 255);
  EXPECT_EQ(CMenuLayout::BlinkLevel(0.5f, 255, 0x7E), 158);
  // A dimmer highlight brightens: half way up at a sixteenth of a second.
  EXPECT_EQ(CMenuLayout::BlinkLevel(0.0625f, 127, 0x7E), 191);
}

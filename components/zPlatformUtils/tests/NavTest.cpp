/*
 * Checks zCNav's coordinate maps and moves on a width of 10 and a height of 4. Unsuffixed maps and
 * steps wrap around the extent, those ending in an underscore clamp to the edges, and those ending
 * in _f apply the value unadjusted. Steps return 1 when they move inside the extent and 0 when
 * they stop or wrap at an edge.
 */
#include "components/zPlatformUtils/Nav.h"

#include <gtest/gtest.h>

namespace {

// The tests move over this store but never write to it.
char buffer[64];

struct MapCase {
  long v;
  unsigned long wrapped, clamped;
};

TEST(zCNav, MapsWrapAndClampOnAWidthOfTen) {
  zCNav nav(10, 4, buffer, 10);
  // Wrapping works modulo 10 for negatives too (-11 gives 9, -3 gives 7); clamping sends negatives
  // to 0 and anything past 9 to 9.
  const MapCase cases[] = {{-1, 9, 0}, {-10, 0, 0}, {-11, 9, 0}, {-20, 0, 0}, {25, 5, 9},
                           {0, 0, 0},  {9, 9, 9},   {10, 0, 9},  {-3, 7, 0}};
  for (const MapCase& c : cases) {
    EXPECT_EQ(c.wrapped, nav.MapX(c.v)) << c.v;
    EXPECT_EQ(c.clamped, nav.MapX_(c.v)) << c.v;
  }
  // Height 4: -1 wraps to 3 and 100 clamps to 3.
  EXPECT_EQ(3ul, nav.MapY(-1));
  EXPECT_EQ(3ul, nav.MapY_(100));
}

TEST(zCNav, MapsOfAnEmptyExtentAnswerZero) {
  zCNav nav;
  EXPECT_EQ(0ul, nav.MapX(-5));
  EXPECT_EQ(0ul, nav.MapY(7));
  EXPECT_FALSE(nav.IsValid());
}

TEST(zCNav, SetupResetAndValidity) {
  zCNav nav(10, 4, buffer, 12);
  EXPECT_TRUE(nav.IsValid());
  EXPECT_EQ(9ul, nav.LimitX());
  EXPECT_EQ(3ul, nav.LimitY());
  EXPECT_EQ(12ul, nav.BytesPerRow());
  nav.End();
  nav.Reset();
  EXPECT_FALSE(nav.IsValid());
  EXPECT_EQ(nullptr, nav.B_());
  EXPECT_EQ(9ul, nav.PosX());  // the position is not part of a reset
  EXPECT_EQ(9ul, nav.LimitX());
}

TEST(zCNav, StepsWrapOrStayAtTheEdges) {
  zCNav nav(10, 4, buffer, 10);
  nav.GoAbsX(9);
  EXPECT_EQ(0, nav.Right_());
  EXPECT_EQ(9ul, nav.PosX());
  EXPECT_EQ(0, nav.Right());
  EXPECT_EQ(0ul, nav.PosX());
  EXPECT_EQ(0, nav.Left_());
  EXPECT_EQ(0ul, nav.PosX());
  EXPECT_EQ(0, nav.Left());
  EXPECT_EQ(9ul, nav.PosX());
  EXPECT_EQ(1, nav.Left());
  EXPECT_EQ(8ul, nav.PosX());
  EXPECT_EQ(1, nav.Right_());
  EXPECT_EQ(9ul, nav.PosX());

  EXPECT_EQ(0, nav.Up());
  EXPECT_EQ(3ul, nav.PosY());
  EXPECT_EQ(0, nav.Down_());
  EXPECT_EQ(0, nav.Down());
  EXPECT_EQ(0ul, nav.PosY());
  EXPECT_EQ(0, nav.Up_());
}

TEST(zCNav, MovesOfTheThreeKinds) {
  zCNav nav(10, 4, buffer, 10);
  nav.GoAbsX(50);
  EXPECT_EQ(9ul, nav.PosX());
  // _f sets the position as given, even past the limit of 9.
  nav.GoAbsX_f(50);
  EXPECT_EQ(50ul, nav.PosX());
  nav.GoAbsX(2);
  EXPECT_EQ(9ul, nav.OffsetX(-3));
  EXPECT_EQ(0ul, nav.OffsetX_(-3));
  // 2 - 3 applied unchecked underflows the unsigned position to (unsigned long)-1.
  EXPECT_EQ((unsigned long)-1, nav.OffsetX_f(-3));
  nav.GoRelX(-3);
  EXPECT_EQ(9ul, nav.PosX());
  nav.GoRelX_(5);
  EXPECT_EQ(9ul, nav.PosX());
  nav.GoRelX_f(5);
  EXPECT_EQ(14ul, nav.PosX());
  // From row 0, six down wraps on a height of 4 to row 2.
  nav.GoRelY(6);
  EXPECT_EQ(2ul, nav.PosY());
  // 2 - 6 clamps to 0.
  nav.GoRelY_(-6);
  EXPECT_EQ(0ul, nav.PosY());
  nav.End();
  EXPECT_EQ(3ul, nav.PosY());
  nav.Home();
  EXPECT_EQ(0ul, nav.PosX());
  EXPECT_EQ(0ul, nav.PosY());
}

}  // namespace

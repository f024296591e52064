#include "uicore/picker/PickerGeometry.h"

#include <gtest/gtest.h>

TEST(PickerGeometry, AlphaRectTrimsTheFrame) {
  // A 500 x 50 bar at (top 100, left 200).
  EXPECT_EQ(CPickerGeometry::AlphaRect(CiRect(100, 200, 150, 700)), CiRect(100, 207, 136, 687));
}

TEST(PickerGeometry, AlphaIsARampAcrossTheBar) {
  const CiRect r(0, 100, 10, 356);  // 256 columns
  struct Case {
    long x;
    int alpha;
  } cases[] = {{50, 0}, {100, 0}, {101, 1}, {228, 128}, {354, 254}, {355, 255}, {400, 255}};
  for (const Case& c : cases) EXPECT_EQ(CPickerGeometry::AlphaAt(c.x, r), c.alpha) << c.x;
  // Monotonic from one end to the other.
  int last = -1;
  for (long x = r.left; x < r.right; ++x) {
    int a = CPickerGeometry::AlphaAt(x, r);
    EXPECT_GE(a, last) << x;
    last = a;
  }
  EXPECT_EQ(last, 255);
  EXPECT_EQ(CPickerGeometry::AlphaAt(5, CiRect(0, 5, 1, 6)), 0);  // a bar one pixel wide
}

TEST(PickerGeometry, PlacementCodesAroundTheAnchor) {
  const C2iVector anchor(300, 200), size(120, 60), delta(-11, 0);
  EXPECT_EQ(CPickerGeometry::PlaceAtAnchor(anchor, size, delta, 12), CiRect(200, 289, 260, 409));  // below
  EXPECT_EQ(CPickerGeometry::PlaceAtAnchor(anchor, size, delta, 9), CiRect(140, 289, 200, 409));   // above
  EXPECT_EQ(CPickerGeometry::PlaceAtAnchor(anchor, size, delta, 2), CiRect(200, 169, 260, 289));   // left
}

TEST(PickerGeometry, MovedInsideOrParentGrown) {
  const CiRect area(100, 100, 400, 500);
  // Placed above (code 9) near the parent's top: moved down into the area.
  EXPECT_EQ(CPickerGeometry::MoveInside(CiRect(60, 150, 120, 270), area), CiRect(100, 150, 160, 270));
  // Beyond the right and bottom: moved up and left.
  EXPECT_EQ(CPickerGeometry::MoveInside(CiRect(380, 450, 440, 570), area), CiRect(340, 380, 400, 500));
  // Growing instead: deltas widen to contain the rectangle and never shrink.
  C2iVector upper(-2, -2), lower(3, 3);
  CPickerGeometry::GrowDeltas(CiRect(60, 150, 120, 270), area, upper, lower);
  EXPECT_EQ(upper.x, -2);
  EXPECT_EQ(upper.y, -40);
  EXPECT_EQ(lower.x, 3);
  EXPECT_EQ(lower.y, 3);
}

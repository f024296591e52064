// Float vectors, rectangles and ranges: the float tie rules, the epsilon of the open clamp, the
// RECT truncation and the measures.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX  // the library's min and max are functions
#endif
#include <windows.h>

#include <cmath>
#include <limits>

#include "core/geometry/FloatGeometry.h"
#include "core/geometry/MathTables.h"

namespace {

::testing::AssertionResult SameRect(const CRect& actual, const CRect& expected) {
  // Compares with CRect's ==. On failure it prints the edges in constructor order: top, left,
  // bottom, right.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.top << ", " << actual.left << ", " << actual.bottom << ", " << actual.right
         << "), expected (" << expected.top << ", " << expected.left << ", " << expected.bottom << ", "
         << expected.right << ")";
}

}  // namespace

TEST(FloatGeometryRect, EmptinessAndContainment) {
  // Zero height (top 0, bottom 0) is empty, and so is a NaN bottom; sub-unit sizes are not.
  EXPECT_TRUE(CRect(0, 0, 0, 5).Empty());
  EXPECT_TRUE(CRect(0, 0, 0.5f, 0.5f).NotEmpty());
  EXPECT_TRUE(CRect(0, 0, std::nanf(""), 5).Empty());
  CRect r(0, 0, 1, 1);
  EXPECT_TRUE(r <= r);
  EXPECT_FALSE(r < r);
  // InOpenR excludes the bottom and right edges, so a rectangle is not in its own open area and x
  // = 1 falls outside. Encloses takes the corner (1, 1), while Contains does not take x = 1.
  EXPECT_FALSE(r.InOpenR(r));
  EXPECT_TRUE(CRect(0.25f, 0.25f, 0.75f, 0.75f) < r);
  EXPECT_TRUE(r.InOpenR(C2Vector(0, 0.999f)));
  EXPECT_FALSE(r.InOpenR(C2Vector(1, 0.5f)));
  EXPECT_TRUE(r.Encloses(C2Vector(1, 1)));
  EXPECT_FALSE(r.Contains(C2Vector(1, 0.5f)));
}

TEST(FloatGeometryRect, WindowsRectTruncatesTowardZero) {
  // In constructor order top, left, bottom, right: -0.7 becomes top 0, 1.9 left 1, 2.5 bottom 2
  // and 3.99 right 3.
  RECT w = CRect(-0.7f, 1.9f, 2.5f, 3.99f);
  EXPECT_EQ(w.left, 1);
  EXPECT_EQ(w.top, 0);
  EXPECT_EQ(w.right, 3);
  EXPECT_EQ(w.bottom, 2);
  // Values beyond the long range clamp instead of converting undefinedly.
  RECT huge = CRect(-1e30f, 1e30f, std::nanf(""), 3e9f);
  // -1e30 gives the lowest long, 1e30 and 3e9 give the highest, and NaN gives 0.
  EXPECT_EQ(huge.top, -2147483647L - 1);
  EXPECT_EQ(huge.left, 2147483647L);
  EXPECT_EQ(huge.bottom, 0);
  EXPECT_EQ(huge.right, 2147483647L);

  RECT src;
  src.left = -4; src.top = 5; src.right = 6; src.bottom = 7;
  // Converting a RECT to a CRect reorders its fields into top, left, bottom, right.
  EXPECT_TRUE(SameRect(CRect(src), CRect(5, -4, 7, 6)));
}

TEST(FloatGeometryRect, TiesTakeTheSecondOperand) {
  // The tops 0.0 and -0.0 compare equal, so the sign bit shows which operand each result took;
  // Intersection and Union both take the second.
  CRect a(0.0f, 1, 5, 5), b(-0.0f, 1, 5, 5);
  EXPECT_TRUE(std::signbit(CRect::Intersection(a, b).top));
  EXPECT_FALSE(std::signbit(CRect::Intersection(b, a).top));
  EXPECT_TRUE(std::signbit(CRect::Union(a, b).top));

  C2Vector m(1, 5);
  m.Minimize(C2Vector(1, 3));
  EXPECT_EQ(m, C2Vector(1, 3));
  C2Vector zero(0.0f, 0.0f);
  // x ties at 0 and -0 and takes -0; y keeps 0 as the smaller of 0 and 1.
  zero.Minimize(C2Vector(-0.0f, 1));
  EXPECT_TRUE(std::signbit(zero.x));  // the other's value on the tie
  // On the tie, Maximize takes +0 back.
  zero.Maximize(C2Vector(0.0f, 0.0f));
  EXPECT_FALSE(std::signbit(zero.x));
  EXPECT_EQ(zero.y, 0.0f);
}

TEST(FloatGeometryRect, DifferenceGivesTheIntegerBands) {
  CRect out[4];
  // The hole (top 2, left 3, bottom 4, right 5) sits in a 10-by-10 rectangle. Bands above and
  // below span the full width, then left and right bands cover rows 2 to 4 beside the hole, in
  // that order.
  ASSERT_EQ(CRect::Difference(CRect(0, 0, 10, 10), CRect(2, 3, 4, 5), out), 4);
  EXPECT_TRUE(SameRect(out[0], CRect(0, 0, 2, 10)));
  EXPECT_TRUE(SameRect(out[1], CRect(4, 0, 10, 10)));
  EXPECT_TRUE(SameRect(out[2], CRect(2, 0, 4, 3)));
  EXPECT_TRUE(SameRect(out[3], CRect(2, 5, 4, 10)));

  // A hole covering the rectangle leaves nothing; a disjoint one returns the rectangle itself.
  EXPECT_EQ(CRect::Difference(CRect(1, 1, 2, 2), CRect(0, 0, 3, 3), out), 0);
  ASSERT_EQ(CRect::Difference(CRect(0, 0, 1, 1), CRect(5, 5, 6, 6), out), 1);
  EXPECT_TRUE(SameRect(out[0], CRect(0, 0, 1, 1)));
  // Fractional bands are written whenever their amount is above zero.
  ASSERT_EQ(CRect::Difference(CRect(0, 0, 1, 1), CRect(0.25f, -1, 2, 2), out), 1);
  // The hole starts at top 0.25 and covers the rest, leaving a band 0.25 high.
  EXPECT_TRUE(SameRect(out[0], CRect(0, 0, 0.25f, 1)));
}

TEST(FloatGeometryRect, HalvingAndClipping) {
  EXPECT_EQ(CRect(-3, -3, 0, 0).Center(), C2Vector(-1.5f, -1.5f));
  CRect box(0, 0, 1, 3);
  // The box, 1 high and 3 wide, keeps its size centred on (11, 25): 10.5 to 11.5 by 23.5 to 26.5.
  box.Center(CRect(10, 20, 12, 30));
  EXPECT_TRUE(SameRect(box, CRect(10.5f, 23.5f, 11.5f, 26.5f)));
  // The unclipped 20-by-40 rectangle comes back relative to its own top left: (0, 0, 20, 40).
  EXPECT_TRUE(SameRect(CRect::ClippedLocal(CRect(10, 10, 30, 50), CRect(-5, -5, 100, 100)), CRect(0, 0, 20, 40)));
  CRect s(0, 0, 10, 10);
  // Stretch(0.5, 1.5) moves the left and right edges in by 0.5 each and the top and bottom edges
  // in by 1.5 each.
  s.Stretch(0.5f, 1.5f);
  EXPECT_TRUE(SameRect(s, CRect(1.5f, 0.5f, 8.5f, 9.5f)));
}

TEST(FloatGeometryRange, ClampsAndTheAbsoluteEpsilon) {
  // The open clamp's upper limit is the high end minus 2^-22, so both 5 and 1 give 1 - 2^-22.
  const float belowOne = 1.0f - std::ldexp(1.0f, -22);
  EXPECT_EQ(CRange(0, 1).ClampOpen(5), belowOne);
  EXPECT_EQ(CRange(0, 1).ClampOpen(0.5f), 0.5f);
  EXPECT_EQ(CRange(0, 1).ClampOpen(-2), 0.0f);
  EXPECT_EQ(CRange(0, 1).ClampOpen(1.0f), belowOne);
  // Near 2,000,000 floats are 0.125 apart, so subtracting 2^-22 rounds back to the high end.
  EXPECT_EQ(CRange(1000000, 2000000).ClampOpen(3000000), 2000000.0f);  // the step is lost in rounding

  EXPECT_EQ(CRange(0, 1).ClampClosed(5), 1.0f);
  EXPECT_EQ(CRange(0, 1).ClampClosed(-5), 0.0f);
  // NaN clamps to the low end.
  EXPECT_EQ(CRange(0, 1).ClampClosed(std::nanf("")), 0.0f);
  EXPECT_EQ(CRange(0, 1).ClampClosed(0.25f), 0.25f);
}

TEST(FloatGeometryRange, CentringAndCombinations) {
  EXPECT_EQ(CRange(-3, 0).Center(), -1.5f);
  CRange m(0, 2);
  // Width 2 centred on 15 gives 14 to 16. AlignLow then moves the low end to -1 and keeps the
  // width.
  m.Center(CRange(10, 20));
  EXPECT_EQ(m, CRange(14, 16));
  m.AlignLow(CRange(-1, 0));
  EXPECT_EQ(m, CRange(-1, 1));
  EXPECT_EQ(CRange::Intersection(CRange(0, 5), CRange(3, 9)), CRange(3, 5));
  EXPECT_EQ(CRange::Union(CRange(0, 5), CRange(3, 9)), CRange(0, 9));
  EXPECT_TRUE(CRange(2, 2).Empty());
  EXPECT_TRUE(CRange(0, 1).InOpenRange(0.0f));
  EXPECT_FALSE(CRange(0, 1).InOpenRange(1.0f));
  // Each end uses its own factor: low 0 + 0.5 * (2 - 0) = 1, high 0 + 0.25 * (8 - 0) = 2.
  EXPECT_EQ(CRange::Lerp(CRange(0.5f, 0.25f), CRange(0, 0), CRange(2, 8)), CRange(1, 2));
}

TEST(FloatGeometryVector, ConstructionAndLerp) {
  // Widening sets w to 1 and a missing z to 0.
  EXPECT_EQ(C4Vector(C3Vector(1, 2, 3)), C4Vector(1, 2, 3, 1));
  EXPECT_EQ(C4Vector(C2Vector(1, 2)), C4Vector(1, 2, 0, 1));
  EXPECT_EQ(C3Vector(C2Vector(1, 2)), C3Vector(1, 2, 0));
  EXPECT_EQ(C2Vector(C2iVector(16777217, -3)), C2Vector(16777216.0f, -3.0f));  // rounded above 2^24
  EXPECT_EQ(C2Vector::Lerp(C2Vector(0.5f, 2), C2Vector(0, 0), C2Vector(10, 10)), C2Vector(5, 20));
  // Each component is 1 + 4t between 1 and 5, so factors 0, 1, 0.5 and 0.25 give 1, 5, 3 and 2.
  EXPECT_EQ(C4Vector::Lerp(C4Vector(0, 1, 0.5f, 0.25f), C4Vector(1), C4Vector(5)), C4Vector(1, 5, 3, 2));
  // Equality is float ==, so 0 and -0 match. < is not ordered by x alone: (1, 5) is not below (2,
  // 3).
  EXPECT_TRUE(C2Vector(0.0f, 1) == C2Vector(-0.0f, 1));
  EXPECT_FALSE(C2Vector(1, 5) < C2Vector(2, 3));
}

TEST(FloatGeometryVector, MeasuresGiveTheRequestedLength) {
  EXPECT_FLOAT_EQ(C2Vector(3, 4).Mag(), 5.0f);
  EXPECT_FLOAT_EQ(C3Vector(2, 3, 6).Mag(), 7.0f);
  EXPECT_FLOAT_EQ(C4Vector(1, 1, 1, 1).Mag(), 2.0f);

  C2Vector a(3, 4);
  // Normalize divides by the length, 5.
  a.Normalize();
  EXPECT_NEAR(a.x, 0.6f, 1e-6f);
  EXPECT_NEAR(a.y, 0.8f, 1e-6f);
  C3Vector b(1, -2, 2);
  // Scale sets the length: (1, -2, 2) is 3 long, so scaling to 6 doubles each component.
  b.Scale(6);
  EXPECT_NEAR(b.x, 2.0f, 1e-5f);
  EXPECT_NEAR(b.y, -4.0f, 1e-5f);
  EXPECT_NEAR(b.z, 4.0f, 1e-5f);
  C4Vector c(0, 3, 0, 4);
  // (0, 3, 0, 4) is 5 long; Scale(10) makes it 10.
  c.Scale(10);
  EXPECT_NEAR(c.Mag(), 10.0f, 1e-5f);
  C4Vector d(2, 0, 0, 0);
  d.Normalize();
  EXPECT_EQ(d, C4Vector(1, 0, 0, 0));
  C2Vector zero;
  zero.Normalize();  // IEEE result, no fault
  // A zero vector divided by its zero length gives NaN.
  EXPECT_TRUE(std::isnan(zero.x));
}

TEST(FloatGeometryVector, CrossAndPlanes) {
  // y cross z is x; the dot product is 4 + 10 + 18.
  EXPECT_EQ(C3Vector::Cross(C3Vector(0, 1, 0), C3Vector(0, 0, 1)), C3Vector(1, 0, 0));
  EXPECT_EQ(C3Vector::Dot(C3Vector(1, 2, 3), C3Vector(4, 5, 6)), 32.0f);
  // Each result drops the offset along the normal: z goes from 5 to 2, and in the last case y goes
  // from 7 to 5.
  EXPECT_EQ(C3Vector::ProjectionOnPlane(C3Vector(3, 4, 5), C3Vector(0, 0, 1)), C3Vector(3, 4, 0));
  EXPECT_EQ(C3Vector::NearestOnPlane(C3Vector(3, 4, 5), C3Vector(0, 0, 2), C3Vector(0, 0, 1)), C3Vector(3, 4, 2));
  EXPECT_EQ(C3Vector::NearestOnPlane(C3Vector(1, 7, 1), C3Vector(5, 5, 5), C3Vector(0, 1, 0)), C3Vector(1, 5, 1));
}

TEST(FloatGeometryVector, DoubleVectorGetAndSet) {
  C3lVector v;
  v.Set(1.5, -2.5, 1e300);
  C3lVector copy = v;
  double x, y, z;
  copy.Get(x, y, z);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.5);
  // 1e300 is beyond float range, so it survives only as a double.
  EXPECT_EQ(z, 1e300);
  // The sizes show no padding: three doubles, four floats and four floats.
  static_assert(sizeof(C3lVector) == 24 && sizeof(C4Vector) == 16 && sizeof(CRect) == 16, "packed fields");
}

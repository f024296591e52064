// Integer vectors, rectangles and ranges: emptiness, containment, combinations, the band
// difference, clamps and the global min and max.
#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX  // the library's min and max are functions
#endif
#include <windows.h>

#include <climits>
#include <cmath>
#include <vector>

#include "core/geometry/FloatGeometry.h"
#include "core/geometry/IntGeometry.h"

namespace {

// Exercises the integer vectors C2iVector, C3iVector and C4iVector, the rectangle CiRect stored as
// top, left, bottom, right, the one-dimensional CiRange and the library's min and max. A
// rectangle's pixels are half-open, top <= y < bottom and left <= x < right, which InOpenR tests
// and Difference's pieces are checked against. kLongMin is written as -2147483647L - 1 because
// 2147483648L does not fit a 32-bit long; with kLongMax it marks the wrap and clamp limits.
// SameRect prints all four edges on a mismatch, and the windows.h types RECT and POINT check the
// conversions.
const long kLongMin = -2147483647L - 1;
const long kLongMax = 2147483647L;

::testing::AssertionResult SameRect(const CiRect& actual, const CiRect& expected) {
  // Equality compares all four edges.
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << actual.top << ", " << actual.left << ", " << actual.bottom << ", " << actual.right
         << "), expected (" << expected.top << ", " << expected.left << ", " << expected.bottom << ", "
         << expected.right << ")";
}

}  // namespace

TEST(IntGeometryRect, EmptinessKeepsInvertedRectanglesAsStored) {
  struct Case {
    CiRect r;
    bool notEmpty;
  } cases[] = {
      {CiRect(0, 0, 0, 5), false}, {CiRect(0, 0, 3, 5), true},   {CiRect(5, 5, 2, 2), false},
      {CiRect(0, 0, 3, 0), false}, {CiRect(-4, -4, -3, -3), true}, {CiRect(), false},
  };
  for (const Case& c : cases) {
    // A rectangle is non-empty only when bottom > top and right > left, so zero height, zero
    // width, inverted edges and the default rectangle all read as empty.
    EXPECT_EQ(c.r.NotEmpty(), c.notEmpty) << c.r.top << "," << c.r.left << "," << c.r.bottom << "," << c.r.right;
    EXPECT_EQ(c.r.Empty(), !c.notEmpty);
  }
  CiRect inverted(5, 5, 2, 2);
  // Inverted edges are kept as stored, not normalized, so Width is 2 - 5 = -3.
  EXPECT_EQ(inverted.Width(), -3);
  EXPECT_TRUE(SameRect(inverted, CiRect(5, 5, 2, 2)));
}

TEST(IntGeometryRect, ConstructionAndWindowsConversion) {
  CiRect at(C2iVector(7, 3));
  // C2iVector is (x, y) while CiRect takes top first, so the point (7, 3) becomes the zero-size
  // rectangle top 3, left 7.
  EXPECT_TRUE(SameRect(at, CiRect(3, 7, 3, 7)));
  // The first point gives the top-left corner and the second the bottom-right.
  EXPECT_TRUE(SameRect(CiRect(C2iVector(1, 2), C2iVector(30, 40)), CiRect(2, 1, 40, 30)));

  CiRect r(1, 2, 3, 4);  // top, left, bottom, right
  // The RECT conversion maps each edge to its field by name, not by position.
  RECT w = r;
  EXPECT_EQ(w.left, 2);
  EXPECT_EQ(w.top, 1);
  EXPECT_EQ(w.right, 4);
  EXPECT_EQ(w.bottom, 3);
  EXPECT_TRUE(SameRect(CiRect(w), r));

  POINT p = C2iVector(-5, 9);
  EXPECT_EQ(p.x, -5);
  EXPECT_EQ(p.y, 9);
  EXPECT_EQ(C2iVector(p), C2iVector(-5, 9));

  // Access exposes the four longs in storage order top, left, bottom, right.
  const long* words = r.Access();
  EXPECT_EQ(words[0], 1);
  EXPECT_EQ(words[3], 4);
  // Holds where long is 32 bits, as on Windows.
  static_assert(sizeof(CiRect) == 16 && sizeof(C2iVector) == 8 && sizeof(CiRange) == 8, "32-bit fields");
}

TEST(IntGeometryRect, ComparisonMeansContainmentUnlikeTheFourVector) {
  CiRect inner(2, 3, 4, 5), outer(0, 0, 10, 10);
  // For rectangles, < means strict containment; for C4iVector it means every component is smaller.
  EXPECT_TRUE(inner < outer);
  EXPECT_TRUE(inner <= outer);
  EXPECT_TRUE(outer > inner);
  EXPECT_TRUE(outer >= inner);
  EXPECT_FALSE(outer < inner);
  EXPECT_FALSE(C4iVector(2, 3, 4, 5) < C4iVector(0, 0, 10, 10));  // 2 < 0 fails component-wise
  EXPECT_TRUE(C4iVector(2, 3, 4, 5) < C4iVector(3, 4, 5, 6));

  // Sharing an edge: inside but not strictly inside.
  CiRect edge(0, 3, 4, 5);
  // edge shares its top with outer, so it is enclosed but not strictly inside.
  EXPECT_TRUE(edge <= outer);
  EXPECT_FALSE(edge < outer);
}

TEST(IntGeometryRect, RectangleComparedWithItself) {
  CiRect r(1, 2, 8, 9);
  EXPECT_TRUE(r <= r);
  EXPECT_TRUE(r >= r);
  EXPECT_FALSE(r < r);
  EXPECT_FALSE(r > r);
  EXPECT_TRUE(r.Encloses(r));
  // A rectangle encloses itself but neither strictly contains itself nor lies in its own half-open
  // area, since its bottom-right corner falls outside.
  EXPECT_FALSE(r.Contains(r));
  EXPECT_FALSE(r.InOpenR(r));
}

TEST(IntGeometryRect, PointTestsOnEdgesAndCorners) {
  // Encloses tests the closed box, Contains the open interior and InOpenR the half-open pixel set,
  // so (0, 0) is a pixel but not interior and (20, 10) is only enclosed.
  CiRect r(0, 0, 10, 20);  // rows 0..9, columns 0..19
  struct Case {
    C2iVector p;
    bool encloses, contains, inOpen;
  } cases[] = {
      {C2iVector(0, 0), true, false, true},    {C2iVector(19, 9), true, true, true},
      {C2iVector(20, 5), true, false, false},  {C2iVector(5, 10), true, false, false},
      {C2iVector(20, 10), true, false, false}, {C2iVector(21, 5), false, false, false},
      {C2iVector(-1, 5), false, false, false}, {C2iVector(5, 5), true, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Encloses(c.p), c.encloses) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.Contains(c.p), c.contains) << c.p.x << "," << c.p.y;
    EXPECT_EQ(r.InOpenR(c.p), c.inOpen) << c.p.x << "," << c.p.y;
  }
  // The rectangle forms test both corners.
  EXPECT_TRUE(r.InOpenR(CiRect(1, 1, 9, 19)));
  // The rectangle forms test the top-left and bottom-right corners as points: here that corner is
  // (19, 10), and row 10 is outside rows 0..9.
  EXPECT_FALSE(r.InOpenR(CiRect(1, 1, 10, 19)));
  EXPECT_TRUE(r.Contains(CiRect(1, 1, 9, 19)));
  // The top-left point (1, 0) sits on the top edge, which is not in the open interior.
  EXPECT_FALSE(r.Contains(CiRect(0, 1, 9, 19)));
}

TEST(IntGeometryRect, IntersectionUnionAndClipping) {
  // Disjoint rectangles give the larger tops and lefts with the smaller bottoms and rights, the
  // inverted (5, 5, 2, 2), which reads as empty.
  EXPECT_TRUE(SameRect(CiRect::Intersection(CiRect(0, 0, 2, 2), CiRect(5, 5, 8, 8)), CiRect(5, 5, 2, 2)));
  EXPECT_TRUE(CiRect::Intersection(CiRect(0, 0, 2, 2), CiRect(5, 5, 8, 8)).Empty());
  // Edges: max(0, 5) = 5, max(0, -5) = 0, min(10, 15) = 10, min(10, 5) = 5.
  EXPECT_TRUE(SameRect(CiRect::Intersection(CiRect(0, 0, 10, 10), CiRect(5, -5, 15, 5)), CiRect(5, 0, 10, 5)));
  EXPECT_TRUE(SameRect(CiRect::Intersection(CiRect(0, 0, 10, 10), CiRect(1, 1, 20, 20), CiRect(-5, 2, 8, 30)),
                       CiRect(1, 2, 8, 10)));
  // An empty rectangle still takes part in a union.
  EXPECT_TRUE(SameRect(CiRect::Union(CiRect(0, 0, 10, 10), CiRect(C2iVector(50, 60))), CiRect(0, 0, 60, 50)));
  // The result is the first rectangle clipped to the second and moved so its top-left is the
  // origin: (10, 10, 30, 50) becomes (0, 0, 20, 40).
  EXPECT_TRUE(SameRect(CiRect::ClippedLocal(CiRect(10, 10, 30, 50), CiRect(-5, -5, 100, 100)), CiRect(0, 0, 20, 40)));

  CiRect r(0, 0, 10, 10);
  // Intersect changes the rectangle in place and returns the result.
  EXPECT_TRUE(SameRect(r.Intersect(CiRect(5, 5, 20, 20)), CiRect(5, 5, 10, 10)));
  EXPECT_TRUE(SameRect(r, CiRect(5, 5, 10, 10)));
  // Unite takes min(5, -1), min(5, 7), max(10, 3) and max(10, 30).
  EXPECT_TRUE(SameRect(r.Unite(CiRect(-1, 7, 3, 30)), CiRect(-1, 5, 10, 30)));
}

TEST(IntGeometryRect, DifferenceBandTable) {
  struct Case {
    CiRect a, b;
    std::vector<CiRect> pieces;
  } cases[] = {
      {CiRect(0, 0, 10, 10), CiRect(2, 3, 4, 5),
       {CiRect(0, 0, 2, 10), CiRect(4, 0, 10, 10), CiRect(2, 0, 4, 3), CiRect(2, 5, 4, 10)}},
      {CiRect(0, 0, 10, 10), CiRect(20, 20, 30, 30), {CiRect(0, 0, 10, 10)}},  // disjoint
      {CiRect(2, 2, 4, 4), CiRect(0, 0, 10, 10), {}},                            // a inside b
      {CiRect(0, 0, 10, 10), CiRect(0, 0, 10, 10), {}},                          // equal
      {CiRect(5, 5, 5, 8), CiRect(0, 0, 10, 10), {}},                            // empty a within b
      {CiRect(0, 0, 10, 10), CiRect(-5, 5, 20, 20), {CiRect(0, 0, 10, 5)}},      // right half covered
      {CiRect(0, 0, 10, 10), CiRect(4, -1, 20, 11), {CiRect(0, 0, 4, 10)}},      // bottom part covered
      {CiRect(0, 0, 10, 10), CiRect(-3, 3, 6, 7),
       {CiRect(6, 0, 10, 10), CiRect(0, 0, 6, 3), CiRect(0, 7, 6, 10)}},         // notch from the top
      {CiRect(0, 0, 10, 10), CiRect(10, 0, 20, 10), {CiRect(0, 0, 10, 10)}},     // touching only
  };
  for (const Case& c : cases) {
    CiRect out[4];
    // The pieces come in order: the full-width band above b, the band below, then the left and
    // right parts within b's rows, all clipped to a. A case lists only the pieces that are not
    // empty.
    long count = CiRect::Difference(c.a, c.b, out);
    // Stops before reading pieces past the returned count.
    ASSERT_EQ(count, (long)c.pieces.size());
    for (long i = 0; i < count; ++i) EXPECT_TRUE(SameRect(out[i], c.pieces[i])) << "piece " << i;
  }
}

// The pieces cover exactly the pixels of a that b does not cover, each pixel once.
TEST(IntGeometryRect, DifferenceCoversEachUncoveredPixelOnce) {
  // The small span -2..6 makes empty, inverted, touching and overlapping rectangles all frequent.
  const long lo = -2, hi = 6;
  unsigned seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    // A linear congruential step; bits 16 and up, taken modulo 9, give a value from lo to hi.
    return lo + (long)((seed >> 16) % (unsigned)(hi - lo + 1));
  };
  for (int trial = 0; trial < 2000; ++trial) {
    CiRect a(next(), next(), next(), next());
    CiRect b(next(), next(), next(), next());
    // Only a is required to be non-empty; b may be empty or inverted.
    if (a.Empty()) continue;
    CiRect out[4];
    long count = CiRect::Difference(a, b, out);
    // Checked first because out has room for only four pieces.
    ASSERT_LE(count, 4);
    for (long y = lo; y <= hi; ++y)
      for (long x = lo; x <= hi; ++x) {
        C2iVector p(x, y);
        int covering = 0;
        for (long i = 0; i < count; ++i) covering += out[i].InOpenR(p) ? 1 : 0;
        // A pixel must be covered by exactly one piece when it lies in a and outside b, and by
        // none otherwise.
        int expected = (a.InOpenR(p) && !b.InOpenR(p)) ? 1 : 0;
        ASSERT_EQ(covering, expected) << "trial " << trial << " pixel " << x << "," << y;
      }
  }
}

TEST(IntGeometryRect, CentringAlignmentAndStretching) {
  // The rectangle's center is (a + b) / 2, which truncates toward zero: (-3 + 0) / 2 = -1.
  EXPECT_EQ(CiRect(-3, -3, 0, 0).Center(), C2iVector(-1, -1));
  EXPECT_EQ(CiRect(0, 0, 10, 20).Center(), C2iVector(10, 5));
  // Diagonal is (width, height).
  EXPECT_EQ(CiRect(0, 0, 10, 20).Diagonal(), C2iVector(20, 10));

  CiRect s(0, 0, 10, 10);
  // Stretch(1, 2) moves left and right inward by 1 and top and bottom inward by 2; the negative
  // vector restores the rectangle.
  s.Stretch(1, 2);
  EXPECT_TRUE(SameRect(s, CiRect(2, 1, 8, 9)));
  s.Stretch(C2iVector(-1, -2));
  EXPECT_TRUE(SameRect(s, CiRect(0, 0, 10, 10)));
  // Offset adds 3 to the columns and -4 to the rows.
  s.Offset(3, -4);
  EXPECT_TRUE(SameRect(s, CiRect(-4, 3, 6, 13)));

  CiRect box(0, 0, 3, 5);  // height 3, width 5
  box.Center(CiRect(10, 20, 20, 40));
  // top = 10 + (10 / 2 - 3 / 2) = 14, left = 20 + (20 / 2 - 5 / 2) = 28
  EXPECT_TRUE(SameRect(box, CiRect(14, 28, 17, 33)));
  // AlignBottom sets the bottom to 100 and keeps the height of 3 and the columns.
  box.AlignBottom(CiRect(0, 0, 100, 100));
  EXPECT_TRUE(SameRect(box, CiRect(97, 28, 100, 33)));
  // AlignLeft moves left to -7 and keeps the width of 5, even though the given rectangle is empty.
  box.AlignLeft(CiRect(0, -7, 0, 0));
  EXPECT_TRUE(SameRect(box, CiRect(97, -7, 100, -2)));
  // SetWidth keeps left and moves right; SetHeight keeps top and moves bottom.
  box.SetWidth(1);
  box.SetHeight(2);
  EXPECT_TRUE(SameRect(box, CiRect(97, -7, 99, -6)));
}

TEST(IntGeometryVector, MagnitudeScaleAndNormalize) {
  // Mag is the integer square root of the sum of squares.
  EXPECT_EQ(C2iVector(3, 4).Mag(), 5);
  EXPECT_EQ(C3iVector(2, 3, 6).Mag(), 7);
  EXPECT_EQ(C4iVector(1, 1, 1, 1).Mag(), 2);
  // The squared magnitude passes 2^31 and is read as unsigned.
  EXPECT_EQ(C2iVector(46341, 0).Mag(), 46341);

  C2iVector v(3, 4);
  // Scale multiplies by the integer factor target / Mag: 10 / 5 = 2 turns (3, 4) into (6, 8).
  v.Scale(10);
  EXPECT_EQ(v, C2iVector(6, 8));
  C2iVector ones(1, 1);
  ones.Scale(10);  // isqrt 2 = 1, so the factor is 10
  EXPECT_EQ(ones, C2iVector(10, 10));
  C2iVector small(3, 4);
  small.Scale(4);  // factor 4 / 5 = 0
  EXPECT_EQ(small, C2iVector(0, 0));

  C3iVector n(0, -5, 0);
  n.Normalize();
  EXPECT_EQ(n, C3iVector(0, -1, 0));
  C2iVector diagonal(3, 4);
  // Normalize divides each component by the integer magnitude, so (0, -5, 0) keeps -5 / 5 = -1
  // while 3 / 5 and 4 / 5 truncate to 0.
  diagonal.Normalize();
  EXPECT_EQ(diagonal, C2iVector(0, 0));
}

TEST(IntGeometryVector, ArithmeticWrapsAndDivisionNeverTraps) {
  C2iVector v(kLongMax, kLongMin);
  // Adding a scalar adds it to each component and wraps: kLongMax + 1 becomes kLongMin.
  v += 1;
  EXPECT_EQ(v, C2iVector(kLongMin, kLongMin + 1));
  // Negating kLongMin wraps back to kLongMin.
  EXPECT_EQ(-C2iVector(kLongMin, 5), C2iVector(kLongMin, -5));
  // kLongMin divided by -1 stays kLongMin, and division by zero gives 0.
  EXPECT_EQ(C2iVector(kLongMin, 7) / C2iVector(-1, 0), C2iVector(kLongMin, 0));
  C3iVector zero;
  zero.Normalize();  // the zero magnitude leaves zeros, no trap
  EXPECT_EQ(zero, C3iVector(0));
  EXPECT_EQ(C2iVector(-7, 7) / 2, C2iVector(-3, 3));  // truncation toward zero
  // 65536 * 65536 = 2^32 wraps to 0 in 32 bits.
  EXPECT_EQ(C2iVector(65536, 1) * C2iVector(65536, 1), C2iVector(0, 1));
}

TEST(IntGeometryVector, PartialOrderAndProducts) {
  // < and >= each need every component to agree, so (1, 5) and (2, 3) satisfy neither.
  EXPECT_FALSE(C2iVector(1, 5) < C2iVector(2, 3));
  EXPECT_FALSE(C2iVector(1, 5) >= C2iVector(2, 3));
  EXPECT_TRUE(C2iVector(1, 2) <= C2iVector(1, 3));
  // <= holds component-wise, but < fails because the x parts are equal.
  EXPECT_FALSE(C2iVector(1, 2) < C2iVector(1, 3));
  EXPECT_EQ(C3iVector::Cross(C3iVector(1, 0, 0), C3iVector(0, 1, 0)), C3iVector(0, 0, 1));
  // 4 - 10 + 18 = 12.
  EXPECT_EQ(C3iVector::Dot(C3iVector(1, 2, 3), C3iVector(4, -5, 6)), 12);
  EXPECT_EQ(C4iVector(1, 2, 3, 4).SumC(), 10);

  C2iVector m(5, 1);
  // Minimize and Maximize work per component: (min(5, 3), min(1, 4)) = (3, 1), then (max(3, 4),
  // max(1, 0)) = (4, 1).
  m.Minimize(C2iVector(3, 4));
  EXPECT_EQ(m, C2iVector(3, 1));
  m.Maximize(C2iVector(4, 0));
  EXPECT_EQ(m, C2iVector(4, 1));
}

TEST(IntGeometryVector, ConversionsKeepHomogeneousForm) {
  // Widening to four components fills a missing z with 0 and w with 1; widening to three fills z
  // with 0 only.
  EXPECT_EQ(C4iVector(C2iVector(1, 2)), C4iVector(1, 2, 0, 1));
  EXPECT_EQ(C4iVector(C3iVector(1, 2, 3)), C4iVector(1, 2, 3, 1));
  EXPECT_EQ(C3iVector(C2iVector(1, 2)), C3iVector(1, 2, 0));
  // Narrowing drops the trailing components without dividing by w.
  C2iVector fromFour = C4iVector(7, 8, 9, 10);
  EXPECT_EQ(fromFour, C2iVector(7, 8));
  C3iVector threeFromFour = C4iVector(7, 8, 9, 10);
  EXPECT_EQ(threeFromFour, C3iVector(7, 8, 9));
}

TEST(IntGeometryVector, FloatComponentsTruncateTowardZeroAndClamp) {
  // -1.7 truncates to -1, not -2.
  EXPECT_EQ(C2iVector(C2Vector(-1.7f, 2.9f)), C2iVector(-1, 2));
  // Out-of-range values clamp to the long limits, and NaN becomes 0.
  EXPECT_EQ(C3iVector(C3Vector(1e20f, -1e20f, std::nanf(""))), C3iVector(kLongMax, kLongMin, 0));
  // 2147483520 is the largest float below 2^31 and -2^31 is exactly kLongMin, so both convert
  // exactly.
  EXPECT_EQ(C4iVector(C4Vector(-0.5f, 0.5f, 2147483520.0f, -2147483648.0f)),
            C4iVector(0, 0, 2147483520L, kLongMin));
}

TEST(IntGeometryRange, QueriesAndCentring) {
  CiRange r(2, 5);
  EXPECT_TRUE(r.NotEmpty());
  EXPECT_TRUE(CiRange(3, 3).Empty());
  // The range (2, 5) is half-open: InClosedRange admits 5, InOpenRange admits 2 but not 5, and
  // Contains needs strict room at both ends.
  EXPECT_TRUE(r.InClosedRange(5));
  EXPECT_FALSE(r.InOpenRange(5));
  EXPECT_TRUE(r.InOpenRange(2));
  EXPECT_TRUE(r.Encloses(CiRange(2, 5)));
  EXPECT_FALSE(r.Contains(CiRange(2, 4)));
  EXPECT_TRUE(r.Contains(CiRange(3, 4)));
  EXPECT_EQ(r.Magnitude(), 3);
  EXPECT_EQ(CiRange(-3, 0).Center(), -2);  // unlike the rectangle's (a + b) / 2
  EXPECT_EQ(CiRange(-3, 4).Center(), 0);

  CiRange m(0, 3);
  // The outer length 10 and inner length 3 give 10 + (10 / 2 - 3 / 2) = 14.
  m.Center(CiRange(10, 20));  // 10 + (5 - 1)
  EXPECT_EQ(m, CiRange(14, 17));
  // AlignHigh puts high at 100 and keeps the length of 3.
  m.AlignHigh(CiRange(0, 100));
  EXPECT_EQ(m, CiRange(97, 100));
  // Stretch(1) moves each end inward by 1.
  m.Stretch(1);
  EXPECT_EQ(m, CiRange(98, 99));
  EXPECT_EQ(CiRange::Intersection(CiRange(0, 5), CiRange(3, 9)), CiRange(3, 5));
  EXPECT_EQ(CiRange::Union(CiRange(0, 5), CiRange(3, 9)), CiRange(0, 9));
  // Disjoint ranges give the inverted (5, 2).
  EXPECT_EQ(CiRange::Intersection(CiRange(0, 2), CiRange(5, 9)), CiRange(5, 2));
}

TEST(IntGeometryRange, ClampTable) {
  struct Case {
    CiRange r;
    long v, closed, open;
  } cases[] = {
      {CiRange(2, 5), 9, 5, 4},
      {CiRange(2, 5), -1, 2, 2},
      {CiRange(2, 5), 3, 3, 3},
      {CiRange(2, 5), 5, 5, 4},
      {CiRange(2, 2), 7, 2, 7},  // an empty open range leaves every value unchanged
      {CiRange(2, 2), -7, 2, -7},
      {CiRange(2, 3), 9, 3, 2},
      // Ranges wider than 2^31.
      {CiRange(-2000000000L, 2000000000L), 2100000000L, 2000000000L, 1999999999L},
      {CiRange(-2000000000L, 2000000000L), -2100000000L, -2000000000L, -2000000000L},
      {CiRange(-2000000000L, 2000000000L), 0, 0, 0},
      {CiRange(kLongMin, kLongMax), kLongMax, kLongMax, kLongMax - 1},
      {CiRange(kLongMin, kLongMax), kLongMin, kLongMin, kLongMin},
      {CiRange(0, kLongMax), kLongMin, 0, 0},
  };
  for (const Case& c : cases) {
    // ClampClosed keeps v within low..high and ClampOpen within low..high - 1, so 9 against (2, 5)
    // gives 5 and 4. The wide rows need the clamps to work even when high - low does not fit a
    // long.
    EXPECT_EQ(c.r.ClampClosed(c.v), c.closed) << c.r.low << ".." << c.r.high << " at " << c.v;
    EXPECT_EQ(c.r.ClampOpen(c.v), c.open) << c.r.low << ".." << c.r.high << " at " << c.v;
  }
}

TEST(IntGeometryMinMax, IntegerTypesAndFloatTies) {
  EXPECT_EQ((max)((char)-1, (char)1), (char)1);  // char compares as signed
  EXPECT_EQ((min)((unsigned char)200, (unsigned char)100), (unsigned char)100);
  EXPECT_EQ((max)((short)-3, (short)-7, (short)-5), (short)-3);
  // The compare is unsigned, so 0xFFFFFFFF counts as the larger value, not -1.
  EXPECT_EQ((min)(5UL, 0xFFFFFFFFUL), 5UL);
  EXPECT_EQ((min)(-5L, 3L, -9L), -9L);

  EXPECT_TRUE(std::signbit((max)(0.0f, -0.0f)));   // the second argument on a tie
  EXPECT_FALSE(std::signbit((max)(-0.0f, 0.0f)));
  EXPECT_TRUE(std::signbit((min)(0.0, -0.0)));
  EXPECT_FALSE(std::signbit((min)(-0.0, 0.0)));
  // The three-argument forms reduce over all three values.
  EXPECT_EQ((max)(1.0, 3.0, 2.0), 3.0);
  EXPECT_EQ((min)(1.5f, -3.0f, 2.0f), -3.0f);
}

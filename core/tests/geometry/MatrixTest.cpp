// Matrices: the row-vector convention, construction forms, determinants, cofactors and
// inverses, and the algebraic identities that tie them together.
#include <gtest/gtest.h>

#include <cmath>

#include "core/geometry/Matrix.h"

namespace {

// Compares element by element through Access(), counting sizeof(M)/sizeof(float) floats, so M must
// hold nothing but its floats; the negated <= test also fails on NaN, and the message names the
// first differing index.
template <typename M>
::testing::AssertionResult NearMatrix(const M& actual, const M& expected, float tolerance) {
  const int count = (int)(sizeof(M) / sizeof(float));
  for (int i = 0; i < count; ++i) {
    if (!(std::fabs(actual.Access()[i] - expected.Access()[i]) <= tolerance))
      return ::testing::AssertionFailure()
             << "element " << i << ": got " << actual.Access()[i] << ", expected " << expected.Access()[i];
  }
  return ::testing::AssertionSuccess();
}

const C33Matrix kTextbook33(1, 2, 3, 0, 1, 4, 5, 6, 0);  // determinant 1

const C44Matrix kSample44(2, -1, 0, 3,
                          1, 4, -2, 0,
                          0, 5, 1, -1,
                          3, 0, 2, 6);

}  // namespace

TEST(GeomMatrixProducts, RowVectorsMultiplyFromTheLeft) {
  // A row vector times a matrix sums the matrix's rows weighted by its components, so a unit
  // vector picks out one row: (0,1,0) gives row 1, (4,5,6).
  EXPECT_EQ(C2Vector(1, 0) * C22Matrix(0, 1, -1, 0), C2Vector(0, 1));
  EXPECT_EQ(C3Vector(0, 1, 0) * C33Matrix(1, 2, 3, 4, 5, 6, 7, 8, 9), C3Vector(4, 5, 6));
  EXPECT_EQ(C4Vector(0, 0, 0, 1) * kSample44, C4Vector(3, 0, 2, 6));

  // p * (A * B) applies A first, then B.
  C33Matrix a(0, 1, 0, -1, 0, 0, 0, 0, 1);  // quarter turn
  C33Matrix b(2, 0, 0, 0, 3, 0, 0, 0, 1);   // scale
  C3Vector p(1, 2, 1);
  // Traced: p*a = (-2,1,1), then *b = (-4,3,1); applying b first gives (2,6,1), then *a =
  // (-6,2,1), so the product's order matters.
  EXPECT_EQ(p * (a * b), (p * a) * b);
  EXPECT_NE(p * (a * b), p * (b * a));
}

TEST(GeomMatrixProducts, HomogeneousPointsAndDirections) {
  C44Matrix scale(2);
  // A C3Vector times a 4x4 acts as a point with w = 1; C44Matrix(2) scales only the upper 3x3 and
  // keeps row 3 at (0,0,0,1).
  EXPECT_EQ(C3Vector(1, 1, 1) * scale, C3Vector(2, 2, 2));
  EXPECT_EQ(scale.Row3(), C4Vector(0, 0, 0, 1));

  C44Matrix translate;
  translate.m30 = 10;
  translate.m31 = 20;
  translate.m32 = 30;
  // Row 3 holds the translation, so the point picks up (10,20,30); mul3v33m_ uses only the upper
  // 3x3 and drops it.
  EXPECT_EQ(C3Vector(1, 2, 3) * translate, C3Vector(11, 22, 33));
  EXPECT_EQ(C44Matrix::mul3v33m_(C3Vector(1, 2, 3), translate), C3Vector(1, 2, 3));
  EXPECT_EQ(C4Vector(1, 2, 3, 0) * translate, C4Vector(1, 2, 3, 0));  // w = 0: a direction
}

TEST(GeomMatrixConstruction, FormsAndViews) {
  EXPECT_EQ(C22Matrix(), C22Matrix(1, 0, 0, 1));
  // Adding a scalar touches every element, while the one-argument constructor sets only the
  // diagonal: C33Matrix(2) + 1 has 3 on the diagonal and 1 elsewhere.
  EXPECT_EQ(C33Matrix(2) + 1, C33Matrix(3, 1, 1, 1, 3, 1, 1, 1, 3));
  EXPECT_EQ(1 + C22Matrix(0), C22Matrix(1, 1, 1, 1));
  EXPECT_EQ(C22Matrix(4) - 1, C22Matrix(3, -1, -1, 3));
  EXPECT_EQ(2 * C22Matrix(1, 2, 3, 4), C22Matrix(2, 4, 6, 8));
  EXPECT_EQ(C22Matrix(2, 4, 6, 8) / 2, C22Matrix(1, 2, 3, 4));
  // For the 4x4, the scalar fills only the first three diagonal entries and m33 stays 1.
  EXPECT_EQ(C44Matrix(3), C44Matrix(3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1));
  // The vectors become rows 0-2 with a zero fourth column; a 3x3 embeds in the upper-left block,
  // and converting back takes that block.
  EXPECT_EQ(C44Matrix(C3Vector(1, 2, 3), C3Vector(4, 5, 6), C3Vector(7, 8, 9)),
            C44Matrix(1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 0, 0, 0, 1));
  EXPECT_EQ(C44Matrix(kTextbook33), C44Matrix(1, 2, 3, 0, 0, 1, 4, 0, 5, 6, 0, 0, 0, 0, 0, 1));
  C33Matrix back = C44Matrix(kTextbook33);
  EXPECT_EQ(back, kTextbook33);
  EXPECT_EQ(C22Matrix(C2Vector(1, 2), C2Vector(3, 4)), C22Matrix(1, 2, 3, 4));

  EXPECT_EQ(kSample44.Col1(), C4Vector(-1, 4, 5, 0));
  EXPECT_EQ(kSample44.Row2(), C4Vector(0, 5, 1, -1));
  EXPECT_EQ(kTextbook33.Col2(), C3Vector(3, 4, 0));

  C44Matrix m = kSample44;
  m.Row1AsVec3()->Set(7, 8, 9);  // the view writes into the matrix, leaving m13
  EXPECT_EQ(m.Row1(), C4Vector(7, 8, 9, 0));
  *m.Row3AsVec4() = C4Vector(1, 1, 1, 1);
  EXPECT_EQ(m.m33, 1.0f);
  C22Matrix z(5);
  z.Zero();
  EXPECT_EQ(z, C22Matrix(0, 0, 0, 0));
  z.Identity();
  EXPECT_EQ(z, C22Matrix());
}

TEST(GeomMatrixAlgebra, KnownDeterminantsAndInverses) {
  C22Matrix two(1, 2, 3, 4);
  EXPECT_EQ(two.Determinant(), -2.0f);
  // det = 1*4 - 2*3 = -2, and the inverse is (4,-2,-3,1) / -2; every value is exact in float, so
  // exact equality holds.
  EXPECT_EQ(two.Inverse(), C22Matrix(-2, 1, 1.5f, -0.5f));
  EXPECT_EQ(two.Transpose(), C22Matrix(1, 3, 2, 4));

  EXPECT_EQ(kTextbook33.Determinant(), 1.0f);
  EXPECT_EQ(kTextbook33.Cofactors(), C33Matrix(-24, 20, -5, 18, -15, 4, 5, -4, 1));
  // With determinant 1, the inverse is just the transposed cofactors.
  EXPECT_EQ(kTextbook33.Inverse(), C33Matrix(-24, 18, 5, 20, -15, -4, -5, 4, 1));

  // The diagonal 2,2,2,1 gives 2*2*2*1 = 8.
  EXPECT_FLOAT_EQ(C44Matrix(2).Determinant(), 8.0f);
  EXPECT_FLOAT_EQ(C44Matrix(kTextbook33).Determinant(), 1.0f);
}

TEST(GeomMatrixAlgebra, InverseTimesMatrixIsTheIdentity) {
  // Products with an inverse carry float rounding, so these compare within 1e-5.
  EXPECT_TRUE(NearMatrix(kTextbook33 * kTextbook33.Inverse(), C33Matrix(), 1e-5f));
  EXPECT_TRUE(NearMatrix(kSample44 * kSample44.Inverse(), C44Matrix(), 1e-5f));
  EXPECT_TRUE(NearMatrix(kSample44.Inverse() * kSample44, C44Matrix(), 1e-5f));
  // The upper 2x2 is a rotation with unit rows (0.6, 0.8), and row 3 is a translation (5,-7,2).
  C44Matrix rotation(0.6f, 0.8f, 0, 0, -0.8f, 0.6f, 0, 0, 0, 0, 1, 0, 5, -7, 2, 1);
  EXPECT_TRUE(NearMatrix(rotation * rotation.Inverse(), C44Matrix(), 1e-5f));
}

TEST(GeomMatrixAlgebra, IdentitiesBetweenTheOperations) {
  EXPECT_EQ(kSample44.Adjoint(), kSample44.Cofactors().Transpose());
  EXPECT_EQ(kTextbook33.Adjoint(), kTextbook33.Cofactors().Transpose());
  // M * Adjoint(M) = det(M) * I
  float det = kSample44.Determinant();
  // The elements of M * Adjoint(M) grow with det, so the tolerance scales with |det|.
  EXPECT_TRUE(NearMatrix(kSample44 * kSample44.Adjoint(), C44Matrix(det, 0, 0, 0, 0, det, 0, 0, 0, 0, det, 0, 0, 0, 0, det),
                         1e-5f * std::fabs(det)));
  // det(A B) = det A det B and (A B)^T = B^T A^T
  C44Matrix other(1, 0, 2, 0, 0, 3, 0, 1, 4, 0, 1, 0, 0, 2, 0, 1);
  float product = kSample44.Determinant() * other.Determinant();
  EXPECT_NEAR((kSample44 * other).Determinant(), product, 1e-5f * std::fabs(product));
  EXPECT_EQ((kSample44 * other).Transpose(), other.Transpose() * kSample44.Transpose());
  // Row expansion agrees with the 3x3 formula for an embedded matrix.
  C33Matrix m(2, -3, 1, 4, 0, 5, -1, 2, 3);
  // The embedded matrix has m33 = 1 and zeros beside it, so expanding along that row leaves the
  // 3x3 determinant.
  EXPECT_FLOAT_EQ(C44Matrix(m).Determinant(), m.Determinant());
}

TEST(GeomMatrixAlgebra, CompoundOperatorsAreAliasSafe) {
  C44Matrix a = kSample44;
  C44Matrix expected = kSample44 * kSample44;
  // The right operand is the matrix being overwritten, yet the result must equal the product of
  // unchanged copies.
  a *= a;
  EXPECT_EQ(a, expected);
  C33Matrix b = kTextbook33;
  b *= b;
  EXPECT_EQ(b, kTextbook33 * kTextbook33);
  C22Matrix c(1, 2, 3, 4);
  c *= c;
  // (1,2,3,4)^2 = (1+6, 2+8, 3+12, 6+16) = (7,10,15,22).
  EXPECT_EQ(c, C22Matrix(7, 10, 15, 22));
  c -= c;
  EXPECT_EQ(c, C22Matrix(0.0f));
}

TEST(GeomMatrixAlgebra, SingularMatrixInvertsToNonFiniteElements) {
  C44Matrix zero;
  zero.Zero();
  C44Matrix inv = zero.Inverse();
  // The determinant is zero, so each of the 16 elements comes out as an infinity or NaN.
  for (int i = 0; i < 16; ++i) EXPECT_FALSE(std::isfinite(inv.Access()[i])) << i;
  C22Matrix flat(1, 2, 2, 4);
  // Row 1 is twice row 0: 1*4 - 2*2 = 0.
  EXPECT_EQ(flat.Determinant(), 0.0f);
  EXPECT_FALSE(std::isfinite(flat.Inverse().m00));
}

// Matrices: products, comparisons, determinants, cofactors and inverses.
#include "core/geometry/Matrix.h"

// Holds the out-of-line matrix operations: row-by-column products, exact element-wise equality,
// cofactor matrices, determinants and inverses. The 3x3 and 4x4 inverses are the adjugate
// (Cofactors, then Transpose) scaled by the reciprocal determinant. The 4x4 determinant and
// cofactors both go through MinorDet, which feeds nine gathered elements to the 3x3 Det. The 2x2
// inverse swaps the diagonal and negates the off-diagonal elements instead.
C22Matrix C22Matrix::Inverse() const {
  // No test of the determinant: a singular matrix gives infinite elements.
  float k = 1.0f / Determinant();
  return C22Matrix(m11 * k, -m01 * k, -m10 * k, m00 * k);
}

C33Matrix C33Matrix::operator*(const C33Matrix& o) const {
  return C33Matrix(m00 * o.m00 + m01 * o.m10 + m02 * o.m20,
                   m00 * o.m01 + m01 * o.m11 + m02 * o.m21,
                   m00 * o.m02 + m01 * o.m12 + m02 * o.m22,
                   m10 * o.m00 + m11 * o.m10 + m12 * o.m20,
                   m10 * o.m01 + m11 * o.m11 + m12 * o.m21,
                   m10 * o.m02 + m11 * o.m12 + m12 * o.m22,
                   m20 * o.m00 + m21 * o.m10 + m22 * o.m20,
                   m20 * o.m01 + m21 * o.m11 + m22 * o.m21,
                   m20 * o.m02 + m21 * o.m12 + m22 * o.m22);
}

bool C33Matrix::operator==(const C33Matrix& o) const {
  // Exact float comparison, so a matrix holding a not-a-number never equals anything, itself
  // included.
  for (int i = 0; i < 9; ++i)
    if (Access()[i] != o.Access()[i]) return false;
  return true;
}

C33Matrix C33Matrix::Cofactors() const {
  return C33Matrix(Det(m11, m12, m21, m22), -Det(m10, m12, m20, m22), Det(m10, m11, m20, m21),
                   -Det(m01, m02, m21, m22), Det(m00, m02, m20, m22), -Det(m00, m01, m20, m21),
                   Det(m01, m02, m11, m12), -Det(m00, m02, m10, m12), Det(m00, m01, m10, m11));
}

C33Matrix C33Matrix::Inverse() const {
  // With a zero determinant k is infinite, and each zero adjugate element times k becomes
  // not-a-number.
  float k = 1.0f / Determinant();
  return Adjoint() * k;
}

C44Matrix C44Matrix::operator*(const C44Matrix& o) const {
  // Built in a temporary, so a product with itself as operand is safe.
  C44Matrix r;
  const float* a = Access();
  const float* b = o.Access();
  float* out = r.Access();
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      out[row * 4 + col] = a[row * 4] * b[col] + a[row * 4 + 1] * b[4 + col] +
                           a[row * 4 + 2] * b[8 + col] + a[row * 4 + 3] * b[12 + col];
  return r;
}

bool C44Matrix::operator==(const C44Matrix& o) const {
  for (int i = 0; i < 16; ++i)
    if (Access()[i] != o.Access()[i]) return false;
  return true;
}

C44Matrix C44Matrix::Transpose() const {
  return C44Matrix(m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33);
}

float C44Matrix::MinorDet(int r, int c) const {
  float e[9];
  int n = 0;
  // Copies the twelve elements outside row r and column c in row-major order, so n ends at 9;
  // MinorDet(0, 1) takes rows 1-3, columns 0, 2 and 3.
  for (int row = 0; row < 4; ++row) {
    if (row == r) continue;
    for (int col = 0; col < 4; ++col)
      if (col != c) e[n++] = Access()[row * 4 + col];
  }
  return Det(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8]);
}

float C44Matrix::Determinant() const {
  return m00 * MinorDet(0, 0) - m01 * MinorDet(0, 1) + m02 * MinorDet(0, 2) - m03 * MinorDet(0, 3);
}

C44Matrix C44Matrix::Cofactors() const {
  C44Matrix r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float minor = MinorDet(row, col);
      // The sign is (-1)^(row+col) from the parity of row+col: (0, 1) is negated, (1, 1) is kept.
      r.Access()[row * 4 + col] = ((row + col) & 1) ? -minor : minor;
    }
  return r;
}

C44Matrix C44Matrix::Inverse() const {
  float k = 1.0f / Determinant();
  return Adjoint() * k;
}

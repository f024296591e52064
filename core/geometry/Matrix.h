#pragma once
// Square float matrices C22Matrix, C33Matrix and C44Matrix for 2-D and 3-D transforms.
// Stored row-major (field mRC is row R, column C); vectors multiply from the left as rows, so
// a point p transformed by M is p * M, and A * B applies A first, then B.
// Nothing is reported: a singular matrix inverts to infinities or not-a-numbers, so callers
// that can meet one test Determinant first.
#include "core/geometry/FloatVector.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API C22Matrix {
public:
  float m00, m01, m10, m11;

  C22Matrix() { Identity(); }
  C22Matrix(float s) : m00(s), m01(0), m10(0), m11(s) {}
  C22Matrix(float a00, float a01, float a10, float a11) : m00(a00), m01(a01), m10(a10), m11(a11) {}
  C22Matrix(const C2Vector& row0, const C2Vector& row1) : m00(row0.x), m01(row0.y), m10(row1.x), m11(row1.y) {}
  C22Matrix(const C22Matrix&) = default;
  C22Matrix& operator=(const C22Matrix&) = default;
  ~C22Matrix() = default;

  void Zero() { *this = C22Matrix(0.0f); }
  void Identity() { *this = C22Matrix(1.0f); }
  float* Access() { return &m00; }
  const float* Access() const { return &m00; }

  C2Vector Row0() const { return C2Vector(m00, m01); }
  C2Vector Row1() const { return C2Vector(m10, m11); }
  C2Vector Col0() const { return C2Vector(m00, m10); }
  C2Vector Col1() const { return C2Vector(m01, m11); }
  C2Vector* Row0AsVec2() { return reinterpret_cast<C2Vector*>(&m00); }
  C2Vector* Row1AsVec2() { return reinterpret_cast<C2Vector*>(&m10); }

  C22Matrix& operator+=(const C22Matrix& o) { for (int i = 0; i < 4; ++i) Access()[i] += o.Access()[i]; return *this; }
  C22Matrix& operator-=(const C22Matrix& o) { for (int i = 0; i < 4; ++i) Access()[i] -= o.Access()[i]; return *this; }
  C22Matrix& operator*=(float s) { for (int i = 0; i < 4; ++i) Access()[i] *= s; return *this; }
  C22Matrix& operator/=(float s) { for (int i = 0; i < 4; ++i) Access()[i] /= s; return *this; }
  C22Matrix& operator*=(const C22Matrix& o) { return *this = *this * o; }
  C22Matrix operator+(const C22Matrix& o) const { C22Matrix r(*this); return r += o; }
  C22Matrix operator-(const C22Matrix& o) const { C22Matrix r(*this); return r -= o; }
  // The scalar is added to or subtracted from every element, not only the diagonal.
  C22Matrix operator+(float s) const { return C22Matrix(m00 + s, m01 + s, m10 + s, m11 + s); }
  C22Matrix operator-(float s) const { return *this + -s; }
  C22Matrix operator*(float s) const { C22Matrix r(*this); return r *= s; }
  C22Matrix operator/(float s) const { C22Matrix r(*this); return r /= s; }
  friend C22Matrix operator+(float s, const C22Matrix& m) { return m + s; }
  friend C22Matrix operator*(float s, const C22Matrix& m) { return m * s; }
  C22Matrix operator*(const C22Matrix& o) const {
    return C22Matrix(m00 * o.m00 + m01 * o.m10, m00 * o.m01 + m01 * o.m11,
                     m10 * o.m00 + m11 * o.m10, m10 * o.m01 + m11 * o.m11);
  }
  // Row vector times matrix.
  friend C2Vector operator*(const C2Vector& v, const C22Matrix& m) {
    return C2Vector(v.x * m.m00 + v.y * m.m10, v.x * m.m01 + v.y * m.m11);
  }
  bool operator==(const C22Matrix& o) const {
    return m00 == o.m00 && m01 == o.m01 && m10 == o.m10 && m11 == o.m11;
  }
  bool operator!=(const C22Matrix& o) const { return !(*this == o); }

  C22Matrix Transpose() const { return C22Matrix(m00, m10, m01, m11); }
  float Determinant() const { return m00 * m11 - m01 * m10; }
  C22Matrix Inverse() const;
};

class QELCORVIX_API C33Matrix {
public:
  float m00, m01, m02, m10, m11, m12, m20, m21, m22;

  C33Matrix() { Identity(); }
  C33Matrix(float s) : m00(s), m01(0), m02(0), m10(0), m11(s), m12(0), m20(0), m21(0), m22(s) {}
  C33Matrix(float a00, float a01, float a02, float a10, float a11, float a12, float a20, float a21, float a22)
      : m00(a00), m01(a01), m02(a02), m10(a10), m11(a11), m12(a12), m20(a20), m21(a21), m22(a22) {}
  C33Matrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2)
      : m00(row0.x), m01(row0.y), m02(row0.z), m10(row1.x), m11(row1.y), m12(row1.z),
        m20(row2.x), m21(row2.y), m22(row2.z) {}
  C33Matrix(const C33Matrix&) = default;
  C33Matrix& operator=(const C33Matrix&) = default;
  ~C33Matrix() = default;

  void Zero() { *this = C33Matrix(0.0f); }
  void Identity() { *this = C33Matrix(1.0f); }
  float* Access() { return &m00; }
  const float* Access() const { return &m00; }

  C3Vector Row0() const { return C3Vector(m00, m01, m02); }
  C3Vector Row1() const { return C3Vector(m10, m11, m12); }
  C3Vector Row2() const { return C3Vector(m20, m21, m22); }
  C3Vector Col0() const { return C3Vector(m00, m10, m20); }
  C3Vector Col1() const { return C3Vector(m01, m11, m21); }
  C3Vector Col2() const { return C3Vector(m02, m12, m22); }
  C3Vector* Row0AsVec3() { return reinterpret_cast<C3Vector*>(&m00); }
  C3Vector* Row1AsVec3() { return reinterpret_cast<C3Vector*>(&m10); }
  C3Vector* Row2AsVec3() { return reinterpret_cast<C3Vector*>(&m20); }

  C33Matrix& operator+=(const C33Matrix& o) { for (int i = 0; i < 9; ++i) Access()[i] += o.Access()[i]; return *this; }
  C33Matrix& operator-=(const C33Matrix& o) { for (int i = 0; i < 9; ++i) Access()[i] -= o.Access()[i]; return *this; }
  C33Matrix& operator*=(float s) { for (int i = 0; i < 9; ++i) Access()[i] *= s; return *this; }
  C33Matrix& operator/=(float s) { for (int i = 0; i < 9; ++i) Access()[i] /= s; return *this; }
  C33Matrix& operator*=(const C33Matrix& o) { return *this = *this * o; }
  C33Matrix operator+(const C33Matrix& o) const { C33Matrix r(*this); return r += o; }
  C33Matrix operator-(const C33Matrix& o) const { C33Matrix r(*this); return r -= o; }
  // The scalar is added to or subtracted from every element, not only the diagonal.
  C33Matrix operator+(float s) const { C33Matrix r(*this); for (int i = 0; i < 9; ++i) r.Access()[i] += s; return r; }
  C33Matrix operator-(float s) const { C33Matrix r(*this); for (int i = 0; i < 9; ++i) r.Access()[i] -= s; return r; }
  C33Matrix operator*(float s) const { C33Matrix r(*this); return r *= s; }
  C33Matrix operator/(float s) const { C33Matrix r(*this); return r /= s; }
  friend C33Matrix operator+(float s, const C33Matrix& m) { return m + s; }
  friend C33Matrix operator*(float s, const C33Matrix& m) { return m * s; }
  C33Matrix operator*(const C33Matrix& o) const;
  // Row vector times matrix: component j is x*m0j + y*m1j + z*m2j.
  friend C3Vector operator*(const C3Vector& v, const C33Matrix& m) {
    return C3Vector(v.x * m.m00 + v.y * m.m10 + v.z * m.m20,
                    v.x * m.m01 + v.y * m.m11 + v.z * m.m21,
                    v.x * m.m02 + v.y * m.m12 + v.z * m.m22);
  }
  bool operator==(const C33Matrix& o) const;
  bool operator!=(const C33Matrix& o) const { return !(*this == o); }

  C33Matrix Transpose() const { return C33Matrix(m00, m10, m20, m01, m11, m21, m02, m12, m22); }
  float Determinant() const {
    return m00 * m11 * m22 + m01 * m12 * m20 + m02 * m10 * m21
         - m02 * m11 * m20 - m01 * m10 * m22 - m00 * m12 * m21;
  }
  // Element RC is (-1)^(R+C) times the determinant of the minor without row R and column C.
  C33Matrix Cofactors() const;
  // The classical adjugate: the transpose of Cofactors.
  C33Matrix Adjoint() const { return Cofactors().Transpose(); }
  C33Matrix Inverse() const;

protected:
  static float Det(float a, float b, float c, float d) { return a * d - b * c; }
};

class QELCORVIX_API C44Matrix {
public:
  float m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33;

  C44Matrix() { Identity(); }
  // A uniform 3-D scale in homogeneous form: s in m00, m11 and m22, 1 in m33.
  C44Matrix(float s) : C44Matrix(s, 0, 0, 0, 0, s, 0, 0, 0, 0, s, 0, 0, 0, 0, 1) {}
  C44Matrix(float a00, float a01, float a02, float a03, float a10, float a11, float a12, float a13,
            float a20, float a21, float a22, float a23, float a30, float a31, float a32, float a33)
      : m00(a00), m01(a01), m02(a02), m03(a03), m10(a10), m11(a11), m12(a12), m13(a13),
        m20(a20), m21(a21), m22(a22), m23(a23), m30(a30), m31(a31), m32(a32), m33(a33) {}
  C44Matrix(const C4Vector& row0, const C4Vector& row1, const C4Vector& row2, const C4Vector& row3)
      : C44Matrix(row0.x, row0.y, row0.z, row0.w, row1.x, row1.y, row1.z, row1.w,
                  row2.x, row2.y, row2.z, row2.w, row3.x, row3.y, row3.z, row3.w) {}
  // Rows 0-2 get (x, y, z, 0); row 3 is (0, 0, 0, 1).
  C44Matrix(const C3Vector& row0, const C3Vector& row1, const C3Vector& row2)
      : C44Matrix(row0.x, row0.y, row0.z, 0, row1.x, row1.y, row1.z, 0,
                  row2.x, row2.y, row2.z, 0, 0, 0, 0, 1) {}
  C44Matrix(const C33Matrix& m)
      : C44Matrix(m.m00, m.m01, m.m02, 0, m.m10, m.m11, m.m12, 0, m.m20, m.m21, m.m22, 0, 0, 0, 0, 1) {}
  C44Matrix(const C44Matrix&) = default;
  C44Matrix& operator=(const C44Matrix&) = default;
  ~C44Matrix() = default;

  void Zero() { for (int i = 0; i < 16; ++i) Access()[i] = 0; }
  void Identity() { Zero(); m00 = m11 = m22 = m33 = 1; }
  float* Access() { return &m00; }
  const float* Access() const { return &m00; }
  // The upper-left 3x3.
  operator C33Matrix() const { return C33Matrix(m00, m01, m02, m10, m11, m12, m20, m21, m22); }

  C4Vector Row0() const { return C4Vector(m00, m01, m02, m03); }
  C4Vector Row1() const { return C4Vector(m10, m11, m12, m13); }
  C4Vector Row2() const { return C4Vector(m20, m21, m22, m23); }
  C4Vector Row3() const { return C4Vector(m30, m31, m32, m33); }
  C4Vector Col0() const { return C4Vector(m00, m10, m20, m30); }
  C4Vector Col1() const { return C4Vector(m01, m11, m21, m31); }
  C4Vector Col2() const { return C4Vector(m02, m12, m22, m32); }
  C4Vector Col3() const { return C4Vector(m03, m13, m23, m33); }
  // Views of the rows inside the matrix; the 3-vector view covers a row's first three elements.
  C3Vector* Row0AsVec3() { return reinterpret_cast<C3Vector*>(&m00); }
  C3Vector* Row1AsVec3() { return reinterpret_cast<C3Vector*>(&m10); }
  C3Vector* Row2AsVec3() { return reinterpret_cast<C3Vector*>(&m20); }
  C3Vector* Row3AsVec3() { return reinterpret_cast<C3Vector*>(&m30); }
  C4Vector* Row0AsVec4() { return reinterpret_cast<C4Vector*>(&m00); }
  C4Vector* Row1AsVec4() { return reinterpret_cast<C4Vector*>(&m10); }
  C4Vector* Row2AsVec4() { return reinterpret_cast<C4Vector*>(&m20); }
  C4Vector* Row3AsVec4() { return reinterpret_cast<C4Vector*>(&m30); }

  C44Matrix& operator+=(const C44Matrix& o) { for (int i = 0; i < 16; ++i) Access()[i] += o.Access()[i]; return *this; }
  C44Matrix& operator-=(const C44Matrix& o) { for (int i = 0; i < 16; ++i) Access()[i] -= o.Access()[i]; return *this; }
  C44Matrix& operator*=(float s) { for (int i = 0; i < 16; ++i) Access()[i] *= s; return *this; }
  C44Matrix& operator/=(float s) { for (int i = 0; i < 16; ++i) Access()[i] /= s; return *this; }
  C44Matrix& operator*=(const C44Matrix& o) { return *this = *this * o; }
  C44Matrix operator+(const C44Matrix& o) const { C44Matrix r(*this); return r += o; }
  C44Matrix operator-(const C44Matrix& o) const { C44Matrix r(*this); return r -= o; }
  // The scalar is added to or subtracted from every element, not only the diagonal.
  C44Matrix operator+(float s) const { C44Matrix r(*this); for (int i = 0; i < 16; ++i) r.Access()[i] += s; return r; }
  C44Matrix operator-(float s) const { C44Matrix r(*this); for (int i = 0; i < 16; ++i) r.Access()[i] -= s; return r; }
  C44Matrix operator*(float s) const { C44Matrix r(*this); return r *= s; }
  C44Matrix operator/(float s) const { C44Matrix r(*this); return r /= s; }
  friend C44Matrix operator+(float s, const C44Matrix& m) { return m + s; }
  friend C44Matrix operator*(float s, const C44Matrix& m) { return m * s; }
  C44Matrix operator*(const C44Matrix& o) const;
  // Row vector times matrix: component j is x*m0j + y*m1j + z*m2j + w*m3j.
  friend C4Vector operator*(const C4Vector& v, const C44Matrix& m) {
    return C4Vector(v.x * m.m00 + v.y * m.m10 + v.z * m.m20 + v.w * m.m30,
                    v.x * m.m01 + v.y * m.m11 + v.z * m.m21 + v.w * m.m31,
                    v.x * m.m02 + v.y * m.m12 + v.z * m.m22 + v.w * m.m32,
                    v.x * m.m03 + v.y * m.m13 + v.z * m.m23 + v.w * m.m33);
  }
  // The point (x, y, z, 1) transformed with w dropped; no division by the homogeneous coordinate.
  friend C3Vector operator*(const C3Vector& v, const C44Matrix& m) {
    return C3Vector(v.x * m.m00 + v.y * m.m10 + v.z * m.m20 + m.m30,
                    v.x * m.m01 + v.y * m.m11 + v.z * m.m21 + m.m31,
                    v.x * m.m02 + v.y * m.m12 + v.z * m.m22 + m.m32);
  }
  // The direction transform: v times the upper-left 3x3, without the translation row.
  static C3Vector mul3v33m_(const C3Vector& v, const C44Matrix& m) {
    return C3Vector(v.x * m.m00 + v.y * m.m10 + v.z * m.m20,
                    v.x * m.m01 + v.y * m.m11 + v.z * m.m21,
                    v.x * m.m02 + v.y * m.m12 + v.z * m.m22);
  }
  bool operator==(const C44Matrix& o) const;
  bool operator!=(const C44Matrix& o) const { return !(*this == o); }

  C44Matrix Transpose() const;
  // Expansion along row 0.
  float Determinant() const;
  C44Matrix Cofactors() const;
  C44Matrix Adjoint() const { return Cofactors().Transpose(); }
  C44Matrix Inverse() const;

protected:
  // The 3x3 determinant of nine row-major elements.
  static float Det(float a0, float a1, float a2, float a3, float a4, float a5, float a6, float a7, float a8) {
    return a0 * a4 * a8 + a1 * a5 * a6 + a2 * a3 * a7 - a2 * a4 * a6 - a1 * a3 * a8 - a0 * a5 * a7;
  }

private:
  // The determinant of the minor without row r and column c.
  float MinorDet(int r, int c) const;
};

static_assert(sizeof(C22Matrix) == 4 * sizeof(float), "C22Matrix is four packed floats");
static_assert(sizeof(C33Matrix) == 9 * sizeof(float), "C33Matrix is nine packed floats");
static_assert(sizeof(C44Matrix) == 16 * sizeof(float), "C44Matrix is sixteen packed floats");

#pragma once
// Integer rectangles: CiRect.
// Fields are stored top, left, bottom, right (not the Windows order). A rectangle covers the
// columns left ... right - 1 and the rows top ... bottom - 1; it is non-empty exactly when
// top < bottom and left < right. Nothing normalises an inverted rectangle: it stays as stored
// and simply counts as empty.
#include "core/geometry/IntVector.h"

class CRndSeed;

class QELCORVIX_API CiRect {
public:
  long top, left, bottom, right;

  CiRect(long v = 0) : top(v), left(v), bottom(v), right(v) {}
  CiRect(long t, long l, long b, long r) : top(t), left(l), bottom(b), right(r) {}
  // An empty rectangle at p.
  CiRect(const C2iVector& p) : top(p.y), left(p.x), bottom(p.y), right(p.x) {}
  CiRect(const C2iVector& topLeft, const C2iVector& bottomRight)
      : top(topLeft.y), left(topLeft.x), bottom(bottomRight.y), right(bottomRight.x) {}
  // Copies field by field by name: RECT {l, t, r, b} becomes (t, l, b, r) and back.
  CiRect(const tagRECT& r);
  CiRect(const CiRect&) = default;
  CiRect& operator=(const CiRect&) = default;
  ~CiRect() = default;

  void Get(long& t, long& l, long& b, long& r) const { t = top; l = left; b = bottom; r = right; }
  void Set(long t, long l, long b, long r) { top = t; left = l; bottom = b; right = r; }
  long* Access() { return &top; }
  const long* Access() const { return &top; }
  operator tagRECT() const;

  // Field-by-field arithmetic.
  CiRect& operator+=(const CiRect& o) {
    top = wrap32::Add(top, o.top); left = wrap32::Add(left, o.left);
    bottom = wrap32::Add(bottom, o.bottom); right = wrap32::Add(right, o.right);
    return *this;
  }
  CiRect& operator-=(const CiRect& o) {
    top = wrap32::Sub(top, o.top); left = wrap32::Sub(left, o.left);
    bottom = wrap32::Sub(bottom, o.bottom); right = wrap32::Sub(right, o.right);
    return *this;
  }
  CiRect& operator*=(const CiRect& o) {
    top = wrap32::Mul(top, o.top); left = wrap32::Mul(left, o.left);
    bottom = wrap32::Mul(bottom, o.bottom); right = wrap32::Mul(right, o.right);
    return *this;
  }
  CiRect& operator/=(const CiRect& o) {
    top = wrap32::Div(top, o.top); left = wrap32::Div(left, o.left);
    bottom = wrap32::Div(bottom, o.bottom); right = wrap32::Div(right, o.right);
    return *this;
  }
  CiRect operator+(const CiRect& o) const { CiRect r(*this); return r += o; }
  CiRect operator-(const CiRect& o) const { CiRect r(*this); return r -= o; }
  CiRect operator*(const CiRect& o) const { CiRect r(*this); return r *= o; }
  CiRect operator/(const CiRect& o) const { CiRect r(*this); return r /= o; }
  CiRect operator-() const {
    return CiRect(wrap32::Neg(top), wrap32::Neg(left), wrap32::Neg(bottom), wrap32::Neg(right));
  }
  bool operator==(const CiRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
  bool operator!=(const CiRect& o) const { return !(*this == o); }
  void Minimize(const CiRect& o) {
    top = o.top < top ? o.top : top;
    left = o.left < left ? o.left : left;
    bottom = o.bottom < bottom ? o.bottom : bottom;
    right = o.right < right ? o.right : right;
  }
  void Maximize(const CiRect& o) {
    top = o.top > top ? o.top : top;
    left = o.left > left ? o.left : left;
    bottom = o.bottom > bottom ? o.bottom : bottom;
    right = o.right > right ? o.right : right;
  }

  // Containment, not field order: a < b when a lies strictly inside b, a <= b when inside.
  bool operator<(const CiRect& o) const {
    return top > o.top && left > o.left && bottom < o.bottom && right < o.right;
  }
  bool operator<=(const CiRect& o) const {
    return top >= o.top && left >= o.left && bottom <= o.bottom && right <= o.right;
  }
  bool operator>(const CiRect& o) const { return o < *this; }
  bool operator>=(const CiRect& o) const { return o <= *this; }

  // Queries.
  bool NotEmpty() const { return top < bottom && left < right; }
  bool Empty() const { return !NotEmpty(); }
  // Closed on all sides.
  bool Encloses(const C2iVector& p) const {
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
  }
  // Open on all sides.
  bool Contains(const C2iVector& p) const {
    return left < p.x && p.x < right && top < p.y && p.y < bottom;
  }
  // The pixel test: closed at top and left, open at bottom and right.
  bool InOpenR(const C2iVector& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  // The rectangle forms test both corners (left, top) and (right, bottom) with the point test,
  // so a rectangle is not InOpenR of itself.
  bool Encloses(const CiRect& r) const { return Encloses(r.TopLeft()) && Encloses(r.BottomRight()); }
  bool Contains(const CiRect& r) const { return Contains(r.TopLeft()) && Contains(r.BottomRight()); }
  bool InOpenR(const CiRect& r) const { return InOpenR(r.TopLeft()) && InOpenR(r.BottomRight()); }

  long Width() const { return wrap32::Sub(right, left); }
  long Height() const { return wrap32::Sub(bottom, top); }
  void SetWidth(long w) { right = wrap32::Add(left, w); }
  void SetHeight(long h) { bottom = wrap32::Add(top, h); }
  C2iVector TopLeft() const { return C2iVector(left, top); }
  C2iVector TopRight() const { return C2iVector(right, top); }
  C2iVector BottomLeft() const { return C2iVector(left, bottom); }
  C2iVector BottomRight() const { return C2iVector(right, bottom); }
  // Each sum halved with truncation toward zero.
  C2iVector Center() const {
    return C2iVector(wrap32::Add(left, right) / 2, wrap32::Add(top, bottom) / 2);
  }
  C2iVector Diagonal() const { return C2iVector(Width(), Height()); }

  // Changes in place.
  void Offset(long dx, long dy) {
    top = wrap32::Add(top, dy); bottom = wrap32::Add(bottom, dy);
    left = wrap32::Add(left, dx); right = wrap32::Add(right, dx);
  }
  void Offset(const C2iVector& d) { Offset(d.x, d.y); }
  // Positive amounts shrink the rectangle on every side, negative amounts grow it.
  void Stretch(long dx, long dy) {
    top = wrap32::Add(top, dy); left = wrap32::Add(left, dx);
    bottom = wrap32::Sub(bottom, dy); right = wrap32::Sub(right, dx);
  }
  void Stretch(const C2iVector& d) { Stretch(d.x, d.y); }
  void AlignTop(const CiRect& r) { long h = Height(); top = r.top; bottom = wrap32::Add(top, h); }
  void AlignBottom(const CiRect& r) { long h = Height(); bottom = r.bottom; top = wrap32::Sub(bottom, h); }
  void AlignLeft(const CiRect& r) { long w = Width(); left = r.left; right = wrap32::Add(left, w); }
  void AlignRight(const CiRect& r) { long w = Width(); right = r.right; left = wrap32::Sub(right, w); }
  // Centres within r keeping the size; each half is truncated toward zero on its own.
  void CenterV(const CiRect& r) {
    long h = Height();
    top = wrap32::Add(r.top, wrap32::Sub(r.Height() / 2, h / 2));
    bottom = wrap32::Add(top, h);
  }
  void CenterH(const CiRect& r) {
    long w = Width();
    left = wrap32::Add(r.left, wrap32::Sub(r.Width() / 2, w / 2));
    right = wrap32::Add(left, w);
  }
  void Center(const CiRect& r) { CenterV(r); CenterH(r); }
  CiRect Intersect(const CiRect& r) { return *this = Intersection(*this, r); }
  CiRect Unite(const CiRect& r) { return *this = Union(*this, r); }

  // Combinations. Disjoint inputs intersect to an inverted (empty) rectangle, not a zero one;
  // empty inputs take part in a union like any other.
  static CiRect Intersection(const CiRect& a, const CiRect& b) {
    return CiRect(a.top > b.top ? a.top : b.top, a.left > b.left ? a.left : b.left,
                  a.bottom < b.bottom ? a.bottom : b.bottom, a.right < b.right ? a.right : b.right);
  }
  static CiRect Intersection(const CiRect& a, const CiRect& b, const CiRect& c) {
    return Intersection(Intersection(a, b), c);
  }
  static CiRect Union(const CiRect& a, const CiRect& b) {
    return CiRect(a.top < b.top ? a.top : b.top, a.left < b.left ? a.left : b.left,
                  a.bottom > b.bottom ? a.bottom : b.bottom, a.right > b.right ? a.right : b.right);
  }
  // r clipped to the local rectangle (0, 0, frame.Height, frame.Width).
  static CiRect ClippedLocal(const CiRect& frame, const CiRect& r) {
    return Intersection(CiRect(0, 0, frame.Height(), frame.Width()), r);
  }
  // The parts of a not covered by b as at most four disjoint rectangles (top band, bottom
  // band, then the side bands between them) written to out, which has room for four.
  // Returns their count; 0 when a lies inside b.
  static long Difference(const CiRect& a, const CiRect& b, CiRect* out);

public:
  // Random coordinates in [top, bottom) and [left, right), one output of the caller's seed each.
  long ValueV(CRndSeed& seed) const;
  long ValueH(CRndSeed& seed) const;
};

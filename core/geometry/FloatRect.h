/*
 * CRect stores a float rectangle whose arithmetic, Minimize, Maximize and Lerp all work field by
 * field. The relational operators test containment, and the queries separate closed, open and
 * half-open tests of points and rectangles. Set, Get, the four-float constructor and Access follow
 * the field order, so the second argument is left, not top. The combinations build intersections,
 * unions, a clip to a frame's local extent and the remainder of one rectangle after another. None
 * of them reorders fields, so disjoint inputs can give inverted rectangles that Empty() reports.
 */
#pragma once
// Float rectangles: CRect, the twin of CiRect with float fields in the same order (top, left,
// bottom, right) and the same meaning of emptiness and of the containment operators.
// Halving multiplies by 0.5; where a maximum or minimum meets equal values, the second
// operand's value is taken.
#include "core/geometry/FloatVector.h"
#include "core/geometry/MinMax.h"

class CRndSeed;

class QELCORVIX_API CRect {
public:
  float top, left, bottom, right;

  CRect(float v = 0) : top(v), left(v), bottom(v), right(v) {}
  CRect(float t, float l, float b, float r) : top(t), left(l), bottom(b), right(r) {}
  // A point gives a zero-size rectangle at that point, which NotEmpty() counts as empty.
  CRect(const C2Vector& p) : top(p.y), left(p.x), bottom(p.y), right(p.x) {}
  CRect(const C2Vector& topLeft, const C2Vector& bottomRight)
      : top(topLeft.y), left(topLeft.x), bottom(bottomRight.y), right(bottomRight.x) {}
  // Converts each field of the Windows RECT to float.
  CRect(const tagRECT& r);
  CRect(const CRect&) = default;
  CRect& operator=(const CRect&) = default;
  ~CRect() = default;

  void Get(float& t, float& l, float& b, float& r) const { t = top; l = left; b = bottom; r = right; }
  void Set(float t, float l, float b, float r) { top = t; left = l; bottom = b; right = r; }
  float* Access() { return &top; }
  const float* Access() const { return &top; }
  // Each field truncated toward zero (no rounding).
  operator tagRECT() const;

  // Field-by-field arithmetic.
  CRect& operator+=(const CRect& o) { top += o.top; left += o.left; bottom += o.bottom; right += o.right; return *this; }
  CRect& operator-=(const CRect& o) { top -= o.top; left -= o.left; bottom -= o.bottom; right -= o.right; return *this; }
  CRect& operator*=(const CRect& o) { top *= o.top; left *= o.left; bottom *= o.bottom; right *= o.right; return *this; }
  CRect& operator/=(const CRect& o) { top /= o.top; left /= o.left; bottom /= o.bottom; right /= o.right; return *this; }
  CRect operator+(const CRect& o) const { CRect r(*this); return r += o; }
  CRect operator-(const CRect& o) const { CRect r(*this); return r -= o; }
  CRect operator*(const CRect& o) const { CRect r(*this); return r *= o; }
  CRect operator/(const CRect& o) const { CRect r(*this); return r /= o; }
  // Negates every field, so a normal rectangle such as (0, 0, 10, 10) becomes (0, 0, -10, -10),
  // which is empty.
  CRect operator-() const { return CRect(-top, -left, -bottom, -right); }
  bool operator==(const CRect& o) const {
    return top == o.top && left == o.left && bottom == o.bottom && right == o.right;
  }
  bool operator!=(const CRect& o) const { return !(*this == o); }
  // On a tie the other's value is taken.
  void Minimize(const CRect& o) {
    top = o.top <= top ? o.top : top;
    left = o.left <= left ? o.left : left;
    bottom = o.bottom <= bottom ? o.bottom : bottom;
    right = o.right <= right ? o.right : right;
  }
  void Maximize(const CRect& o) {
    top = o.top >= top ? o.top : top;
    left = o.left >= left ? o.left : left;
    bottom = o.bottom >= bottom ? o.bottom : bottom;
    right = o.right >= right ? o.right : right;
  }
  static CRect Lerp(const CRect& t, const CRect& a, const CRect& b) {
    return CRect(a.top + (b.top - a.top) * t.top, a.left + (b.left - a.left) * t.left,
                 a.bottom + (b.bottom - a.bottom) * t.bottom, a.right + (b.right - a.right) * t.right);
  }

  // Containment, not field order.
  bool operator<(const CRect& o) const {
    // True only when this lies strictly inside o on all four sides. Two disjoint rectangles are
    // neither less nor greater, so these operators give no ordering for sorting.
    return top > o.top && left > o.left && bottom < o.bottom && right < o.right;
  }
  bool operator<=(const CRect& o) const {
    return top >= o.top && left >= o.left && bottom <= o.bottom && right <= o.right;
  }
  bool operator>(const CRect& o) const { return o < *this; }
  bool operator>=(const CRect& o) const { return o <= *this; }

  // Queries.
  bool NotEmpty() const { return top < bottom && left < right; }
  // Zero width or zero height counts as empty, as does any inverted rectangle.
  bool Empty() const { return !NotEmpty(); }
  bool Encloses(const C2Vector& p) const {
    return left <= p.x && p.x <= right && top <= p.y && p.y <= bottom;
  }
  bool Contains(const C2Vector& p) const {
    return left < p.x && p.x < right && top < p.y && p.y < bottom;
  }
  // Half-open: the top and left edges are inside, the bottom and right edges are not.
  bool InOpenR(const C2Vector& p) const {
    return left <= p.x && p.x < right && top <= p.y && p.y < bottom;
  }
  // Tests only the two corners, which suffices when r has top <= bottom and left <= right.
  bool Encloses(const CRect& r) const { return Encloses(r.TopLeft()) && Encloses(r.BottomRight()); }
  bool Contains(const CRect& r) const { return Contains(r.TopLeft()) && Contains(r.BottomRight()); }
  // Both corners must pass the half-open test. For (0, 0, 10, 10) the rectangle itself fails,
  // because its bottom-right corner lies on the excluded edges, while Encloses accepts it.
  bool InOpenR(const CRect& r) const { return InOpenR(r.TopLeft()) && InOpenR(r.BottomRight()); }

  float Width() const { return right - left; }
  float Height() const { return bottom - top; }
  // Keeps left and moves right; SetHeight likewise keeps top.
  void SetWidth(float w) { right = left + w; }
  void SetHeight(float h) { bottom = top + h; }
  C2Vector TopLeft() const { return C2Vector(left, top); }
  C2Vector TopRight() const { return C2Vector(right, top); }
  C2Vector BottomLeft() const { return C2Vector(left, bottom); }
  C2Vector BottomRight() const { return C2Vector(right, bottom); }
  C2Vector Center() const { return C2Vector((left + right) * 0.5f, (top + bottom) * 0.5f); }
  C2Vector Diagonal() const { return C2Vector(Width(), Height()); }

  // Changes in place.
  void Offset(float dx, float dy) { top += dy; bottom += dy; left += dx; right += dx; }
  void Offset(const C2Vector& d) { Offset(d.x, d.y); }
  // Positive amounts shrink the rectangle on every side, negative amounts grow it.
  void Stretch(float dx, float dy) { top += dy; left += dx; bottom -= dy; right -= dx; }
  void Stretch(const C2Vector& d) { Stretch(d.x, d.y); }
  void AlignTop(const CRect& r) { float h = Height(); top = r.top; bottom = top + h; }
  void AlignBottom(const CRect& r) { float h = Height(); bottom = r.bottom; top = bottom - h; }
  void AlignLeft(const CRect& r) { float w = Width(); left = r.left; right = left + w; }
  void AlignRight(const CRect& r) { float w = Width(); right = r.right; left = right - w; }
  void CenterV(const CRect& r) {
    float h = Height();
    // Keeps the height and centers it within r: a height of 2 in an r with top 10 and bottom 20
    // gives top 14 and bottom 16.
    top = (r.bottom - r.top) * 0.5f - h * 0.5f + r.top;
    bottom = top + h;
  }
  void CenterH(const CRect& r) {
    float w = Width();
    left = (r.right - r.left) * 0.5f - w * 0.5f + r.left;
    right = left + w;
  }
  void Center(const CRect& r) { CenterV(r); CenterH(r); }
  // Replaces this rectangle with the intersection and returns a copy.
  CRect Intersect(const CRect& r) { return *this = Intersection(*this, r); }
  CRect Unite(const CRect& r) { return *this = Union(*this, r); }

  // Combinations.
  static CRect Intersection(const CRect& a, const CRect& b) {
    // Disjoint inputs give an inverted result, for example a bottom above the top, which Empty()
    // reports.
    return CRect((max)(a.top, b.top), (max)(a.left, b.left), (min)(a.bottom, b.bottom), (min)(a.right, b.right));
  }
  static CRect Intersection(const CRect& a, const CRect& b, const CRect& c) {
    return Intersection(Intersection(a, b), c);
  }
  static CRect Union(const CRect& a, const CRect& b) {
    // The bounding box of both inputs, covering any gap between them.
    return CRect((min)(a.top, b.top), (min)(a.left, b.left), (max)(a.bottom, b.bottom), (max)(a.right, b.right));
  }
  static CRect ClippedLocal(const CRect& frame, const CRect& r) {
    // Only frame's size is used, not its position: r is clipped to 0..Height() vertically and
    // 0..Width() horizontally. With a frame 100 wide and 50 high, (-5, 10, 60, 120) becomes (0,
    // 10, 50, 100).
    return CRect((max)(r.top, 0.0f), (max)(r.left, 0.0f), (min)(r.bottom, frame.Height()),
                 (min)(r.right, frame.Width()));
  }
  // The parts of a not covered by b, as in CiRect::Difference; out has room for four.
  static long Difference(const CRect& a, const CRect& b, CRect* out);

public:
  // Random coordinates in [top, bottom) and [left, right), one output of the caller's seed each.
  float ValueV(CRndSeed& seed) const;
  float ValueH(CRndSeed& seed) const;
};

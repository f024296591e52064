// Float rectangles: the Windows conversions and the remainder of one rectangle after removing
// another.
#include "core/geometry/FloatRect.h"

#ifndef NOMINMAX
#define NOMINMAX  // the library's min and max are functions
#endif
#include <windows.h>

CRect::CRect(const RECT& r)
    : top((float)r.top), left((float)r.left), bottom((float)r.bottom), right((float)r.right) {}

CRect::operator RECT() const {
  RECT r;
  r.left = TruncToLong(left);
  r.top = TruncToLong(top);
  r.right = TruncToLong(right);
  r.bottom = TruncToLong(bottom);
  return r;
}

long CRect::Difference(const CRect& a, const CRect& b, CRect* out) {
  CRect i = Intersection(a, b);
  // Exact equality: a lies inside b, nothing remains.
  if (i == a) return 0;
  if (i.Empty()) {
    out[0] = a;
    return 1;
  }
  float dt = b.top - a.top;
  float db = a.bottom - b.bottom;
  float dl = b.left - a.left;
  float dr = a.right - b.right;
  long count = 0;
  if (dt > 0.0f) out[count++] = CRect(a.top, a.left, a.top + dt, a.right);
  else dt = 0.0f;
  if (db > 0.0f) out[count++] = CRect(a.bottom - db, a.left, a.bottom, a.right);
  else db = 0.0f;
  // The side bands lie between the full-width top and bottom bands.
  if (dl > 0.0f) out[count++] = CRect(a.top + dt, a.left, a.bottom - db, a.left + dl);
  if (dr > 0.0f) out[count++] = CRect(a.top + dt, a.right - dr, a.bottom - db, a.right);
  return count;
}

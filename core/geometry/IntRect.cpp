// Integer rectangles: the Windows conversions and the remainder of one rectangle after removing
// another.
#include "core/geometry/IntRect.h"

#ifndef NOMINMAX
#define NOMINMAX  // the library's min and max are functions
#endif
#include <windows.h>

CiRect::CiRect(const RECT& r) : top(r.top), left(r.left), bottom(r.bottom), right(r.right) {}

CiRect::operator RECT() const {
  RECT r;
  r.left = left;
  r.top = top;
  r.right = right;
  r.bottom = bottom;
  return r;
}

long CiRect::Difference(const CiRect& a, const CiRect& b, CiRect* out) {
  CiRect i = Intersection(a, b);
  // Checked first, so an empty a within b's bounds also leaves nothing.
  if (i == a) return 0;
  if (i.Empty()) {
    out[0] = a;
    return 1;
  }
  long dt = wrap32::Sub(b.top, a.top);
  long db = wrap32::Sub(a.bottom, b.bottom);
  long dl = wrap32::Sub(b.left, a.left);
  long dr = wrap32::Sub(a.right, b.right);
  long count = 0;
  if (dt >= 1) out[count++] = CiRect(a.top, a.left, wrap32::Add(a.top, dt), a.right);
  else dt = 0;
  if (db >= 1) out[count++] = CiRect(wrap32::Sub(a.bottom, db), a.left, a.bottom, a.right);
  else db = 0;
  // The side bands lie between the full-width top and bottom bands.
  long bandTop = wrap32::Add(a.top, dt);
  long bandBottom = wrap32::Sub(a.bottom, db);
  if (dl >= 1) out[count++] = CiRect(bandTop, a.left, bandBottom, wrap32::Add(a.left, dl));
  if (dr >= 1) out[count++] = CiRect(bandTop, wrap32::Sub(a.right, dr), bandBottom, a.right);
  return count;
}

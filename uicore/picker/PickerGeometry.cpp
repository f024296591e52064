/*
 * Rectangle arithmetic for the colour picker, holding no state: the picker code calls it to find
 * the alpha ramp, turn a pointer x into alpha, and place the picker against an anchor and its
 * parent.
 */
#include "uicore/picker/PickerGeometry.h"

CiRect CPickerGeometry::AlphaRect(const CiRect& bar) {
  double w = bar.Width(), h = bar.Height();
  // E.g. a bar 1000 wide and 100 high at top 0, left 0 gives left 14, right 974, bottom 72.
  return CiRect(bar.top, static_cast<long>(bar.left + 0.014 * w), static_cast<long>(bar.bottom - 0.28 * h),
                static_cast<long>(bar.right - 0.026 * w));
}

unsigned char CPickerGeometry::AlphaAt(long x, const CiRect& alphaRect) {
  long last = alphaRect.Width() - 1;
  if (last <= 0 || x <= alphaRect.left) return 0;
  if (x >= alphaRect.left + last) return 255;
  // E.g. left 10, width 101: last is 100, and x 60 gives 255 x 50 / 100 = 127.
  return static_cast<unsigned char>(255 * (x - alphaRect.left) / last);
}

CiRect CPickerGeometry::PlaceAtAnchor(const C2iVector& anchor, const C2iVector& size, const C2iVector& upperDelta,
                                      long placement) {
  C2iVector topLeft(anchor.x + upperDelta.x, anchor.y + upperDelta.y);
  if (placement & kLeft) topLeft.x -= size.x;
  if (placement & kAbove) topLeft.y -= size.y;
  return CiRect(topLeft.y, topLeft.x, topLeft.y + size.y, topLeft.x + size.x);
}

CiRect CPickerGeometry::MoveInside(const CiRect& r, const CiRect& area) {
  CiRect moved = r;
  if (moved.top < area.top) moved.Offset(0, area.top - moved.top);
  if (moved.left < area.left) moved.Offset(area.left - moved.left, 0);
  if (moved.bottom > area.bottom) moved.Offset(0, area.bottom - moved.bottom);
  if (moved.right > area.right) moved.Offset(area.right - moved.right, 0);
  return moved;
}

void CPickerGeometry::GrowDeltas(const CiRect& r, const CiRect& location, C2iVector& upper, C2iVector& lower) {
  long ux = r.left - location.left, uy = r.top - location.top;
  long lx = r.right - location.right, ly = r.bottom - location.bottom;
  // Upper deltas only decrease and lower deltas only grow, so earlier growth is never undone.
  if (ux < upper.x) upper.x = ux;
  if (uy < upper.y) upper.y = uy;
  if (lx > lower.x) lower.x = lx;
  if (ly > lower.y) lower.y = ly;
}

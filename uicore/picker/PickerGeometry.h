#pragma once
// The arithmetic of the colour picker: the active part of its alpha bar, the alpha that a
// pointer position there gives, and where the picker goes beside an anchor.
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "uicore/uicore_export.h"

class UICORE_API CPickerGeometry {
 public:
  enum : long { kAbove = 0x1, kLeft = 0x2 };

  // The bar's rectangle without its frame: 1.4 % off the left, 2.6 % off the right and 28 %
  // off the bottom, each edge truncated.
  static CiRect AlphaRect(const CiRect& bar);
  // A ramp over the rectangle's width: 0 at its left column, 255 at its right column, clamped
  // outside. The system's first form took the low byte of 255 x (left - x) / width, which runs
  // 0, 255, ..., 1 instead of a ramp.
  static unsigned char AlphaAt(long x, const CiRect& alphaRect);
  // The picker's rectangle for an anchor: below and right of it, or above it (its bottom at the
  // anchor) and/or left of it (its right edge at the anchor); shifted by the upper physical delta.
  static CiRect PlaceAtAnchor(const C2iVector& anchor, const C2iVector& size, const C2iVector& upperDelta,
                              long placement);
  // r moved, not resized, into area: down, right, up, left, in this order.
  static CiRect MoveInside(const CiRect& r, const CiRect& area);
  // The physical deltas of a parent whose physical area (area) must grow to contain r.
  static void GrowDeltas(const CiRect& r, const CiRect& location, C2iVector& upper, C2iVector& lower);
};

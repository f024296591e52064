#pragma once
// The row layout of the gradient editor's tools: in number order, rows as wide as the tools area,
// the first tool of a row at its left edge, the last at its right edge and the ones between
// spaced evenly; each row 14 pixels below the one before.
#include "uicore/uicore_export.h"

struct UICORE_API SToolPlacement {
  long x, y;                // the positioner's offset
  unsigned char alignRight; // 1: x is the tool's right edge, 0: its left edge
};

class UICORE_API CToolRows {
 public:
  enum : long { kRowStep = 14 };
  // widths of count tools; area the tools area's width (not 0).
  static void Layout(const long* widths, long count, long area, SToolPlacement* placements);
  // The room a tool takes in a row: 1.1 x its width, truncated.
  static long Step(long width) { return static_cast<long>(1.1 * width); }

 private:
  static void SpaceRow(const long* widths, long first, long last, long area, long y, SToolPlacement* placements);
};

#pragma once
// A colour with transparency drawn over a checkerboard of 4 x 4 pixel cells, alternately the
// colour over black and the colour over white; each pixel keeps its own alpha.
#include "core/imaging/Pixel.h"
#include "uicore/uicore_export.h"

class CImage;

class UICORE_API CCheckerGrid {
 public:
  // Over the image's active area, cells counted from the logical position. 0, or kErrOutOfMemory
  // when the image cannot be held.
  static long Render(const CImVector& colour, CImage* image);
  // The two cell colours (RGB only).
  static unsigned long OverBlack(const CImVector& colour);
  static unsigned long OverWhite(const CImVector& colour);
};

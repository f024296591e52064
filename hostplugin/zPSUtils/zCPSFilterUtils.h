#pragma once
// Reading the editor's picture into core images: the selection or the whole document fitted into
// an image (for previews), the selection mask fitted into an image's alpha, and the target
// layer's composite at full size. Each answers a status (kErrInvalidSize for an empty area of the
// editor).
#include "core/geometry/IntVector.h"
#include "core/geometry/IntRect.h"
#include "hostplugin/zPSUtils/zPSUtils_export.h"

class CImage;

class ZPSUTILS_API zCPSFilterUtils {
 public:
  enum : long { kTileSize = 256 };

  static long ScaleInputImage(CImage* image, unsigned char unused);
  static long ScaleInputImageTotal(CImage* image, unsigned char unused);
  // placed (when given) receives the rectangle of image that the fitted mask covers.
  static long ScaleMaskIntoImageAlpha(CImage* image, unsigned char wholeDocument, CiRect* placed);
  static long ReadTargetComposite(CImage* image, const C2iVector& origin);

 private:
  static long ScaleInput(CImage* image, bool wholeDocument);
};

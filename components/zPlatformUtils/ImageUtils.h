#pragma once
// zCImageUtils: statics around images and the screen: grabbing a device context or the screen
// into an image, blitting an image, plain or blended one-pixel frames, and an affine transform
// with a fixed-point inner loop.
#include <windows.h>

#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/geometry/IntRect.h"
#include "core/geometry/IntVector.h"
#include "core/imaging/Pixel.h"

class CImage;
class C22Matrix;

class ZPLATFORMUTILS_API zCImageUtils {
 public:
  // The block of the image's size at from is copied into the image, rows as on screen. 0 when
  // no context or bitmap could be made or the image cannot be held.
  static unsigned char CanvasToCImage(HDC dc, CImage* image, const C2iVector& from);
  static unsigned char ScreenToCImage(CImage* image, const C2iVector& from);
  // The image's from area stretched onto to of the context. Both draw the pixels the image holds,
  // also those a wrapper lends it; 0 when the image cannot be held.
  static unsigned char ScreenBlit(HDC dc, CImage* image, const CiRect& from, const CiRect& to);
  static unsigned char Blit(HDC dc, CImage* image, const CiRect& from, const CiRect& to);
  // A one-pixel frame along rect (clipped to the image, edges only where they lie inside the
  // active area), stored, or blended by the colour's alpha (the frame's alpha becomes 0). 0
  // when the image cannot be held.
  static unsigned char FrameAreaIV(CImage* image, const CiRect& rect, CImVector colour);
  static unsigned char BlendFrameIV(CImage* image, const CiRect& rect, CImVector colour);
  // destination = source under the inverse mapping m (12-bit fixed point, bilinear samples),
  // centred. rect (logical, of the destination) is the area drawn before: its rows that the
  // source no longer covers get the background (0 without one); on return rect is the area
  // drawn now. 0 when either image cannot be held.
  static unsigned char Transform(CImage* destination, CImage* source, const C22Matrix& m, CiRect& rect,
                                 const CImVector* background);

 private:
  virtual void NeverInstantiated() = 0;
  template <class Paint>
  static unsigned char Frame(CImage* image, const CiRect& rect, Paint paint);
};

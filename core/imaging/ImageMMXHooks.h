#pragma once
// The points where blends of CImage hand their work to the MMX blenders (CImageMMX) while
// mmx64::hasmmx is set. Each hook answers true when it did the blend, with the blend's answer in
// result; false sends the blend down its plain path.
#include "core/imaging/Image.h"
#include "core/imaging/mmx/ImageMMX.h"
#include "core/imaging/mmx/Mmx64.h"

namespace immmx {

// BlendIVs (k, colour)
inline bool BlendColour(unsigned long k, CImage* image, const CImVector& colour, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendIVsMMX(k, image, colour);
  return true;
}
// BlendIVs (src)
inline bool BlendByAlpha(CImage* destination, CImage* source, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendIVsMMX(destination, source);
  return true;
}
// BlendIVs (k, src)
inline bool BlendWeighted(unsigned long k, CImage* destination, CImage* source, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendIVsMMX(k, destination, source);
  return true;
}
// BlendIVs (k, a, b)
inline bool BlendWeighted3(unsigned long k, CImage* destination, CImage* a, CImage* b, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendIVsMMX(k, destination, a, b, nullptr);
  return true;
}
// BlendScaledIVs (k, src)
inline bool BlendScaled(unsigned long k, CImage* destination, CImage* source, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendScaledIVsMMX(k, destination, source);
  return true;
}
// BlendScaledAlphaIVs (k, src), k in 1..255
inline bool BlendScaledAlpha(unsigned long k, CImage* destination, CImage* source, unsigned char& result) {
  if (!mmx64::hasmmx) return false;
  result = CImageMMX::BlendScaledAlphaIVsMMX(k, destination, source);
  return true;
}

}  // namespace immmx

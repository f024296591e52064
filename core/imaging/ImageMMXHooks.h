#pragma once
// The points where blends of CImage hand their work to the processor-specific blenders. Each
// hook answers true when it did the blend, with the blend's answer in result; false sends the
// blend down its plain path. Until those blenders exist every hook answers false.
#include "core/imaging/Image.h"

namespace immmx {

// BlendIVs (k, colour)
inline bool BlendColour(unsigned long, CImage*, const CImVector&, unsigned char&) { return false; }
// BlendIVs (src)
inline bool BlendByAlpha(CImage*, CImage*, unsigned char&) { return false; }
// BlendIVs (k, src)
inline bool BlendWeighted(unsigned long, CImage*, CImage*, unsigned char&) { return false; }
// BlendIVs (k, a, b)
inline bool BlendWeighted3(unsigned long, CImage*, CImage*, CImage*, unsigned char&) { return false; }
// BlendScaledIVs (k, src)
inline bool BlendScaled(unsigned long, CImage*, CImage*, unsigned char&) { return false; }
// BlendScaledAlphaIVs (k, src), k in 1..255
inline bool BlendScaledAlpha(unsigned long, CImage*, CImage*, unsigned char&) { return false; }

}  // namespace immmx

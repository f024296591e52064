#pragma once
// The compositing of the scan converter's coverage mask (255 uncovered, 0 covered) into image
// rows, one row at a time; used by the outline fonts only.
//  BlendRow:      pixels under coverage move towards the colour by the weight
//                 w = ((258 m) XOR 0xFFFF) (A + 1) / 256, each of red, green and blue becoming
//                 d + (((s - d) w) >> 16) (an arithmetic shift, the result modulo 256); alpha is
//                 kept, uncovered pixels (m = 255) are not touched.
//  RaiseAlphaRow: the alpha of each pixel becomes max(alpha, 255 - m); colours are kept.
// Four pixels are done at once (SSE2, which both builds require), with the same integer arithmetic.
#include "core/imaging/Pixel.h"

class CGlyphBlender {
 public:
  explicit CGlyphBlender(const CImVector& colour);

  void BlendRow(const unsigned char* mask, CImVector* pixels, unsigned long count) const;
  static void RaiseAlphaRow(const unsigned char* mask, CImVector* pixels, unsigned long count);

 private:
  void BlendPixel(unsigned char m, CImVector& pixel) const;

  CImVector colour;
  long red, green, blue;
  unsigned long alphaPlus;  // the colour's alpha + 1
};

/*
 * Fills an image's active area with a colour composited over a 4 x 4 checkerboard of black and
 * white cells, leaving each pixel's alpha byte as it was.
 */
#include "uicore/picker/CheckerGrid.h"

#include "core/imaging/Image.h"

unsigned long CCheckerGrid::OverBlack(const CImVector& colour) {
  // Scaling by A + 1 and shifting by 8 keeps the full channel at alpha 255 and gives zero at alpha
  // 0; e.g. R 200, A 127 gives 200 x 128 >> 8 = 100.
  unsigned long f = colour.A_() + 1;
  return CImVector::MakeRGB(static_cast<unsigned char>((colour.R_() * f) >> 8),
                            static_cast<unsigned char>((colour.G_() * f) >> 8),
                            static_cast<unsigned char>((colour.B_() * f) >> 8));
}

unsigned long CCheckerGrid::OverWhite(const CImVector& colour) {
  unsigned long black = OverBlack(colour), lift = 255 - colour.A_();
  return CImVector::MakeRGB(static_cast<unsigned char>(CImVector::R_(black) + lift),
                            static_cast<unsigned char>(CImVector::G_(black) + lift),
                            static_cast<unsigned char>(CImVector::B_(black) + lift));
}

long CCheckerGrid::Render(const CImVector& colour, CImage* image) {
  if (!image) return 9;
  CImNavigator nav(image, nullptr, 1);
  if (!nav.IsValid()) return 9;
  const unsigned long cells[2] = {OverWhite(colour), OverBlack(colour)};
  const C2iVector origin = image->LogicalOrigin();
  for (unsigned long row = 0; row < nav.Rows(); ++row) {
    CImVector* pixel = nav.Row(row);
    long y = origin.y + static_cast<long>(row);
    for (unsigned long column = 0; column < nav.Width(); ++column) {
      long x = origin.x + static_cast<long>(column);
      // Bit 2 of x XOR y flips every 4 pixels along either axis: logical (0,0) takes the
      // over-white cell, (4,0) and (0,4) the over-black one.
      unsigned long cell = cells[((x ^ y) >> 2) & 1];
      pixel[column].Word = (pixel[column].Word & 0xFF000000) | cell;
    }
  }
  return 0;
}

/*
 * x 50 on a width of 200 gives position 128. Band rows lie at 20 and 80 percent of the rows,
 * truncated.
 */
#include "uicore/gradient/GradientBarMath.h"

long CGradientBarMath::Position(long x, long width, unsigned char clamp) {
  if (width <= 0) return 0;
  double position = static_cast<double>(x) / width * kLastPosition;
  if (clamp) {
    if (position < 0) position = 0;
    if (position > kLastPosition) position = kLastPosition;
  }
  return static_cast<long>(position);
}

void CGradientBarMath::BandRows(unsigned long rows, unsigned long& t20, unsigned long& t80) {
  t20 = static_cast<unsigned long>(rows * 0.2);
  t80 = static_cast<unsigned long>(rows * 0.8);
}

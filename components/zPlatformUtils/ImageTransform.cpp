// zCImageUtils::Transform: an inverse affine mapping in 12-bit fixed point, one span of source
// samples per destination row, filled by the core's transform-line kernel.
#include "components/zPlatformUtils/ImageUtils.h"

#include "core/geometry/Matrix.h"
#include "core/imaging/Image.h"
#include "core/imaging/mmx/Mmx64.h"

namespace {

const long long kOne = 4096;  // 1.0 in 12-bit fixed point

// C++ division truncates toward zero, so a negative quotient with a remainder is moved down one:
// -7 / 2 gives -3, corrected to -4.
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// Negating both the dividend and the floor gives the ceiling: CeilDiv(7, 2) = -FloorDiv(-7, 2) =
// 4.
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// The columns j whose base + j step lies in lo .. hi narrow [first, last].
void Narrow(long long base, long long step, long long lo, long long hi, long long& first, long long& last) {
  // A negative step flips the inequalities, so lo and hi swap roles. With base 100, step -10 and
  // range 0..50, from = ceil(-50 / -10) = 5 and to = floor(-100 / -10) = 10, and columns 5..10 map
  // to 50..0.
  long long from = step > 0 ? CeilDiv(lo - base, step) : CeilDiv(hi - base, step);
  long long to = step > 0 ? FloorDiv(hi - base, step) : FloorDiv(lo - base, step);
  if (from > first) first = from;
  if (to < last) last = to;
}

void FillRow(CImVector* row, long from, long to, unsigned long colour) {
  for (long j = from; j <= to; ++j) row[j].Word = colour;
}

}  // namespace

unsigned char zCImageUtils::Transform(CImage* destination, CImage* source, const C22Matrix& m, CiRect& rect,
                                      const CImVector* background) {
  if (!destination || !source) return 0;
  CImNavigator from(source);
  CImNavigator to(destination, nullptr, 1);
  if (!from.IsValid() || !to.IsValid()) return 0;
  const C2iVector origin = destination->LogicalOrigin();
  const long rectTop = rect.top - origin.y, rectLeft = rect.left - origin.x, rectRight = rect.right - origin.x - 1;
  long rectBottom = rect.bottom - origin.y - 1;

  long long A = (long long)(m.m00 * 4096), B = (long long)(m.m01 * 4096);
  long long C = (long long)(m.m10 * 4096), D = (long long)(m.m11 * 4096);
  // A zero step would make Narrow divide by zero; the smallest nonzero step of 1 avoids that.
  if (A == 0) A = 1;
  if (C == 0) C = 1;
  const long W = (long)to.Width(), H = (long)to.Rows();
  const long long X = (long long)from.Width() - 1, Y = (long long)from.Rows() - 1;
  // 2048 is half of kOne, so x0 is (X - (W m00 + H m01)) / 2 in fixed point; y0 is built the same
  // way.
  const long long x0 = (long long)((X - (W * m.m00 + H * m.m01)) * 2048);
  const long long y0 = (long long)((Y - (H * m.m11 + W * m.m10)) * 2048);
  const unsigned long fill = background ? background->Word : 0;
  const long fillLeft = rectLeft < 0 ? 0 : rectLeft, fillRight = rectRight > W - 1 ? W - 1 : rectRight;

  long top = rectTop, stop = H - 1, minFirst = W - 1, maxLast = 0;
  for (long i = 0; i < H; ++i) {
    const long long xi = x0 + i * B, yi = y0 + i * D;
    long long first = 0, last = W - 1;
    // Only columns whose source x and y both stay within the sample bounds are kept; first > last
    // means the row misses the source entirely.
    Narrow(xi, A, 0, X * kOne - 2, first, last);
    Narrow(yi, C, 0, Y * kOne - 2, first, last);
    CImVector* row = to.Row((unsigned long)i);
    const bool inRect = i >= rectTop && i <= rectBottom;
    if (first <= last) {
      mmx64::TransLine((unsigned long*)(row + first), (char*)from.Pixels(), from.BytesPerRow(),
                       (unsigned long)(xi + first * A), (unsigned long)(yi + first * C), (long)A, (long)C,
                       (unsigned long)(last - first));
      // Inside the previously drawn rows, the background covers what lies left and right of the
      // new span, clipped to the old rectangle's columns.
      if (inRect) {
        FillRow(row, fillLeft, (long)(first - 1 < fillRight ? first - 1 : fillRight), fill);
        FillRow(row, (long)(last + 1 > fillLeft ? last + 1 : fillLeft), fillRight, fill);
      }
      if (i < top) top = i;
      if (i > rectBottom) rectBottom = i;
      if (first < minFirst) minFirst = (long)first;
      if (last > maxLast) maxLast = (long)last;
    } else {
      if (inRect) FillRow(row, 0, fillRight, fill);
      // An empty row just below top moves top down one row; a later empty row before the last one
      // becomes stop, whose next row is the reported bottom.
      if (i == top + 1) {
        top = i;
      } else if (i > top + 1 && i < H - 1 && i < stop) {
        stop = i;
      }
    }
  }
  rect = CiRect(top + origin.y, minFirst + origin.x, stop + 1 + origin.y, maxLast + 1 + origin.x);
  // EMMS clears the MMX state the kernel used, so later floating-point code works again.
  mmx64::EMMS();
  return 1;
}

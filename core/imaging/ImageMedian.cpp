// The colour median of CImage: every pixel of the destination becomes the channel-wise median
// of the source over a square window, with the source's edges repeated outward.
//
// Each channel keeps its window in a histogram of 256 16-bit counters that is also a four-level
// counting tree: counter i holds the samples in [i, i + 64) when i is a multiple of 64, else in
// [i, i + 16) when a multiple of 16, else in [i, i + 4) when a multiple of 4, else those equal
// to i. The window moves in a serpentine, column by column, so that every step changes one row
// or one column of it.
#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"
#include "core/runtime/status/CorvixStatus.h"

using imwalk::Pixel;

namespace {

typedef unsigned short CCounter;

// The histograms of red, green and blue, shared by all calls and cleared by each.
CCounter histograms[3][256];

// Adds n (modulo 2^16, so negative n removes) samples of value v: the four counters of its
// groups, each changed once where two of them are one.
inline void Count(CCounter* h, unsigned long v, CCounter n) {
  const unsigned long i0 = v & 192, i1 = v & 240, i2 = v & 252;
  const CCounter c0 = h[i0], c1 = h[i1], c2 = h[i2], c3 = h[v];
  h[i0] = static_cast<CCounter>(c0 + n);
  h[i1] = static_cast<CCounter>(c1 + n);
  h[i2] = static_cast<CCounter>(c2 + n);
  h[v] = static_cast<CCounter>(c3 + n);
}

// The k-th value from the top: at each level the three upper groups from the highest down; the
// first whose count reaches k is entered, the lowest when none does.
inline unsigned long KthFromTop(const CCounter* h, unsigned long k) {
  unsigned long base = 0;
  for (unsigned long size = 64; size != 0; size >>= 2) {
    for (unsigned long j = 3; j >= 1; --j) {
      const unsigned long count = h[base + j * size];
      if (k <= count) {
        base += j * size;
        break;
      }
      k -= count;
    }
  }
  return base;
}

inline void CountPixel(Pixel p, CCounter n) {
  Count(histograms[0], imwalk::R(p), n);
  Count(histograms[1], imwalk::G(p), n);
  Count(histograms[2], imwalk::B(p), n);
}

// One pixel enters the window and another leaves it; nothing when they are equal.
inline void Exchange(Pixel entering, Pixel leaving) {
  if (entering == leaving) return;
  CountPixel(entering, 1);
  CountPixel(leaving, static_cast<CCounter>(-1));
}

inline long Clamp(long i, long last) { return i < 0 ? 0 : (i > last ? last : i); }

// The source window and the destination window of the same size.
struct CMedianWindows {
  const CImNavigator& src;
  const CImNavigator& dst;
  long lastX, lastY, r;
  unsigned long k;

  Pixel At(long x, long y) const { return imwalk::RowOf(src, static_cast<unsigned long>(y))[x]; }

  void Load() const {
    for (long j = -r; j <= r; ++j)
      for (long i = -r; i <= r; ++i) CountPixel(At(Clamp(i, lastX), Clamp(j, lastY)), 1);
  }
  // From row y to the next row in direction step (+1 down, -1 up) within column x.
  void StepRow(long x, long y, long step) const {
    const long entering = Clamp(y + step * (r + 1), lastY), leaving = Clamp(y - step * r, lastY);
    for (long i = x - r; i <= x + r; ++i) {
      const long c = Clamp(i, lastX);
      Exchange(At(c, entering), At(c, leaving));
    }
  }
  // From column x to column x + 1 at row y.
  void StepColumn(long x, long y) const {
    const long entering = Clamp(x + r + 1, lastX), leaving = Clamp(x - r, lastX);
    for (long j = y - r; j <= y + r; ++j) {
      const long row = Clamp(j, lastY);
      Exchange(At(entering, row), At(leaving, row));
    }
  }
  void Write(long x, long y) const {
    const Pixel v = 0xFF000000 | (KthFromTop(histograms[0], k) << 16) | (KthFromTop(histograms[1], k) << 8) |
                    KthFromTop(histograms[2], k);
    imwalk::RowOf(dst, static_cast<unsigned long>(y))[x] = v;
  }
};

// The radius rounded (plus 0.5, truncated) into 0..127.
long MedianRadius(float radius) {
  const float r = radius + 0.5f;
  if (!(r >= 1.0f)) return 0;
  return r >= 128.0f ? 127 : static_cast<long>(r);
}

}  // namespace

unsigned char CImage::Median(CImage* src, float radius, const CiRect* area) {
  if (!src) return 0;
  const long r = MedianRadius(radius);
  if (r == 0) return 1;
  if (src == this) {
    SetSmResult(kErrInvalidParameter);
    return 0;
  }
  CImNavigator source(src, area, 0, 0, nullptr);
  if (!source.IsValid()) return 0;
  CImNavigator target(this, area, 1, 0, nullptr);
  if (!target.IsValid()) return 0;
  // As far as both areas reach.
  const unsigned long width = source.TotalX() < target.TotalX() ? source.TotalX() : target.TotalX();
  const unsigned long height = source.TotalY() < target.TotalY() ? source.TotalY() : target.TotalY();
  const long lastX = static_cast<long>(width) - 1, lastY = static_cast<long>(height) - 1;
  if ((lastX < lastY ? lastX : lastY) <= 2 * r) return 1;
  const CMedianWindows windows{source, target, lastX, lastY, r,
                               static_cast<unsigned long>(((2 * r + 1) * (2 * r + 1) + 1) / 2)};
  for (auto& h : histograms)
    for (auto& c : h) c = 0;
  windows.Load();
  for (long x = 0;; ++x) {
    const bool down = (x & 1) == 0;
    const long step = down ? 1 : -1, end = down ? lastY : 0;
    for (long y = down ? 0 : lastY;; y += step) {
      windows.Write(x, y);
      if (y == end) break;
      windows.StepRow(x, y, step);
    }
    if (x == lastX) break;
    windows.StepColumn(x, end);
  }
  return 1;
}

// The tiling honeycomb image: the periodic honeycomb sampled on a torus, so that the columns
// wrap along the lattice's period and the rows around a circle.
#include <cmath>

#include "core/geometry/Noise.h"
#include "core/imaging/Image.h"

namespace {

const double kTwoPi = 6.28318530718;

// The shortest period vector (1, a, c), 1 <= a <= c <= m2, of squared length at least m1; of two
// of equal length the one with the larger a wins. False when there is none.
bool FindPeriod(float size, C3iVector& period) {
  const long long m1 = (long long)std::trunc((double)size * size) + 1;
  const long long m2 = (long long)std::trunc(size) + 1;
  long long best = -1;
  for (long long a = 1; a <= m2; ++a) {
    // The smallest c >= a that reaches m1.
    long long c = a;
    const long long rest = m1 - 1 - a * a;
    if (rest > c * c) c = (long long)std::ceil(std::sqrt((double)rest));
    while (c > a && 1 + a * a + (c - 1) * (c - 1) >= m1) --c;
    while (1 + a * a + c * c < m1) ++c;
    if (c > m2) continue;
    const long long length = 1 + a * a + c * c;
    if (best < 0 || length <= best) {
      best = length;
      period = C3iVector(1, (long)a, (long)c);
    }
  }
  return best >= 0;
}

}  // namespace

unsigned char CLatticeNoise::honeycomb_(CImage* image, double x, double y, double z, float size) {
  if (!image || !(size > -1.0f) || size > 30000.0f) return 0;
  C3iVector period;
  if (!FindPeriod(size, period)) return 0;
  const double length = std::sqrt((double)(period.x * period.x + period.y * period.y + period.z * period.z));
  const double ux = period.x / length, uy = period.y / length, uz = period.z / length;
  const double across = std::sqrt(ux * ux + uy * uy);
  const double e1x = uy / across, e1y = -ux / across, e1z = 0.0;
  // e2 = u x e1
  const double e2x = uy * e1z - uz * e1y, e2y = uz * e1x - ux * e1z, e2z = ux * e1y - uy * e1x;

  CImNavigator navigator(image, nullptr, 1, 0);
  if (!navigator.IsValid()) return 0;
  const unsigned long rows = navigator.Rows(), columns = navigator.Width();
  if (rows == 0 || columns == 0) return 1;
  const double radius = rows * length / (kTwoPi * columns);
  for (unsigned long m = 0; m < rows; ++m) {
    const double theta = kTwoPi * m / rows;
    const double c = radius * std::cos(theta), s = radius * std::sin(theta);
    const double px = x + c * (e1x + e2x) + s * (e1x - e2x);
    const double py = y + c * (e1y + e2y) + s * (e1y - e2y);
    const double pz = z + c * (e1z + e2z) + s * (e1z - e2z);
    CImVector* row = navigator.Row(m);
    for (unsigned long n = 0; n < columns; ++n) {
      const double along = (double)n / columns * length;
      const float value = honeycomb_(px + along * ux, py + along * uy, pz + along * uz, period);
      const unsigned long gray = (unsigned long)(value * 255.9f);
      row[n].Word = gray * 0x10101ul;
    }
  }
  return 1;
}

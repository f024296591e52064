/*
 * Implements the fractional navigator's samplers. The constructor caches the area's width, height,
 * last index and their reciprocals from TotalX and TotalY. The nearest samplers scale u and v,
 * wrap or clamp the result, and read one pixel through PixelAt. Linear sampling, defined in the
 * header template, asks CellOf for the four corner indices and 8-bit weights, reads the corners
 * through CellPixel according to the form, and blends them with Mix. The file-local helpers keep
 * every float-to-index conversion bounded.
 */
#include "core/imaging/FrImNavigator.h"

#include <cmath>

namespace {

// Float to a pixel index without undefined conversions: truncated, kept within +-2^30.
long ToIndex(float t) {
  // The negated test also catches NaN, which becomes -2^30.
  if (!(t > -1073741824.0f)) return -1073741824l;
  if (t > 1073741824.0f) return 1073741824l;
  return static_cast<long>(t);
}

long Clamp(long i, long last) { return i < 0 ? 0 : (i > last ? last : i); }

long Modulo(long i, long n) {
  // Example: Modulo(-1, 4) has i % n equal to -1, which becomes 3. A non-positive n gives 0.
  const long m = n > 0 ? i % n : 0;
  return m < 0 ? m + n : m;
}

// a + floor((b - a) f / 256)
long Mix8(long a, long b, unsigned long f) { return a + (((b - a) * static_cast<long>(f)) >> 8); }

}  // namespace

// posU and posV start at 0. The constant colour starts as 0xFF000000, which is opaque black when
// alpha is the top byte, as Mix assumes.
CFrImNavigator::CFrImNavigator(CImage* image, const CiRect* area, unsigned char changed, unsigned char writeOnRelease,
                               CHolder::CErrorProc errorProc)
    : CImNavigator(image, area, changed, writeOnRelease, errorProc),
      posU(0),
      posV(0),
      width(static_cast<float>(TotalX())),
      height(static_cast<float>(TotalY())),
      inverseWidth(1.0f / width),
      inverseHeight(1.0f / height),
      lastX(width - 1),
      lastY(height - 1),
      inverseLastX(1.0f / lastX),
      inverseLastY(1.0f / lastY),
      constant(0xFF000000) {}

CFrImNavigator::~CFrImNavigator() {}

// Zero, negative values and NaN all give 0.
unsigned long CFrImNavigator::uint32_(float t) { return t > 0 ? static_cast<unsigned long>(ToIndex(t)) : 0; }

// Example with p = 1: t = -0.5 gives trunc(-1.5) = -1, whereas a plain truncation would give 0.
long CFrImNavigator::flor_(float t, float p) { return t >= 0 ? ToIndex(t) : ToIndex(t - p); }

// Above 2^30 every float is a whole number, so its fraction is 0.
float CFrImNavigator::frem_(float t) { return std::fabs(t) < 1073741824.0f ? t - std::trunc(t) : 0.0f; }

// Example with p = 1: t = -0.25 has frem_ -0.25, which wraps to 0.75.
float CFrImNavigator::norm_(float t, float p) {
  const float f = frem_(t);
  const float wrapped = f >= 0 ? f : f + p;
  // A tiny negative fraction rounds to p itself, which would address one pixel past the row.
  return wrapped >= p ? 0.0f : wrapped;
}

CImVector CFrImNavigator::PixelAt(const char* base, unsigned long rowBytes, long x, long y) {
  // The row offset is computed in ptrdiff_t, so y × rowBytes is not done in long arithmetic.
  return reinterpret_cast<const CImVector*>(base + static_cast<ptrdiff_t>(y) * static_cast<ptrdiff_t>(rowBytes))[x];
}

void CFrImNavigator::NearestS_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes,
                               float p) const {
  const long w = static_cast<long>(TotalX()), h = static_cast<long>(TotalY());
  // Example: width 4 and u = 1.3 wrap to 0.3, scale to 1.2 and read column 1. The clamp covers a
  // product that rounds up to the full width.
  out = PixelAt(base, rowBytes, Clamp(ToIndex(norm_(u, p) * width), w - 1), Clamp(ToIndex(norm_(v, p) * height), h - 1));
}

void CFrImNavigator::NearestR_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes,
                               float) const {
  const long w = static_cast<long>(TotalX()), h = static_cast<long>(TotalY());
  out = PixelAt(base, rowBytes, Clamp(ToIndex(u * width), w - 1), Clamp(ToIndex(v * height), h - 1));
}

void CFrImNavigator::NearestC_(CImVector& out, float u, float v, const char* base, unsigned long rowBytes,
                               float) const {
  const long w = static_cast<long>(TotalX()), h = static_cast<long>(TotalY());
  // Adding 1 before truncation keeps positions in (-1, 0) outside. Example: u × width = -0.5
  // becomes 0.5, truncates to 0 and gives the constant.
  const long x = ToIndex(u * width + 1.0f), y = ToIndex(v * height + 1.0f);
  out = x >= 1 && x <= w && y >= 1 && y <= h ? PixelAt(base, rowBytes, x - 1, y - 1) : constant;
}

CFrImNavigator::CCell CFrImNavigator::CellOf(ELinear form, float u, float v, float p) const {
  const long w = static_cast<long>(TotalX()), h = static_cast<long>(TotalY());
  CCell c{0, 0, 0, 0, 0, 0, false};
  if (form == kSoft || form == kHard) {
    const float x = norm_(u, p) * (form == kSoft ? width : lastX);
    const float y = norm_(v, p) * (form == kSoft ? height : lastY);
    c.x0 = ToIndex(x);
    c.y0 = ToIndex(y);
    // The fraction becomes a weight from 0 to 255. Example: a fraction of 0.5 gives 128.
    c.fx = static_cast<unsigned long>(ToIndex(frem_(x) * 256.0f)) & 255;
    c.fy = static_cast<unsigned long>(ToIndex(frem_(y) * 256.0f)) & 255;
    if (form == kSoft) {
      // Example: w = 4 and x = 3.5 give x0 = 3, x1 = 0 and fx = 128, so the last column blends
      // with the first.
      c.x0 = Modulo(c.x0, w);
      c.y0 = Modulo(c.y0, h);
      c.x1 = Modulo(c.x0 + 1, w);
      c.y1 = Modulo(c.y0 + 1, h);
    } else {
      // Areas narrower or lower than two pixels repeat their last pixel.
      c.x0 = Clamp(c.x0, w - 1);
      c.y0 = Clamp(c.y0, h - 1);
      // A one-pixel area gets x1 = x0, so the pixel is blended with itself.
      c.x1 = Clamp(c.x0 + 1, w - 1);
      c.y1 = Clamp(c.y0 + 1, h - 1);
    }
    return c;
  }
  // The clamped and constant forms scale over the hard extent without wrapping, so positions
  // outside [0, 1] reach indices outside the area.
  const float x = u * lastX, y = v * lastY;
  c.x0 = flor_(x, p);
  c.y0 = flor_(y, p);
  // The weight comes from the wrapped fraction, so negative positions still weigh toward x1.
  // Example: x = -0.25 gives x0 = -1 and fx = 192.
  c.fx = static_cast<unsigned long>(ToIndex(norm_(x, p) * 256.0f)) & 255;
  c.fy = static_cast<unsigned long>(ToIndex(norm_(y, p) * 256.0f)) & 255;
  c.x1 = c.x0 + 1;
  c.y1 = c.y0 + 1;
  // The cell counts as inside only when x0 and x0 + 1 both lie in [0, w - 1], and likewise for y.
  if (form == kConstantHard) c.outside = c.x0 < 0 || c.x0 > w - 2 || c.y0 < 0 || c.y0 > h - 2;
  return c;
}

CImVector CFrImNavigator::CellPixel(ELinear form, const char* base, unsigned long rowBytes, long x, long y) const {
  const long w = static_cast<long>(TotalX()), h = static_cast<long>(TotalY());
  // Corners off the area read the constant colour, so the edge pixels fade into it over one pixel.
  if (form == kConstantSoft && (x < 0 || x >= w || y < 0 || y >= h)) return constant;
  if (form == kClamped) return PixelAt(base, rowBytes, Clamp(x, w - 1), Clamp(y, h - 1));
  // The soft and hard forms already hold in-range indices. A constant-hard cell reaches this line
  // only when it is inside.
  return PixelAt(base, rowBytes, x, y);
}

void CFrImNavigator::Mix(const CImVector quad[4], unsigned long fx, unsigned long fy, CImVector& out) const {
  unsigned long word = 0;
  // The shifts 0, 8 and 16 cover blue, green and red only, so the alpha byte of the result stays
  // 0.
  for (int shift = 0; shift <= 16; shift += 8) {
    auto channel = [shift](const CImVector& p) { return static_cast<long>((p.Word >> shift) & 0xFF); };
    const long top = Mix8(channel(quad[0]), channel(quad[1]), fx);
    const long bottom = Mix8(channel(quad[2]), channel(quad[3]), fx);
    word |= (static_cast<unsigned long>(Mix8(top, bottom, fy)) & 0xFF) << shift;
  }
  out = word;
}

void CFrImNavigator::Mix(const CImVector quad[4], unsigned long fx, unsigned long fy, CImVector64& out) const {
  long c[4];
  for (int i = 0; i < 4; ++i) {
    const int shift = 24 - 8 * i;  // alpha, red, green, blue
    auto channel = [shift](const CImVector& p) { return static_cast<long>((p.Word >> shift) & 0xFF); };
    // upper keeps 8 fractional bits. Example: two equal channels of 200 give 51200, which is 200 ×
    // 256 for any fx.
    const long upper = channel(quad[0]) * 256 + (channel(quad[1]) - channel(quad[0])) * static_cast<long>(fx);
    const long lower = channel(quad[2]) * 256 + (channel(quad[3]) - channel(quad[2])) * static_cast<long>(fx);
    c[i] = upper + (((lower - upper) * static_cast<long>(fy)) >> 8);
  }
  // The channels go to Set in alpha, red, green, blue order, matching the shifts 24, 16, 8 and 0.
  out.Set(static_cast<unsigned long>(c[0]), static_cast<unsigned long>(c[1]), static_cast<unsigned long>(c[2]),
          static_cast<unsigned long>(c[3]));
}

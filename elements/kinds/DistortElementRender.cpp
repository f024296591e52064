// CDiElement: the transform, the opaque hull and bounds, the colour preparation and the
// fixed-point bilinear resampling, and the high-resolution rendering.
#include <cmath>
#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/application/Appl.h"
#include "core/geometry/MathTables.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/RenderEntries.h"
#include "elements/kinds/DistortElement.h"

namespace {

// A float times 65536, truncated toward zero and clamped to 32 bits (NaN gives 0).
long Fixed16(float v) {
  // For example, 1.5 gives 98304 and -0.5 gives -32768. 40000.0 would give 2621440000, which is
  // above the limit and is clamped to 2147483647.
  const double t = (double)v * 65536.0;
  if (!(t == t)) return 0;
  if (t >= 2147483647.0) return 2147483647L;
  if (t <= -2147483648.0) return -2147483647L - 1;
  return (long)t;
}

// The alpha byte is the top eight bits of the 32-bit pixel.
unsigned long Alpha(unsigned long v) { return v >> 24; }

// Target columns per strip of the resampling.
const unsigned long kStrip = 64;

// A pixel spread into four 16-bit lanes (blue, red, green, alpha from the bottom), so that one
// multiplication weighs every channel.
uint64_t Spread(uint32_t v) { return (v & 0xFF00FFu) | ((uint64_t)(v & 0xFF00FF00u) << 24); }
// Pack undoes Spread. For example, Spread(0x11223344) is 0x0011003300220044, and Pack gives back
// 0x11223344.
uint32_t Pack(uint64_t v) { return (uint32_t)(v & 0xFF00FFu) | (uint32_t)((v >> 24) & 0xFF00FF00u); }

// This mask keeps the low byte of each 16-bit lane and drops whatever the shift carried in from
// the lane above.
const uint64_t kLanes = 0x00FF00FF00FF00FFull;

// The bilinear sample of four neighbours at fractions fx and fy (0 to 255): each row first, then
// between the rows, each step c0 + floor(((c1 - c0) * w + 128) / 256), which is
// (c0 * (256 - w) + c1 * w + 128) >> 8 and never leaves 0 .. 65535 before the shift.
// In the 64-bit lanes the borrows of negative differences cancel in the sum.
uint64_t Lerp(uint64_t p, uint64_t q, uint64_t w) {
  // For example, per lane with p 0, q 255 and w 128: (0 + 32640 + 128) >> 8 gives 128.
  return (((p << 8) + (q - p) * w + 0x0080008000800080ull) >> 8) & kLanes;
}

}  // namespace

uint32_t CDiElement::BilinearPlain_(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx,
                                    uint32_t fy) {
  // The blend runs along each row with fx first, then between the two results with fy.
  return Pack(Lerp(Lerp(Spread(p00), Spread(p01), fx), Lerp(Spread(p10), Spread(p11), fx), fy));
}

uint32_t CDiElement::Bilinear_(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11, uint32_t fx, uint32_t fy) {
#if defined(__SSE2__)
  // Both rows at once in eight 16-bit lanes.
  const __m128i zero = _mm_setzero_si128();
  const __m128i half = _mm_set1_epi16(128);
  // p00 and p10 fill the low and high four lanes, so each multiplication below weighs both rows at
  // once.
  const __m128i left = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, (int)p10, (int)p00), zero);
  const __m128i right = _mm_unpacklo_epi8(_mm_set_epi32(0, 0, (int)p11, (int)p01), zero);
  // The row sums stay below 65536: 255 x 256 + 128 is 65408. The logical shift therefore reads
  // them as unsigned, even though the multiplication is signed.
  __m128i rows = _mm_add_epi16(_mm_mullo_epi16(left, _mm_set1_epi16((short)(256 - fx))),
                               _mm_mullo_epi16(right, _mm_set1_epi16((short)fx)));
  rows = _mm_srli_epi16(_mm_add_epi16(rows, half), 8);
  // Shifting by eight bytes brings the bottom row's lanes under the top row's, and the low four
  // lanes get the vertical blend.
  __m128i v = _mm_add_epi16(_mm_mullo_epi16(rows, _mm_set1_epi16((short)(256 - fy))),
                            _mm_mullo_epi16(_mm_srli_si128(rows, 8), _mm_set1_epi16((short)fy)));
  v = _mm_srli_epi16(_mm_add_epi16(v, half), 8);
  // Saturating packing turns the four low lanes back into bytes in the original channel order.
  return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(v, v));
#else
  return BilinearPlain_(p00, p01, p10, p11, fx, fy);
#endif
}

namespace {


// t + (((s - t) * k) >> 8) on red, green and blue (k 0 to 256); alpha becomes the sample's.
uint32_t Over(uint32_t t, uint64_t s, uint64_t k) {
  // k 256 gives the sample's colour exactly, and k 0 keeps the target's colour. The alpha is taken
  // from the sample whatever k is.
  const uint64_t tt = Spread(t);
  const uint32_t mixed = Pack((((tt << 8) + (s - tt) * k) >> 8) & kLanes);
  return (mixed & 0xFFFFFFu) | (Pack(s) & 0xFF000000u);
}

// The composition over a target pixel with its own alpha.
uint32_t Merge(uint32_t t, uint32_t s) {
  const long sa = (long)(s >> 24);
  const long ta = (long)(t >> 24);
  if (sa == 0) return t;
  // A fully opaque sample, or a fully transparent target, is replaced outright by the sample.
  if (sa == 255 || ta == 0) return s;
  uint32_t out = 0;
  if (ta == 255) {
    for (int shift = 0; shift < 24; shift += 8) {
      const long tc = (long)((t >> shift) & 255), sc = (long)((s >> shift) & 255);
      out |= (uint32_t)(tc + (((sc - tc) * sa) >> 8)) << shift;
    }
    return out | 0xFF000000u;
  }
  // u is the target alpha's remaining share, (255 - sa) x ta / 255, and w is the sample's weight
  // as a fraction of 65536 of the result alpha. For example, sa 128 and ta 128 give u 63, alpha
  // 191 and w 43919. A channel going from 0 to 255 then becomes 170.
  const long u = ((255 - sa) * ta * 257) >> 16;
  const long w = (sa * 65536) / (sa + u);
  for (int shift = 0; shift < 24; shift += 8) {
    const long tc = (long)((t >> shift) & 255), sc = (long)((s >> shift) & 255);
    out |= (uint32_t)(tc + (((sc - tc) * w) >> 16)) << shift;
  }
  return out | ((uint32_t)(sa + u) << 24);
}

// Division rounding toward minus and plus infinity (b not 0).
long long FloorDiv(long long a, long long b) {
  long long q = a / b;
  // For example, -7 / 2 truncates to -3 with remainder -1. The signs differ, so the result is -4,
  // and CeilDiv(7, 2) gives 4.
  if (a % b != 0 && ((a < 0) != (b < 0))) --q;
  return q;
}
long long CeilDiv(long long a, long long b) { return -FloorDiv(-a, b); }

// Narrows [from, to) to the steps k for which low <= p + step x k <= high.
void Narrow(long long p, long long step, long long low, long long high, long long& from, long long& to) {
  if (step == 0) {
    // A step of 0 keeps the same position on every step, so either every step is kept or none is.
    if (p < low || p > high) to = from;
    return;
  }
  // For example, p 0, step 256, low 512 and high 1279 give first 2 and last 4, so the range
  // becomes [2, 5).
  const long long first = step > 0 ? CeilDiv(low - p, step) : CeilDiv(high - p, step);
  const long long last = step > 0 ? FloorDiv(high - p, step) : FloorDiv(low - p, step);
  if (first > from) from = first;
  if (last + 1 < to) to = last + 1;
}

long Clamp255(long long v) { return v < 0 ? 0 : (v > 255 ? 255 : (long)v); }

}  // namespace

// --- transform ---

C2Vector CDiElement::Im2Pr_(const C2Vector& p) const {
  // Image pixels are taken relative to the pivot, stretched along the image axes, then rotated by
  // minus the rotation and scaled, and finally placed at the location. For example, with rotation
  // 0, scaling 2, pivot (50, 25) and location (100, 100), pixel (60, 25) maps to (120, 100).
  const C2Vector pivot = ImPivLocIm();
  const float dx = st.stretchX * (p.x - pivot.x);
  const float dy = st.stretchY * (p.y - pivot.y);
  float sn, cs;
  CMath::sincos_(-st.rotation, sn, cs);
  const float Sn = st.scaling * sn, Cs = st.scaling * cs;
  return C2Vector(st.location.x + dx * Cs + dy * Sn, st.location.y + dy * Cs - dx * Sn);
}

C2Vector CDiElement::Pr2Im_(const C2Vector& q) const {
  const C2Vector pivot = ImPivLocIm();
  float sn, cs;
  // Rotating by plus the rotation undoes Im2Pr_, and dividing by scaling and then stretch undoes
  // the rest. For example, (120, 100) gives back (60, 25).
  CMath::sincos_(st.rotation, sn, cs);
  const float u = q.x - st.location.x, v = q.y - st.location.y;
  return C2Vector(pivot.x + (u * cs + v * sn) / st.scaling / st.stretchX,
                  pivot.y + (v * cs - u * sn) / st.scaling / st.stretchY);
}

void CDiElement::Affine_(long& a, long& b, long& c, long& d, long& e, long& f) const {
  float sn, cs;
  CMath::sincos_(st.rotation, sn, cs);
  const float inverse = 1.0f / st.scaling;
  sn *= inverse;
  cs *= inverse;
  // The location is moved into the element's own coordinates, because resampling walks target
  // pixels relative to the element.
  const C2Vector local = st.location + C2Vector(ParentToLocal(C2iVector(0, 0)));
  const C2Vector pivot = ImPivLocIm();
  const float fa = cs / st.stretchX, fb = sn / st.stretchX, fc = -sn / st.stretchY, fd = cs / st.stretchY;
  a = Fixed16(fa);
  b = Fixed16(fb);
  c = Fixed16(fc);
  d = Fixed16(fd);
  // Image x is a X + b Y + e, with every term in 16.16. The offsets are chosen so that the
  // location maps onto the pivot.
  e = Fixed16(pivot.x - (fa * local.x + fb * local.y));
  f = Fixed16(pivot.y - (fc * local.x + fd * local.y));
}

// --- hull and bounds ---

long CDiElement::CalcHull() {
  // The hull is zeroed first, so without an image, or when reading fails, no corner is cut and the
  // bounds use the whole image rectangle.
  for (unsigned long& h : st.hull) h = 0;
  if (!st.image) return 0;
  CSgStSaver whole(st.image, C2iVector(0, 0), 1);
  CImNavigator reader(st.image);
  if (!reader.IsValid()) return kErrOutOfMemory;
  const unsigned long w = reader.Width(), h = reader.Rows();
  unsigned long hull[4] = {65535, 65535, 65535, 65535};
  for (unsigned long y = 0; y < h; ++y) {
    const CImVector* row = reader.Row(y);
    for (unsigned long x = 0; x < w; ++x) {
      if (!Alpha(row[x].Word)) continue;
      const unsigned long rx = w - 1 - x, by = h - 1 - y;
      // Each corner keeps the smallest diagonal distance of any pixel with nonzero alpha. For
      // example, in a 10 x 10 image whose only opaque pixel is (3, 2), the cuts are 5, 8, 10 and
      // 13. A fully transparent image leaves 65535 at every corner.
      if (x + y < hull[0]) hull[0] = x + y;
      if (rx + y < hull[1]) hull[1] = rx + y;
      if (x + by < hull[2]) hull[2] = x + by;
      if (rx + by < hull[3]) hull[3] = rx + by;
    }
  }
  for (int i = 0; i < 4; ++i) st.hull[i] = hull[i];
  return 0;
}

CRect CDiElement::ImBoundsPr() const {
  // Without an image the bounds collapse to the location.
  if (!st.image) return CRect(st.location.y, st.location.x, st.location.y, st.location.x);
  const float wm = (float)st.image->Width() - 1, hm = (float)st.image->Rows() - 1;
  const float tl = (float)st.hull[0], tr = (float)st.hull[1], bl = (float)st.hull[2], br = (float)st.hull[3];
  // Each corner cut gives two points, one on each edge that meets at the corner, in image pixel
  // coordinates; wm and hm are the last column and row.
  C2Vector p[8] = {C2Vector(wm - br, hm), C2Vector(wm, hm - br), C2Vector(wm - tr, 0), C2Vector(wm, tr),
                   C2Vector(bl, hm),      C2Vector(0, hm - bl),  C2Vector(tl, 0),      C2Vector(0, tl)};
  // Cuts of one edge that overlap meet at the crossing of their lines.
  float d = p[2].x - p[6].x;
  if (d < 0) p[2] = p[6] = C2Vector(p[2].x - d / 2, -d / 2);
  d = p[5].y - p[7].y;
  if (d < 0) p[5] = p[7] = C2Vector(-d / 2, p[5].y - d / 2);
  d = p[0].x - p[4].x;
  if (d < 0) p[0] = p[4] = C2Vector(p[4].x + d / 2, hm + d / 2);
  d = p[1].y - p[3].y;
  if (d < 0) p[1] = p[3] = C2Vector(wm + d / 2, p[3].y + d / 2);
  // The rectangle starts inverted, so the first point sets every side. The right and bottom sides
  // get one pixel more, to cover the last pixel. For example, an uncut 10 x 10 image with rotation
  // 0, pivot (5, 5) and location (100, 100) gives left 95 and right 105.
  CRect r(65535.0f, 65535.0f, -65535.0f, -65535.0f);
  for (const C2Vector& point : p) {
    const C2Vector q = Im2Pr_(point);
    if (q.x < r.left) r.left = q.x;
    if (q.x > r.right) r.right = q.x + 1;
    if (q.y < r.top) r.top = q.y;
    if (q.y > r.bottom) r.bottom = q.y + 1;
  }
  return r;
}

// --- preparation ---

long CDiElement::PrepRender(const CiRect* area) {
  // Rebuilding the prepared copy always makes the cache stale.
  st.prepareNeeded = 0;
  st.cacheStale = 1;
  if (!st.prepared) {
    long status = ElNewScratchImage(0, 0, st.prepared);
    if (status) return status;
  }
  const unsigned long w = st.image->Width(), h = st.image->Rows();
  // The prepared copy has a one-pixel border all round. Its origin is moved back by one, so that
  // prepared pixel (1, 1) lies on image pixel (0, 0).
  if ((st.prepared->Width() != w + 2 || st.prepared->Rows() != h + 2) && !st.prepared->Resize(w + 2, h + 2, 0, 0, 0))
    return kErrOutOfMemory;
  st.prepared->SetLogicalOrigin(st.image->LogicalOrigin() - C2iVector(1, 1));

  CSgStSaver sourceState(st.image, C2iVector(0, 0), 1);
  CSgStSaver preparedState(st.prepared, C2iVector(0, 0), 1);
  CiRect source = st.image->TotalArea();
  if (area) {
    // An area that misses the image writes nothing and returns 0. Only a call for the whole image
    // (area null) draws the border.
    if (!st.image->SetActiveArea(*area)) return 0;
    source = st.image->ActiveArea();
  }
  const CiRect target(source.top, source.left, source.bottom + 2, source.right + 2);
  {
    CImNavigator reader(st.image, &source);
    CImNavigator writer(st.prepared, &target, 1);
    if (!reader.IsValid() || !writer.IsValid()) return kErrOutOfMemory;
    PrepRender_(writer, reader, area == nullptr);
  }
  if (!mask) return 0;
  CSgStSaver maskState(mask, C2iVector(0, 0), 1);
  // Only the part of the mask that overlaps the source is applied, moved by one pixel for the
  // border. Pixels beyond the mask keep their alpha.
  const CiRect masked = CiRect::Intersection(mask->TotalArea(), source);
  if (masked.Empty()) return 0;
  const CiRect shifted(masked.top + 1, masked.left + 1, masked.bottom + 1, masked.right + 1);
  CSgNavigatorT<unsigned char> maskReader(mask, &masked);
  CImNavigator writer(st.prepared, &shifted, 1);
  if (!maskReader.IsValid() || !writer.IsValid()) return kErrOutOfMemory;
  ApplyMask_(writer, maskReader);
  return 0;
}

void CDiElement::PrepRender_(CImNavigator& prepared, CImNavigator& source, unsigned char border) const {
  const unsigned long w = source.Width(), h = source.Rows();
  const bool alphaMapped = st.opacity != 1.0f || st.gamma != 1.0f;
  const bool gammaMapped = st.gamma != 1.0f;
  unsigned long alpha[256], gamma[256];
  if (alphaMapped)
    for (int i = 0; i < 256; ++i) alpha[i] = (unsigned long)((float)i * 0.00390625f * st.opacity * 256.0f);
  if (gammaMapped) {
    const float g = st.gamma;
    // A gamma of 1 or below raises to 1/g, and a gamma above 1 raises to 2 - g. For example, 0.5
    // gives e 2 and 1.5 gives e 0.5.
    const float e = g < 0.01f ? 1 / 0.01f : g > 1.99f ? 2.0f - 1.99f : g <= 1 ? 1 / g : 2 - g;
    for (int i = 0; i < 256; ++i) {
      // Each entry is 288 x ((i + 16) / 288)^e - 16, clamped to 0..255, so an e of 1 gives back i.
      const long v = -16 - (long)(std::pow((float)(i + 16) * 0.0034722222f, e) * -288.0f);
      gamma[i] = (unsigned long)(v < 0 ? 0 : v > 255 ? 255 : v);
    }
  }
  for (unsigned long y = 0; y < h; ++y) {
    const CImVector* in = source.Row(y);
    CImVector* out = prepared.Row(y + 1) + 1;
    for (unsigned long x = 0; x < w; ++x) {
      const unsigned long v = in[x].Word;
      if (!alphaMapped) {
        out[x].Word = v;
      } else if (!gammaMapped) {
        out[x].Word = (alpha[v >> 24] << 24) | (v & 0xFFFFFF);
      } else {
        out[x].Word = CImVector::MakeARGB(alpha[v >> 24], gamma[CImVector::R_(v)], gamma[CImVector::G_(v)],
                                          gamma[CImVector::B_(v)]);
      }
    }
    if (border && w) {
      // Border pixels copy the edge colour with alpha 0, so bilinear samples at the edge fade out
      // without a dark fringe.
      out[-1].Word = out[0].Word & 0xFFFFFF;
      out[w].Word = out[w - 1].Word & 0xFFFFFF;
    }
  }
  if (st.hue != 0.0f || st.saturation != 1.0f) {
    float hh = std::fmod(st.hue * 1.5f + 3.0f, 3.0f);
    hh = hh < 0.0f ? 0.0f : (hh > 3.0f ? 3.0f : hh);
    const float f = hh - std::trunc(hh);
    const float alphaW = hh < 1 ? 1 - f : (hh < 2 ? 0 : f);
    const float betaW = hh < 1 ? f : (hh < 2 ? 1 - f : 0);
    const float sigma = st.saturation < 1 ? st.saturation : 1 / (2 - st.saturation);
    // ka + kb + kc is 65536, so a grey pixel stays grey. For example, hue 0 with saturation 0.5
    // gives about 0.667, 0.167 and 0.167, which moves each channel halfway toward the mix. A
    // saturation above 1 uses 1 / (2 - s) and relies on Clamp255.
    const long long ka = (long long)(((alphaW - 0.33333334f) * sigma + 0.33333334f) * 65536);
    const long long kb = (long long)(((betaW - 0.33333334f) * sigma + 0.33333334f) * 65536);
    const long long kc = 65536 - ka - kb;
    for (unsigned long y = 0; y < h; ++y) {
      CImVector* out = prepared.Row(y + 1) + 1;
      for (unsigned long x = 0; x < w; ++x) {
        const unsigned long v = out[x].Word;
        const long long r = CImVector::R_(v), g = CImVector::G_(v), b = CImVector::B_(v);
        out[x].Word = CImVector::MakeARGB(v >> 24, Clamp255((ka * r + kb * g + kc * b) >> 16),
                                          Clamp255((kc * r + ka * g + kb * b) >> 16),
                                          Clamp255((kb * r + kc * g + ka * b) >> 16));
      }
    }
  }
  // The top and bottom borders are copied after the hue pass, so they carry the adjusted colours,
  // including the corners from the side borders.
  if (border && h) {
    CImVector* top = prepared.Row(0);
    CImVector* bottom = prepared.Row(h + 1);
    const CImVector* first = prepared.Row(1);
    const CImVector* last = prepared.Row(h);
    for (unsigned long x = 0; x < w + 2; ++x) {
      top[x].Word = first[x].Word & 0xFFFFFF;
      bottom[x].Word = last[x].Word & 0xFFFFFF;
    }
  }
}

void CDiElement::ApplyMask_(CImNavigator& prepared, CSgNavigatorT<unsigned char>& maskNavigator) const {
  const unsigned long w = maskNavigator.TotalX(), h = maskNavigator.TotalY();
  for (unsigned long y = 0; y < h; ++y) {
    const unsigned char* m = reinterpret_cast<const unsigned char*>(maskNavigator.B_() + y * maskNavigator.BytesPerRow());
    CImVector* out = prepared.Row(y);
    for (unsigned long x = 0; x < w; ++x) {
      const unsigned long k = m[x];
      if (k == 255) continue;
      // k x 257 + (k >> 7) maps 0..255 onto about 0..65536, so the new alpha is about alpha x k /
      // 255. For example, k 128 and alpha 200 give 100. A k of 255 is skipped, so those pixels are
      // not changed.
      const unsigned long a = ((k * 257 + (k >> 7)) * (out[x].Word >> 24)) >> 16;
      out[x].Word = (a << 24) | (out[x].Word & 0xFFFFFF);
    }
  }
}

// --- resampling ---

long CDiElement::CacheRender(CImage* target) const { return Resample(target, 0); }

long CDiElement::CacheRenderMerge(CImage* target) const { return Resample(target, 1); }

long CDiElement::Resample(CImage* target, unsigned char merge) const {
  if (!st.prepared || !target) return kErrOutOfMemory;
  CSgStSaver preparedState(st.prepared, C2iVector(0, 0), 1);
  CImNavigator source(st.prepared);
  CImNavigator writer(target, nullptr, 1);
  if (!source.IsValid() || !writer.IsValid()) return kErrOutOfMemory;
  const CiRect active = target->ActiveArea();
  // Target pixels are addressed by their logical position, which lets the same affine map serve
  // any active area.
  const long long x0 = (long long)target->LogicalOrigin().x + active.left;
  const long long y0 = (long long)target->LogicalOrigin().y + active.top;
  long a, b, c, d, e, f;
  Affine_(a, b, c, d, e, f);
  // Adding 65536, one prepared pixel, in 16.16, steps over the border that PrepRender adds.
  const long long ee = (long long)e + 65536, ff = (long long)f + 65536;

  // Sample positions in 1/256 prepared pixel, so that every sample has its four neighbours.
  long long xLow = 0, yLow = 0;
  // One 1/256 below the last-but-one pixel keeps sx >> 8 at most Width - 2, so the right and lower
  // neighbours exist. For example, a width of 12 gives 2815 and columns up to 10.
  long long xHigh = ((long long)source.Width() - 1) * 256 - 1, yHigh = ((long long)source.Rows() - 1) * 256 - 1;
  const CiRect& mb = st.maskBounds;
  // When a mask's bounds do not cover its whole extent, plain rendering samples only within those
  // bounds.
  if (!merge && mask &&
      !(mb.Encloses(C2iVector(0, 0)) && mb.Encloses(C2iVector((long)mask->UnitsPerRow(), (long)mask->TotalRows())))) {
    xLow = (long long)mb.left * 256;
    yLow = (long long)mb.top * 256;
    if ((long long)mb.right * 256 < xHigh) xHigh = (long long)mb.right * 256;
    if ((long long)mb.bottom * 256 < yHigh) yHigh = (long long)mb.bottom * 256;
  }
  const unsigned long stride = source.BytesPerRow() / sizeof(CImVector);
  const CImVector* base = source.Row(0);
  const unsigned long w = writer.Width(), h = writer.Rows();
  // Strips of target columns, so that consecutive rows sample nearby source rows (a rotated
  // walk along whole rows would touch a new source page at almost every step).
  for (unsigned long i0 = 0; i0 < w; i0 += kStrip) {
    // The last strip may be shorter. For example, a width of 150 gives columns 0-64, 64-128 and
    // 128-150.
    const unsigned long i1 = w - i0 < kStrip ? w : i0 + kStrip;
    const long long x = x0 + (long long)i0;
    for (unsigned long j = 0; j < h; ++j) {
      const long long Y = y0 + (long long)j;
      // Positions are in 16.16 prepared pixels, plus just under half a pixel, before the shifts
      // below take the 1/256 fraction and then the pixel.
      long long px = ee + a * x + (long long)b * Y + 0x7FFF;
      long long py = ff + c * x + (long long)d * Y + 0x7FFF;
      // The columns whose samples lie within the limits: floor(p / 256) in [low, high] is
      // p in [low x 256, high x 256 + 255], an interval of the column for each coordinate.
      long long from = 0, to = (long long)(i1 - i0);
      Narrow(px, a, xLow * 256, xHigh * 256 + 255, from, to);
      Narrow(py, c, yLow * 256, yHigh * 256 + 255, from, to);
      if (from >= to) continue;
      px += a * from;
      py += c * from;
      CImVector* out = writer.Row(j);
      for (unsigned long i = i0 + (unsigned long)from; i < i0 + (unsigned long)to; ++i, px += a, py += c) {
        const long long sx = px >> 8, sy = py >> 8;
        const CImVector* p0 = base + (size_t)(sy >> 8) * stride + (size_t)(sx >> 8);
        const uint32_t p00 = p0[0].Word, p01 = p0[1].Word, p10 = p0[stride].Word, p11 = p0[stride + 1].Word;
        // In plain rendering, a sample whose top-left and bottom-right neighbours both have alpha
        // 0 is skipped.
        if (!merge && !Alpha(p00) && !Alpha(p11)) continue;
        const uint32_t s = Bilinear_(p00, p01, p10, p11, (uint32_t)(sx & 255), (uint32_t)(sy & 255));
        const uint32_t sa = s >> 24;
        if (merge) {
          out[i].Word = Merge(out[i].Word, s);
        } else if (sa == 255) {
          out[i].Word = s;  // weight 256: the sample replaces the pixel
        } else {
          // sa + (sa >> 7) maps 0..255 onto 0..256. For example, 128 gives 129 and 255 gives 256.
          out[i].Word = Over(out[i].Word, Spread(s), sa + (sa >> 7));
        }
      }
    }
  }
  return 0;
}

// --- rendering ---

long CDiElement::ImRendering(unsigned long layer, CImage* target) {
  // Nothing is drawn without an image, on another layer's pass, or when opacity rounds to 0 in
  // 1/256 steps, which is below about 1/512.
  if (!st.image || (long)(st.opacity * 256.0f + 0.5f) == 0 || layer != st.layer) return 0;
  // The prepared copy is rebuilt lazily, only when a colour setting or the image has changed.
  if (st.prepareNeeded) {
    long status = PrepRender(nullptr);
    if (status) return status;
  }
  return err_ = st.merge ? CacheRenderMerge(target) : CacheRender(target);
}

long CDiElement::Render(unsigned long layer, CImage* image) {
  long status = CElement::Render(layer, image);
  // The base class draws first, and the image is drawn over it only if that succeeds.
  return status ? status : ImRendering(layer, image);
}

long CDiElement::HiResRip(CImage* hiResImage, CImage* target, float factor, unsigned char merge) {
  if (!hiResImage || !target || hiResImage->Width() == 0 || hiResImage->Rows() == 0) return kErrInvalidParameter;
  const CState saved = st;
  const CiRect savedLocation = Location();
  // ratio keeps the same on-screen size. For example, a 100-pixel image with a 400-pixel
  // high-resolution image and factor 4 gives ratio 0.25, so the scaling is unchanged and the
  // drawing is 400 target pixels wide, which is 100 x 4.
  const float ratio = st.image ? (float)st.image->Width() / (float)hiResImage->Width() : 1.0f;
  st.image = hiResImage;
  // With the prepared copy cleared, a fresh scratch copy is built for the high-resolution image,
  // and it is deleted before the state is put back.
  st.prepared = st.cache = nullptr;
  st.ixImage = nullptr;
  // The hull is zeroed rather than measured, so the bounds are the whole high-resolution image.
  for (unsigned long& h : st.hull) h = 0;
  st.pivotAbs *= factor;
  st.location *= factor;
  st.useCache = 0;
  st.shared = 0;
  // Marking the image lent keeps anything that runs during the rendering from freeing the caller's
  // high-resolution image.
  st.lent = 1;
  st.prepareNeeded = 1;
  st.cacheStale = 1;
  st.scaling = st.scaling * factor * ratio;
  // Mask bounds are pixels of the other resolution.
  st.maskBounds = CiRect(-65535, -65535, 65535, 65535);
  const CRect b = ImBoundsPr();
  const CiRect r = PixelBounds(b);
  SetLocation(r, 0);
  long status;
  {
    // The target's origin is moved so that r's top-left corner becomes its (0, 0), and only r is
    // made active.
    CSgStSaver targetState(target, C2iVector(-r.left, -r.top), 0);
    target->SetActiveArea(r);
    st.merge = merge;
    status = ImRendering(st.layer, target);
  }
  delete st.prepared;
  // The whole saved state comes back, including the original prepared and cache pointers and the
  // merge flag, and the rectangle is restored to where it was.
  st = saved;
  SetLocation(savedLocation, 0);
  return status;
}

// Drop shadows and glows of CImage: MakeShadow turns the alpha of an image's active area into a
// shadow image (merged, amounts in alpha, or amounts packed four to a unit), and the apply
// operations darken or tint a target through such an image, pixel by pixel in logical
// coordinates.
#include <cstddef>

#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"
#include "core/imaging/ShadowData.h"
#include "core/runtime/memory/MemBlock.h"

using imwalk::Pixel;

namespace {

typedef unsigned short CSample;  // an alpha widened to 16 bits (alpha x 257)

// The mask: one sample per position of the grown rectangle, in logical coordinates.
class CShadowMask {
 public:
  CShadowMask(const CiRect& grown, CSample* samples) : area(grown), data(samples) {}

  long Width() const { return area.Width(); }
  long Height() const { return area.Height(); }
  CSample& At(long x, long y) const { return data[static_cast<ptrdiff_t>(y - area.top) * Width() + (x - area.left)]; }
  CSample* Data() const { return data; }
  const CiRect& Area() const { return area; }

 private:
  CiRect area;
  CSample* data;
};

// The cascade of one line of n samples, step apart: passes at strides s, (s + 1) / 2 ... 1,
// each sample becoming (previous + 2 current + next + 2) >> 2 of its chain's old values, the
// line's first and last samples standing beyond the chains' ends.
void SmoothMaskLine(CSample* line, unsigned long n, ptrdiff_t step, unsigned long radius) {
  for (unsigned long s = radius; s != 0; s = (s + 1) >> 1) {
    const unsigned long first = line[0], last = line[static_cast<ptrdiff_t>(n - 1) * step];
    for (unsigned long k = 0; k < s && k < n; ++k) {
      unsigned long previous = first, current = line[static_cast<ptrdiff_t>(k) * step];
      for (unsigned long i = k; i < n; i += s) {
        const unsigned long next = i + s < n ? line[static_cast<ptrdiff_t>(i + s) * step] : last;
        line[static_cast<ptrdiff_t>(i) * step] = static_cast<CSample>((previous + 2 * current + next + 2) >> 2);
        previous = current;
        current = next;
      }
    }
    if (s == 1) break;
  }
}

void SmoothMask(const CShadowMask& mask, unsigned long radius) {
  const long w = mask.Width(), h = mask.Height();
  for (long y = 0; y < h; ++y) SmoothMaskLine(mask.Data() + static_cast<ptrdiff_t>(y) * w, w, 1, radius);
  for (long x = 0; x < w; ++x) SmoothMaskLine(mask.Data() + x, h, w, radius);
}

// The smallest rectangle outside which every sample is below 255; empty when none reaches it.
CiRect TrimmedBounds(const CShadowMask& mask) {
  const CiRect& g = mask.Area();
  CiRect r(g.bottom, g.right, g.top, g.left);
  for (long y = g.top; y < g.bottom; ++y)
    for (long x = g.left; x < g.right; ++x)
      if (mask.At(x, y) >= 255) {
        if (y < r.top) r.top = y;
        if (y + 1 > r.bottom) r.bottom = y + 1;
        if (x < r.left) r.left = x;
        if (x + 1 > r.right) r.right = x + 1;
      }
  return r.NotEmpty() ? r : CiRect();
}

// The largest sample on the border of r (its first and last rows and columns).
unsigned long BorderLevel(const CShadowMask& mask, const CiRect& r) {
  unsigned long level = 0;
  auto see = [&](long x, long y) {
    if (mask.At(x, y) > level) level = mask.At(x, y);
  };
  for (long x = r.left; x < r.right; ++x) {
    see(x, r.top);
    see(x, r.bottom - 1);
  }
  for (long y = r.top; y < r.bottom; ++y) {
    see(r.left, y);
    see(r.right - 1, y);
  }
  return level;
}

bool Inside(const CiRect& bounds, long x, long y) {
  return x >= bounds.left && x <= bounds.right && y >= bounds.top && y <= bounds.bottom;
}

// Bounds that do not hold both corners of r cut r; with normalize, the answer is the level the
// amounts are stretched from (the largest sample on the cut border), else 0.
unsigned long ApplyBounds(const CShadowMask& mask, const CShadowData& data, CiRect& r) {
  const CiRect& bounds = data.Bounds();
  if (r.Empty() || bounds.Empty()) return 0;
  if (Inside(bounds, r.left, r.top) && Inside(bounds, r.right, r.bottom)) return 0;
  r = CiRect::Intersection(r, bounds);
  if (r.Empty()) {
    r = CiRect();
    return 0;
  }
  return data.Normalize() ? BorderLevel(mask, r) : 0;
}

// Every sample of r: (s - level) scaled by the opacity and stretched to full range.
void ScaleMask(const CShadowMask& mask, const CiRect& r, float opacity, unsigned long level) {
  if (level >= 65535) return;
  const float scaled = opacity * 65535.0f;
  const long long a = scaled >= 0 ? (scaled < 1e9f ? static_cast<long long>(scaled) : 1000000000ll) : 0;
  const long long k = (a * 4096) / static_cast<long long>(65535 - level);
  for (long y = r.top; y < r.bottom; ++y)
    for (long x = r.left; x < r.right; ++x) {
      CSample& s = mask.At(x, y);
      if (s <= level) {
        s = 0;
        continue;
      }
      const long long v = ((static_cast<long long>(s) - static_cast<long long>(level)) * k) >> 12;
      s = static_cast<CSample>(v < 0 ? 0 : (v > 65535 ? 65535 : v));
    }
}

// Form 0: a black shadow of amount m under the image's pixel p.
Pixel MergedPixel(Pixel p, unsigned long m) {
  if (p == 0) return (m >> 8) << 24;
  const unsigned long a = imwalk::A(p);
  if (a == 255) return p;
  unsigned long merged = (((255 - a) * m) >> 16) + a;
  if (merged == 0) merged = 1;
  const unsigned long f = (a * 256) / merged;
  return (merged << 24) | (((f * imwalk::R(p)) >> 8 & 255) << 16) | (((f * imwalk::G(p)) >> 8 & 255) << 8) |
         ((f * imwalk::B(p)) >> 8 & 255);
}

// Writes the shadow into S over the part of r: form 0 merges, forms 1 and 2 put the amount
// into alpha (0 under opaque pixels unless noAlphaOpt).
unsigned char WriteShadow(CImage* s, const CShadowMask& mask, const CiRect& r, const CShadowData& data) {
  if (r.Empty()) return 1;
  const CiRect local = s->LogicalToActive(r);
  CImNavigator nav(s, &local, 1, 0, nullptr);
  if (!nav.IsValid()) return 0;
  for (long y = r.top; y < r.bottom; ++y) {
    Pixel* row = imwalk::RowOf(nav, static_cast<unsigned long>(y - r.top));
    for (long x = r.left; x < r.right; ++x) {
      Pixel& p = row[x - r.left];
      const unsigned long m = mask.At(x, y);
      if (data.Style() == CShadowData::kMerged) {
        if (m > 255) p = MergedPixel(p, m);
      } else {
        const unsigned long amount = imwalk::A(p) < 255 || data.NoAlphaOpt() ? m >> 8 : 0;
        p = (p & 0x00FFFFFF) | (amount << 24);
      }
    }
  }
  return 1;
}

// Form 2: the alphas of S packed four to a unit, first pixel in the high byte.
unsigned char PackAmounts(CImage* s, CImage* packed) {
  CImNavigator source(s, nullptr, 0, 0, nullptr);
  CImNavigator target(packed, nullptr, 1, 0, nullptr);
  if (!source.IsValid() || !target.IsValid()) return 0;
  for (unsigned long y = 0; y < source.TotalY(); ++y) {
    const Pixel* from = imwalk::RowOf(source, y);
    Pixel* to = imwalk::RowOf(target, y);
    for (unsigned long x = 0; x < source.TotalX(); ++x) to[x >> 2] |= imwalk::A(from[x]) << (24 - 8 * (x & 3));
  }
  return 1;
}

CImage* NewImage(CImCreation& creation, const CImParms& parms, long width, long height, const C2iVector& origin) {
  creation.SetWidth(static_cast<unsigned long>(width));
  creation.SetHeight(static_cast<unsigned long>(height));
  CImage* image = new CImage(creation, parms);
  if (image && !image->IsValid()) {
    delete image;
    return nullptr;
  }
  if (image) image->SetLogicalOrigin(origin);
  return image;
}

// --- Applying ---

// A shadow amount a (0..255) darkens red, green and blue; alpha 0.
inline Pixel Shaded(Pixel d, unsigned long a) {
  const unsigned long keep = 255 - a;
  return (((imwalk::R(d) * keep + 255) >> 8) << 16) | (((imwalk::G(d) * keep + 255) >> 8) << 8) |
         ((imwalk::B(d) * keep + 255) >> 8);
}

// A glow amount a moves red, green and blue toward the colour g; 255 gives g itself.
inline Pixel Glowing(Pixel d, unsigned long a, Pixel g) {
  if (a >= 255) return g;
  auto toward = [a](long c, long t) { return static_cast<unsigned long>(c + (((t - c) * static_cast<long>(a)) >> 8)) & 255; };
  return (toward(imwalk::R(d), imwalk::R(g)) << 16) | (toward(imwalk::G(d), imwalk::G(g)) << 8) |
         toward(imwalk::B(d), imwalk::B(g));
}

// How one amount changes a target pixel: shadows rewrite every pixel they reach (also with
// amount 0) except where the unscaled amount of an in-alpha shadow is 0; glows skip amount 0.
struct CShadowRule {
  static bool Skips(unsigned long raw, unsigned long) { return raw == 0; }
  static bool SkipsPacked(unsigned long) { return false; }
  Pixel operator()(Pixel d, unsigned long a) const { return Shaded(d, a); }
};
struct CGlowRule {
  Pixel colour;
  static bool Skips(unsigned long, unsigned long scaled) { return scaled == 0; }
  static bool SkipsPacked(unsigned long scaled) { return scaled == 0; }
  Pixel operator()(Pixel d, unsigned long a) const { return Glowing(d, a, colour); }
};

inline unsigned long ScaledAmount(unsigned long a, unsigned long k) { return ((a * k) >> 8) & 255; }

template <class Rule>
unsigned char ApplyInAlpha(CImage* target, CImage* shadow, unsigned long k, const Rule& rule) {
  return imwalk::ForRows2(target, shadow, [k, &rule](Pixel* d, const Pixel* s, unsigned long n) {
    for (unsigned long x = 0; x < n; ++x) {
      const unsigned long raw = imwalk::A(s[x]), a = ScaledAmount(raw, k);
      if (!Rule::Skips(raw, a)) d[x] = rule(d[x], a);
    }
  });
}

template <class Rule>
unsigned char ApplyPacked(CImage* target, CImage* shadow, unsigned long k, const Rule& rule) {
  if (!target || !shadow) return 0;
  const C2iVector o = shadow->LogicalOrigin();
  const CiRect extent(o.y, o.x, o.y + static_cast<long>(shadow->Rows()), o.x + 4 * static_cast<long>(shadow->Width()));
  const CiRect overlap = CiRect::Intersection(target->LogicalActiveArea(), extent);
  if (overlap.Empty()) return 1;
  const CiRect local = target->LogicalToActive(overlap);
  CImNavigator dn(target, &local, 1, 0, nullptr);
  if (!dn.IsValid()) return 0;
  const CiRect whole = shadow->TotalArea();
  CImNavigator sn(shadow, &whole, 0, 0, nullptr);
  if (!sn.IsValid()) return 0;
  for (long y = overlap.top; y < overlap.bottom; ++y) {
    const Pixel* units = imwalk::RowOf(sn, static_cast<unsigned long>(y - o.y));
    Pixel* d = imwalk::RowOf(dn, static_cast<unsigned long>(y - overlap.top)) - overlap.left;
    for (long x = overlap.left; x < overlap.right; ++x) {
      const long rel = x - o.x, unitLeft = x - (rel & 3);
      const Pixel unit = units[rel >> 2];
      // A unit of four zero amounts that lies wholly in the overlap is skipped at once.
      if (unit == 0 && unitLeft >= overlap.left && unitLeft + 4 <= overlap.right) {
        x = unitLeft + 3;
        continue;
      }
      const unsigned long a = ScaledAmount((unit >> (24 - 8 * (rel & 3))) & 255, k);
      if (!Rule::SkipsPacked(a)) d[x] = rule(d[x], a);
    }
  }
  return 1;
}

}  // namespace

CiRect CImage::ShadowMaskArea_(const CiRect& l, const CShadowData& data) {
  const long long r = data.BlurRadius();
  const long long top = (long long)l.top + data.Offset().y - 2 * r, left = (long long)l.left + data.Offset().x - 2 * r;
  const long long bottom = (long long)l.bottom + data.Offset().y + 2 * r;
  long long right = (long long)l.right + data.Offset().x + 2 * r;
  if ((right - left) % 16 == 0) ++right;
  // Beyond what logical coordinates hold: no mask.
  const long long limit = 0x40000000ll;
  if (top < -limit || left < -limit || bottom > limit || right > limit) return CiRect();
  return CiRect(static_cast<long>(top), static_cast<long>(left), static_cast<long>(bottom), static_cast<long>(right));
}

CImage* CImage::MakeShadow(CImCreation& creation, const CImParms& parms, const CShadowData& data) {
  const CiRect l = LogicalActiveArea();
  const CiRect g = ShadowMaskArea_(l, data);
  if (g.Empty() && l.NotEmpty()) return nullptr;
  const unsigned long r = data.BlurRadius();
  const unsigned long long samples = (unsigned long long)g.Width() * (unsigned long long)g.Height();
  if (samples > 0x3FFFFFFFull) return nullptr;
  CMemBlockT<CSample> block(CMemPool::Data(), static_cast<unsigned long>(samples ? samples : 1));
  if (!block.IsValid()) return nullptr;
  const CShadowMask mask(g, block.GetT());
  CMemPool::MemZero(mask.Data(), block.Size());
  {
    CImNavigator nav(this, nullptr, 0, 0, nullptr);
    if (!nav.IsValid()) return nullptr;
    const C2iVector moved = l.TopLeft() + data.Offset();
    for (unsigned long y = 0; y < nav.TotalY(); ++y) {
      const Pixel* row = imwalk::RowOf(nav, y);
      for (unsigned long x = 0; x < nav.TotalX(); ++x)
        mask.At(moved.x + static_cast<long>(x), moved.y + static_cast<long>(y)) =
            static_cast<CSample>(imwalk::A(row[x]) * 257);
    }
  }
  long smoothing = static_cast<long>(r > 0x3FFFFFFF ? 0x3FFFFFFF : r);
  if (g.Height() / 2 - 1 < smoothing) smoothing = g.Height() / 2 - 1;
  if (g.Width() / 2 - 1 < smoothing) smoothing = g.Width() / 2 - 1;
  if (smoothing > 0) SmoothMask(mask, static_cast<unsigned long>(smoothing));

  CiRect shadow = TrimmedBounds(mask);
  const unsigned long level = ApplyBounds(mask, data, shadow);
  if (shadow.NotEmpty()) ScaleMask(mask, shadow, data.Opacity(), level);

  const CiRect u = shadow.NotEmpty() ? CiRect::Union(l, shadow) : l;
  CImage* s = NewImage(creation, parms, u.Width(), u.Height(), u.TopLeft());
  if (!s) return nullptr;
  if (!s->CopyIVs(this) || !WriteShadow(s, mask, shadow, data)) {
    delete s;
    return nullptr;
  }
  if (data.Style() != CShadowData::kPacked) return s;

  s->ResetActiveArea();
  CImage* packed = NewImage(creation, parms, (s->Width() + 3) / 4, s->Rows(), s->LogicalOrigin());
  if (packed && shadow.NotEmpty() && !PackAmounts(s, packed)) {
    delete packed;
    packed = nullptr;
  }
  delete s;
  return packed;
}

unsigned char CImage::ApplyInAlphaShadowIVs(CImage* shadow) { return ApplyInAlphaShadowIVs(256, shadow); }

unsigned char CImage::ApplyInAlphaShadowIVs(unsigned long k, CImage* shadow) {
  return ApplyInAlpha(this, shadow, k, CShadowRule());
}

unsigned char CImage::ApplyCompressedShadowIVs(CImage* shadow) { return ApplyCompressedShadowIVs(256, shadow); }

unsigned char CImage::ApplyCompressedShadowIVs(unsigned long k, CImage* shadow) {
  return ApplyPacked(this, shadow, k, CShadowRule());
}

unsigned char CImage::ApplyInAlphaGlowIVs(CImage* glow, const CImVector& colour) {
  return ApplyInAlphaGlowIVs(256, glow, colour);
}

unsigned char CImage::ApplyInAlphaGlowIVs(unsigned long k, CImage* glow, const CImVector& colour) {
  return ApplyInAlpha(this, glow, k, CGlowRule{colour.Word});
}

unsigned char CImage::ApplyCompressedGlowIVs(CImage* glow, const CImVector& colour) {
  return ApplyCompressedGlowIVs(256, glow, colour);
}

unsigned char CImage::ApplyCompressedGlowIVs(unsigned long k, CImage* glow, const CImVector& colour) {
  return ApplyPacked(this, glow, k, CGlowRule{colour.Word});
}

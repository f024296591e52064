// The panel render procedures: a rounded body with frame and title band, and its soft shadow,
// computed pixel by pixel from the panel's colour element.
#include <cmath>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/ColorElement.h"
#include "uicore/canvas/UICanvas.h"

namespace {

// shift 16, 8 and 0 pick the three colour bytes in the order that Compose packs them.
long Channel(unsigned long word, int shift) { return (long)((word >> shift) & 0xFF); }

// The top byte is left 0, so BlendPixel and DarkenPixel return words without the top byte.
unsigned long Compose(long r, long g, long b) {
  return ((unsigned long)r << 16) | ((unsigned long)g << 8) | (unsigned long)b;
}

// floor(n / 256) for negative n too.
long FloorDiv256(long n) { return n >= 0 ? n / 256 : -((-n + 255) / 256); }

CCoElement* AsColour(CElement* el) {
  const long id = el ? el->Identity() : 0;
  return id == 'coel' || id == 'imel' || id == 'txel' || id == 'diel' ? static_cast<CCoElement*>(el) : nullptr;
}

unsigned long WithAlpha(const CImVector& colour, float opacity) {
  // The opacity is truncated: 1.0 gives 255 and 0.5 gives 127.
  const unsigned long a = (unsigned long)(opacity * 255.0f) & 0xFF;
  return (colour.Word & 0x00FFFFFFul) | (a << 24);
}

// The work area of a target (its logical active area) cut to r, in the target's grid.
bool WorkArea(CImage* target, const CiRect& r, CiRect& logical) {
  // An empty intersection makes the caller draw nothing and return 0.
  logical = CiRect::Intersection(target->LogicalActiveArea(), r);
  return logical.NotEmpty();
}

}  // namespace

// Each channel moves a/256 of the way from p towards k, rounded down. Example: p 0, k 255, a 255
// gives 254, and a 0 leaves p.
unsigned long zCUICanvas::BlendPixel(unsigned long p, unsigned long k, unsigned long a) {
  long c[3];
  for (int i = 0; i < 3; ++i) {
    const int shift = 16 - 8 * i;
    c[i] = Channel(p, shift) + FloorDiv256((Channel(k, shift) - Channel(p, shift)) * (long)a);
  }
  return Compose(c[0], c[1], c[2]);
}

// The amount removed is ceil(a * v / 256). Example: v 200 with a 128 gives 100, and v 255 with a
// 255 gives 0.
unsigned long zCUICanvas::DarkenPixel(unsigned long p, unsigned long a) {
  long c[3];
  for (int i = 0; i < 3; ++i) {
    const long v = Channel(p, 16 - 8 * i);
    c[i] = v - ((long)a * v + 255) / 256;
  }
  return Compose(c[0], c[1], c[2]);
}

long zCUICanvas::PanelShadow(CCoElement* el, unsigned long layer, CImage* target, const CiRect& area) {
  // The procedure draws only on the element's shadow layer, and only inside the physical location,
  // area and the target's active area.
  if (!el || !target || layer != el->ShadowLayer()) return 0;
  const long b = (long)el->ShadowData().BlurRadius();
  if (b == 0) return 0;  // no soft band to fade over
  CiRect work;
  if (!WorkArea(target, CiRect::Intersection(el->LocalPhLocation(), area), work)) return 0;
  CiRect grid = target->LogicalToActive(work);
  CImNavigator navigator(target, &grid, 1);
  if (!navigator.Pixels()) return kErrOutOfMemory;
  const long W2 = el->Location().Width() / 2, H2 = el->Location().Height() / 2;
  const double r = el->Scaling().x, s = el->ShadowData().Opacity();
  const double band = 4.0 * b, full = band + r;
  const C2iVector offset = el->ShadowData().Offset();
  for (long row = 0; row < work.Height(); ++row) {
    CImVector* pixels = navigator.Row((unsigned long)row);
    for (long col = 0; col < work.Width(); ++col) {
      const double ax = std::fabs((double)(work.left + col - offset.x - W2));
      const double ay = std::fabs((double)(work.top + row - offset.y - H2));
      // Each axis fades across a band of 4 * blur, starting 2 * blur inside the half size.
      // Example: W2 40, b 4: tx is 0 up to ax 32, 0.5 at 40 and 1 from 48.
      const double tx = std::fmin(1.0, std::fmax(0.0, ax - (W2 - 2.0 * b)) / band);
      const double ty = std::fmin(1.0, std::fmax(0.0, ay - (H2 - 2.0 * b)) / band);
      double v = (1.0 - tx) * (1.0 - ty);
      // Beyond both corner-circle centres the fade is radial: full strength within r of the
      // centre, falling linearly to 0 over the band.
      const double cx = ax - (W2 - r - 2.0 * b), cy = ay - (H2 - r - 2.0 * b);
      if (cx > 0 && cy > 0) {
        const double d = std::sqrt(cx * cx + cy * cy) / full;
        if (d > 1.0)
          v = 0.0;
        else if (d < r / full)
          v = 1.0;
        else
          v = 1.0 - (d - r / full) * full / band;
      }
      // The smoothstep 3v² - 2v³ softens both ends of the fade. The darkening alpha is then v *
      // opacity * 255.
      v = (3.0 - 2.0 * v) * v * v;
      const unsigned long a = (unsigned long)std::lround(v * s * 255.0);
      if (a) pixels[col].Word = DarkenPixel(pixels[col].Word, a);
    }
  }
  return 0;
}

namespace {

// The shadow outside the body: the parts of the physical location that inner does not cover.
long ShadowAround(CCoElement* el, unsigned long layer, CImage* target, long inset) {
  // Only the parts of the physical location outside the inset body get a shadow. Drawing stops at
  // the first empty part.
  CiRect inner = el->LocalLocation();
  inner.top += inset;
  inner.left += inset;
  inner.bottom -= inset;
  inner.right -= inset;
  CiRect parts[4];
  const unsigned long n = CiRect::Difference(el->LocalPhLocation(), inner, parts);
  for (unsigned long i = 0; i < n && i < 4; ++i) {
    if (parts[i].Empty()) break;
    if (long status = zCUICanvas::PanelShadow(el, layer, target, parts[i])) return status;
  }
  return 0;
}

}  // namespace

long zCUICanvas::PanelShadowRender(CElement* element, unsigned long layer, CImage* target) {
  CCoElement* el = AsColour(element);
  if (!el) return kErrUnexpectedType;
  // The inset is the corner radius truncated.
  return ShadowAround(el, layer, target, (long)std::trunc(el->Scaling().x));
}

long zCUICanvas::PanelRender(CElement* element, unsigned long layer, CImage* target) {
  CCoElement* el = AsColour(element);
  if (!el || !target) return kErrUnexpectedType;
  const double r = el->Scaling().x;
  if (el->ShadowData().BlurRadius() != 0) {
    // sqrt(2) * r - r is the diagonal distance from a square corner to a quarter circle of radius
    // r, so the shadow also fills the cut corners. Example: r 10 gives an inset of 5.
    if (long status = ShadowAround(el, layer, target, (long)std::ceil(std::sqrt(2.0) * r - r))) return status;
  }
  if (layer != el->FillLayer()) return 0;
  CiRect work;
  if (!WorkArea(target, el->LocalLocation(), work)) return 0;
  CiRect grid = target->LogicalToActive(work);
  CImNavigator navigator(target, &grid, 1);
  if (!navigator.Pixels()) return kErrOutOfMemory;
  const long W = el->Location().Width(), H = el->Location().Height();
  // Rows above t take the frame colour (the title band), and w is the frame width on the sides and
  // bottom.
  const long t = (long)el->UserData0(), w = (long)el->UserData1();
  const unsigned long fill = WithAlpha(el->FillColor(), el->Opacity());
  const unsigned long frame = WithAlpha(el->GlowColor(), el->GlowData().Opacity());
  const unsigned long fillA = fill >> 24, frameA = frame >> 24;
  const double R = r - 0.5;
  // The outer and inner edges are anti-aliased over ±0.6 around radii R and R - w, compared as
  // squared distances.
  const double outerHi = (R + 0.6) * (R + 0.6), outerLo = (R - 0.6) * (R - 0.6);
  const double innerHi = (R - w + 0.6) * (R - w + 0.6), innerLo = (R - w - 0.6) * (R - w - 0.6);
  const long X1 = (long)(W - r - 1), Y1 = (long)(H - r - 1);
  for (long row = 0; row < work.Height(); ++row) {
    CImVector* pixels = navigator.Row((unsigned long)row);
    const long y = work.top + row;
    for (long col = 0; col < work.Width(); ++col) {
      const long x = work.left + col;
      unsigned long& p = pixels[col].Word;
      // Middle pixels are overwritten, alpha included. Every pixel outside the middle is blended.
      if (x > r && x < X1 && y > r && y < Y1) {  // the middle: the colour itself, alpha included
        p = y < t ? frame : fill;
        continue;
      }
      // ex and ey are how far the pixel reaches into a corner zone. Along straight edges one of
      // them is 0. Example: the left column at x 0 has ex = r.
      const double ex = x <= r ? r - x : (W - 1 - x <= r ? r - (W - 1 - x) : 0.0);
      const double ey = y <= r ? r - y : (H - 1 - y <= r ? r - (H - 1 - y) : 0.0);
      const double d2 = std::trunc(ex * ex + ey * ey);
      if (d2 > outerHi) continue;
      if (d2 > outerLo) {
        // Example with r 8: outerHi 65.61, outerLo 47.61; d2 50 gives q = 222, so about 87% of the
        // frame alpha.
        const unsigned long q = (unsigned long)((outerHi - d2) / (outerHi - outerLo) * 256.0);
        p = BlendPixel(p, frame, (frameA * q) >> 8);
      } else if (y < t) {
        p = BlendPixel(p, frame, frameA);
      } else if (d2 > innerHi) {
        p = BlendPixel(p, frame, frameA);
      } else if (d2 > innerLo) {
        const unsigned long q = (unsigned long)((d2 - innerLo) / (innerHi - innerLo) * 256.0);
        const unsigned long m = (frameA * q) >> 8;
        p = BlendPixel(p, BlendPixel(fill, frame, m), fillA);
      } else {
        const bool side = x < w || x >= W - w || y >= H - w;
        p = side ? BlendPixel(p, frame, frameA) : BlendPixel(p, fill, fillA);
      }
    }
  }
  return 0;
}

/*
 * Geometry and pixel arithmetic for the preview navigator, with one piece of module state: the
 * clock that DragFrame reads and SetClock swaps. Frame turns panel and document sizes into a scale
 * (panel pixels per document pixel) and a centred frame, and ShownArea uses the same scale to turn
 * a frame place back into a document area. DragFrame moves the frame with the pointer, using
 * ClampFrame for each step and IsClick at the end. RenderFrame asks FramePixel for each pixel,
 * which gives either a final pixel or a colour whose alpha weights a blend with the old pixel.
 */
#include "filtershell/navigator/zCPreviewNavLayout.h"

#include <cmath>

#include "core/application/Appl.h"
#include "core/application/Timer.h"
#include "core/imaging/Image.h"
#include "core/imaging/Pixel.h"
#include "core/runtime/spool/SpoolGrid.h"

const double zCPreviewNavLayout::clickSeconds = 0.3;

namespace {

long Min(long a, long b) { return a < b ? a : b; }
long Max(long a, long b) { return a > b ? a : b; }

unsigned long WithAlpha(unsigned long colour, float opacity) {
  // An opacity of 0.6 gives alpha 153, truncated.
  return (colour & 0x00FFFFFF) | ((unsigned long)(long)(opacity * 255.0f) << 24);
}

unsigned long Channel(unsigned long colour, int shift) { return (colour >> shift) & 0xFF; }

// Rounds halves up, also for negatives: -2.5 gives -2.
long Round(double v) { return (long)std::floor(v + 0.5); }

unsigned long SystemMicroSeconds() { return CTimer::MicroSeconds(); }
zCPreviewNavLayout::CMicroClock microClock = SystemMicroSeconds;

}  // namespace

zCPreviewNavLayout::SFrame zCPreviewNavLayout::Frame(long panelWidth, long panelHeight, const CiRect& docRect,
                                                       long imageWidth, long imageHeight) {
  SFrame out;
  // The scale is panel size over document size, and 1 for an empty area; a 200-wide panel for an
  // 800-wide area gives 0.25.
  out.scale.x = docRect.Width() > 0 ? (float)panelWidth / (float)docRect.Width() : 1.0f;
  out.scale.y = docRect.Height() > 0 ? (float)panelHeight / (float)docRect.Height() : 1.0f;
  // Below scale 1 the frame is the image scaled down (a 400-wide image at 0.25 gives 100);
  // otherwise it is the image's size capped at the panel's.
  long width = out.scale.x < 1.0f ? (long)(imageWidth * out.scale.x) : Min(panelWidth, imageWidth);
  long height = out.scale.y < 1.0f ? (long)(imageHeight * out.scale.y) : Min(panelHeight, imageHeight);
  // Integer halves centre it: a 100-high frame in a 151-high panel gets top 75 - 50 = 25.
  out.frame.top = panelHeight / 2 - height / 2;
  out.frame.left = panelWidth / 2 - width / 2;
  out.frame.bottom = out.frame.top + height;
  out.frame.right = out.frame.left + width;
  return out;
}

CiRect zCPreviewNavLayout::ShownArea(const C2iVector& frameTopLeft, const C2Vector& scale, long imageWidth,
                                     long imageHeight, const CiRect& docRect) {
  CiRect area;
  area.left = (long)(frameTopLeft.x / scale.x);
  area.top = (long)(frameTopLeft.y / scale.y);
  area.right = area.left + imageWidth;
  area.bottom = area.top + imageHeight;
  // Only the right and bottom are kept inside docRect, measured from 0: with docRect 800 wide and
  // a 400-wide image, left 500 moves the area to 400..800.
  if (area.right > docRect.Width()) {
    area.right = docRect.Width();
    area.left = area.right - imageWidth;
  }
  if (area.bottom > docRect.Height()) {
    area.bottom = docRect.Height();
    area.top = area.bottom - imageHeight;
  }
  return area;
}

C2iVector zCPreviewNavLayout::ShrunkImage(long imageWidth, long imageHeight, const CiRect& filterRect) {
  return C2iVector(Min(imageWidth, filterRect.Width()), Min(imageHeight, filterRect.Height()));
}

CiRect zCPreviewNavLayout::GrowByEdge(const CiRect& area, const C2iVector& edge, const CiRect& bounds,
                                      C2iVector& origin) {
  // Grows by edge.x left and right and edge.y top and bottom before clipping: area left 5, edge 10
  // and bounds left 0 give grown left 0 and origin.x -5.
  CiRect grown(area.top - edge.y, area.left - edge.x, area.bottom + edge.y, area.right + edge.x);
  grown = CiRect::Intersection(grown, bounds);
  origin = C2iVector(grown.left - area.left, grown.top - area.top);
  return grown;
}

C2iVector zCPreviewNavLayout::ClampFrame(const C2iVector& topLeft, const C2iVector& size, const CiRect& parent) {
  // The clamp to the right and bottom comes first, so a frame larger than its parent ends at the
  // parent's top-left.
  return C2iVector(Max(parent.left, Min(topLeft.x, parent.right - size.x)),
                   Max(parent.top, Min(topLeft.y, parent.bottom - size.y)));
}

bool zCPreviewNavLayout::IsClick(const C2iVector& start, const C2iVector& end, double seconds) {
  double dx = (double)(end.x - start.x), dy = (double)(end.y - start.y);
  // Both must hold: a move under 10 pixels and a duration under 0.3 seconds.
  return std::sqrt(dx * dx + dy * dy) < kClickDistance && seconds < clickSeconds;
}

void zCPreviewNavLayout::SetClock(CMicroClock clock) { microClock = clock ? clock : SystemMicroSeconds; }

long zCPreviewNavLayout::DragFrame(const C2iVector& start, const C2iVector& frameTopLeft, const C2iVector& frameSize,
                                   const CiRect& parent, CMoveProc move, void* data) {
  CAppl* appl = CAppl::Appl();
  if (!appl) return 0;
  const unsigned long began = microClock();
  // The pointer is hidden only if it was shown, and shown again only in that case.
  const bool hideHere = !appl->PointerHidden();
  if (hideHere) appl->HidePointer();
  appl->PointerHeart(0);
  C2iVector last = start, placed = frameTopLeft;
  while (appl->ButtonStillDown()) {
    C2iVector p = appl->PointerLoc();
    // The loop polls until the button goes up, skipping unchanged pointer positions.
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    // The place is the frame's start plus the pointer's whole move from start, so clamped steps
    // never add up to drift.
    C2iVector wanted(frameTopLeft.x + p.x - start.x, frameTopLeft.y + p.y - start.y);
    C2iVector next = ClampFrame(wanted, frameSize, parent);
    // move is called only when the clamped place changes, not while the pointer moves on past the
    // parent's edge.
    if (next.x == placed.x && next.y == placed.y) continue;
    placed = next;
    if (move) move(placed, data);
  }
  if (hideHere) appl->ShowPointer();
  appl->PointerHeart(0);
  double seconds = (double)(microClock() - began) * 0.000001;
  // The last pointer position seen decides it: 0 for a click, 26 otherwise.
  return IsClick(start, last, seconds) ? 0 : 26;
}

unsigned long zCPreviewNavLayout::FramePixel(long x, long y, long width, long height, const SLook& look,
                                             unsigned long old, bool& direct) {
  // Both colours take their alpha from an opacity: g is the ring's colour, f the fill's.
  const unsigned long g = WithAlpha(look.glow, look.glowOpacity), f = WithAlpha(look.fill, look.opacity);
  const float r = look.radius;
  direct = false;
  // Pixels further than the radius from every side are final: the first borderX rows take the
  // glow, and the rest brighten each old channel by half, capped at 255 (100 becomes 150, 200
  // becomes 255), with alpha 0.
  if (r < x && x < (long)(width - r - 1) && r < y && y < (long)(height - r - 1)) {
    direct = true;
    if (y < look.borderX) return g;
    unsigned long out = 0;
    for (int shift = 0; shift <= 16; shift += 8) out |= Min(255, (long)Channel(old, shift) * 3 / 2) << shift;
    return out;
  }
  if (y < look.borderX) return g;
  // b and a are the outer and inner ring radii, each with a 0.6-pixel soft band: radius 10 and
  // borderY 2 give an outer band for d2 from 79.21 to 102.01.
  double b = r - 0.5, a = r - 0.5 - look.borderY;
  double outerStart = (b - 0.6) * (b - 0.6), outerEnd = (b + 0.6) * (b + 0.6);
  double innerStart = (a - 0.6) * (a - 0.6), innerEnd = (a + 0.6) * (a + 0.6);
  // The distances are measured past the corner centre and are 0 along the straight edges, so those
  // pixels fall through to the side rule at the end.
  double dx = x <= r ? r - x : (width - x - 1 <= r ? r - (width - x - 1) : 0);
  double dy = y <= r ? r - y : (height - y - 1 <= r ? r - (height - y - 1) : 0);
  double d2 = dx * dx + dy * dy;
  unsigned long ga = g >> 24;
  // Beyond the outer band, alpha 0 leaves the old pixel unchanged.
  if (d2 > outerEnd) return g & 0x00FFFFFF;
  if (d2 >= outerStart) {
    // Across the outer band the weight fades from the glow's alpha down to 0; n is 256 at
    // outerStart.
    long n = Round((outerEnd - d2) / (outerEnd - outerStart) * 256.0);
    return (g & 0x00FFFFFF) | (((ga * (unsigned long)n) >> 8) << 24);
  }
  if (d2 > innerEnd) return g;
  if (d2 >= innerStart) {
    long t = Round((d2 - innerStart) / (innerEnd - innerStart) * 256.0);
    // Across the inner band, the glow's alpha scaled by t mixes glow into fill per channel, and
    // the result keeps the fill's alpha.
    unsigned long mix = (ga * (unsigned long)t) >> 8;
    if (mix == 0) return f;
    if (mix == 255) return (g & 0x00FFFFFF) | (f & 0xFF000000);
    unsigned long out = f & 0xFF000000;
    for (int shift = 0; shift <= 16; shift += 8) {
      long fc = (long)Channel(f, shift), gc = (long)Channel(g, shift);
      out |= (unsigned long)(fc + (((gc - fc) * (long)mix) >> 8)) << shift;
    }
    return out;
  }
  // Inside the corners, pixels within borderY of the left, right or bottom side take the glow, and
  // the rest take the fill.
  bool side = x < look.borderY || x >= width - look.borderY || y >= height - look.borderY;
  return side ? g : f;
}

long zCPreviewNavLayout::RenderFrame(CImage* target, const CiRect& location, const SLook& look) {
  if (!target) return 6;
  CiRect area = CiRect::Intersection(target->LogicalActiveArea(), location);
  if (area.Empty()) return 0;
  CSgAcSaver narrowed(target, area);
  CImNavigator nav(target, nullptr, 1);
  if (!nav.Pixels()) return 9;
  for (long y = area.top; y < area.bottom; ++y) {
    CImVector* row = nav.Row((unsigned long)(y - area.top));
    for (long x = area.left; x < area.right; ++x) {
      unsigned long old = row[x - area.left].Word;
      bool direct = false;
      // FramePixel gets coordinates local to the frame, so clipping to the target does not move
      // the ring.
      unsigned long c = FramePixel(x - location.left, y - location.top, location.Width(), location.Height(), look,
                                   old, direct);
      if (direct) {
        row[x - area.left].Word = c;
        continue;
      }
      // The weight k is c's alpha; bytes 0 and 2 blend in one packed mix and byte 1 in another.
      unsigned long k = c >> 24;
      unsigned long mixed = pixmath::PackedMix(c, old, k, 0x00FF00FF) | pixmath::PackedMix(c, old, k, 0x0000FF00);
      row[x - area.left].Word = mixed;  // alpha 0
    }
  }
  return 0;
}

/*
 * Holds the preview panel's fixed rules: the size table, the layout of the view inside the panel,
 * the backdrop and view painting, the options-menu mapping and the validation of restored state
 * words. All of it is static and keeps no state between calls. Layout computes the panel size and
 * view rectangle from an SLayout record. RenderBackdrop and RenderView draw into a target image
 * through two helpers: Paint, which rewrites each pixel of an element with a lambda, and Blend,
 * which copies or blends another image over the element's area.
 */
#include "filtershell/preview/zCPSPreviewLook.h"

#include "core/imaging/Image.h"
#include "core/runtime/spool/SpoolGrid.h"
#include "core/runtime/status/CorvixStatus.h"

namespace {

long Max(long a, long b) { return a > b ? a : b; }
long Min(long a, long b) { return a < b ? a : b; }

// r centred in area: vertically top + h/2 - r/2 with each half cut, horizontally by CenterH.
void CentreIn(CiRect& r, const CiRect& area) {
  long height = r.Height();
  r.top = area.top + area.Height() / 2 - height / 2;
  r.bottom = r.top + height;
  r.CenterH(area);
}

// source fitted into area keeping its proportions, at area's top-left.
CiRect Fit(long width, long height, const CiRect& area) {
  // An empty source gives a zero-sized rectangle at area's top-left rather than dividing by zero.
  if (width <= 0 || height <= 0) return CiRect(area.top, area.left, area.top, area.left);
  double s = (double)area.Width() / width, t = (double)area.Height() / height;
  // The smaller of the two scales wins, so the image fits both ways: a 200 x 100 source in a 300 x
  // 300 area gives s = 1.5 and t = 3, so the result is 300 x 150.
  if (t < s) s = t;
  return CiRect(area.top, area.left, area.top + (long)(height * s), area.left + (long)(width * s));
}

// Alpha goes in the top byte and level is repeated in the three lower bytes, so Grey(223, 255) is
// 0xFFDFDFDF.
unsigned long Grey(unsigned long level, unsigned long alpha) {
  return (alpha << 24) | (level << 16) | (level << 8) | level;
}

// Every pixel of the element's part of target through pixel(x, y, old) in element coordinates.
template <class F>
long Paint(CImage* target, const CiRect& element, F pixel) {
  if (!target) return kErrNotFound;
  // Only the part of element inside target's active area is visited; pixel still gets coordinates
  // relative to element.left and element.top, so a clipped element keeps its pattern aligned.
  CiRect area = CiRect::Intersection(target->LogicalActiveArea(), element);
  if (area.Empty()) return 0;
  CSgAcSaver narrowed(target, area);
  // The navigator's rows start at area.top and its columns at area.left, which is why the row
  // index and the column offset subtract them.
  CImNavigator nav(target, nullptr, 1);
  if (!nav.Pixels()) return kErrOutOfMemory;
  for (long y = area.top; y < area.bottom; ++y) {
    CImVector* row = nav.Row((unsigned long)(y - area.top));
    for (long x = area.left; x < area.right; ++x) {
      CImVector& p = row[x - area.left];
      p.Word = pixel(x - element.left, y - element.top, p.Word);
    }
  }
  return 0;
}

// copy selects CopyIVs over BlendIVs. A null over paints nothing and counts as success; a failed
// copy or blend turns the image's SmResult into a status.
long Blend(CImage* target, const CiRect& element, CImage* over, bool copy) {
  if (!over) return 0;
  CiRect area = CiRect::Intersection(target->LogicalActiveArea(), element);
  if (area.Empty()) return 0;
  CSgAcSaver narrowed(target, area);
  unsigned char done = copy ? target->CopyIVs(over) : target->BlendIVs(over);
  return done ? 0 : CorvixError_(target->SmResult());
}

}  // namespace

C2iVector zCPSPreviewLook::PreviewSize(long value) {
  switch (value) {
    case 1: return C2iVector(400, 300);
    case 2: return C2iVector(640, 480);
    case 3: return C2iVector(800, 600);
    case 4: return C2iVector(512, 384);
    default: return C2iVector(320, 240);
  }
}

// There are three cases. Scaled with kFitPanel fits the image into inner grown to the minimum
// size. Scaled without it takes a minimum-sized view at inner's corner. Every other mode clips the
// image to the maximum size, centres it there and grows it to the minimum. Example: a 1000 x 500
// image with a maximum of 800 x 600 gives an 800 x 500 view; borders of 10 give an 820 x 520
// panel, and the view is re-centred at (10, 10).
void zCPSPreviewLook::Layout(const SLayout& in, CiRect& view, C2iVector& panel) {
  CiRect r;
  if (in.mode == kScaled && (in.flags & kFitPanel)) {
    CiRect inner = in.inner;
    inner.right = Max(inner.right, inner.left + in.minWidth);
    inner.bottom = Max(inner.bottom, inner.top + in.minHeight);
    r = Fit(in.imageWidth, in.imageHeight, inner);
  } else if (in.mode == kScaled) {
    r = CiRect(in.inner.top, in.inner.left, in.inner.top + in.minHeight, in.inner.left + in.minWidth);
  } else {
    r = CiRect(0, 0, Min(in.imageHeight, in.maxHeight), Min(in.imageWidth, in.maxWidth));
    CentreIn(r, CiRect(0, 0, in.maxHeight, in.maxWidth));
    if (r.right < in.minWidth) r.right = r.left + in.minWidth;
    if (r.bottom < in.minHeight) r.bottom = r.top + in.minHeight;
  }
  // The panel is the view plus a border on each side, but never smaller than the minimum size; the
  // final centring then places the view inside the panel less its borders.
  panel = C2iVector(Max(r.Width() + 2 * in.borderX, in.minWidth), Max(r.Height() + 2 * in.borderY, in.minHeight));
  CiRect inner(in.borderY, in.borderX, panel.y - in.borderY, panel.x - in.borderX);
  CentreIn(r, inner);
  view = r;
}

long zCPSPreviewLook::RenderBackdrop(long mode, CImage* target, const CiRect& element, CImage* image) {
  const long h = element.Height() > 0 ? element.Height() : 1;
  switch (mode) {
    case kBlack: return Paint(target, element, [](long, long, unsigned long) { return 0ul; });
    // OR-ing keeps the old alpha byte and sets the three colour bytes to 255.
    case kWhite: return Paint(target, element, [](long, long, unsigned long old) { return old | 0x00FFFFFFul; });
    case kImage:
    case kGrid: {
      // Squares are 8 pixels, alternating grey 223 and 255, counted from the element's corner.
      long status = Paint(target, element, [](long x, long y, unsigned long) {
        return ((x / 8 + y / 8) % 2 == 0) ? Grey(223, 255) : Grey(255, 255);
      });
      // Parsed as (status || mode == kGrid) ? status : Blend(...): a paint failure or the plain
      // grid returns at once, and only kImage blends image over the checker.
      return status || mode == kGrid ? status : Blend(target, element, image, false);
    }
    case kDarkGrid:
      return Paint(target, element, [](long x, long y, unsigned long) {
        return ((x / 8 + y / 8) % 2 == 0) ? Grey(0, 255) : Grey(64, 255);
      });
    case kGradient:
      return Paint(target, element, [h](long, long y, unsigned long) {
        // Level falls from 224 at the top row towards 32 at the bottom row with alpha 0; with h =
        // 100, row 50 gets 224 - 96 = 128. h was forced to at least 1 above, so the division
        // cannot be by zero.
        return Grey((unsigned long)(224 - (192 * y) / h), 0);
      });
    default: return 0;
  }
}

long zCPSPreviewLook::RenderView(long previewMode, CImage* target, const CiRect& element, CImage* view) {
  if (!target) return kErrNotFound;
  if (previewMode != kFullSize) return Blend(target, element, view, true);
  // The pattern uses target coordinates, so it stays fixed when the element moves. Example: tx =
  // 16 and ty = 8 give (2 ^ 1) & 3 = 3, which is grey 192; with ty = 0 the grey is 128.
  long status = Paint(target, element, [&element](long x, long y, unsigned long) {
    long tx = x + element.left, ty = y + element.top;  // target's pixel coordinates
    return Grey((unsigned long)(64 * (((tx / 8) ^ ((ty / 8) & 1)) & 3)), 255);
  });
  return status ? status : Blend(target, element, view, false);
}

zCPSPreviewLook::SChoice zCPSPreviewLook::OptionsEntry(long entry, unsigned char canRenderImage,
                                                       unsigned char optionDown) {
  if (entry >= 1 && entry <= 3) {
    // Entries 1 to 3 pick sizes 0 to 2; entry 2 with Option down picks size 3 instead.
    long size = entry == 2 && optionDown ? 3 : entry - 1;
    return SChoice{SChoice::kSize, size};
  }
  if (entry >= 5) {
    // Without an image backdrop the menu has no entry for mode 1, so entry 5 means mode 2 (black)
    // rather than mode 1. Entry 4 and any mode past kGradient choose nothing.
    long mode = canRenderImage ? entry - 4 : entry - 3;
    if (mode <= kGradient) return SChoice{SChoice::kBackdrop, mode};
  }
  return SChoice{SChoice::kNone, 0};
}

long zCPSPreviewLook::RenderAgainstBase(long first, unsigned char canRenderImage) {
  // Example: with first = 5, base is 4 when the image can be rendered and 3 when it cannot.
  long base = first - 1 - (canRenderImage ? 0 : 1);
  return base < 0 ? -1 : base;
}

long zCPSPreviewLook::RestoredPreviewSize(long word) { return word >= 0 && word <= 2 ? word : 0; }

long zCPSPreviewLook::RestoredTransparentMode(long word) {
  return word >= 0 && word < kTransparentModes ? word : (long)kGrid;
}

bool zCPSPreviewLook::FadeDue(unsigned long now, unsigned long wakeTick) {
  // Unsigned subtraction keeps this right across a counter wrap. A wakeTick later than now yields
  // a huge value, which is false. Example: now = 1250 and wakeTick = 1000 give 250, which is due.
  unsigned long passed = now - wakeTick;
  return passed > kFadeFrom && passed <= kFadeUntil;
}

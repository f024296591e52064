/*
 * Keeps the zoom level and pan offset of a full-size preview and maps a level to a factor through
 * zoomTable: positive levels multiply, negative levels divide. Zoom and Pan move panOffset, the
 * top-left of the visible part in image pixels. Render then draws that part of source into the
 * view. Zoom reads the previous zoomLevel to convert view points, so zoomLevel must still hold the
 * old level when it runs. DragPan calls Pan repeatedly while the mouse button is held.
 */
#include "filtershell/preview/zCPreviewZoom.h"

#include <cstdio>

#include "core/application/Appl.h"
#include "core/imaging/Image.h"
#include "core/runtime/spool/SpoolGrid.h"

const long zCPreviewZoom::zoomTable[kTableSize] = {1, 2, 3, 4, 5, 6, 8, 12, 16, 20, 25, 33, 50, 100};
const unsigned long zCPreviewZoom::backgroundColor = 0x007F7F7F;

namespace {

long TableEntry(long index) {
  // The sign is dropped and large indices are clamped to the last entry; level -12 reads entry 12
  // (50), which gives a factor of 1/50.
  if (index < 0) index = -index;
  if (index >= zCPreviewZoom::kTableSize) index = zCPreviewZoom::kTableSize - 1;
  return zCPreviewZoom::zoomTable[index];
}

long Clamp(long value, long low, long high) { return value < low ? low : value > high ? high : value; }

// The view's rectangle at the origin: only its size counts.
CiRect ViewSize(const CiRect& view) { return CiRect(0, 0, view.Height(), view.Width()); }

}  // namespace

float zCPreviewZoom::ZoomFactor(long z) { return z >= 0 ? (float)TableEntry(z) : 1.0f / (float)TableEntry(z); }

float zCPreviewZoom::InvZoomFactor(long z) { return z >= 0 ? 1.0f / (float)TableEntry(z) : (float)TableEntry(z); }

void zCPreviewZoom::ZoomText(long z, char (&text)[kTextSize]) {
  // Whole or not is decided on the table's integers: 100 / 25 must show "4", not "4.00".
  if (z < 0 && 100 % TableEntry(z) != 0) {
    std::snprintf(text, sizeof text, "%.2f", (double)(ZoomFactor(z) * 100.0f));
  } else {
    // Positive levels are multiplied: level 2 reads 3 and gives "300".
    long percent = z >= 0 ? TableEntry(z) * 100 : 100 / TableEntry(z);
    std::snprintf(text, sizeof text, "%ld", percent);
  }
}

long zCPreviewZoom::StepLevel(long z, unsigned char out) {
  return Clamp(out ? z - 1 : z + 1, kMinStepLevel, kMaxStepLevel);
}

CiRect zCPreviewZoom::CenterAboutAndAlign(CiRect r, C2iVector c, const CiRect& bounds) {
  long w2 = r.Width() / 2, h2 = r.Height() / 2;
  // The four checks run top, left, bottom, right, so when result is taller or wider than bounds
  // the later bottom and right alignments decide where it ends up.
  CiRect result(c.y - h2, c.x - w2, c.y + h2, c.x + w2);
  if (result.top < bounds.top) result.AlignTop(bounds);
  if (result.left < bounds.left) result.AlignLeft(bounds);
  if (result.bottom > bounds.bottom) result.AlignBottom(bounds);
  if (result.right > bounds.right) result.AlignRight(bounds);
  return result;
}

long zCPreviewZoom::InitialLevel(long viewWidth, long viewHeight, long sourceWidth, long sourceHeight) {
  if (sourceWidth <= 0 || sourceHeight <= 0) return 0;
  float sx = (float)viewWidth / (float)sourceWidth, sy = (float)viewHeight / (float)sourceHeight;
  // The source already fits at 100 %. Otherwise the loop walks the reductions from the smallest
  // step to the largest. Example: a 400 x 300 view and a 1600 x 1200 source give s = 0.25; levels
  // -1 (1/2) and -2 (1/3) are too large, so the result is -3 (1/4).
  if (sx >= 1.0f && sy >= 1.0f) return 0;
  float s = sx < sy ? sx : sy;
  for (long level = -1; level >= kMinStepLevel; --level) {
    if (ZoomFactor(level) <= s) return level;
  }
  return 0;
}

bool zCPreviewZoom::Fits(float f, long width, long height, const CiRect& view) {
  // Both products are truncated before comparing, so a scaled size of 400.9 counts as 400.
  return (long)(width * f) <= view.Width() && (long)(height * f) <= view.Height();
}

C2iVector zCPreviewZoom::VisibleSize(float f, long width, long height, const CiRect& view) {
  // The scaled image is clipped to the view and converted back to image pixels. Example: f = 2
  // with a 600 x 400 image in a 400 x 300 view gives 200 x 150.
  CiRect visible = CiRect::Intersection(CiRect(0, 0, (long)(height * f), (long)(width * f)), ViewSize(view));
  return C2iVector((long)(visible.Width() / f), (long)(visible.Height() / f));
}

unsigned char zCPreviewZoom::StepZoom(unsigned char out, const C2iVector* at, long width, long height,
                                     const CiRect& view) {
  long level = StepLevel(zoomLevel, out);
  if (level == zoomLevel) return 0;
  Zoom(level, at, width, height, view);
  // Zoom can refuse the level when the image would vanish, so success is checked against zoomLevel
  // afterwards.
  return zoomLevel == level;
}

long zCPreviewZoom::Zoom(long z, const C2iVector* at, long width, long height, const CiRect& view) {
  float f = ZoomFactor(z);
  long sw = (long)(width * f), sh = (long)(height * f);
  if (z < 0 && (sw == 0 || sh == 0)) return 0;  // the image may not vanish
  if (Fits(f, width, height, view)) {
    panOffset = C2iVector(0, 0);
    panned = 0;
  } else {
    C2iVector visible = VisibleSize(f, width, height, view);
    CiRect image(0, 0, height, width);
    // g uses the previous level, because at and the current pan were both measured at the old
    // zoom; zoomLevel is only updated at the end.
    float g = InvZoomFactor(zoomLevel);
    CiRect part(0, 0, visible.y, visible.x);
    if (at || panned) {
      C2iVector c;
      if (at) {
        // The view point at, converted to image pixels and offset by the current pan, is the image
        // point that the new visible part is centred about.
        c = C2iVector((long)(at->x * g + panOffset.x), (long)(at->y * g + panOffset.y));
      } else {
        // Without a point, the centre is half the new visible size taken back through the old
        // factor and added to the pan. This keeps the previous centre roughly in place.
        c = C2iVector((long)(visible.x * f * g * 0.5f + panOffset.x), (long)(visible.y * f * g * 0.5f + panOffset.y));
      }
      part = CenterAboutAndAlign(part, c, image);
    } else {
      // An image that was not panned before starts on its own centre.
      part.top = height / 2 - visible.y / 2;
      part.bottom = part.top + visible.y;
      part.CenterH(image);
    }
    // The new pan offset is the part's top-left in image pixels; panned records that Render must
    // read from it.
    panOffset = C2iVector(part.left, part.top);
    panned = 1;
  }
  zoomLevel = z;
  return 0;
}

void zCPreviewZoom::Pan(const C2iVector& d, long width, long height, const CiRect& view) {
  float f = ZoomFactor(zoomLevel);
  if (Fits(f, width, height, view)) return;
  C2iVector visible = VisibleSize(f, width, height, view);
  // The offset stays between 0 and the image size less the visible size, or 0 when the visible
  // part already covers an axis.
  panOffset.x = Clamp(panOffset.x + d.x, 0, width - visible.x > 0 ? width - visible.x : 0);
  panOffset.y = Clamp(panOffset.y + d.y, 0, height - visible.y > 0 ? height - visible.y : 0);
}

long zCPreviewZoom::DragPan(const C2iVector& anchor, long width, long height, const CiRect& view,
                            CInvalidateProc invalidate, void* data) {
  CAppl* appl = CAppl::Appl();
  if (!appl || Fits(ZoomFactor(zoomLevel), width, height, view)) return 0;
  // The pointer is only shown again at the end if it was hidden here, so a pointer that was
  // already hidden stays hidden.
  const bool hideHere = !appl->PointerHidden();
  if (hideHere) appl->HidePointer();
  appl->PointerHeart(0);
  while (appl->ButtonStillDown()) {
    C2iVector p = appl->PointerLoc();
    // The pointer goes back to anchor on every pass, so p - anchor is the movement since the last
    // pass. Panning by anchor - p moves the image with the pointer.
    appl->SetPointerLoc(anchor, 1);
    Pan(C2iVector(anchor.x - p.x, anchor.y - p.y), width, height, view);
    if (invalidate) invalidate(data);
  }
  if (hideHere) appl->ShowPointer();
  return 0;
}

C2Vector zCPreviewZoom::CustomPosition(const C2iVector& q, const CiRect& a) {
  const float hw = a.Width() * 0.5f, hh = a.Height() * 0.5f;
  const long cx = (a.left + a.right) / 2, cy = (a.top + a.bottom) / 2;
  auto axis = [](long v, long c, float half) {
    // Example: for an area 200 wide starting at 0, the centre is 100 and the half-width 100; q.x =
    // 150 gives 0.5, and q.x = 300 is clamped to 1.
    if (half <= 0.0f) return 0.0f;  // an empty element has no position
    float t = (float)(v - c) / half;
    return t < -1.0f ? -1.0f : t > 1.0f ? 1.0f : t;
  };
  C2Vector out;
  out.x = axis(q.x, cx, hw);
  out.y = axis(q.y, cy, hh);
  return out;
}

long zCPreviewZoom::Render(CImage* target, CImage* source, const CiRect& view) {
  if (!target || !source) return 6;
  float f = ZoomFactor(zoomLevel);
  long width = (long)source->Width(), height = (long)source->Rows();
  long sw = (long)(width * f), sh = (long)(height * f);
  CiRect viewRect = ViewSize(view);
  CiRect shown = CiRect::Intersection(CiRect(0, 0, sh, sw), viewRect);
  shown.Center(viewRect);
  // The grey background is painted only when the scaled image leaves part of the view uncovered.
  if (sw < viewRect.Width() || sh < viewRect.Height()) target->SetIVs(backgroundColor);
  // When the image fits, the whole source is resampled into the centred shown rectangle and any
  // pan is dropped.
  if (Fits(f, width, height, view)) {
    CSgAcSaver narrowed(target, shown);
    target->Resample(source, CImage::kNearest);
    panned = 0;
    return 0;
  }
  // Otherwise the source is read from panOffset over shown's size in image pixels; with f = 2 and
  // shown 400 x 300, that is a 200 x 150 region.
  CiRect from(panOffset.y, panOffset.x, panOffset.y + (long)(shown.Height() / f),
              panOffset.x + (long)(shown.Width() / f));
  CSgAcSaver narrowedTarget(target, shown);
  CSgAcSaver narrowedSource(source, from);
  target->Resample(source, CImage::kNearest);
  panned = 1;
  return 0;
}

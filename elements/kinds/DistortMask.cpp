// CDiElement: the paintable 8-bit mask that scales the image's alpha while it is prepared, and
// the opaque bounds of the prepared image that limit resampling while a mask is set.
#include <cmath>
#include <cstring>

#include "core/application/Appl.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/kinds/DistortElement.h"

namespace {

const long kMaskPriority = 0x3FFFFFFF;

// Truncation toward zero of a value that may lie far outside any grid, kept within +-2^28 so
// that squares of differences cannot overflow.
long long TruncClamped(float v) {
  // The bound is 2^28, so a difference of two clamped values stays within 2^29 and its square
  // within 2^58. The sum of two such squares in Dab therefore still fits a long long.
  const float limit = 268435456.0f;
  // Only NaN compares unequal to itself, so a NaN coordinate or radius is treated as 0.
  if (!(v == v)) return 0;
  if (v > limit) return (long long)limit;
  if (v < -limit) return -(long long)limit;
  return (long long)v;
}

}  // namespace

// Any change of the mask can uncover pixels outside the bounds computed before it.
void CDiElement::ResetMaskBounds() { st.maskBounds = CiRect(-65535, -65535, 65535, 65535); }

// A mask whose size differs from the image is refused before the old mask is touched, so the
// element keeps its state on error. A null mask, or no image yet, skips the size check.
long CDiElement::SetMask(CDiMask* newMask, unsigned char destroyOld, unsigned char update) {
  if (newMask && st.image &&
      (newMask->UnitsPerRow() != st.image->Width() || newMask->TotalRows() != st.image->Rows()))
    return kErrInvalidSize;
  // The pointer comparison keeps a call that passes the current mask again from deleting the mask
  // it is about to keep.
  if (destroyOld && mask != newMask) delete mask;
  mask = newMask;
  ResetMaskBounds();
  // The prepared image and the cache both depend on the mask, so both are flagged for rebuilding.
  st.prepareNeeded = 1;
  st.cacheStale = 1;
  return update ? Invalidated(1) : 0;
}

long CDiElement::FillMask(unsigned char fill) {
  if (!mask) {
    if (!st.image) return kErrInvalidParameter;
    CAppl* appl = CAppl::Appl();
    // A missing mask is created with the image's width and rows, which is the size SetMask
    // requires.
    mask = new CDiMask(CSgCreationT<unsigned char>(appl ? appl->SpoolEnv() : nullptr, st.image->Width(), st.image->Rows()),
                       CSuParms(0, CResRef(), CSmRef(), CSpoolMem::StorageP, CSpoolSys::SSCFProc, kMaskPriority));
    if (!mask || !mask->IsValid()) {
      delete mask;
      mask = nullptr;
      return kErrOutOfMemory;
    }
  }
  // Bounds are reset before the empty-area exit too, so any call leaves the wide default in place.
  ResetMaskBounds();
  if (mask->ActiveArea().Empty()) return 0;
  CSgNavigatorT<unsigned char> writer(mask, nullptr, 1);
  if (!writer.IsValid()) return kErrOutOfMemory;
  // Each row starts BytesPerRow bytes after the previous one, and only its first TotalX bytes are
  // written. Any nonzero fill gives 255.
  for (unsigned long y = 0; y < writer.TotalY(); ++y)
    std::memset(writer.B_() + y * writer.BytesPerRow(), fill ? 255 : 0, writer.TotalX());
  return 0;
}

long CDiElement::InvertMask(unsigned char update) {
  if (!mask) return 0;
  // The whole mask area is used as bounds, with top and left first as in every CiRect here. This
  // is a conservative extent until CalcMaskOpt narrows it.
  st.maskBounds = CiRect(0, 0, (long)mask->TotalRows(), (long)mask->UnitsPerRow());
  if (!mask->ActiveArea().Empty()) {
    CSgNavigatorT<unsigned char> writer(mask, nullptr, 1);
    if (!writer.IsValid()) return kErrOutOfMemory;
    for (unsigned long y = 0; y < writer.TotalY(); ++y) {
      unsigned char* row = reinterpret_cast<unsigned char*>(writer.B_() + y * writer.BytesPerRow());
      // Each value is mirrored around 255, so 200 becomes 55 and 0 becomes 255.
      for (unsigned long x = 0; x < writer.TotalX(); ++x) row[x] = (unsigned char)(255 - row[x]);
    }
  }
  if (update) {
    // The image is prepared again before CalcMaskOpt, so the new bounds are measured on the result
    // of the inverted mask.
    if (st.image) PrepRender(nullptr);
    Invalidated(1);
    CalcMaskOpt();
  }
  return 0;
}

long CDiElement::CalcMaskOpt() {
  ResetMaskBounds();
  if (!st.prepared || !mask) return 0;
  // The whole mask is set as bounds before the scan, so a reader that fails at the next check
  // leaves that full area, not the default.
  st.maskBounds = CiRect(0, 0, (long)mask->TotalRows(), (long)mask->UnitsPerRow());
  CSgStSaver whole(st.prepared, C2iVector(0, 0), 1);
  CImNavigator reader(st.prepared);
  if (!reader.IsValid()) return kErrOutOfMemory;
  const long w = (long)reader.Width(), h = (long)reader.Rows();
  // The minimums start at the far edge and the maximums at 0, so the first opaque pixel sets all
  // four.
  long minX = w - 1, maxX = 0, minY = h - 1, maxY = 0;
  for (long y = 0; y < h; ++y) {
    const CImVector* row = reader.Row((unsigned long)y);
    for (long x = 0; x < w; ++x) {
      // The top byte of the pixel word is the alpha that is tested; pixels with zero alpha do not
      // widen the bounds.
      if (!(row[x].Word >> 24)) continue;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  // If no pixel is opaque, the maximum is forced to one below the minimum. For example, with w =
  // 10, minX = 9 and maxX = 8, so the rectangle's right edge equals its left edge and the bounds
  // are empty.
  if (maxX < minX) maxX = minX - 1;
  if (maxY < minY) maxY = minY - 1;
  st.maskBounds = CiRect(minY, minX, maxY + 1, maxX + 1);
  return 0;
}

long CDiElement::PaintDab(const C2Vector& centre, float radius, float strength) {
  return Dab(centre, radius, strength, 0);
}

long CDiElement::EraseDab(const C2Vector& centre, float radius, float strength) {
  return Dab(centre, radius, strength, 1);
}

long CDiElement::Dab(const C2Vector& centre, float radius, float strength, unsigned char erase) {
  if (!mask) return 0;
  ResetMaskBounds();
  CSgStSaver whole(mask, C2iVector(0, 0), 1);
  // The pixel box is centre plus or minus the radius, truncated and clipped to the mask. Rows come
  // first, matching the top-left-bottom-right order of CiRect.
  const CiRect box = CiRect::Intersection(
      mask->TotalArea(), CiRect((long)TruncClamped(centre.y - radius), (long)TruncClamped(centre.x - radius),
                                (long)TruncClamped(centre.y + radius), (long)TruncClamped(centre.x + radius)));
  if (box.Empty()) return 0;
  // Sixteenths of a pixel; a pixel is measured from its top-left corner.
  const long long cx = TruncClamped(centre.x * 16), cy = TruncClamped(centre.y * 16), r = TruncClamped(radius * 16);
  const long long rr = r * r;
  // A radius under 1/16 pixel makes rr zero, which would divide by zero on the next lines, so
  // nothing is painted.
  if (rr == 0) return 0;
  strength = strength < 0.0f ? 0.0f : (strength > 1.0f ? 1.0f : strength);
  // k is chosen so that (rr - d) * k >> 16 is about 256 * strength at the centre and falls to 0 at
  // the edge. For example, with strength 1 and r = 16, rr = 256 and k = 65535, so w is 255 at d =
  // 0 and 127 at d = 128.
  const long long k = (long long)(strength * 16777215.0) / rr;
  CSgNavigatorT<unsigned char> writer(mask, &box, 1);
  if (!writer.IsValid()) return kErrOutOfMemory;
  for (long y = box.top; y < box.bottom; ++y) {
    unsigned char* row = reinterpret_cast<unsigned char*>(writer.B_() + (y - box.top) * writer.BytesPerRow());
    const long long dy = 16LL * y - cy;
    for (long x = box.left; x < box.right; ++x) {
      const long long dx = 16LL * x - cx;
      const long long d = dx * dx + dy * dy;
      // Pixels whose corner lies on or outside the circle are left unchanged.
      if (d >= rr) continue;
      const unsigned long w = (unsigned long)(((rr - d) * k) >> 16);
      unsigned char& m = row[x - box.left];
      // Erasing scales m toward 0 and painting scales its distance from 255 toward 0. With w =
      // 255, painting 0 gives 255 and erasing 200 gives 0.
      m = erase ? (unsigned char)(((256 - w) * m) >> 8) : (unsigned char)(255 - (((256 - w) * (255u - m)) >> 8));
    }
  }
  return 0;
}

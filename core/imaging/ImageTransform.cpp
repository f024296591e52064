// Geometric operations of CImage: crop, mirrors, the diagonal flip and quarter turns, and the
// dispatch of resampling to its kernels.
#include "core/imaging/Image.h"
#include "core/imaging/ImageWalk.h"

using imwalk::Pixel;

namespace {

// The image takes the geometry and the pixels of made, a filled image of the same spool system;
// its logical origin becomes origin and its whole grid is active. Made may be left with the old
// pixels. 0, with the image unchanged, when the pixels cannot be moved.
unsigned char TakePixelsOf(CImage* image, CImage* made, const C2iVector& origin) {
  if (!image->Swap(*made)) {
    // A subscribed image keeps its own block: new geometry (a new DIB section), then the copy.
    if (!image->Resize(made->Width(), made->Rows(), 0, 0, 0)) return 0;
    image->SetLogicalOrigin(origin);
    made->SetLogicalOrigin(origin);
    return image->CopyIVs(made);
  }
  image->SetLogicalOrigin(origin);
  image->ResetActiveArea();
  return 1;
}

// A new image of the given size beside image, or null.
CImage* TemporaryLike(CImage* image, unsigned long width, unsigned long rows) {
  CImage* made = new CImage(CImCreation(image->SystemPhy(), width, rows));
  if (made && !made->IsValid()) {
    delete made;
    made = nullptr;
  }
  return made;
}

// Mirrors the navigator's area: left and right, top and bottom, or both.
void MirrorArea(const CImNavigator& nav, bool horizontal, bool vertical) {
  const unsigned long n = nav.TotalX(), m = nav.TotalY();
  if (n == 0 || m == 0) return;
  auto swap = [](Pixel& a, Pixel& b) {
    const Pixel t = a;
    a = b;
    b = t;
  };
  if (!vertical) {
    for (unsigned long y = 0; y < m; ++y) {
      Pixel* row = imwalk::RowOf(nav, y);
      for (unsigned long x = 0; x < n / 2; ++x) swap(row[x], row[n - 1 - x]);
    }
    return;
  }
  for (unsigned long y = 0; y < m / 2; ++y) {
    Pixel* upper = imwalk::RowOf(nav, y);
    Pixel* lower = imwalk::RowOf(nav, m - 1 - y);
    for (unsigned long x = 0; x < n; ++x) swap(upper[x], lower[horizontal ? n - 1 - x : x]);
  }
  // The middle row of an odd number of rows turns within itself.
  if (horizontal && (m & 1)) {
    Pixel* row = imwalk::RowOf(nav, m / 2);
    for (unsigned long x = 0; x < n / 2; ++x) swap(row[x], row[n - 1 - x]);
  }
}

// Mirrors the image (activeOnly 0: the whole image, and the active area with it) or its active
// area within itself.
unsigned char Mirror(CImage* image, unsigned char activeOnly, bool horizontal, bool vertical) {
  const CiRect remembered = image->ActiveArea();
  if (!activeOnly) image->ResetActiveArea();
  {
    CImNavigator nav(image, nullptr, 1, 0, nullptr);
    if (!nav.IsValid()) {
      image->SetActiveArea(remembered);
      return 0;
    }
    MirrorArea(nav, horizontal, vertical);
  }
  if (activeOnly) return 1;
  // The active area turns with the image.
  CiRect mirrored = remembered;
  const long w = static_cast<long>(image->Width()), h = static_cast<long>(image->Rows());
  if (horizontal) {
    mirrored.left = w - remembered.right;
    mirrored.right = w - remembered.left;
  }
  if (vertical) {
    mirrored.top = h - remembered.bottom;
    mirrored.bottom = h - remembered.top;
  }
  image->SetActiveArea(mirrored);
  return 1;
}

}  // namespace

unsigned char CImage::FlipH(unsigned char activeOnly) { return Mirror(this, activeOnly, true, false); }

unsigned char CImage::FlipV(unsigned char activeOnly) { return Mirror(this, activeOnly, false, true); }

unsigned char CImage::Rotate180(unsigned char activeOnly) { return Mirror(this, activeOnly, true, true); }

unsigned char CImage::FlipDiagonal() {
  CImage* turned = TemporaryLike(this, Rows(), Width());
  if (!turned) return 0;
  unsigned char done = 0;
  {
    const CiRect whole = TotalArea();
    CImNavigator source(this, &whole, 0, 0, nullptr);
    CImNavigator target(turned, nullptr, 1, 0, nullptr);
    if (source.IsValid() && target.IsValid()) {
      // Row r, column c goes to row c, column r.
      for (unsigned long r = 0; r < source.TotalY(); ++r) {
        const Pixel* row = imwalk::RowOf(source, r);
        for (unsigned long c = 0; c < source.TotalX(); ++c) imwalk::RowOf(target, c)[r] = row[c];
      }
      done = 1;
    }
  }
  if (done) done = TakePixelsOf(this, turned, LogicalOrigin());
  delete turned;
  return done;
}

unsigned char CImage::RotateCW() { return FlipDiagonal() && FlipH(0) ? 1 : 0; }

unsigned char CImage::RotateCCW() { return FlipDiagonal() && FlipV(0) ? 1 : 0; }

unsigned char CImage::Crop() {
  const CiRect area = ActiveArea();
  if (area.Empty()) return Resize(0ul, 0ul, 0ul, 0, 0);
  if (area == TotalArea()) return 1;
  CImage* cropped = TemporaryLike(this, static_cast<unsigned long>(area.Width()),
                                  static_cast<unsigned long>(area.Height()));
  if (!cropped) return 0;
  // The cropped image in logical coordinates where the active area was: a plain copy.
  cropped->SetLogicalOrigin(LogicalActiveOrigin());
  const C2iVector origin = LogicalActiveOrigin();
  unsigned char done = cropped->CopyIVs(this);
  if (done) done = TakePixelsOf(this, cropped, origin);
  delete cropped;
  return done;
}

unsigned char CImage::Resample(CImage* src, EFilter filter) {
  if (!src) return 0;
  if (src->ActiveArea().Empty() || ActiveArea().Empty()) return 1;
  CImNavigator source(src, nullptr, 0, 0, nullptr);
  if (!source.IsValid()) return 0;
  CImNavigator target(this, nullptr, 1, 0, nullptr);
  if (!target.IsValid()) return 0;
  if (source.TotalX() == target.TotalX() && source.TotalY() == target.TotalY()) return ResampleCopy(source, target);
  const bool shrinks = target.TotalX() < source.TotalX() || target.TotalY() < source.TotalY();
  switch (filter) {
    case kNearest: return shrinks ? NearestScDown(source, target) : NearestScUp(source, target);
    case kBilinear: return shrinks ? BilinearScDown(source, target) : BilinearScUp(source, target);
    case kBicubic: return shrinks ? BicubicScDown(source, target) : BicubicScUp(source, target);
    default: return 0;
  }
}

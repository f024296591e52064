/*
 * Serves a core image as a grid parameter. GetImageInfo describes the image's memory, RequestImage
 * checks a consumer's descriptor against that description, HoldArea lends a pointer into the
 * image's own pixels and ReleaseArea ends the lend. The held flag, the saved origin and the saved
 * active area are shared by the hold and the release, so a second hold is refused until the first
 * is released.
 */
#include "components/zCParmServer/zCGridCImage.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"

zCGridCImage::~zCGridCImage() { SetImage(nullptr, 0); }

void zCGridCImage::SetImage(CImage* newImage, unsigned char ownIt) {
  // Any hold is given back first, so the old image has its origin and area restored before it is
  // deleted or replaced.
  ReleaseArea(0);
  // Passing the same image again keeps it alive; only its ownership flag changes.
  if (owned && image != newImage) delete image;
  image = newImage;
  owned = ownIt;
}

// Without an image the parameter counts as valid.
unsigned char zCGridCImage::IsValid() { return image ? image->IsValid() : 1; }

unsigned char zCGridCImage::IsReadOnly() { return image ? image->IsReadOnly() : 0; }

long zCGridCImage::GetImageInfo(SDescriptor& d) {
  if (!image) return kErrNotFound;
  d = SDescriptor();
  d.width = static_cast<long>(image->UnitsPerRow());
  d.height = static_cast<long>(image->TotalRows());
  d.bounds = CiRect(0, 0, d.height, d.width);
  d.area = d.bounds;
  // Colour planes 0 to 3 plus one transparency byte give BytesPerPixel 4, matching the B, G, R, A
  // pixels.
  d.planes[kSlotColourFirst] = {kPlanesBGR, 3, 0};
  d.planes[kSlotColourEnd] = {kPlanesBGR, 3, 3};
  d.planes[kSlotTransparency] = {kPlane8, 1, 1};
  return kErrNone;
}

namespace {
bool SamePlane(const zCGridParm::SPlane& a, const zCGridParm::SPlane& b) {
  return a.code == b.code && a.count == b.count && a.used == b.used;
}
}  // namespace

long zCGridCImage::RequestImage(const SDescriptor& d) {
  if (!image) return kErrNotFound;
  CiRect whole(0, 0, static_cast<long>(image->TotalRows()), static_cast<long>(image->UnitsPerRow()));
  // Corners on the right or bottom edge count as inside; an inverted area is outside.
  if (!whole.Encloses(d.area) || d.area.top > d.area.bottom || d.area.left > d.area.right) return kErrInvalidSize;
  // The hold lends 4 bytes a pixel whatever is asked: only the described planes are served.
  SDescriptor served;
  GetImageInfo(served);
  const int slots[] = {kSlotLeading, kSlotColourFirst, kSlotColourEnd, kSlotTransparency};
  for (int slot : slots)
    if (!SamePlane(d.planes[slot], served.planes[slot])) return kErrInvalidFormat;
  return kErrNone;
}

long zCGridCImage::HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) {
  if (held) return kErrInUse;
  long status = RequestImage(d);
  if (status != kErrNone) return status;
  if (!image->Hold()) return kErrOutOfMemory;
  held = 1;
  savedOrigin = image->LogicalOrigin();
  savedArea = image->ActiveArea();
  image->ResetLogicalOrigin();
  image->SetActiveArea(d.area);
  rowBytes = image->BytesPerRow();
  // Example: area top 2, left 5 and rowBytes 400 give an offset of 800 + 20 = 820 bytes.
  data = image->Get() + static_cast<unsigned long>(d.area.top) * rowBytes + static_cast<unsigned long>(d.area.left) * 4;
  return kErrNone;
}

long zCGridCImage::ReleaseArea(unsigned char) {
  if (!held) return kErrNone;
  // The consumer may have written: the memory is marked changed unless the image is read-only.
  image->Release(!image->IsReadOnly(), 0);
  held = 0;
  image->SetLogicalOrigin(savedOrigin);
  image->SetActiveArea(savedArea);
  return kErrNone;
}

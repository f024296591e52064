/*
 * Reads editor data for the preview through a temporary grid parameter and holder made on each
 * call. Each call sets up, describes the planes and area, holds, copies into the caller's image
 * and releases. DocumentArea turns a preview area into document pixels; with selectionOnly it
 * offsets the area by the filter rectangle and clips to it, and it grows the area by the edge
 * buffer. Every failure after a successful hold releases the hold before returning, so no hold
 * outlives a call.
 */
#include "filtershell/navigator/zCPreviewNavReader.h"

#include "components/zCParmServer/zCGridParmHolder.h"
#include "components/zPlatformUtils/ImageWrapper.h"
#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "filtershell/host/zCGridCPSImage.h"
#include "filtershell/navigator/zCPreviewNavLayout.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {

// Which planes the preview asks: a leading extra plane when the editor offers one, or the
// transparency plane instead; one plane of a one-plane mode, else up to three colour planes.
void AskPreviewPlanes(zCGridParm::SDescriptor& d) {
  // A one-plane mode is recognised by the code of the first colour slot.
  const bool onePlane = d.planes[zCGridParm::kSlotColourFirst].code == kPlane8;
  const bool transparency = d.planes[zCGridParm::kSlotTransparency].count > 0;
  for (int slot = 0; slot < zCGridParm::kSlots; ++slot) d.planes[slot].used = 0;
  // The leading plane is asked only in multi-plane modes without transparency, and only when the
  // editor gives it a non-zero code.
  d.planes[zCGridParm::kSlotLeading].used = !onePlane && !transparency && d.planes[zCGridParm::kSlotLeading].code;
  d.planes[zCGridParm::kSlotTransparency].used = transparency ? 1 : 0;
  unsigned short colours = d.planes[zCGridParm::kSlotColourFirst].count;
  // The colour count goes on the kSlotColourEnd slot: 1 in a one-plane mode, else at most three,
  // so a count of 4 asks 3.
  d.planes[zCGridParm::kSlotColourEnd].used = onePlane ? 1 : (colours < 3 ? colours : 3);
  d.pixelOrder = kOrderBGRA;
}

}  // namespace

long zCPreviewNavReader::DocumentArea(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge,
                                      CiRect& out, C2iVector& origin) {
  VRect filter, document;
  long status = zCPSFilter::GetDocArea(&filter, &document);
  if (status) return status;
  CiRect bounds(document.top, document.left, document.bottom, document.right);
  out = area;
  if (selectionOnly) {
    // With selectionOnly the area is relative to the filter rectangle: area left 0 with filter
    // left 120 reads from document column 120, and growth clips to the filter rectangle.
    out = CiRect(area.top + filter.top, area.left + filter.left, area.bottom + filter.top, area.right + filter.left);
    bounds = CiRect(filter.top, filter.left, filter.bottom, filter.right);
  }
  origin = C2iVector(0, 0);
  // Without an edge buffer the area is not clipped and origin stays (0, 0).
  if (edge.x || edge.y) out = zCPreviewNavLayout::GrowByEdge(out, edge, bounds, origin);
  return 0;
}

long zCPreviewNavReader::ReadPreview(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge,
                                     CImage* image, C2iVector& origin, CiRect& read) {
  if (!image) return kErrOutOfMemory;
  zCGridCPSImage source(zCGridCPSImage::kSource);
  zCGridParmHolder holder;
  long status = holder.Setup(&source);
  if (status) return status;
  AskPreviewPlanes(holder.SDescriptor());
  status = DocumentArea(area, selectionOnly, edge, read, origin);
  if (status) return status;
  // Only an edge buffer changes the image's size, to the grown and clipped area.
  if (edge.x || edge.y) {
    image->Discard();
    if (!image->Resize((unsigned long)read.Width(), (unsigned long)read.Height(), 0, 0, 0)) return kErrOutOfMemory;
  }
  holder.SDescriptor().area = read;
  status = holder.HoldArea();
  if (status) return status;
  zCImageWrapper held;
  if (!held.Setup((unsigned long)read.Width(), (unsigned long)read.Height(), holder.RowBytes(), holder.GridData())) {
    holder.ReleaseArea(0);
    return kErrOutOfMemory;
  }
  // The wrapper points into the editor's buffer, so it is reset and the hold released as soon as
  // the copy is done.
  image->ZeroIVs();
  held.CopyTo(image);
  held.Reset();
  holder.ReleaseArea(0);
  return 0;
}

long zCPreviewNavReader::ReadMask(const CiRect& area, unsigned char selectionOnly, const C2iVector& edge,
                                  CImage* mask, CiRect& read) {
  if (!mask || !zCPSFilter::HasMask()) return 0;
  zCGridCPSImage source(zCGridCPSImage::kMask);
  zCGridParmHolder holder;
  long status = holder.Setup(&source);
  if (status) return status;
  C2iVector origin;
  status = DocumentArea(area, selectionOnly, edge, read, origin);
  if (status) return status;
  holder.SDescriptor().area = read;
  status = holder.HoldArea();
  if (status) return status;
  const unsigned long width = (unsigned long)read.Width(), rows = (unsigned long)read.Height();
  // Unlike the preview, the mask is always resized to the area read.
  mask->Discard();
  if (!mask->Resize(width, rows, 0, 0, 0)) {
    holder.ReleaseArea(0);
    return kErrOutOfMemory;
  }
  {
    CImNavigator nav(mask, nullptr, 1);
    if (!nav.Pixels()) status = kErrOutOfMemory;
    // If the navigator fails, status is set and the loop is skipped, so the release below still
    // runs.
    for (unsigned long y = 0; !status && y < rows; ++y) {
      const unsigned char* m = reinterpret_cast<const unsigned char*>(holder.GridData() + y * holder.RowBytes());
      CImVector* out = nav.Row(y);
      // Each mask byte is repeated into all four bytes: 0x80 gives 0x80808080.
      for (unsigned long x = 0; x < width; ++x) out[x].Word = 0x01010101ul * m[x];
    }
  }
  holder.ReleaseArea(0);
  return status;
}

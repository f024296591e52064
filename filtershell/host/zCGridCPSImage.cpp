/*
 * Gives one image role (source, destination or mask, chosen by imageType) access to the host
 * document through zCPSFilter's static calls. GetImageInfo fills a descriptor with the selection
 * bounds, the document size and the plane counts of each slot. RequestImage checks the
 * descriptor's area against the document and issues the role's lock. HoldArea makes that request,
 * advances the host state and hands back the role's data pointer and row bytes. ReleaseArea drops
 * the role's lock and, when asked, advances the state again, so each successful hold is paired
 * with a later release of the same role.
 */
#include "filtershell/host/zCGridCPSImage.h"

#include <cstring>

#include "core/runtime/status/CorvixStatus.h"
#include "hostplugin/zPSUtils/zCPSFilter.h"

namespace {
zCGridParm::SPlane Plane(unsigned long code, long count) {
  zCGridParm::SPlane plane = {code, (unsigned short)count, 0};
  return plane;
}

// RGB and CMYK modes get their own plane codes; any other mode gets kPlane8.
unsigned long ColourCode(long mode) {
  if (mode == kHostModeRGB) return kPlanesRGB;
  if (mode == kHostModeCMYK) return kPlanesCMYK;
  return kPlane8;
}

// Inclusive on all four edges, so a corner on the document's right or bottom edge is inside.
bool Inside(long x, long y, const VRect& r) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }
}  // namespace

long zCGridCPSImage::GetImageInfo(SDescriptor& d) {
  // The reset leaves every slot that is not set below at its default.
  d = SDescriptor();
  VRect selection, document;
  long status = zCPSFilter::GetDocArea(&selection, &document);
  if (status) return status;
  d.bounds = CiRect(selection.top, selection.left, selection.bottom, selection.right);
  // Width and height come from the document rectangle, e.g. left 0 and right 800 give 800.
  d.width = document.right - document.left;
  d.height = document.bottom - document.top;
  d.area = d.bounds;
  // A mask uses only the two colour slots, with 0 and 1 planes.
  if (imageType == kMask) {
    d.planes[kSlotColourFirst] = Plane(kPlane8, 0);
    d.planes[kSlotColourEnd] = Plane(kPlane8, 1);
    return kErrNone;
  }
  if (zCPSFilter::SupportsDummyChannels()) {
    d.planes[kSlotLeading] = Plane(kPlane8, 0);
    d.planes[kSlotTrailing] = Plane(kPlane8, 0);
  }
  unsigned long code = ColourCode(zCPSFilter::ImageMode());
  // Layer planes are used when the host reports any, else the image planes.
  long colourPlanes = zCPSFilter::LayerPlanes() ? zCPSFilter::LayerPlanes() : zCPSFilter::ImagePlanes();
  d.planes[kSlotColourFirst] = Plane(code, colourPlanes);
  d.planes[kSlotColourEnd] = Plane(code, colourPlanes);
  const long extras[] = {zCPSFilter::TransMasks(), zCPSFilter::LayerMasks(), zCPSFilter::InvLayerMasks(),
                         zCPSFilter::AlphaChannels()};
  // The four extra counts fill consecutive slots from kSlotTransparency in this order; a zero
  // count leaves its slot at the default.
  for (int i = 0; i < 4; ++i)
    if (extras[i]) d.planes[kSlotTransparency + i] = Plane(kPlane8, extras[i]);
  return kErrNone;
}

long zCGridCPSImage::RequestImage(const SDescriptor& d) {
  VRect document;
  long status = zCPSFilter::GetDocArea(nullptr, &document);
  if (status) return status;
  // Both corners of the area must lie in the document, else kErrInvalidSize and nothing is locked.
  if (!Inside(d.area.left, d.area.top, document) || !Inside(d.area.right, d.area.bottom, document))
    return kErrInvalidSize;
  VRect area = {(int32_t)d.area.top, (int32_t)d.area.left, (int32_t)d.area.bottom, (int32_t)d.area.right};
  // A mask is locked as a tile without plane counts.
  if (imageType == kMask) return zCPSFilter::LockImageTile(0, nullptr, nullptr, &area);
  unsigned long counts[zCPSFilter::kPlaneRequestWords];
  for (int slot = 0; slot < kSlots; ++slot) counts[slot] = d.planes[slot].used;
  // The editor wants the index of the last colour plane.
  if (counts[kSlotColourEnd]) --counts[kSlotColourEnd];
  if (imageType == kSource) return zCPSFilter::LockReadPlanes(area, counts);
  if (imageType == kDestination) return zCPSFilter::LockWritePlanes(area, counts);
  // Any other role is refused with kErrInvalidFormat.
  return kErrInvalidFormat;
}

long zCGridCPSImage::HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) {
  // The outputs are cleared first, so every failure leaves null and 0.
  data = nullptr;
  rowBytes = 0;
  long status = RequestImage(d);
  if (status) return status;
  status = zCPSFilter::AdvanceState();
  if (status) {
    // A hold that failed holds nothing: the request goes, so that the role can be asked again.
    ReleaseArea(0);
    return status;
  }
  switch (imageType) {
    case kSource:
      data = static_cast<char*>(zCPSFilter::InData());
      rowBytes = (unsigned long)zCPSFilter::InRowBytes();
      return kErrNone;
    case kDestination:
      data = static_cast<char*>(zCPSFilter::OutData());
      rowBytes = (unsigned long)zCPSFilter::OutRowBytes();
      return kErrNone;
    case kMask:
      data = static_cast<char*>(zCPSFilter::MaskData());
      rowBytes = (unsigned long)zCPSFilter::MaskRowBytes();
      return kErrNone;
  }
  // Reached only when imageType is none of the three roles.
  return kErrInvalidFormat;
}

long zCGridCPSImage::ReleaseArea(unsigned char update) {
  switch (imageType) {
    case kSource: zCPSFilter::ReleaseRead(); break;
    case kDestination: zCPSFilter::ReleaseWrite(); break;
    case kMask: zCPSFilter::ReleaseMask(); break;
    default: return kErrInvalidFormat;
  }
  // With update set, the state is advanced after the release and its answer returned.
  return update ? zCPSFilter::AdvanceState() : kErrNone;
}

/*
 * Lets a consumer work on a grid parameter's held area in the pixel order it asked for. HoldArea
 * takes the parameter's pointer and pitch into gridData and rowBytes. ConvertTo then either
 * reorders 4-byte pixels in place through Reorder, or copies pixels of other sizes into a private
 * 4-byte buffer with AddDummyPlanes. ReleaseArea runs the reverse before the parameter's own
 * release. savedData and savedRowBytes keep the parameter's pointer and pitch while the buffer
 * stands in for them.
 */
#include "components/zCParmServer/zCGridParmHolder.h"

#include <cstring>

#include "components/zPlatformUtils/GridNav.h"
#include "core/runtime/memory/MemPool.h"
#include "core/runtime/status/CorvixStatus.h"

zCGridParmHolder::zCGridParmHolder() {
  descriptor = zCGridParm::SDescriptor();
  Reset();
}

zCGridParmHolder::~zCGridParmHolder() {
  // Only a hold that is still open is released, with update 1.
  if (held && gridParm) ReleaseArea(1);
}

void zCGridParmHolder::Reset() {
  held = 0;
  dummyBuffer = nullptr;
  gridParm = nullptr;
  gridData = nullptr;
  savedData = nullptr;
  rowBytes = 0;
  savedRowBytes = 0;
  dummyHeight = 0;
  dummyWidth = 0;
}

long zCGridParmHolder::Setup(zCGridParm* parm) {
  gridParm = parm;
  return parm ? parm->GetImageInfo(descriptor) : kErrNotFound;
}

long zCGridParmHolder::GetImageInfo() { return gridParm ? gridParm->GetImageInfo(descriptor) : kErrNotFound; }

long zCGridParmHolder::RequestImage() { return gridParm ? gridParm->RequestImage(descriptor) : kErrNotFound; }

long zCGridParmHolder::HoldArea() {
  if (!gridParm) return kErrNotFound;
  long status = gridParm->HoldArea(descriptor, gridData, rowBytes);
  if (status != kErrNone) return status;
  // held is set before the conversion, so even a failed conversion is followed by a release of the
  // parameter's hold.
  held = 1;
  return ConvertTo();
}

long zCGridParmHolder::ReleaseArea(unsigned char update) {
  if (!held) return kErrNone;
  // Converting back comes first, while the parameter's memory is still held and gridData may still
  // point at the private buffer.
  ConvertFrom();
  gridParm->ReleaseArea(update);
  held = 0;
  return kErrNone;
}

void zCGridParmHolder::Reorder(zCNav& nav, unsigned char towardsOrder) const {
  const unsigned long colour = descriptor.planes[zCGridParm::kSlotColourFirst].code;
  const bool leading = descriptor.planes[zCGridParm::kSlotLeading].used != 0;
  const bool transparency = descriptor.planes[zCGridParm::kSlotTransparency].used != 0;
  const unsigned long order = descriptor.pixelOrder;
  // The planes and order come from the consumer's descriptor. Combinations not listed are left as
  // delivered; for example, BGR colour with transparency asked as BGRA is already B, G, R, T.
  if (colour == kPlanesRGB) {
    if (order == kOrderARGB && !leading && transparency) {  // R G B T <-> T R G B
      // towardsOrder picks the direction, so the release undoes what the hold did.
      if (towardsOrder)
        zCGridNav::RotateLeft8(nav);
      else
        zCGridNav::RotateRight8(nav);
    } else if (order == kOrderBGRA && leading) {  // X R G B <-> B G R X
      zCGridNav::Flip(nav);
    } else if (order == kOrderBGRA && transparency) {  // R G B T <-> B G R T
      zCGridNav::Swap0and2(nav);
    }
  } else if (colour == kPlanesBGR && order == kOrderARGB && !leading && transparency) {  // B G R T <-> T R G B
    zCGridNav::Flip(nav);
  }
}

long zCGridParmHolder::ConvertTo() {
  if (descriptor.pixelOrder == 0) return kErrNone;
  // Pixels of another size cannot be reordered in place and go through a private buffer.
  if (descriptor.BytesPerPixel() != 4) return AddDummyPlanes();
  zCNav nav(static_cast<unsigned long>(descriptor.area.right - descriptor.area.left),
            static_cast<unsigned long>(descriptor.area.bottom - descriptor.area.top), gridData, rowBytes);
  Reorder(nav, 1);
  return kErrNone;
}

void zCGridParmHolder::ConvertFrom() {
  if (descriptor.pixelOrder == 0) return;
  if (descriptor.BytesPerPixel() != 4) {
    DisposeDummyPlanes();
    return;
  }
  zCNav nav(static_cast<unsigned long>(descriptor.area.right - descriptor.area.left),
            static_cast<unsigned long>(descriptor.area.bottom - descriptor.area.top), gridData, rowBytes);
  Reorder(nav, 0);
}

long zCGridParmHolder::AddDummyPlanes() {
  dummyWidth = static_cast<unsigned long>(descriptor.area.right - descriptor.area.left);
  dummyHeight = static_cast<unsigned long>(descriptor.area.bottom - descriptor.area.top);
  savedRowBytes = rowBytes;
  unsigned long pitch, bytes;
  // Example: an area 100 wide and 50 high gives a pitch of 400 and 20000 bytes. A zero width
  // fails, as does a product that overflows.
  if (!CorvixSizeProduct(dummyWidth, 4, pitch) || pitch == 0 || !CorvixSizeProduct(pitch, dummyHeight, bytes))
    return kErrOutOfMemory;
  CMemBlock* buffer = new CMemBlock(bytes, CMemPool::Data());
  if (!buffer || !buffer->IsValid()) {
    delete buffer;
    return kErrOutOfMemory;
  }
  // The fields change only after the buffer exists, so a failure leaves dummyBuffer null and the
  // release copies nothing back.
  dummyBuffer = buffer;
  rowBytes = pitch;
  savedData = gridData;
  gridData = buffer->Get();

  zTNav<c1BGRA> toBGRA(dummyWidth, dummyHeight, gridData, rowBytes);
  zTNav<c1ARGB> toARGB(dummyWidth, dummyHeight, gridData, rowBytes);
  switch (descriptor.BytesPerPixel()) {
    case 3: {
      const zTNav<c1RGB> rgb(dummyWidth, dummyHeight, savedData, savedRowBytes);
      // Three colour bytes gain a fourth byte set to 255, placed where the asked order puts it.
      if (descriptor.pixelOrder == kOrderARGB) zCGridNav::CopySetA(rgb, toARGB, 255);
      if (descriptor.pixelOrder == kOrderBGRA) zCGridNav::CopySetA(rgb, toBGRA, 255);
      break;
    }
    case 2:
      // Two-byte and one-byte pixels are copied into the buffer's B, G, R, A view.
      zCGridNav::Copy(zTNav<c1A>(dummyWidth, dummyHeight, savedData, savedRowBytes), toBGRA);
      break;
    case 1:
      zCGridNav::Copy(zTNav<unsigned char>(dummyWidth, dummyHeight, savedData, savedRowBytes), toBGRA);
      break;
    default:
      break;
  }
  return kErrNone;
}

void zCGridParmHolder::DisposeDummyPlanes() {
  if (!dummyBuffer) return;
  // A read-only parameter gets nothing written back; the buffer is dropped either way.
  if (!gridParm->IsReadOnly()) {
    const zTNav<c1BGRA> bgra(dummyWidth, dummyHeight, gridData, rowBytes);
    const zTNav<c1ARGB> argb(dummyWidth, dummyHeight, gridData, rowBytes);
    switch (descriptor.BytesPerPixel()) {
      case 3: {
        zTNav<c1RGB> rgb(dummyWidth, dummyHeight, savedData, savedRowBytes);
        if (descriptor.pixelOrder == kOrderARGB) zCGridNav::Copy(argb, rgb);
        if (descriptor.pixelOrder == kOrderBGRA) zCGridNav::Copy(bgra, rgb);
        break;
      }
      case 2: {
        zTNav<c1A> grey(dummyWidth, dummyHeight, savedData, savedRowBytes);
        zCGridNav::Copy(bgra, grey);
        break;
      }
      case 1: {
        zTNav<unsigned char> grey(dummyWidth, dummyHeight, savedData, savedRowBytes);
        zCGridNav::Copy(bgra, grey);
        break;
      }
      default:
        break;
    }
  }
  delete dummyBuffer;
  dummyBuffer = nullptr;
  // The parameter's own pointer and pitch come back before its release.
  gridData = savedData;
  rowBytes = savedRowBytes;
}

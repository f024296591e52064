/*
 * Counts the bytes a delivered pixel takes from the planes a descriptor wants.
 */
#include "components/zCParmServer/zCParm.h"

unsigned long zCGridParm::SDescriptor::BytesPerPixel() const {
  // Colour counts end minus first, or 0 when end is not above first; for example, 3 and 0 give 3.
  unsigned long colour = planes[kSlotColourEnd].used > planes[kSlotColourFirst].used
                             ? planes[kSlotColourEnd].used - planes[kSlotColourFirst].used
                             : 0;
  return planes[kSlotLeading].used + colour + planes[kSlotTrailing].used + planes[kSlotTransparency].used +
         planes[kSlotLayerMasks].used + planes[kSlotInvertedMasks].used + planes[kSlotAlphas].used;
}

#pragma once
// Parameters that components hand to each other without knowing how the other side stores them.
//  zCParm:      the reference-counted parameter ('cprm').
//  zCGridParm:  an image parameter ('gprm'): the consumer asks for a description, narrows the
//               area and the planes it wants, holds the area (a pointer and a row pitch) and
//               releases it. A parameter serves one hold at a time.
#include <cstdint>

#include "components/zCComponent/zCSharedBase.h"
#include "components/zCParmServer/zCParmServer_export.h"
#include "core/geometry/IntRect.h"

// Type codes.
const long kParmType = 'cprm';
const long kGridParmType = 'gprm';
const long kGridCImageType = 'gcim';
const long kGridCPSImageType = 'gpsi';
const long kCImageDataType = 'cimg';

// Plane and pixel-order codes, compared as whole words; the names are their bytes in memory.
const unsigned long kPlane8 = 0x31625F5Ful;      // "__b1": one 8-bit plane (grey, mask, alpha, extra)
const unsigned long kPlanesRGB = 0x3172435Ful;   // "_Cr1": RGB colour delivered R, G, B
const unsigned long kPlanesBGR = 0x3162435Ful;   // "_Cb1": RGB colour delivered B, G, R (a core image's order)
const unsigned long kPlanesCMYK = 0x636D796Bul;  // 'cmyk'
const unsigned long kOrderARGB = 0x31617243ul;   // "Cra1": pixels presented as bytes A, R, G, B
const unsigned long kOrderBGRA = 0x31624361ul;   // "aCb1": bytes B, G, R, A (a CImVector in memory)

class ZCPARMSERVER_API zCParm : public zCSharedBase {
 public:
  unsigned char IsValid() override = 0;
  virtual long Type() { return kParmType; }
  // Whether the object derives from the class of code, its own code excluded.
  virtual unsigned char DerivedFrom(long code) = 0;
  // 1 when the consumer must not write into held areas.
  virtual unsigned char IsReadOnly() = 0;
  // The type of the raw data object that GetParmData gives; 0 when there is none.
  virtual long ParmDataType() = 0;
  virtual char* GetParmData() = 0;
};

class ZCPARMSERVER_API zCGridParm : public zCParm {
 public:
  enum ESlot {
    kSlotLeading = 0,       // extra plane before the colour planes: used = number (0 or 1)
    kSlotColourFirst = 1,   // code = colour model, count = colour planes: used = first delivered
    kSlotColourEnd = 2,     // same code and count: used = one past the last delivered
    kSlotTrailing = 3,      // extra plane after the colour planes
    kSlotTransparency = 4,  // transparency mask
    kSlotLayerMasks = 5,
    kSlotInvertedMasks = 6,
    kSlotAlphas = 7,
    kSlots = 8
  };

  struct SPlane {
    unsigned long code;
    unsigned short count;  // planes of this slot that the image has
    unsigned short used;   // planes of this slot wanted
  };

  struct ZCPARMSERVER_API SDescriptor {
    long width, height;    // the whole image in pixels
    CiRect bounds;         // the part that holds data
    CiRect area;           // the pixels asked for (GetImageInfo: bounds)
    SPlane planes[kSlots];
    unsigned long pixelOrder;  // how the holder presents 4-byte pixels; 0: as delivered

    // Bytes per pixel of the delivered data; planes are interleaved one byte each in slot order.
    unsigned long BytesPerPixel() const;
  };

  long Type() override { return kGridParmType; }
  unsigned char DerivedFrom(long code) override { return code == kParmType; }

  // Fills d completely.
  virtual long GetImageInfo(SDescriptor& d) = 0;
  // Checks the planes and area that d asks for.
  virtual long RequestImage(const SDescriptor& d) = 0;
  // Makes the asked area reachable: data is its first pixel, rowBytes the pitch between rows.
  virtual long HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) = 0;
  // Ends the hold; update tells a forwarding parameter to pass written pixels on.
  virtual long ReleaseArea(unsigned char update) = 0;
};

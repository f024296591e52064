#pragma once
// Drawing with the platform's graphics interface beside the system's own imaging.
//  zCOffscreen:  a top-down device-independent bitmap section that can be resized, filled,
//                copied to and from other bitmaps and device contexts, and turned into an
//                anti-aliased image by 4 x 4 downsampling of a 1-bit mask. It owns its bitmap.
//  zCScreenPort: the screen's device context for the object's life.
#include <windows.h>

#include "components/zPlatformUtils/zPlatformUtils_export.h"
#include "core/geometry/IntRect.h"
#include "core/imaging/Pixel.h"

class CImage;

class ZPLATFORMUTILS_API zCOffscreen {
 public:
  zCOffscreen() : dib(nullptr), width(0), height(0), rowBytes(0), depth(0), pixBase(nullptr) {}
  // Invalid when the bitmap cannot be made.
  zCOffscreen(unsigned long width, unsigned long height, unsigned long depth);
  zCOffscreen(const zCOffscreen&) = delete;
  zCOffscreen& operator=(const zCOffscreen&) = delete;
  ~zCOffscreen() { Dispose(); }

  // 0, or kErrOutOfMemory when the bitmap cannot be made (the object is then invalid). Unchanged
  // values keep the bitmap and its pixels. A 1-bit section has the colours black (0) and white (1).
  long Resize(unsigned long width, unsigned long height, unsigned long depth);
  void Dispose();

  unsigned long Width() const { return width; }
  unsigned long Height() const { return height; }
  unsigned long Depth() const { return depth; }
  unsigned long RowBytes() const { return rowBytes; }
  char* PixBase() const { return pixBase; }
  HBITMAP DibSection() const { return dib; }
  unsigned char IsValid() const { return dib != nullptr; }
  unsigned char Lock() { return 1; }
  unsigned char IsLocked() const { return 1; }
  void Unlock() {}

  // Rows padded to 32 bits.
  static unsigned long long CalcRowBytes(unsigned long width, unsigned long depth) {
    return (((unsigned long long)width * depth + 31) >> 5) << 2;
  }

  // A block of targetArea's size from sourceArea's top-left corner to targetArea's top-left
  // corner. CopyFrom copies from this offscreen into the target, CopyTo from the source into
  // this one. They answer 0.
  long CopyFrom(zCOffscreen& target, const CiRect& sourceArea, const CiRect& targetArea);
  long CopyFrom(HDC target, const CiRect& sourceArea, const CiRect& targetArea);
  long CopyTo(zCOffscreen& source, const CiRect& sourceArea, const CiRect& targetArea);
  long CopyTo(HDC source, const CiRect& sourceArea, const CiRect& targetArea);
  // A solid fill with the colour's red, green and blue; 0.
  long Fill(CImVector colour, const CiRect& area);
  long Desaturate(const CiRect&) { return 0; }
  unsigned char Swap(zCOffscreen& other);

  // Turns this 1-bit mask, drawn at four times the size, into the image's active area: each
  // output pixel covers 4 x 4 bits, each channel off + (on - off) x coverage / 256. Only the
  // part that the mask really holds is written; kErrInvalidParameter when this is not a 1-bit
  // bitmap.
  long ResampleDown4x(CImage& image, CImVector on, CImVector off);

 private:
  // Copies between two contexts, this offscreen's bitmap selected into a memory context of its own.
  long Transfer(HDC other, unsigned char intoOther, const CiRect& sourceArea, const CiRect& targetArea);

  HBITMAP dib;
  unsigned long width;
  unsigned long height;
  unsigned long rowBytes;
  unsigned long depth;
  char* pixBase;
};

// Selects an offscreen's bitmap into a new memory context for the object's life.
class ZPLATFORMUTILS_API zCOffscreenDC {
 public:
  explicit zCOffscreenDC(zCOffscreen& offscreen);
  zCOffscreenDC(const zCOffscreenDC&) = delete;
  zCOffscreenDC& operator=(const zCOffscreenDC&) = delete;
  ~zCOffscreenDC();
  HDC DC() const { return dc; }

 private:
  HDC dc;
  HGDIOBJ previous;
};

class ZPLATFORMUTILS_API zCScreenPort {
 public:
  zCScreenPort() : dc(GetDC(nullptr)) {}
  zCScreenPort(const zCScreenPort&) = delete;
  zCScreenPort& operator=(const zCScreenPort&) = delete;
  ~zCScreenPort() {
    if (dc) ReleaseDC(nullptr, dc);
  }
  HDC DC() const { return dc; }

 private:
  HDC dc;
};

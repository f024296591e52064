#pragma once
// Scope guards over images. Each acts in its constructor and undoes it in its destructor; none
// can be copied (a copy would release a hold twice or flip the rows back twice).
//  CImPlatformData: holds an image and describes its whole grid to GDI as a top-down 32-bit DIB.
//  CImSwapper:      turns an area of an image upside down for as long as it lives.
//  CImStSaver:      sets another logical origin (and, on request, the whole grid as active area).
//  CImAcSaver:      sets another active area, given in logical coordinates.
#include <windows.h>

#include "core/imaging/Image.h"
#include "core/qelcorvix_export.h"

class QELCORVIX_API CImPlatformData : public CBaseObject {
 public:
  CImPlatformData(CImage* image, unsigned char changed = 0, unsigned char writeOnRelease = 0,
                  CHolder::CErrorProc errorProc = nullptr);
  CImPlatformData(const CImPlatformData&) = delete;
  CImPlatformData& operator=(const CImPlatformData&) = delete;
  ~CImPlatformData() override;

  // The image is held and the header filled.
  unsigned char IsValid() const { return valid; }
  CImage* Image() const { return image; }
  BITMAPINFOHEADER& Header() { return header; }
  const BITMAPINFO* Info() const { return reinterpret_cast<const BITMAPINFO*>(&header); }

 private:
  CHolder holder;
  BITMAPINFOHEADER header;
  CImage* image;
  unsigned char valid;
};

class QELCORVIX_API CImSwapper : public CBaseObject {
 public:
  // Flips the rows of area (null: the active area) when the image can be held.
  CImSwapper(CImage* image, const CiRect* area = nullptr);
  CImSwapper(const CImSwapper&) = delete;
  CImSwapper& operator=(const CImSwapper&) = delete;
  // Flips them back unless aborted.
  ~CImSwapper() override;

  unsigned char IsValid() const;
  void SetAbort(unsigned char value) { abort = value; }

 private:
  void FlipRows();

  CImNavigator* navigator;
  unsigned char abort;
};

class QELCORVIX_API CImStSaver : public CSgStSaver {
 public:
  CImStSaver(CImage* image, const C2iVector& origin, unsigned char resetArea)
      : CSgStSaver(image, origin, resetArea), image(image) {}
  CImage* Image() const { return image; }

 private:
  CImage* image;
};

class QELCORVIX_API CImAcSaver : public CSgAcSaver {
 public:
  // An empty area changes nothing.
  CImAcSaver(CImage* image, const CiRect& logicalArea) : CSgAcSaver(image, logicalArea), image(image) {}
  CImage* Image() const { return image; }

 private:
  CImage* image;
};

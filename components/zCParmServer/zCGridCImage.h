#pragma once
// A core image offered as a grid parameter. A hold lends the image's own memory: 4 bytes a pixel
// in the order B, G, R, A, which GetImageInfo describes as it is (BGR colour planes and a
// transparency plane), so that a holder converts the right channels. While held, the image's
// logical origin is (0, 0) and its active area the held area; the release gives both back.
#include "components/zCParmServer/zCParm.h"
#include "core/imaging/Image.h"

class ZCPARMSERVER_API zCGridCImage : public zCGridParm {
 public:
  zCGridCImage() : image(nullptr), held(0), owned(0), hasAlpha(0) {}
  ~zCGridCImage() override;

  CImage* Image() const { return image; }
  // Ends the use of the previous image (its hold released; deleted when owned) and takes image.
  void SetImage(CImage* newImage, unsigned char ownIt);
  void SetHasAlpha(unsigned char value) { hasAlpha = value; }
  unsigned char HasAlpha() const { return hasAlpha; }
  unsigned char IsHeld() const { return held; }

  unsigned char IsValid() override;
  long Type() override { return kGridCImageType; }
  unsigned char DerivedFrom(long code) override { return code == kGridParmType || code == kParmType; }
  unsigned char IsReadOnly() override;
  long ParmDataType() override { return image ? kCImageDataType : 0; }
  char* GetParmData() override { return reinterpret_cast<char*>(image); }

  long GetImageInfo(SDescriptor& d) override;
  // kErrNotFound without an image, kErrInvalidSize for an area outside the image, kErrInvalidFormat
  // for planes other than described.
  long RequestImage(const SDescriptor& d) override;
  // kErrInUse while held; kErrOutOfMemory when the image's memory cannot be held.
  long HoldArea(const SDescriptor& d, char*& data, unsigned long& rowBytes) override;
  long ReleaseArea(unsigned char update) override;

 private:
  CImage* image;
  unsigned char held;
  unsigned char owned;
  unsigned char hasAlpha;
  C2iVector savedOrigin;  // the image's own, while held
  CiRect savedArea;
};

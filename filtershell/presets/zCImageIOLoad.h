#pragma once
// Loading an image file chosen by the user through the image component "zCImageIO" of the
// module "qelimageio": the shell prepares an empty image and hands it over with one message.
#include "filtershell/zCPSFilterSys_export.h"

class CImage;

class ZCPSFILTERSYS_API zCImageIOLoad {
 public:
  static const long kAttrLoadImage = 'ulim';

  // 0 with image set to a new image that the caller owns; otherwise the status of the loader or
  // of the component (kErrOutOfMemory for memory) and image unchanged.
  static long LoadImageA(CImage*& image);
};

#pragma once
// The image component "zCImageIO" of the module "qelimageio.zcm", as the filter shell reaches it:
// {'seta', 'imIO', 'ulim', image, 'cimg'} fills the caller's empty image from an image file that
// the user picks in the system's open dialog (cancelled: 24). The file goes through the
// platform's imaging component; the image comes back opaque, one pixel per file pixel.
// {'seta', 'imIO', 'file', path, 'cstr'} names the file of the next load instead of asking the
// user (scripts and tests); an empty path asks again. The name is kept by the module, so it
// reaches the fresh component that each load creates.
#include <string>

#include "components/zCComponent/zCComponent.h"

class CImage;

class zCImageIOComponent : public zCComponent {
 public:
  static const long kAttrLoadImage = 'ulim';
  static const long kAttrNextFile = 'file';
  static const long kCImageType = 'cimg';
  static const char kClassName[];  // "zCImageIO"

  zEClass Class() override { return kImageIOClass; }
  long Type() override { return kImageIOClass; }
  zEClass DerivedFrom() override { return kCompClass; }
  unsigned char IsDerivedFrom(zEClass cls) override { return cls == kCompClass; }
  long MessageProc(zCCompMsg& message) override;

  static long ClassProc(const zCCompMsg& message, char*& result);

 private:
  long LoadInto(CImage* image);
  static bool AskForFile(std::string& path);

  static std::string nextFile;
};

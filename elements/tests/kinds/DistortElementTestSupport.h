#pragma once
// Shared pieces of the distortable image tests: the element with its protected steps opened,
// images made from pixel tables, and targets that line up with the parent's coordinates.
#include <windows.h>

#include <vector>

#include "core/application/Appl.h"
#include "elements/kinds/DistortElement.h"
#include "elements/tests/kinds/KindRecordFile.h"

// Opens the protected steps for the tests.
class CTestDiElement : public CDiElement {
 public:
  explicit CTestDiElement(const CiRect& location = CiRect(0, 0, 10, 10))
      : CDiElement(CElemCreate(location, 1, 1, 0, "di")) {}
  using CDiElement::Bilinear_;
  using CDiElement::BilinearPlain_;
  using CDiElement::CalcMaskOpt;
  using CDiElement::EraseDab;
  using CDiElement::PaintDab;
  using CDiElement::PrepRender;
};

// A new image in the application's spool environment, every pixel from the table (row by row).
inline CImage* NewImage(unsigned long w, unsigned long h, const std::vector<unsigned long>& pixels) {
  CImage* image = new CImage(CImCreation(CAppl::Appl()->SpoolEnv(), w, h), CImParms());
  EXPECT_TRUE(image->IsValid());
  CImNavigator writer(image, nullptr, 1);
  EXPECT_TRUE(writer.IsValid());
  for (unsigned long y = 0; y < h; ++y)
    for (unsigned long x = 0; x < w; ++x) writer.Row(y)[x].Word = pixels.empty() ? 0 : pixels[(y * w + x) % pixels.size()];
  return image;
}

inline unsigned long Pixel(CImage* image, unsigned long x, unsigned long y) {
  CSgStSaver whole(image, C2iVector(0, 0), 1);
  CImNavigator reader(image);
  return reader.IsValid() ? reader.Row(y)[x].Word : 0xDEADBEEF;
}

class DistortTest : public KindRecordTest {
 protected:
  // A target whose pixel (i, j) receives the element's own point of the parent's point (i, j).
  CImage* Target(CDiElement* element, unsigned long w, unsigned long h, unsigned long fill = 0) {
    CImage* target = NewImage(w, h, {fill});
    target->SetLogicalOrigin(element->ParentToLocal(C2iVector(0, 0)));
    return target;
  }
};


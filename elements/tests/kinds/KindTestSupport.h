#pragma once
// Shared pieces of the kind tests: resource files with 'elem' and kind records written as raw
// big-endian bytes, image helpers, and a root that records the invalidations reaching it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/imaging/Image.h"
#include "core/runtime/status/CorvixStatus.h"
#include "elements/element/Element.h"
#include "elements/element/RenderEntries.h"
#include "testsupport/ResTestSupport.h"

// A root that keeps every area that reaches it.
class CKindRoot : public CElement {
 public:
  explicit CKindRoot(const CiRect& location) : CElement(CElemCreate(location, 1, 1, 0, "root")) {}
  long InvalidatedPr(const CiRect& area, unsigned char) override {
    if (area.NotEmpty()) repaints.push_back(area);
    return 0;
  }
  std::vector<CiRect> repaints;
};

class KindFixture : public ResFixture {
 protected:
  // An 'elem' record: a shown element at location, nothing else.
  static std::string ElemRecord(const CiRect& location) {
    std::string r(472, '\0');
    auto put = [&r](size_t at, const CBeBytes& b) { r.replace(at, b.Size(), b.Str()); };
    put(0, CBeBytes().Text("elem", 4).Text("0100", 4));
    put(384, CBeBytes().U32((unsigned long)location.top).U32((unsigned long)location.left)
                 .U32((unsigned long)location.bottom).U32((unsigned long)location.right));
    put(412, CBeBytes().F32(1).F32(1));
    put(452, CBeBytes().U32(16));
    put(460, CBeBytes().U32(0x10001));
    put(468, CBeBytes().U32(0x1));
    return r;
  }
  // Fixed-size kind record: tag, version, zeros; fields patched by the tests.
  static std::string KindRecord(const char* tag, size_t size) {
    std::string r(size, '\0');
    r.replace(0, 8, CBeBytes().Text(tag, 4).Text("0100", 4).Str());
    return r;
  }
  static void Patch(std::string& record, size_t at, const CBeBytes& bytes) {
    record.replace(at, bytes.Size(), bytes.Str());
  }

  static CImage* NewImage(unsigned long width, unsigned long height, unsigned long colour) {
    CImage* image = nullptr;
    EXPECT_EQ(kErrNone, ElNewScratchImage(width, height, image));
    if (image) image->SetIVs(colour);
    return image;
  }
  static unsigned long Pixel(CImage* image, long x, long y) {
    CImNavigator navigator(image, nullptr);
    return navigator.Row((unsigned long)y)[x].Word;
  }
  static void SetPixel(CImage* image, long x, long y, unsigned long colour) {
    CImNavigator navigator(image, nullptr, 1);
    navigator.Row((unsigned long)y)[x].Word = colour;
  }
  // Draws layer 1 of element into target, the element's own coordinates being the image's.
  static long Draw(CElement* element, CImage* target, unsigned long layer = 1) { return element->Render(layer, target); }
};
